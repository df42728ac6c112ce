/*
 * Registers quit_app on the main thread; it calls the context's quit when one is set and answers
 * null.
 */
#include "commands/app_context.h"
#include "commands/registry.h"

namespace vesk::commands {

void register_app_commands(Registry& registry, AppContext& context) {
  registry.add("quit_app", RunsOn::kMainThread, [&context](const Args&) {
    if (context.quit) context.quit();
    return CommandResult::json("null");
  });
}

}  // namespace vesk::commands
