/*
 * Applies a list of edits to a parsed JSON map in place. apply_edits checks that the map is an
 * object and the edits a list, then hands each edit in order to apply_edit, which checks its
 * shape, walks every path step but the last through child, and then sets, removes or inserts at
 * the last step. Processing stops at the first edit that fails, so the edits before it stay
 * applied.
 */
#include "store/patch.h"

namespace vesk::store {
namespace {

// The value at `step` inside `parent`, or nullptr when it is not there.
rapidjson::Value* child(rapidjson::Value& parent, const rapidjson::Value& step) {
  if (parent.IsObject() && step.IsString()) {
    auto it = parent.FindMember(step);
    return it == parent.MemberEnd() ? nullptr : &it->value;
  }
  // An index must be an unsigned integer inside the list; a negative or fractional step names
  // nothing.
  if (parent.IsArray() && step.IsUint() && step.GetUint() < parent.Size()) {
    return &parent[step.GetUint()];
  }
  return nullptr;
}

bool apply_edit(rapidjson::Document& map, const rapidjson::Value& edit, std::string& error) {
  // The first step must be a key because the top of the map is always an object.
  if (!edit.IsArray() || edit.Empty() || edit.Size() > 3 || !edit[0].IsArray() ||
      edit[0].Empty() || !edit[0][0].IsString() || (edit.Size() == 3 && !edit[2].IsTrue())) {
    error = "an edit is [path, value], [path] or [path, value, true], with a path starting at a key";
    return false;
  }
  const rapidjson::Value& path = edit[0];
  rapidjson::Value* parent = &map;
  // Only the steps before the last must exist; the last one may name a member still to be added.
  for (rapidjson::SizeType i = 0; i + 1 < path.Size(); ++i) {
    parent = child(*parent, path[i]);
    if (!parent) {
      error = "an edit's path leads nowhere";
      return false;
    }
  }
  const rapidjson::Value& last = path[path.Size() - 1];
  auto& allocator = map.GetAllocator();
  const bool remove = edit.Size() == 1;
  const bool insert = edit.Size() == 3;
  if (parent->IsObject() && last.IsString() && !insert) {
    auto it = parent->FindMember(last);
    if (remove) {
      if (it != parent->MemberEnd()) parent->EraseMember(it);  // keeps the others' order
    } else if (it != parent->MemberEnd()) {
      // Copies with the map's allocator, so the map never points into the edits' memory.
      it->value.CopyFrom(edit[1], allocator);
    } else {
      rapidjson::Value name(last, allocator);
      rapidjson::Value value(edit[1], allocator);
      parent->AddMember(name, value, allocator);
    }
    return true;
  }
  if (parent->IsArray() && last.IsUint()) {
    const rapidjson::SizeType index = last.GetUint();
    if (insert && index <= parent->Size()) {
      rapidjson::Value value(edit[1], allocator);
      parent->PushBack(value, allocator);
      // Inserting at index 1 of [a,b,c] pushes x to give [a,b,c,x], then swaps down to [a,b,x,c]
      // and [a,x,b,c].
      for (rapidjson::SizeType i = parent->Size() - 1; i > index; --i) (*parent)[i].Swap((*parent)[i - 1]);
      return true;
    }
    if (index < parent->Size()) {
      if (remove) {
        parent->Erase(parent->Begin() + index);
      } else if (!insert) {
        (*parent)[index].CopyFrom(edit[1], allocator);
      }
      return !insert;
    }
  }
  error = "an edit's last step does not fit what it names";
  return false;
}

}  // namespace

bool apply_edits(rapidjson::Document& map, const rapidjson::Value& edits, std::string& error) {
  if (!map.IsObject() || !edits.IsArray()) {
    error = "edits are a list";
    return false;
  }
  for (const auto& edit : edits.GetArray()) {
    if (!apply_edit(map, edit, error)) return false;
  }
  return true;
}

}  // namespace vesk::store
