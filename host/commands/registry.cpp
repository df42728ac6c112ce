/*
 * Holds the map from command name to handler, and turns a JSON argument string into Args for that
 * handler. add accepts only names listed in kCommandNames. call looks the entry up by name, or
 * takes one already found, normalises the arguments and runs the handler on the calling thread.
 */
#include "commands/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "json/json.h"

namespace vesk::commands {

void Registry::add(std::string_view name, RunsOn runs_on, Handler handler) {
  if (std::find(kCommandNames.begin(), kCommandNames.end(), name) == kCommandNames.end()) {
    std::fprintf(stderr, "vesk: command %.*s is not in the command table\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  // A second add under the same name replaces the first.
  entries_[std::string(name)] = Entry{runs_on, std::move(handler)};
}

const Registry::Entry* Registry::find(std::string_view name) const {
  // The std::less<> comparator lets a string_view be looked up without building a std::string.
  const auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string Registry::unknown_command_error(std::string_view name) {
  return "Unknown command: " + std::string(name);
}

CommandResult Registry::call(std::string_view name, std::string_view args_json) const {
  const Entry* entry = find(name);
  if (!entry) return CommandResult::error(unknown_command_error(name));
  return call(*entry, name, args_json);
}

CommandResult Registry::call(const Entry& entry, std::string_view name,
                             std::string_view args_json) const {
  rapidjson::Document doc;
  // Empty or all-white-space text means no arguments, so the handler still receives an object.
  if (args_json.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    doc.SetObject();
  } else {
    std::string error;
    if (!vesk::json::parse(args_json, doc, &error)) {
      return CommandResult::error("Malformed arguments for " + std::string(name) + ": " + error);
    }
    // A literal null is treated like no arguments: "null" becomes {}, while "[1]" is refused
    // below.
    if (doc.IsNull()) doc.SetObject();
    if (!doc.IsObject()) {
      return CommandResult::error("Arguments for " + std::string(name) + " must be an object");
    }
  }
  return entry.handler(Args(name, doc));
}

}  // namespace vesk::commands
