// The links the interface may open: parsed and serialised by the WHATWG URL rules (scheme
// lower-cased, host lower-cased, dot segments resolved, unsafe characters percent-encoded), and
// only http, https and mailto are let through.
#pragma once
#include <string>
#include <string_view>

namespace vesk::platform {

struct ParsedUrl {
  bool valid = false;
  std::string scheme;  // lower-cased
  std::string href;    // the serialised URL
};

ParsedUrl parse_url(std::string_view input);

enum class LinkCheck { kOk, kInvalid, kUnsupportedScheme };

// kOk with `href` set to the text to open.
LinkCheck check_external_link(std::string_view input, std::string& href);

}  // namespace vesk::platform
