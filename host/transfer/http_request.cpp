/*
 * Reads, routes and answers transfer requests as plain functions over strings. parse_request_head
 * refuses a head that is not strict UTF-8, takes the method and path from the first line and the
 * origin, code, length and transfer-encoding headers from the rest. route_request turns that head
 * and the expected code into a Route by checks made in a fixed order, and format_answer_head or
 * format_answer writes the reply. envelope_passes_check separately parses a JSON envelope and
 * checks its four string members.
 */
#include "transfer/http_request.h"

#include <array>

#include "json/json.h"

namespace vesk::transfer {
namespace {

constexpr std::array<std::string_view, 3> kAllowedOrigins = {
    "https://localhost", "http://localhost", "capacitor://localhost"};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Digits with an optional leading "+", no overflow.
std::optional<uint64_t> parse_length(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Checked before multiplying: "18446744073709551615" is accepted, "18446744073709551616" is
    // refused instead of wrapping.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// Characters, not bytes: the text is already known to be valid UTF-8.
size_t count_code_points(const char* s, size_t bytes) {
  size_t n = 0;
  for (size_t i = 0; i < bytes; ++i) {
    // Counts every byte that is not a continuation byte (10xxxxxx), so the two-byte "é" counts as
    // 1.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

const rapidjson::Value* string_member(const rapidjson::Value& object, const char* name) {
  const auto it = object.FindMember(name);
  if (it == object.MemberEnd() || !it->value.IsString()) return nullptr;
  return &it->value;
}

bool equals(const rapidjson::Value& s, std::string_view text) {
  return std::string_view(s.GetString(), s.GetStringLength()) == text;
}

}  // namespace

// Refuses overlong forms (C0, C1, E0 below U+0800, F0 below U+10000), encoded surrogates
// D800–DFFF, anything above U+10FFFF and truncated sequences.
bool is_valid_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Fewer than `extra` bytes remain after the lead byte; returning here keeps the loop below
    // from reading past the end.
    if (n - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

bool envelope_passes_check(std::string_view text, uint64_t max_bytes, std::string* iv_out) {
  // The byte limit is checked before parsing, so an oversized text is never parsed; the data
  // member is limited again below by its character count.
  if (text.size() > max_bytes) return false;
  rapidjson::Document doc;
  if (!vesk::json::parse(text, doc) || !doc.IsObject()) return false;
  const auto* protocol = string_member(doc, "protocol");
  const auto* direction = string_member(doc, "direction");
  const auto* iv = string_member(doc, "iv");
  const auto* data = string_member(doc, "data");
  if (!protocol || !direction || !iv || !data) return false;
  if (!equals(*protocol, "VESK_SECURE_2")) return false;
  if (!equals(*direction, "pc-to-phone") && !equals(*direction, "phone-to-pc")) return false;
  // Sixteen characters, not bytes: an iv of multibyte characters passes if it has 16 of them.
  if (count_code_points(iv->GetString(), iv->GetStringLength()) != 16) return false;
  const size_t data_chars = count_code_points(data->GetString(), data->GetStringLength());
  if (data_chars < 1 || data_chars > max_bytes) return false;
  // Written only on success, so a failed check leaves `iv_out` as it was.
  if (iv_out) iv_out->assign(iv->GetString(), iv->GetStringLength());
  return true;
}

bool is_transfer_code(std::string_view code) {
  if (code.size() != 32) return false;
  for (char c : code) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

size_t find_head_end(std::string_view buffer) { return buffer.find(kHeadEnd); }

std::optional<RequestHead> parse_request_head(std::string_view head) {
  if (!is_valid_utf8(head)) return std::nullopt;
  RequestHead out;
  bool first = true;
  size_t pos = 0;
  // The `<=` reads a last line that has no CRLF; when the head ends with CRLF, the extra pass
  // reads an empty line, which has no colon and is skipped. An empty head gives an empty method
  // and path.
  while (pos <= head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(pos, end - pos);
    pos = end + 2;
    if (first) {
      first = false;
      // Method and path: the first two tokens; the protocol version is not read.
      size_t i = 0;
      auto next_token = [&](std::string& into) {
        while (i < line.size() && is_space(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        into.assign(line.substr(start, i - start));
      };
      next_token(out.method);
      next_token(out.path);
      continue;
    }
    const size_t colon = line.find(':');
    // Lines without a colon are ignored rather than marking the head malformed.
    if (colon == std::string_view::npos) continue;
    // Names are compared lower-cased, so "Origin" and "ORIGIN" both count; a repeated origin or
    // code overwrites the earlier one.
    const std::string name = lower(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "origin") {
      out.origin = std::string(value);
    } else if (name == "x-vesk-code") {
      out.code = std::string(value);
    } else if (name == "content-length") {
      // The first valid length counts; any later one makes the request ambiguous.
      if (out.length_state == LengthState::kValid) {
        out.malformed = true;
      } else if (const auto n = parse_length(value)) {
        out.length_state = LengthState::kValid;
        out.content_length = *n;
      } else {
        out.length_state = LengthState::kInvalid;
      }
    } else if (name == "transfer-encoding") {
      // Any transfer-encoding, whatever its value, marks the head malformed.
      out.malformed = true;
    }
  }
  return out;
}

bool is_allowed_origin(std::string_view origin) {
  for (std::string_view allowed : kAllowedOrigins) {
    if (origin == allowed) return true;
  }
  return false;
}

Route route_request(const RequestHead& head, std::string_view transfer_code) {
  // Order matters: a bad origin is refused first, and a preflight OPTIONS is answered without a
  // code. A missing or wrong code is refused before the malformed flag is looked at, so only a
  // client holding the code learns its head was malformed.
  if (head.origin && !is_allowed_origin(*head.origin)) return Route::kForbiddenOrigin;
  if (head.method == "OPTIONS") return Route::kOptions;
  if (!head.code || *head.code != transfer_code) return Route::kRefusedCode;
  if (head.malformed) return Route::kMalformed;
  // Paths must match exactly; "/incoming?x=1" falls through to kNotFound.
  if (head.method == "POST" && head.path == "/incoming") return Route::kIncoming;
  if (head.method == "GET" && head.path == "/backup") return Route::kBackup;
  return Route::kNotFound;
}

std::string format_answer_head(int status, size_t body_size,
                               const std::optional<std::string>& origin) {
  std::string out;
  out.reserve(400);
  out += "HTTP/1.1 ";
  out += std::to_string(status);
  // Every status gets the same reason phrase, "Response".
  out += " Response\r\n";
  out += "Content-Type: application/json; charset=utf-8\r\n";
  out += "Content-Length: ";
  out += std::to_string(body_size);
  out += "\r\n";
  out += "Cache-Control: no-store\r\n";
  out += "X-Content-Type-Options: nosniff\r\n";
  out += "Connection: close\r\n";
  // The origin is echoed only when it is allowed, so an answer to a refused origin carries no
  // Access-Control-Allow-Origin.
  if (origin && is_allowed_origin(*origin)) {
    out += "Access-Control-Allow-Origin: ";
    out += *origin;
    out += "\r\nVary: Origin\r\n";
  }
  out += "Access-Control-Allow-Headers: Content-Type, X-Vesk-Code\r\n";
  out += "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n";
  out += "\r\n";
  return out;
}

std::string format_answer(int status, std::string_view body,
                          const std::optional<std::string>& origin) {
  std::string out = format_answer_head(status, body.size(), origin);
  out += body;
  return out;
}

}  // namespace vesk::transfer
