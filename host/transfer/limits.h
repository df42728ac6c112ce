// The fixed limits of a phone-link transfer. Tests shrink the durations so a slow client or an
// expired transfer takes milliseconds instead of minutes.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vesk::transfer {

using Millis = std::chrono::milliseconds;

inline constexpr uint64_t kMaxEnvelopeBytes = 28ull * 1024 * 1024;

struct Limits {
  Millis lifetime{600'000};   // from the start of the server thread
  int max_refused_codes = 8;  // the server stops once this many codes were refused
  Millis accept_pause{80};    // longest wait for a connection before checking the flag
  int backlog = 128;
  Millis receive_timeout{5'000};  // per read on a connection
  Millis send_timeout{15'000};
  Millis head_time{15'000};  // from acceptance
  size_t read_size = 8192;
  size_t head_max = 16384;   // request head without its blank line
  Millis body_time{30'000};  // from acceptance
  uint64_t body_max = kMaxEnvelopeBytes;
  Millis drain_time{2'000};  // reading what a client still sends after its answer
};

}  // namespace vesk::transfer
