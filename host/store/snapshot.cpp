#include "store/snapshot.h"

#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "store/store.h"
#include "store/validity.h"

namespace vesk::store {
namespace {

std::string_view key_of(const rapidjson::Value& key) {
  return std::string_view(key.GetString(), key.GetStringLength());
}

// Whether a "sv_state" or "sv_settings" value passes the rule. The serialised text would read
// back as exactly this value (strings after repair_utf8), so the value is checked directly
// instead of parsing the whole text again.
bool member_passes_rule(const rapidjson::Value& value, bool needs_tasks) {
  if (value.IsString()) {
    Text content(value.GetString(), value.GetStringLength());
    return repair_utf8(content.data(), content.size()) &&
           is_object_text(view(content), needs_tasks);
  }
  if (!value.IsObject()) return false;
  if (!needs_tasks) return true;
  bool found = false;
  for (const auto& member : value.GetObject()) {
    if (key_of(member.name) != "tasks") continue;
    if (!member.value.IsArray()) return false;
    found = true;
  }
  return found;
}

// The writer's output: straight into the text that will be stored, so the snapshot is never
// copied.
class TextSink {
 public:
  using Ch = char;
  explicit TextSink(size_t capacity) : text_(std::max<size_t>(capacity, 4096), '\0') {
    data_ = text_.data();
    capacity_ = text_.size();
  }
  void Put(char c) {
    if (size_ == capacity_) grow(1);
    data_[size_++] = c;
  }
  void Flush() {}
  void append(const char* bytes, size_t count) {
    if (capacity_ - size_ < count) grow(count);
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
  }
  size_t size() const { return size_; }
  Text take() {
    text_.resize(size_);
    return std::move(text_);
  }

 private:
  void grow(size_t count) {
    text_.resize(std::max(capacity_ * 2, size_ + count));
    data_ = text_.data();
    capacity_ = text_.size();
  }

  Text text_;
  char* data_;
  size_t capacity_;
  size_t size_ = 0;
};

// Whether any of the eight bytes at `bytes` is a control character, a quote or a backslash.
bool word_needs_escape(const char* bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  const auto has_zero_byte = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  return (below_space | has_zero_byte(word ^ (kOnes * '"')) |
          has_zero_byte(word ^ (kOnes * '\\'))) != 0;
}

// The library's writer escapes strings one byte at a time; snapshots are mostly text, so strings
// are written here in runs, with the same escapes.
class SnapshotWriter : public rapidjson::Writer<TextSink> {
 public:
  explicit SnapshotWriter(TextSink& sink) : Writer(sink), sink_(sink) {}

  bool String(const char* text, rapidjson::SizeType length, bool = false) {
    Prefix(rapidjson::kStringType);
    write_string(text, length);
    return EndValue(true);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy = false) {
    return String(text, length, copy);
  }
  // Nesting is held to the rule the file is loaded with, so a saved file always loads again.
  bool StartObject() { return ++depth_ <= kMaxStoreDepth && Writer::StartObject(); }
  bool EndObject(rapidjson::SizeType count = 0) {
    --depth_;
    return Writer::EndObject(count);
  }
  bool StartArray() { return ++depth_ <= kMaxStoreDepth && Writer::StartArray(); }
  bool EndArray(rapidjson::SizeType count = 0) {
    --depth_;
    return Writer::EndArray(count);
  }

 private:
  void write_string(const char* text, size_t length) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    sink_.Put('"');
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
      // Eight bytes at a time while none of them needs an escape.
      while (i + 8 <= length && !word_needs_escape(text + i)) i += 8;
      if (i == length) break;
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      sink_.append(text + run, i - run);
      run = i + 1;
      char escape[6] = {'\\', 0, '0', '0', kHex[c >> 4], kHex[c & 15]};
      switch (c) {
        case '"':
          escape[1] = '"';
          break;
        case '\\':
          escape[1] = '\\';
          break;
        case '\b':
          escape[1] = 'b';
          break;
        case '\f':
          escape[1] = 'f';
          break;
        case '\n':
          escape[1] = 'n';
          break;
        case '\r':
          escape[1] = 'r';
          break;
        case '\t':
          escape[1] = 't';
          break;
        default:
          escape[1] = 'u';
          break;
      }
      sink_.append(escape, escape[1] == 'u' ? 6 : 2);
    }
    sink_.append(text + run, length - run);
    sink_.Put('"');
  }

  TextSink& sink_;
  int depth_ = 1;  // the snapshot object itself
};

}  // namespace

bool is_kept_key(std::string_view key) {
  return (key.size() >= 3 && key.substr(0, 3) == "sv_") || key == "vesk_before_import_v3";
}

bool serialise_snapshot(const rapidjson::Value& data, Text& out, size_t size_hint) {
  if (!data.IsObject()) return false;

  // Kept members, the last of any repeated key (as the page's JSON reader would keep it).
  std::vector<const rapidjson::Value::Member*> kept;
  {
    std::unordered_set<std::string_view> seen;
    for (auto it = data.MemberEnd(); it != data.MemberBegin();) {
      --it;
      const std::string_view key = key_of(it->name);
      if (is_kept_key(key) && seen.insert(key).second) kept.push_back(&*it);
    }
    std::reverse(kept.begin(), kept.end());
  }

  // A little over the hint, so a snapshot that grew slightly still fits without a copy.
  TextSink buffer(size_hint + size_hint / 8);
  SnapshotWriter writer(buffer);
  size_t total = 0;
  buffer.Put('{');
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto& member = *kept[i];
    if (i > 0) buffer.Put(',');
    writer.Reset(buffer);
    if (!writer.String(member.name.GetString(), member.name.GetStringLength())) return false;
    buffer.Put(':');
    // Each value's length is measured where it lands in the one serialisation.
    const size_t start = buffer.size();
    writer.Reset(buffer);
    if (!member.value.Accept(writer)) return false;  // e.g. a NaN, which JSON cannot hold
    const size_t length = buffer.size() - start;
    total += length + member.name.GetStringLength();
    if (length > kMaxValueBytes || total > kMaxTotalBytes) return false;

    const std::string_view key = key_of(member.name);
    if (key == "sv_state" && !member_passes_rule(member.value, true)) return false;
    if (key == "sv_settings" && !member_passes_rule(member.value, false)) return false;
  }
  buffer.Put('}');

  out = buffer.take();
  // The reader refuses text that is not UTF-8, so such a file would never load again.
  return repair_utf8(out.data(), out.size());
}

}  // namespace vesk::store
