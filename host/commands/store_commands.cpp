// The store commands: thin wrappers over the one Store the program holds.
#include <string>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "store/store.h"
#include "store/validity.h"

namespace vesk::commands {
namespace {

constexpr const char* kUnavailable = "Store unavailable";

}  // namespace

void register_store_commands(Registry& registry, AppContext& context) {
  // `ascii` (optional): the same answer in ASCII only, which a page holds at one byte per character.
  registry.add("store_get_all", RunsOn::kWorker, [&context](const Args& args) {
    if (!context.store) return CommandResult::error(kUnavailable);
    bool ascii = false;
    if (args.raw("ascii")) {
      const auto given = args.boolean("ascii");
      if (!given) return given.error_result();
      ascii = *given;
    }
    std::string json;
    std::string error;
    if (!context.store->get_all(json, error, ascii)) return CommandResult::error(std::move(error));
    return CommandResult::json(std::move(json));
  });

  registry.add("store_set_all", RunsOn::kWorker, [&context](const Args& args) {
    const auto data = args.object("data");
    if (!data) return data.error_result();
    std::string revision;
    if (args.raw("revision")) {
      const auto given = args.string("revision");
      if (!given) return given.error_result();
      revision = *given;
    }
    return CommandResult::boolean(context.store && context.store->set_all(**data, revision));
  });

  // The records changed since the snapshot named `base`; false sends the page back to
  // store_set_all.
  registry.add("store_patch", RunsOn::kWorker, [&context](const Args& args) {
    const auto base = args.string("base");
    if (!base) return base.error_result();
    const auto revision = args.string("revision");
    if (!revision) return revision.error_result();
    const rapidjson::Value* edits = args.raw("edits");
    if (!edits || !edits->IsArray()) {
      return CommandResult::error("Invalid argument `edits` for store_patch: expected a list");
    }
    return CommandResult::boolean(context.store &&
                                  context.store->patch(*base, *revision, *edits));
  });

  registry.add("store_clear", RunsOn::kWorker, [&context](const Args&) {
    return CommandResult::boolean(context.store && context.store->clear());
  });

  // What the interface must tell the user about the files: a folder it cannot write to, and
  // the name under which an unusable data file was kept.
  registry.add("store_get_status", RunsOn::kWorker, [&context](const Args&) {
    if (!context.store) return CommandResult::error(kUnavailable);
    std::string json =
        std::string("{\"readOnly\":") + (context.store->read_only() ? "true" : "false");
    if (const auto& name = context.store->damaged_copy()) {
      json += ",\"damagedCopy\":\"" + vesk::store::replace_invalid_utf8(*name) + "\"";
    }
    return CommandResult::json(json + "}");
  });

  registry.add("store_get_path", RunsOn::kWorker, [&context](const Args&) {
    if (!context.store) return CommandResult::error(kUnavailable);
    // A folder name that is not UTF-8 is shown with replacement characters.
    const std::string path =
        vesk::store::replace_invalid_utf8(context.store->data_file_path().string());
    return CommandResult::string(path);
  });
}

}  // namespace vesk::commands
