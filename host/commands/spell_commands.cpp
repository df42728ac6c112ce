// spell_suggest: suggestions from the system dictionary of a language, for the words the
// interface's own small tables do not know. Answers in the desktop program and vesk-serve alike.
#include "commands/app_context.h"
#include "commands/registry.h"
#include "json/json.h"
#include "platform/spell.h"

namespace vesk::commands {

void register_spell_commands(Registry& registry, AppContext&) {
  registry.add("spell_suggest", RunsOn::kWorker, [](const Args& args) {
    const auto word = args.string("word");
    if (!word) return word.error_result();
    const auto language = args.string("language");
    if (!language) return language.error_result();
    if (word->size() > vesk::platform::kSpellWordLimit)
      return CommandResult::error("Word too long");
    rapidjson::Document list(rapidjson::kArrayType);
    for (const auto& s : vesk::platform::spell_suggestions(*word, *language)) {
      list.PushBack(rapidjson::Value(s.c_str(), static_cast<rapidjson::SizeType>(s.size()),
                                     list.GetAllocator()),
                    list.GetAllocator());
    }
    return CommandResult::json(vesk::json::to_compact(list));
  });
}

}  // namespace vesk::commands
