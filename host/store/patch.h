// Edits to the stored map, so a sync can send only the records that changed since the last
// snapshot the file accepted instead of the whole workspace.
#pragma once
#include <rapidjson/document.h>

#include <string>

namespace vesk::store {

// Applies `edits` to `map` (an object) in order. Each edit is [path, value] to set, [path] to
// remove, or [path, value, true] to insert into a list; a path is a non-empty array of member
// names and, below the top, list indices. Setting a member adds it at the end when missing;
// setting or removing a list element needs an index inside the list, inserting one an index up
// to its end; removing a missing member changes nothing. Every step before the last must exist.
// False, with `error` saying why and `map` partly edited, when an edit does not fit.
bool apply_edits(rapidjson::Document& map, const rapidjson::Value& edits, std::string& error);

}  // namespace vesk::store
