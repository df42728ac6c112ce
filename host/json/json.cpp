#include "json/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>

namespace vesk::json {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at `pos` (the backslash), or -1.
int escape_unit(const std::string& text, size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
  int unit = 0;
  for (size_t i = pos + 2; i < pos + 6; ++i) {
    const int h = hex_value(text[i]);
    if (h < 0) return -1;
    unit = unit * 16 + h;
  }
  return unit;
}

bool is_high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

struct Scan {
  bool too_deep = false;
  bool number_too_long = false;
  bool has_surrogate_escape = false;
};

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number literal's value lies so far outside what a double holds (beyond 1e+-330)
// that the exact number reader would run past its table of powers of ten. Such a literal is
// never written by JSON.stringify; malformed ones are left for the parser to refuse.
bool number_out_of_range(std::string_view literal) {
  size_t i = 0;
  if (i < literal.size() && literal[i] == '-') ++i;
  long significant_int = 0;  // integer digits after any leading zeros
  bool seen_nonzero = false;
  for (; i < literal.size() && is_digit(literal[i]); ++i) {
    if (literal[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++significant_int;
  }
  long leading_fraction_zeros = 0;
  if (i < literal.size() && literal[i] == '.') {
    for (++i; i < literal.size() && is_digit(literal[i]); ++i) {
      if (!seen_nonzero && literal[i] == '0') ++leading_fraction_zeros;
      else seen_nonzero = true;
    }
  }
  if (!seen_nonzero) return false;  // zero, however written
  long exponent = 0;
  if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) negative = literal[i++] == '-';
    for (; i < literal.size() && is_digit(literal[i]); ++i) {
      exponent = std::min(exponent * 10 + (literal[i] - '0'), 100000L);
    }
    if (negative) exponent = -exponent;
  }
  const long magnitude = exponent + (significant_int > 0 ? significant_int : -leading_fraction_zeros);
  return magnitude < -kMaxNumberExponent || magnitude > kMaxNumberExponent;
}

// One pass over the text: nesting depth and number lengths outside strings, and "\uD8.." to
// "\uDF.." escapes.
Scan scan_text(std::string_view text) {
  Scan scan;
  size_t depth = 0;
  size_t number_run = 0;
  bool in_string = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (!in_string) {
      if (is_number_char(c)) {
        ++number_run;
        continue;
      }
      if (number_run > 0 && (number_run > kMaxNumberChars ||
                             number_out_of_range(text.substr(i - number_run, number_run)))) {
        scan.number_too_long = true;
        return scan;
      }
      number_run = 0;
    }
    if (i == text.size()) break;
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\' && i + 1 < text.size()) {
        if (text[i + 1] == 'u' && i + 3 < text.size() && (text[i + 2] | 0x20) == 'd' &&
            hex_value(text[i + 3]) >= 8) {
          scan.has_surrogate_escape = true;
        }
        ++i;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) {
        scan.too_deep = true;
        return scan;
      }
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    }
  }
  return scan;
}

bool parse_once(std::string_view text, rapidjson::Document& doc) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  doc.ParseStream<kParseFlags>(stream);
  return !doc.HasParseError();
}

}  // namespace

bool repair_lone_surrogates(std::string& text) {
  bool changed = false;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      continue;
    }
    if (c == '"') {
      in_string = false;
    } else if (c == '\\' && i + 1 < text.size()) {
      const int unit = escape_unit(text, i);
      if (unit < 0) {
        ++i;  // a two-character escape such as a quote or a backslash
        continue;
      }
      if (is_high(unit) && is_low(escape_unit(text, i + 6))) {
        i += 11;  // a proper pair
        continue;
      }
      if (is_high(unit) || is_low(unit)) {
        text.replace(i, 6, "\\ufffd");
        changed = true;
      }
      i += 5;
    }
  }
  return changed;
}

bool parse(std::string_view text, rapidjson::Document& doc, std::string* error) {
  // RapidJSON's reader and the tree it builds recurse once per level: refuse absurd nesting
  // before it can exhaust the stack. The same pass refuses number literals long enough to run
  // the exact number reader past its table of powers of ten (a crash), and notices surrogate
  // escapes, which need care.
  const Scan scan = scan_text(text);
  if (scan.too_deep) {
    if (error) *error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  if (scan.number_too_long) {
    if (error) *error = "a number too long or too far outside what a double holds";
    return false;
  }
  bool ok;
  if (scan.has_surrogate_escape) {
    // RapidJSON rejects a lone high surrogate and lets a lone low one through as invalid UTF-8;
    // the page's JSON.stringify writes both. Read either as U+FFFD.
    std::string repaired(text);
    repair_lone_surrogates(repaired);
    ok = parse_once(repaired, doc);
  } else {
    ok = parse_once(text, doc);
  }
  if (!ok && error) {
    *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
             std::to_string(doc.GetErrorOffset());
  }
  return ok;
}

std::string to_compact(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

namespace {

// The code point of the UTF-8 sequence at `text[at]` and its length, or 0 for an invalid one
// (overlong forms, surrogates and values above U+10FFFF included).
size_t decode_utf8(std::string_view text, size_t at, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  size_t length;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void append_escape(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char escape[6] = {'\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15],
                          kHex[unit & 15]};
  out.append(escape, sizeof escape);
}

}  // namespace

std::optional<std::string> ascii_escaped(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t run = at;
    while (run < text.size() && static_cast<unsigned char>(text[run]) < 0x80) ++run;
    if (at == 0 && run == text.size()) return std::string(text);  // already ASCII: one copy
    if (out.empty()) out.reserve(text.size() + text.size() / 8);
    out.append(text.data() + at, run - at);
    if (run == text.size()) break;
    char32_t code;
    const size_t length = decode_utf8(text, run, code);
    if (length == 0) return std::nullopt;
    if (code >= 0x10000) {
      append_escape(out, 0xD800 + ((code - 0x10000) >> 10));
      append_escape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      append_escape(out, code);
    }
    at = run + length;
  }
  return out;
}

}  // namespace vesk::json
