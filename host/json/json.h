// JSON on the host: RapidJSON with strict UTF-8 validation and exact numbers.
#pragma once
#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <string_view>

namespace vesk::json {

inline constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

// Deeper nesting is refused: the reader and the tree recurse once per level.
inline constexpr size_t kMaxDepth = 1000;
// Longer number literals are refused: hundreds of digits crash the exact number reader, and
// JSON.stringify never writes more than 24 characters for a number.
inline constexpr size_t kMaxNumberChars = 64;
// So are numbers beyond 1e+-330 (none is a double): they too crash that reader.
inline constexpr long kMaxNumberExponent = 330;

// Parses `text` into `doc`. A string holding a lone surrogate escape ("\ud83d", which the page's
// JSON.stringify can produce) is read as U+FFFD instead of failing. On failure `error` (when
// given) says why.
bool parse(std::string_view text, rapidjson::Document& doc, std::string* error = nullptr);

// Compact serialisation (no white space).
std::string to_compact(const rapidjson::Value& value);

// Replaces every lone surrogate escape inside string literals by "\ufffd" (same length, in place).
// Returns true when something was replaced.
bool repair_lone_surrogates(std::string& text);

// `text` (JSON) with every character outside ASCII written as a "\uXXXX" escape, a pair of them
// above U+FFFF: the same value, which a page holds as one byte per character. Nothing when `text`
// is not valid UTF-8.
std::optional<std::string> ascii_escaped(std::string_view text);

}  // namespace vesk::json
