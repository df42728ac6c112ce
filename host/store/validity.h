// The rule every store text must meet before it is loaded, replaced or kept as the backup.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vesk::store {

// Deepest nesting a store text may have, counting the root object as 1. Loading and saving
// share it, and it leaves room under the command channel's own limit for the envelope a
// snapshot travels in, so whatever loads can be saved again.
inline constexpr int kMaxStoreDepth = 990;

// One JSON object (white space around it allowed). When it has "sv_state", that value is an
// object, or a string holding an object's JSON text, with a "tasks" array; when it has
// "sv_settings", that value is an object or a string holding an object's JSON text.
bool is_valid_store_text(std::string_view text);

// One JSON object, with a "tasks" array when `needs_tasks`: the content rule for the string
// forms of "sv_state" and "sv_settings".
bool is_object_text(std::string_view text, bool needs_tasks);

// Makes `text` strict UTF-8 in place: encoded UTF-16 surrogates (what the JSON reader makes of
// a lone low surrogate escape) become U+FFFD, which has the same length. Returns false when
// some other byte sequence is not UTF-8.
bool repair_utf8(char* data, size_t size);
inline bool repair_utf8(std::string& text) { return repair_utf8(text.data(), text.size()); }

// `text` with every byte that does not begin a valid UTF-8 sequence replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace vesk::store
