#include "store/validity.h"

#include <rapidjson/encodings.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>

#include "json/json.h"

namespace vesk::store {
namespace {

// Streaming check: the rule needs only the root's shape and two members, so no tree is built.
// Iterative parsing keeps deeply nested files from exhausting the stack.
constexpr unsigned kCheckFlags = vesk::json::kParseFlags | rapidjson::kParseIterativeFlag;

struct Discard {
  void Put(char) {}
};

enum class Mode { kStore, kObject, kObjectWithTasks };

class RuleHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RuleHandler> {
 public:
  explicit RuleHandler(Mode mode) : mode_(mode) {}

  bool Default() { return on_value(Kind::kScalar, {}); }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    return on_value(Kind::kString, std::string_view(s, n));
  }
  bool StartObject() {
    if (depth_ >= kMaxStoreDepth || !on_value(Kind::kObject, {})) return false;
    ++depth_;
    return true;
  }
  bool StartArray() {
    if (depth_ >= kMaxStoreDepth || !on_value(Kind::kArray, {})) return false;
    ++depth_;
    return true;
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    const std::string_view key(s, n);
    pending_ = Pending::kNone;
    if (mode_ == Mode::kStore && depth_ == 1) {
      if (key == "sv_state") pending_ = Pending::kState;
      if (key == "sv_settings") pending_ = Pending::kSettings;
    } else if (tasks_depth_ != 0 && depth_ == tasks_depth_ && key == "tasks") {
      pending_ = Pending::kTasks;
    }
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    if (tasks_depth_ != 0 && depth_ == tasks_depth_) {
      if (!tasks_found_) return false;
      tasks_depth_ = 0;
    }
    --depth_;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    --depth_;
    return true;
  }

 private:
  enum class Kind { kScalar, kString, kObject, kArray };
  enum class Pending { kNone, kState, kSettings, kTasks };

  bool on_value(Kind kind, std::string_view text) {
    if (depth_ == 0) {
      if (kind != Kind::kObject) return false;
      if (mode_ == Mode::kObjectWithTasks) tasks_depth_ = 1;
      return true;
    }
    const Pending pending = pending_;
    pending_ = Pending::kNone;
    switch (pending) {
      case Pending::kNone:
        return true;
      case Pending::kTasks:
        // Every "tasks" member must be an array, so a repeated key cannot hide a bad one.
        if (kind != Kind::kArray) return false;
        tasks_found_ = true;
        return true;
      case Pending::kState:
        if (kind == Kind::kString) return is_object_text(text, true);
        if (kind != Kind::kObject) return false;
        tasks_depth_ = depth_ + 1;
        tasks_found_ = false;
        return true;
      case Pending::kSettings:
        if (kind == Kind::kString) return is_object_text(text, false);
        return kind == Kind::kObject;
    }
    return false;
  }

  Mode mode_;
  int depth_ = 0;  // containers open around the next event
  Pending pending_ = Pending::kNone;
  int tasks_depth_ = 0;  // depth of the object that must hold "tasks", 0 when none
  bool tasks_found_ = false;
};

bool parse_with(std::string_view text, Mode mode, rapidjson::ParseErrorCode& error) {
  RuleHandler handler(mode);
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::Reader reader;
  reader.Parse<kCheckFlags>(stream, handler);
  error = reader.GetParseErrorCode();
  return !reader.HasParseError();
}

bool check(std::string_view text, Mode mode) {
  // The reader treats a NUL byte as the end of input, so "{}\0junk" would pass; no NUL byte can
  // appear in valid JSON text, so its presence alone fails the rule.
  if (std::memchr(text.data(), '\0', text.size()) != nullptr) return false;
  rapidjson::ParseErrorCode error;
  if (parse_with(text, mode, error)) return true;
  if (error != rapidjson::kParseErrorStringUnicodeSurrogateInvalid) return false;
  // The page may store lone surrogate escapes; they read as U+FFFD, as everywhere on the host.
  std::string repaired(text);
  return vesk::json::repair_lone_surrogates(repaired) && parse_with(repaired, mode, error);
}

}  // namespace

bool is_valid_store_text(std::string_view text) { return check(text, Mode::kStore); }

bool is_object_text(std::string_view text, bool needs_tasks) {
  return check(text, needs_tasks ? Mode::kObjectWithTasks : Mode::kObject);
}

bool repair_utf8(char* const data, const size_t size) {
  size_t i = 0;
  while (i < size) {
    if (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, data + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(data[k]); };
    if (byte(i) < 0x80) {
      ++i;
      continue;
    }
    // The common two- and three-byte forms (accents, most scripts), checked inline.
    const auto tail = [&](size_t k) { return k < size && (byte(k) & 0xC0) == 0x80; };
    if (byte(i) >= 0xC2 && byte(i) <= 0xDF && tail(i + 1)) {
      i += 2;
      continue;
    }
    if (((byte(i) >= 0xE1 && byte(i) <= 0xEC) || byte(i) == 0xEE || byte(i) == 0xEF) &&
        tail(i + 1) && tail(i + 2)) {
      i += 3;
      continue;
    }
    if (byte(i) == 0xED && i + 2 < size && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF &&
        (byte(i + 2) & 0xC0) == 0x80) {
      data[i] = static_cast<char>(0xEF);
      data[i + 1] = static_cast<char>(0xBF);
      data[i + 2] = static_cast<char>(0xBD);
      i += 3;
      continue;
    }
    // The reader's own check, so what passes here passes when the file is read back.
    rapidjson::MemoryStream stream(data + i, size - i);
    Discard discard;
    if (!rapidjson::UTF8<>::Validate(stream, discard)) return false;
    i += stream.Tell();
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    rapidjson::MemoryStream stream(text.data() + i, text.size() - i);
    Discard discard;
    if (rapidjson::UTF8<>::Validate(stream, discard)) {
      out.append(text.substr(i, stream.Tell()));
      i += stream.Tell();
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace vesk::store
