// The pure part of the transfer server: reading a request head, the envelope check, choosing
// the answer and writing its bytes. No sockets here, so the fuzzer and the tests call it directly.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/limits.h"

namespace vesk::transfer {

inline constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool is_valid_utf8(std::string_view bytes);

// The desktop's envelope and the phone's pass the same check: size, JSON, protocol, direction,
// a 16-character iv and non-empty data.
bool envelope_passes_check(std::string_view text, uint64_t max_bytes = kMaxEnvelopeBytes,
                           std::string* iv_out = nullptr);

// True for exactly 32 hexadecimal digits (either case).
bool is_transfer_code(std::string_view code);

enum class LengthState { kAbsent, kValid, kInvalid };

struct RequestHead {
  std::string method;
  std::string path;
  std::optional<std::string> origin;  // last occurrence, trimmed
  std::optional<std::string> code;    // last X-Vesk-Code, trimmed
  LengthState length_state = LengthState::kAbsent;
  uint64_t content_length = 0;  // meaningful when length_state is kValid
  bool malformed = false;       // transfer-encoding, or a content-length after a valid one
};

// Reads a head (the bytes before the blank line, with or without it). Returns nothing when the
// head is not valid UTF-8: the connection then ends without an answer.
std::optional<RequestHead> parse_request_head(std::string_view head);

// Where the blank line ending the head starts in `buffer`, or npos.
size_t find_head_end(std::string_view buffer);

bool is_allowed_origin(std::string_view origin);

enum class Route {
  kForbiddenOrigin,  // 403
  kOptions,          // 204
  kRefusedCode,      // 401, counts as a refused code
  kMalformed,        // 400
  kIncoming,         // read the body, then 200 / 400 / 409 / 413
  kBackup,           // 200 with the desktop's envelope
  kNotFound,         // 404
};

Route route_request(const RequestHead& head, std::string_view transfer_code);

// The complete answer: status line, headers in their fixed order, blank line, body. The origin
// headers appear only for an allowed origin.
std::string format_answer(int status, std::string_view body,
                          const std::optional<std::string>& origin);
// The same answer without its body, for sending a large body straight from where it is kept.
std::string format_answer_head(int status, size_t body_size,
                               const std::optional<std::string>& origin);

}  // namespace vesk::transfer
