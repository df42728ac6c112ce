#include "json/json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
  if (parse_once(text, doc)) return true;
  if (doc.GetParseError() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
    std::string repaired(text);
    if (repair_lone_surrogates(repaired) && parse_once(repaired, doc)) return true;
  }
  if (error) {
    *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
             std::to_string(doc.GetErrorOffset());
  }
  return false;
}

std::string to_compact(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace vesk::json
