// The rule every store text must meet, and the UTF-8 repair applied to what is written.
#include <gtest/gtest.h>

#include <string>

#include "store/validity.h"

using vesk::store::is_valid_store_text;

namespace {

TEST(StoreValidity, AcceptsObjectsWhoseStateAndSettingsHaveTheRightShape) {
  const std::string accepted[] = {
      "{}",
      " \t\r\n{} \n",
      R"({"x":[1,2],"y":"z"})",
      R"({"sv_state":{"tasks":[]}})",
      R"({"sv_state":{"notes":{},"tasks":[{"id":"1"}]}})",
      R"({"sv_state":"{\"tasks\":[]}"})",
      R"({"sv_state":" \n{\"tasks\":[]} "})",
      R"({"sv_settings":{}})",
      R"({"sv_settings":"{\"a\":1}"})",
      R"({"other":{"sv_state":1,"sv_settings":2}})",  // only top-level members are examined
      R"({"sv_note":"\ud83d"})",                      // lone surrogate escapes read as U+FFFD
      R"({"sv_state":"{\"tasks\":[\"\\ud83d\"]}"})",
      "{\"sv_note\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\"}",
      // As deep as a snapshot may be (the object itself is the first level).
      R"({"x":)" + std::string(vesk::store::kMaxStoreDepth - 1, '[') +
          std::string(vesk::store::kMaxStoreDepth - 1, ']') + "}",
  };
  for (const auto& text : accepted) {
    EXPECT_TRUE(is_valid_store_text(text)) << text.substr(0, 80);
  }
}

TEST(StoreValidity, RefusesEverythingElse) {
  const std::string refused[] = {
      "",
      "  ",
      "[]",
      "1",
      "\"{}\"",
      "{} {}",
      "{}x",
      std::string("{}\0", 3),  // the reader would stop at the NUL
      std::string("{\"a\":\"\0\"}", 9),
      "\xEF\xBB\xBF{}",  // a byte order mark is not white space (the store removes it first)
      // One level deeper than a snapshot may be, and absurdly deep: refused, without a crash.
      R"({"x":)" + std::string(vesk::store::kMaxStoreDepth, '[') +
          std::string(vesk::store::kMaxStoreDepth, ']') + "}",
      R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
      "{\"a\":}",
      "{\"a\":\"\xFF\"}",          // not UTF-8
      "{\"a\":\"\xED\xA0\x80\"}",  // an encoded surrogate is not UTF-8 either
      R"({"sv_state":{}})",
      R"({"sv_state":{"tasks":{}}})",
      R"({"sv_state":{"a":{"tasks":[]}}})",
      R"({"sv_state":{"tasks":[],"tasks":1}})",
      R"({"sv_state":{"tasks":[]},"sv_state":[]})",
      R"({"sv_state":[]})",
      R"({"sv_state":null})",
      R"({"sv_state":"[]"})",
      R"({"sv_state":"{\"tasks\":[]} x"})",
      R"({"sv_state":"{\"tasks\":{}}"})",
      R"({"sv_settings":1})",
      R"({"sv_settings":null})",
      R"({"sv_settings":"[]"})",
      R"({"sv_settings":"{"})",
  };
  for (const auto& text : refused) {
    EXPECT_FALSE(is_valid_store_text(text)) << text;
  }
}

TEST(StoreValidity, Utf8RepairTurnsSurrogatesIntoReplacementCharacters) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
  };
  const Case cases[] = {
      {"plain ascii text that is long", true, "plain ascii text that is long"},
      {"a\xED\xA0\x80"
       "b\xED\xBF\xBF",
       true,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xFF", false, ""},
      {"\xC0\xAF", false, ""},          // overlong
      {"\xE2\x82", false, ""},          // cut short
      {"\xF4\x90\x80\x80", false, ""},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    std::string text = c.in;
    EXPECT_EQ(vesk::store::repair_utf8(text), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(text, c.out);
    }
  }
  EXPECT_EQ(vesk::store::replace_invalid_utf8("/home/a\xFF\xC3\xA9/x"),
            "/home/a\xEF\xBF\xBD\xC3\xA9/x");
}

}  // namespace
