// Every byte a phone-link client sends goes through these functions: the head search, the head
// reader, the routing decision, the envelope check and the answer writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "transfer/http_request.h"

using namespace vesk::transfer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end = find_head_end(input);
  const std::string_view head = end == std::string_view::npos ? input : input.substr(0, end + 2);

  const auto parsed = parse_request_head(head);
  if (parsed) {
    if (parsed->length_state != LengthState::kValid && parsed->content_length != 0) std::abort();
    const Route route = route_request(*parsed, "0123456789abcdef0123456789abcdef");
    // Without the code nothing past the origin and OPTIONS checks is reachable.
    if (!parsed->code && route != Route::kForbiddenOrigin && route != Route::kOptions &&
        route != Route::kRefusedCode) {
      std::abort();
    }
    const std::string answer = format_answer(200, "{}", parsed->origin);
    if (answer.compare(0, 22, "HTTP/1.1 200 Response\r") != 0) std::abort();
    // A client's origin is echoed only when it is one of the allowed ones, so no header can be
    // smuggled into the answer.
    if (answer.find("Access-Control-Allow-Origin") != std::string::npos &&
        !(parsed->origin && is_allowed_origin(*parsed->origin))) {
      std::abort();
    }
  }
  // The body behind the head, as the server would check it.
  if (end != std::string_view::npos) envelope_passes_check(input.substr(end + 4));
  return 0;
}
