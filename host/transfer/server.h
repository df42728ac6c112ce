// The phone link's HTTP/1.1 server: one thread, one connection at a time, one request per
// connection. It hands out the desktop's envelope and keeps at most one envelope from the phone;
// it never sees the connection key and never decrypts.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "transfer/limits.h"
#include "transfer/unique_fd.h"

namespace vesk::transfer {

// The envelope the phone delivered, until the desktop takes it.
struct IncomingSlot {
  std::mutex mutex;
  std::optional<std::string> envelope;
  // The "iv" of every envelope received in this transfer: a captured one sent again is refused.
  std::set<std::string> seen_ivs;
};

struct Listener {
  UniqueFd fd;
  uint16_t port = 0;
};

// A listening TCP socket on `address` (dotted IPv4) with a port the system picks, in
// non-waiting mode. The error is the system's text.
std::variant<Listener, std::string> open_listener(const std::string& address, int backlog);

class TransferServer {
 public:
  TransferServer(UniqueFd listener, std::string code, std::string envelope,
                 std::shared_ptr<std::atomic<bool>> active, std::shared_ptr<IncomingSlot> incoming,
                 Limits limits);

  // Serves until the active flag is cleared, the lifetime ends, too many codes were refused or
  // accepting fails; then clears the flag and closes the listener.
  void run();

 private:
  using Clock = std::chrono::steady_clock;
  void handle_connection(int fd);
  ssize_t read_some(int fd, char* into, size_t size);
  void drain(int fd);
  // What the incoming body earns: an answer status, or nothing when the connection just ends.
  std::optional<int> receive_incoming(int fd, uint64_t length, std::string body,
                                      Clock::time_point accepted);

  UniqueFd listener_;
  std::string code_;
  std::string envelope_;
  std::shared_ptr<std::atomic<bool>> active_;
  std::shared_ptr<IncomingSlot> incoming_;
  Limits limits_;
  int refused_codes_ = 0;
};

}  // namespace vesk::transfer
