// Serving the embedded interface: lookup by path (version queries ignored), content types and
// the content policy every document carries. Shared by the desktop window and vesk-serve.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vesk::app {

struct Resource {
  std::string body;
  std::string content_type;
  bool is_document = false;  // HTML: answered with the content policy header
};

// Looks up a request path such as "/css/base.css?v=1.0.1" or "/"; nullopt when unknown.
std::optional<Resource> find_resource(std::string_view request_path);

std::string content_type_for(std::string_view path);

// The Content-Security-Policy header value. `channel_origin` is the loopback origin of the
// browser-mode command endpoint ("" when the channel is not HTTP).
std::string content_policy(std::string_view channel_origin = "");

size_t resource_count();

}  // namespace vesk::app
