// The stored text of a snapshot: the same bytes the library's own writer would give, and the
// limits measured on exactly those bytes.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "json/json.h"
#include "store/snapshot.h"
#include "store/store.h"

namespace {

std::string serialise(const rapidjson::Value& value) {
  vesk::store::Text text;
  EXPECT_TRUE(vesk::store::serialise_snapshot(value, text));
  return std::string(text.data(), text.size());
}

TEST(StoreSnapshot, WritesTheSameTextAsTheLibraryWriter) {
  // Every character class the string writer handles: escapes, controls, DEL, multi-byte text,
  // numbers of each kind, and nesting.
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  const std::string texts[] = {controls, "quote \" back \\ slash / del \x7F",
                               "caf\xC3\xA9 \xE2\x80\xA8 \xF0\x9F\x98\x80", "", "plain"};
  rapidjson::Value list(rapidjson::kArrayType);
  for (const auto& t : texts) list.PushBack(rapidjson::Value(t.c_str(), t.size(), a), a);
  list.PushBack(-0.0, a).PushBack(1.5e300, a).PushBack(int64_t{-9007199254740993}, a);
  list.PushBack(uint64_t{18446744073709551615ULL}, a).PushBack(0.1, a).PushBack(true, a);
  list.PushBack(rapidjson::Value(), a);
  rapidjson::Value nested(rapidjson::kObjectType);
  nested.AddMember(rapidjson::Value(controls.c_str(), controls.size(), a), list, a);
  doc.AddMember("sv_\"key\"\n", nested, a);

  const std::string text = serialise(doc);
  EXPECT_EQ(text, vesk::json::to_compact(doc));
  rapidjson::Document back;
  ASSERT_TRUE(vesk::json::parse(text, back));
  EXPECT_TRUE(back == doc);
}

TEST(StoreSnapshot, RefusesWhatCannotBeStored) {
  rapidjson::Document doc(rapidjson::kObjectType);
  auto& a = doc.GetAllocator();
  doc.AddMember("sv_bad", std::numeric_limits<double>::quiet_NaN(), a);
  vesk::store::Text text;
  EXPECT_FALSE(vesk::store::serialise_snapshot(doc, text));

  rapidjson::Document not_utf8(rapidjson::kObjectType);
  not_utf8.AddMember("sv_bad", rapidjson::Value("\xFF\xFE", not_utf8.GetAllocator()),
                     not_utf8.GetAllocator());
  EXPECT_FALSE(vesk::store::serialise_snapshot(not_utf8, text));

  EXPECT_FALSE(vesk::store::serialise_snapshot(rapidjson::Value(rapidjson::kArrayType), text));
}

TEST(StoreSnapshot, EscapesCountTowardsTheValueLimit) {
  // Each newline is two bytes once written, so half the limit in newlines reaches it exactly.
  const auto snapshot = [](size_t newlines) {
    rapidjson::Document doc(rapidjson::kObjectType);
    const std::string text(newlines, '\n');
    doc.AddMember("sv_text", rapidjson::Value(text.c_str(), text.size(), doc.GetAllocator()),
                  doc.GetAllocator());
    return doc;
  };
  const size_t fitting = (vesk::store::kMaxValueBytes - 2) / 2;
  vesk::store::Text text;
  EXPECT_TRUE(vesk::store::serialise_snapshot(snapshot(fitting), text));
  EXPECT_EQ(text.size(), vesk::store::kMaxValueBytes + std::string(R"({"sv_text":})").size());
  EXPECT_FALSE(vesk::store::serialise_snapshot(snapshot(fitting + 1), text));
}

}  // namespace
