// The general-note export: writes the document the interface built into the Downloads folder
// of the machine that runs the host (the desktop program or vesk-serve alike).
#include <chrono>
#include <string>

#include "commands/app_context.h"
#include "commands/note_export.h"
#include "commands/registry.h"
#include "platform/platform.h"
#include "store/validity.h"

namespace vesk::commands {

void register_note_commands(Registry& registry, AppContext&) {
  registry.add("export_general_note", RunsOn::kWorker, [](const Args& args) {
    const auto html = args.string("html");
    if (!html) return html.error_result();
    const auto title = args.string("title");
    if (!title) return title.error_result();
    if (html->size() > kGeneralNoteExportLimit) return CommandResult::error(kGeneralNoteTooLarge);
    const auto dir = vesk::platform::downloads_dir();
    if (!dir) return CommandResult::error("Cannot find the Downloads folder: HOME is not set");
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    if (nanoseconds < 0) return CommandResult::error("The system clock is set before 1970");
    std::string error;
    const auto path =
        write_general_note(*html, *title, *dir, static_cast<uint64_t>(nanoseconds), error);
    if (!path) return CommandResult::error(std::move(error));
    // A folder name that is not UTF-8 is answered with replacement characters.
    return CommandResult::string(vesk::store::replace_invalid_utf8(path->string()));
  });
}

}  // namespace vesk::commands
