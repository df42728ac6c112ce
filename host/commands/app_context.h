// What command handlers reach: the store, the transfer state and, in the desktop program, the
// desktop services. vesk-serve has no desktop: window commands answer as if no window exists.
#pragma once
#include <functional>

namespace vesk::store { class Store; }
namespace vesk::transfer { class TransferState; }
namespace vesk::platform { class Desktop; }

namespace vesk::commands {

class Registry;

struct AppContext {
  vesk::store::Store* store = nullptr;
  vesk::transfer::TransferState* transfer = nullptr;
  vesk::platform::Desktop* desktop = nullptr;  // null in vesk-serve
  std::function<void()> quit;                  // ends the program (desktop) or does nothing
};

// One function per command group, each in its own file.
void register_store_commands(Registry& registry, AppContext& context);
void register_app_commands(Registry& registry, AppContext& context);
void register_desktop_commands(Registry& registry, AppContext& context);
void register_transfer_commands(Registry& registry, AppContext& context);
void register_note_commands(Registry& registry, AppContext& context);
void register_spell_commands(Registry& registry, AppContext& context);

inline void register_all_commands(Registry& registry, AppContext& context) {
  register_app_commands(registry, context);
  register_store_commands(registry, context);
  register_desktop_commands(registry, context);
  register_transfer_commands(registry, context);
  register_note_commands(registry, context);
  register_spell_commands(registry, context);
}

}  // namespace vesk::commands
