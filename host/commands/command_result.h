// What a command answers: a JSON value, or an error text for the page's promise to reject with.
#pragma once
#include <string>
#include <string_view>

namespace vesk::commands {

struct CommandResult {
  bool ok = false;
  std::string payload;  // JSON text when ok, the error text otherwise

  static CommandResult json(std::string text) { return {true, std::move(text)}; }
  static CommandResult boolean(bool value) { return {true, value ? "true" : "false"}; }
  static CommandResult string(std::string_view text);
  static CommandResult error(std::string text) { return {false, std::move(text)}; }
};

}  // namespace vesk::commands
