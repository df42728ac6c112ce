#include "store/patch.h"

namespace vesk::store {
namespace {

// The value at `step` inside `parent`, or nullptr when it is not there.
rapidjson::Value* child(rapidjson::Value& parent, const rapidjson::Value& step) {
  if (parent.IsObject() && step.IsString()) {
    auto it = parent.FindMember(step);
    return it == parent.MemberEnd() ? nullptr : &it->value;
  }
  if (parent.IsArray() && step.IsUint() && step.GetUint() < parent.Size()) {
    return &parent[step.GetUint()];
  }
  return nullptr;
}

bool apply_edit(rapidjson::Document& map, const rapidjson::Value& edit, std::string& error) {
  if (!edit.IsArray() || edit.Empty() || edit.Size() > 2 || !edit[0].IsArray() ||
      edit[0].Empty() || !edit[0][0].IsString()) {
    error = "an edit is [path, value] or [path], with a path starting at a key";
    return false;
  }
  const rapidjson::Value& path = edit[0];
  rapidjson::Value* parent = &map;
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
  if (parent->IsObject() && last.IsString()) {
    auto it = parent->FindMember(last);
    if (remove) {
      if (it != parent->MemberEnd()) parent->EraseMember(it);  // keeps the others' order
    } else if (it != parent->MemberEnd()) {
      it->value.CopyFrom(edit[1], allocator);
    } else {
      rapidjson::Value name(last, allocator);
      rapidjson::Value value(edit[1], allocator);
      parent->AddMember(name, value, allocator);
    }
    return true;
  }
  if (!remove && parent->IsArray() && last.IsUint() && last.GetUint() < parent->Size()) {
    (*parent)[last.GetUint()].CopyFrom(edit[1], allocator);
    return true;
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
