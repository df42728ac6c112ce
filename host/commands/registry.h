// The command registry: the one table from command name to handler, shared by the desktop
// window's channel and vesk-serve. Handlers are plain functions of their named arguments.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "commands/args.h"
#include "commands/command_result.h"

namespace vesk::commands {

// Where a handler must run: most run on the command worker; window and desktop operations
// need the toolkit's main thread.
enum class RunsOn { kWorker, kMainThread };

using Handler = std::function<CommandResult(const Args&)>;

// The design's seventeen commands; "store_get_status", through which the interface learns
// that the data folder is read-only or that an unreadable data file was kept aside;
// "spell_suggest", the system dictionary's suggestions for a word; and "store_patch", a sync
// of only the records that changed.
inline constexpr std::array<std::string_view, 20> kCommandNames = {
    "quit_app",          "store_get_all",       "store_set_all",          "store_clear",
    "store_get_path",    "set_window_size",     "set_window_theme_color", "read_clipboard",
    "write_clipboard",   "open_external_url",   "autostart_is_enabled",   "autostart_set",
    "send_notification", "export_general_note", "lan_transfer_start",     "lan_transfer_take",
    "lan_transfer_stop", "store_get_status",    "spell_suggest",          "store_patch",
};

class Registry {
 public:
  struct Entry {
    RunsOn runs_on;
    Handler handler;
  };

  // Registers a handler; names outside kCommandNames are a programming error (aborts).
  void add(std::string_view name, RunsOn runs_on, Handler handler);

  // nullptr when the name is unknown or not implemented.
  const Entry* find(std::string_view name) const;

  // Parses `args_json` (an object, or empty for none) and runs the handler on the calling thread.
  CommandResult call(std::string_view name, std::string_view args_json) const;
  CommandResult call(const Entry& entry, std::string_view name, std::string_view args_json) const;

  static std::string unknown_command_error(std::string_view name);

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace vesk::commands
