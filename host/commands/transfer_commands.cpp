#include "commands/app_context.h"
#include "commands/registry.h"

namespace vesk::commands {

// Not implemented yet: the registry answers these names with its unknown-command error.
void register_transfer_commands(Registry&, AppContext&) {}

}  // namespace vesk::commands
