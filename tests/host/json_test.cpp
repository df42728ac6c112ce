// Host JSON reading: lone surrogate escapes, which the page's JSON.stringify can produce, read
// as U+FFFD; everything else reads exactly.
#include "json/json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

std::string parsed_string(const std::string& json) {
  rapidjson::Document doc;
  std::string error;
  EXPECT_TRUE(vesk::json::parse(json, doc, &error)) << json << ": " << error;
  return doc.IsString() ? std::string(doc.GetString(), doc.GetStringLength()) : "<not a string>";
}

TEST(Json, LoneSurrogatesReadAsReplacementCharacter) {
  const struct {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("\ud83d")", kReplacement},
      {R"("a\uD83Dz")", "a" + kReplacement + "z"},
      {R"("\ud83d\u0041")", kReplacement + "A"},
      {R"("\ud83d\ud83d\ude00")", kReplacement + "\xF0\x9F\x98\x80"},
      {R"("\ud83d\"")", kReplacement + "\""},
      {R"("\\\ud83d")", "\\" + kReplacement},  // an escaped backslash, then a lone escape
  };
  for (const auto& c : cases) EXPECT_EQ(parsed_string(c.json), c.text) << c.json;

  rapidjson::Document doc;
  ASSERT_TRUE(vesk::json::parse(R"({"k\ud800":["\udbff"]})", doc));
  const std::string key = "k" + kReplacement;
  ASSERT_TRUE(doc.HasMember(key.c_str()));
  EXPECT_EQ(std::string(doc[key.c_str()][0].GetString()), kReplacement);
}

// A lone low surrogate is not a parse error for the reader, which stores it as an encoded
// surrogate (not UTF-8). Disabled until parse maps it to U+FFFD too.
TEST(Json, LoneLowSurrogateReadsAsReplacementCharacter) {
  EXPECT_EQ(parsed_string(R"("\udc00")"), kReplacement);
  EXPECT_EQ(parsed_string(R"("a\ude00\ud83d\ude00")"), "a" + kReplacement + "\xF0\x9F\x98\x80");
  // The escaped backslash makes "\\ud83d" text, so the \ude00 after it stands alone.
  EXPECT_EQ(parsed_string(R"("\\ud83d\ude00")"), "\\ud83d" + kReplacement);
}

TEST(Json, ValidPairsAndEscapedBackslashesAreUntouched) {
  const struct {
    const char* json;
    std::string text;
  } cases[] = {
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\\ud83d")", "\\ud83d"},  // text, not an escape
      {R"("\\\\ud83d")", "\\\\ud83d"},
      {R"("x\\ud83d\\ude00")", "x\\ud83d\\ude00"},
      {R"("\u00e9\n")", "\xC3\xA9\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed_string(c.json), c.text) << c.json;

  for (std::string text : {std::string(R"({"a":"\ud83d\ude00","b":"\\ud83d"})"),
                           std::string(R"(["\\\\","\\ud800x"])")}) {
    const std::string before = text;
    EXPECT_FALSE(vesk::json::repair_lone_surrogates(text)) << before;
    EXPECT_EQ(text, before);
  }
}

TEST(Json, OtherErrorsStillFailWithAReason) {
  for (const char* bad : {R"("\ud83d)", R"("\uzzzz")", "{\"a\":1,}", "\"\xFF\""}) {
    rapidjson::Document doc;
    std::string error;
    EXPECT_FALSE(vesk::json::parse(bad, doc, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace

TEST(Json, AbsurdNestingIsRefusedNotACrash) {
  rapidjson::Document doc;
  std::string error;
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(vesk::json::parse(deep, doc, &error));
  EXPECT_NE(error.find("nesting deeper than"), std::string::npos);
  const std::string fine = std::string(vesk::json::kMaxDepth, '[') +
                           std::string(vesk::json::kMaxDepth, ']');
  EXPECT_TRUE(vesk::json::parse(fine, doc));
  // Brackets inside strings do not count.
  EXPECT_TRUE(vesk::json::parse("{\"a\":\"" + std::string(5000, '[') + "\"}", doc));
}

// Hundreds of zeros before a number's first digit ran the exact number reader past its table of
// powers of ten (found by fuzzing); every number a double can hold still reads exactly.
TEST(Json, NumbersBeyondWhatADoubleHoldsAreRefusedNotACrash) {
  rapidjson::Document doc;
  const std::string zeros = std::string(55, '0');
  for (const std::string& bad : {"-0." + std::string(430, '0') + "1", "[0." + zeros + "1e-308]",
                                 std::string("1e400"), "[1" + std::string(70, '0') + "]"}) {
    std::string error;
    EXPECT_FALSE(vesk::json::parse(bad, doc, &error)) << bad;
    EXPECT_NE(error.find("number"), std::string::npos) << error;
  }
  for (const char* good : {"[5e-324,1.7976931348623157e308,-0.0,0.000001,0.1]",
                           "[123456789012345678901234,2.2250738585072014e-308,1E+2]",
                           "{\"s\":\"0.00000000000000000000000000000000000000000000000000000000000000000001e-999\"}",
                           "[true,false,null]"}) {
    EXPECT_TRUE(vesk::json::parse(good, doc)) << good;
  }
  ASSERT_TRUE(vesk::json::parse("[0.1,5e-324]", doc));
  EXPECT_EQ(vesk::json::to_compact(doc), "[0.1,5e-324]");
}

TEST(Json, AsciiEscapedKeepsTheValueInOneBytePerCharacter) {
  const struct {
    std::string json;
    std::string escaped;
  } cases[] = {
      {R"({"a":[1,"plain"]})", R"({"a":[1,"plain"]})"},
      {"\"a\xC3\xA7\xC3\xA3o\"", R"("a\u00e7\u00e3o")"},                    // two bytes: ção
      {"\"\xE2\x82\xAC 5\"", R"("\u20ac 5")"},                              // three bytes: €
      {"\"\xF0\x9F\x98\x80!\"", R"("\ud83d\ude00!")"},                      // four bytes: a pair
      {"{\"\xC3\xA9\":\"\xEF\xBF\xBF\"}", R"({"\u00e9":"\uffff"})"},        // in a key, the last BMP
      {"\"\xF4\x8F\xBF\xBF\"", R"("\udbff\udfff")"},                        // U+10FFFF
  };
  for (const auto& c : cases) {
    const auto escaped = vesk::json::ascii_escaped(c.json);
    ASSERT_TRUE(escaped.has_value()) << c.json;
    EXPECT_EQ(*escaped, c.escaped);
    for (unsigned char ch : *escaped) EXPECT_LT(ch, 0x80) << c.json;
    rapidjson::Document original, ascii;
    ASSERT_TRUE(vesk::json::parse(c.json, original));
    ASSERT_TRUE(vesk::json::parse(*escaped, ascii));
    EXPECT_EQ(vesk::json::to_compact(original), vesk::json::to_compact(ascii)) << c.json;
  }
}

TEST(Json, AsciiEscapedRefusesWhatIsNotUtf8) {
  const std::string cases[] = {
      "\"\x80\"",              // a continuation byte alone
      "\"\xC0\xAF\"",          // overlong "/"
      "\"\xE0\x80\xAF\"",      // overlong, three bytes
      "\"\xED\xA0\x80\"",      // a surrogate
      "\"\xF4\x90\x80\x80\"",  // above U+10FFFF
      "\"\xE2\x82\"",          // cut short before the quote
      "\"ok\xE2\x82",          // cut short at the end
      "\"\xFF\"",
  };
  for (const auto& text : cases) EXPECT_FALSE(vesk::json::ascii_escaped(text).has_value()) << text;
}
