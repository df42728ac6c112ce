// Turns the page's snapshot into the text the data file stores, in one pass over the tree.
#pragma once
#include <rapidjson/document.h>

#include <cstddef>
#include <string_view>

#include "store/text.h"

namespace vesk::store {

// Keys the store keeps: those beginning with "sv_", and "vesk_before_import_v3".
bool is_kept_key(std::string_view key);

// Compact JSON of the kept entries of `data` (a repeated key keeps its last value). False, with
// `out` unspecified, when a value's compact form exceeds kMaxValueBytes, values plus keys exceed
// kMaxTotalBytes, a string is not UTF-8, a number cannot be written, or the result would fail
// the validity rule. `size_hint`, the expected length (such as the previous snapshot's), saves
// regrowing the text while it is written.
bool serialise_snapshot(const rapidjson::Value& data, Text& out, size_t size_hint = 0);

}  // namespace vesk::store
