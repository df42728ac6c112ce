#include "store/snapshot.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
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
    std::string content(value.GetString(), value.GetStringLength());
    return repair_utf8(content) && is_object_text(content, needs_tasks);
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

}  // namespace

bool is_kept_key(std::string_view key) {
  return (key.size() >= 3 && key.substr(0, 3) == "sv_") || key == "vesk_before_import_v3";
}

bool serialise_snapshot(const rapidjson::Value& data, std::string& out) {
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

  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  size_t total = 0;
  buffer.Put('{');
  for (size_t i = 0; i < kept.size(); ++i) {
    const auto& member = *kept[i];
    if (i > 0) buffer.Put(',');
    writer.Reset(buffer);
    if (!writer.String(member.name.GetString(), member.name.GetStringLength())) return false;
    buffer.Put(':');
    // Each value's length is measured where it lands in the one serialisation.
    const size_t start = buffer.GetSize();
    writer.Reset(buffer);
    if (!member.value.Accept(writer)) return false;  // e.g. a NaN, which JSON cannot hold
    const size_t length = buffer.GetSize() - start;
    total += length + member.name.GetStringLength();
    if (length > kMaxValueBytes || total > kMaxTotalBytes) return false;

    const std::string_view key = key_of(member.name);
    if (key == "sv_state" && !member_passes_rule(member.value, true)) return false;
    if (key == "sv_settings" && !member_passes_rule(member.value, false)) return false;
  }
  buffer.Put('}');

  out.assign(buffer.GetString(), buffer.GetSize());
  // The reader refuses text that is not UTF-8, so such a file would never load again.
  return repair_utf8(out);
}

}  // namespace vesk::store
