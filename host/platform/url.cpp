/*
 * Parses a URL into a lower-cased scheme and a serialised href, and check_external_link admits
 * only http, https and mailto. parse_url strips controls, reads the scheme, and cuts off the
 * fragment and then the query. It then takes one of four paths. Special non-file URLs get
 * userinfo, host and port parsing through parse_host. File URLs, and non-special ones with a
 * leading slash, go through serialise_path. Anything else is kept as an opaque path. All
 * percent-encoding goes through append_encoded with an EncodeSet, and any failure returns a
 * ParsedUrl with valid false.
 */
#include "platform/url.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::platform {
namespace {

bool is_alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Gives the default port of a special scheme, 0 for file, and -1 for a scheme that is not special.
// parse_url uses the value to drop an explicit default port and its sign to choose special
// handling.
int special_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  if (scheme == "file") return 0;
  return -1;  // not special
}

enum class EncodeSet { kC0, kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

// Each set builds on the C0 one: bytes below 0x20 or above 0x7E, including every non-ASCII UTF-8
// byte, are encoded in all of them.
bool needs_encoding(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::kC0:
      return false;
    case EncodeSet::kFragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::kQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::kSpecialQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::kPath:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' ||
             c == '{' || c == '}';
    case EncodeSet::kUserinfo:
      return needs_encoding(c, EncodeSet::kPath) || c == '/' || c == ':' || c == ';' || c == '=' ||
             c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set) {
  static const char* kHex = "0123456789ABCDEF";
  for (unsigned char c : text) {
    // A byte becomes '%' and two upper-case hex digits; a space (0x20) gives "%20".
    if (needs_encoding(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
}

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it is copied as it is: "a%2Fb" gives "a/b", while "100%"
    // stays "100%".
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One IPv4 part: decimal, 0x hex or 0 octal; nullopt when it is not a number.
std::optional<uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  // "0x" selects hex and any other leading 0 selects octal, so "0x7f" is 127 and "010" is 8. "0x"
  // alone reads as 0, and "09" fails because 9 is not an octal digit.
  if (part.size() >= 2 && part[0] == '0' && lower(part[1]) == 'x') {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : part) {
    const int d = hex_digit(c);
    if (d < 0 || d >= base) return std::nullopt;
    value = value * base + d;
    // The cap stops the multiplication from overflowing on long digit runs. The part still counts
    // as a number, so parse_ipv4 refuses it by its limit instead of the host passing as a domain.
    if (value > 0xFFFFFFFFull * 256) return uint64_t{1} << 40;  // too large, still a number
  }
  return value;
}

// Decides whether a host must be read as IPv4 from its last dot-separated part, ignoring one
// trailing empty part. "example.0x10" counts and "example.com" does not, because 'c' is no decimal
// digit.
bool ends_in_number(std::string_view host) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  const std::string_view last = parts.back();
  // A digits-only part counts even when ipv4_number refuses it, e.g. "09", so such a host fails in
  // parse_ipv4 rather than being kept as a domain.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return ipv4_number(last).has_value();
}

// The IPv4 address of a host that ends in a number; nullopt when it is not a valid one.
std::optional<std::string> parse_ipv4(std::string_view host) {
  std::vector<uint64_t> numbers;
  size_t start = 0;
  std::vector<std::string_view> parts;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      parts.push_back(host.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const uint64_t limit = uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 255);
  }
  return out;
}

// Checked after percent-decoding, and '%' is itself refused. So an escape that decodes to another
// escape, as "%2525" does, makes the host invalid.
bool is_forbidden_domain_char(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;
  switch (c) {
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case '%':
      return true;
    default:
      return false;
  }
}

// A special URL's host: an IPv6 literal (kept lower-cased), an IPv4 address (normalised) or a
// domain (percent-decoded, ASCII lower-cased). nullopt when it is not valid.
std::optional<std::string> parse_host(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '[') {
    // A bracketed literal needs at least two characters between the brackets, and inside them only
    // hex digits, ':' and '.'.
    if (text.back() != ']' || text.size() < 4) return std::nullopt;
    std::string out = "[";
    for (char c : text.substr(1, text.size() - 2)) {
      if (hex_digit(c) < 0 && c != ':' && c != '.') return std::nullopt;
      out += lower(c);
    }
    return out + "]";
  }
  // Decoding comes first, so "%2F" in a host is seen as '/' and refused.
  std::string domain = percent_decode(text);
  for (char& c : domain) {
    if (is_forbidden_domain_char(static_cast<unsigned char>(c))) return std::nullopt;
    c = lower(c);
  }
  if (domain.empty()) return std::nullopt;
  // A host ending in a number is an IPv4 address or invalid; it never falls back to a domain.
  if (ends_in_number(domain)) return parse_ipv4(domain);
  return domain;
}

// "%2e" counts as "." when dot segments are resolved.
std::string dots(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only "%2e" in either case becomes a dot, so is_double_dot also accepts mixes such as ".%2E".
    if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '2' && lower(s[i + 2]) == 'e') {
      out += '.';
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}
bool is_single_dot(std::string_view s) { return dots(s) == "."; }
bool is_double_dot(std::string_view s) { return dots(s) == ".."; }

// A hierarchical path: segments split on "/" (and "\" for special URLs), dot segments resolved.
std::string serialise_path(std::string_view path, bool special) {
  std::vector<std::string> segments;
  size_t start = 0;
  bool trailing = false;
  // One leading separator is skipped so the first segment is not empty; for special URLs '\'
  // separates like '/'.
  if (!path.empty() && (path[0] == '/' || (special && path[0] == '\\'))) start = 1;
  for (size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || (special && path[i] == '\\')) {
      std::string_view segment = path.substr(start, i - start);
      const bool last = i == path.size();
      // ".." drops the previous segment but never climbs above the root, and "." adds nothing.
      // Either one as the last segment leaves a trailing "/": "/a/b/.." gives "/a/", while
      // "/a/./c" gives "/a/c".
      if (is_double_dot(segment)) {
        if (!segments.empty()) segments.pop_back();
        trailing = last;
      } else if (is_single_dot(segment)) {
        trailing = last;
      } else {
        std::string encoded;
        append_encoded(encoded, segment, EncodeSet::kPath);
        segments.push_back(std::move(encoded));
        trailing = false;
      }
      start = i + 1;
    }
  }
  std::string out;
  for (const auto& s : segments) out += "/" + s;
  if (trailing || out.empty()) out += "/";
  return out;
}

}  // namespace

ParsedUrl parse_url(std::string_view input) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
    input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string text;
  for (char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }

  ParsedUrl result;
  size_t colon = 0;
  // A scheme starts with a letter and runs over letters, digits, '+', '-' and '.'.
  if (text.empty() || !is_alpha(text[0])) return result;
  while (colon < text.size() && (is_alpha(text[colon]) || is_digit(text[colon]) ||
                                 text[colon] == '+' || text[colon] == '-' || text[colon] == '.')) {
    ++colon;
  }
  if (colon >= text.size() || text[colon] != ':') return result;  // relative: no base to resolve
  for (size_t i = 0; i < colon; ++i) result.scheme += lower(text[i]);
  std::string_view rest = std::string_view(text).substr(colon + 1);

  // Split off the fragment, then the query.
  std::optional<std::string_view> fragment, query;
  // The fragment is cut first, so a '?' after '#' stays in the fragment instead of starting a
  // query.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  const int port_default = special_port(result.scheme);
  const bool special = port_default >= 0;
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }

  std::string href = result.scheme + ":";
  if (special && result.scheme != "file") {
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
    // Any run of leading slashes or backslashes is skipped, so "http:host" and "http:\\host" both
    // find the authority "host".
    size_t end = 0;
    while (end < rest.size() && rest[end] != '/' && rest[end] != '\\') ++end;
    std::string_view authority = rest.substr(0, end);
    rest = rest.substr(end);
    std::string userinfo;
    // The last '@' splits userinfo from host, so an '@' inside a password stays in the userinfo,
    // encoded.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      std::string_view info = authority.substr(0, at);
      authority = authority.substr(at + 1);
      auto sep = info.find(':');
      append_encoded(userinfo, info.substr(0, sep), EncodeSet::kUserinfo);
      // An empty password drops the ':', and an empty user with no password drops the '@' too;
      // "user:@h" keeps "user@".
      if (sep != std::string_view::npos && sep + 1 < info.size()) {
        userinfo += ':';
        append_encoded(userinfo, info.substr(sep + 1), EncodeSet::kUserinfo);
      }
      if (!userinfo.empty()) userinfo += '@';
    }
    std::string_view host_text = authority;
    std::string port;
    const size_t bracket = authority.rfind(']');
    // A ':' counts as a port separator only after any ']', so the colons of an IPv6 literal stay
    // in the host.
    if (auto c = authority.rfind(':');
        c != std::string_view::npos && (bracket == std::string_view::npos || c > bracket)) {
      host_text = authority.substr(0, c);
      std::string_view digits = authority.substr(c + 1);
      if (!digits.empty()) {
        // The port must be decimal and at most 65535, or the whole URL is invalid; an empty port
        // after ':' is simply dropped.
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) return {};
        uint64_t value = 0;
        for (char d : digits) {
          value = value * 10 + (d - '0');
          if (value > 65535) return {};
        }
        // The scheme's default port is omitted, so ":0080" on http reads as 80 and is dropped as
        // well.
        if (static_cast<int>(value) != port_default) port = ":" + std::to_string(value);
      }
    }
    auto host = parse_host(host_text);
    if (!host) return {};
    href += "//" + userinfo + *host + port + serialise_path(rest, true);
  } else if (special) {
    // file: the path only; the host part is not opened anyway.
    href += "//" + serialise_path(rest, true);
  } else if (!rest.empty() && rest.front() == '/') {
    // Dot segments resolve on '/' only; a '\' stays as an ordinary character.
    href += serialise_path(rest, false);
  } else {
    append_encoded(href, rest, EncodeSet::kC0);  // an opaque path, as mailto has
  }
  if (query) {
    href += '?';
    // Special schemes also encode the apostrophe in a query.
    append_encoded(href, *query, special ? EncodeSet::kSpecialQuery : EncodeSet::kQuery);
  }
  if (fragment) {
    href += '#';
    append_encoded(href, *fragment, EncodeSet::kFragment);
  }
  result.valid = true;
  result.href = std::move(href);
  return result;
}

LinkCheck check_external_link(std::string_view input, std::string& href) {
  ParsedUrl url = parse_url(input);
  if (!url.valid) return LinkCheck::kInvalid;
  if (url.scheme != "http" && url.scheme != "https" && url.scheme != "mailto") {
    return LinkCheck::kUnsupportedScheme;
  }
  // href is written only on kOk; for the other results the caller's string keeps its old value.
  href = std::move(url.href);
  return LinkCheck::kOk;
}

}  // namespace vesk::platform
