// Typed access to a command's named arguments. A missing or wrongly typed argument gives an
// error that names it, e.g. "Invalid argument `width` for set_window_size: expected an unsigned
// integer".
#pragma once
#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_result.h"

namespace vesk::commands {

template <class T>
class ArgValue {
 public:
  ArgValue(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  static ArgValue failure(std::string error) {
    ArgValue v;
    v.error_ = std::move(error);
    return v;
  }
  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  CommandResult error_result() const { return CommandResult::error(error_); }
  const std::string& error() const { return error_; }

 private:
  ArgValue() = default;
  std::optional<T> value_;
  std::string error_;
};

class Args {
 public:
  Args(std::string_view command, const rapidjson::Value& object) : command_(command), object_(object) {}

  ArgValue<std::string> string(std::string_view name) const;
  ArgValue<bool> boolean(std::string_view name) const;
  ArgValue<uint32_t> u32(std::string_view name) const;
  ArgValue<const rapidjson::Value*> object(std::string_view name) const;
  // The raw value, or nullptr when absent.
  const rapidjson::Value* raw(std::string_view name) const;

 private:
  template <class T>
  ArgValue<T> missing_or_wrong(std::string_view name, std::string_view expected) const;

  std::string_view command_;
  const rapidjson::Value& object_;
};

}  // namespace vesk::commands
