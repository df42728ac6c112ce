/*
 * Each typed getter looks up the named member through raw and returns it when its JSON type
 * matches. Otherwise missing_or_wrong builds the error, which tells an absent or null value apart
 * from one of the wrong type.
 */
#include "commands/args.h"

#include "json/json.h"

namespace vesk::commands {

CommandResult CommandResult::string(std::string_view text) {
  // StringRef points at `text` without copying it, so the value is serialised here while `text` is
  // still alive.
  rapidjson::Value value(rapidjson::StringRef(text.data(), text.size()));
  return json(vesk::json::to_compact(value));
}

const rapidjson::Value* Args::raw(std::string_view name) const {
  // A payload that is not an object, such as an array or a bare number, has no members, so every
  // getter reports its argument as missing.
  if (!object_.IsObject()) return nullptr;
  const auto it = object_.FindMember(rapidjson::StringRef(name.data(), name.size()));
  return it == object_.MemberEnd() ? nullptr : &it->value;
}

template <class T>
ArgValue<T> Args::missing_or_wrong(std::string_view name, std::string_view expected) const {
  const rapidjson::Value* value = raw(name);
  // A null value counts as missing, not as the wrong type.
  if (!value || value->IsNull()) {
    return ArgValue<T>::failure("Missing argument `" + std::string(name) + "` for " +
                                std::string(command_));
  }
  return ArgValue<T>::failure("Invalid argument `" + std::string(name) + "` for " +
                              std::string(command_) + ": expected " + std::string(expected));
}

ArgValue<std::string> Args::string(std::string_view name) const {
  const rapidjson::Value* value = raw(name);
  if (value && value->IsString()) return std::string(value->GetString(), value->GetStringLength());
  return missing_or_wrong<std::string>(name, "a text");
}

ArgValue<bool> Args::boolean(std::string_view name) const {
  const rapidjson::Value* value = raw(name);
  if (value && value->IsBool()) return value->GetBool();
  return missing_or_wrong<bool>(name, "a boolean");
}

ArgValue<uint32_t> Args::u32(std::string_view name) const {
  const rapidjson::Value* value = raw(name);
  if (value && value->IsUint()) return static_cast<uint32_t>(value->GetUint());
  // The page's numbers arrive as doubles when written like 800.0; accept whole values only.
  if (value && value->IsDouble()) {
    const double d = value->GetDouble();
    // The bounds check comes before the cast, so the cast never sees an out-of-range value. The
    // round trip through uint32_t then rejects fractions: 800.0 passes, but 800.5 casts to 800,
    // which no longer equals 800.5, so it fails.
    if (d >= 0 && d <= 4294967295.0 && d == static_cast<double>(static_cast<uint32_t>(d))) {
      return static_cast<uint32_t>(d);
    }
  }
  return missing_or_wrong<uint32_t>(name, "an unsigned integer");
}

ArgValue<const rapidjson::Value*> Args::object(std::string_view name) const {
  const rapidjson::Value* value = raw(name);
  if (value && value->IsObject()) return value;
  return missing_or_wrong<const rapidjson::Value*>(name, "an object");
}

}  // namespace vesk::commands
