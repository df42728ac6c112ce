// A sync's edits come from the page: whatever they hold, applying them never crashes, and the
// map stays an object that serialises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json.h"
#include "store/patch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rapidjson::Document edits;
  if (!vesk::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), edits)) return 0;
  rapidjson::Document map;
  vesk::json::parse(R"({"sv_state":{"tasks":[{"id":"a"},{"id":"b"}],"monthNotes":{"d":"x"},"n":1},"sv_settings":{}})",
                    map);
  std::string error;
  const bool applied = vesk::store::apply_edits(map, edits, error);
  if (!map.IsObject()) std::abort();
  if (!applied && error.empty()) std::abort();
  const std::string text = vesk::json::to_compact(map);
  if (text.empty() || text.front() != '{') std::abort();
  return 0;
}
