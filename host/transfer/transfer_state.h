// The one phone-link transfer of the process, shared by the three commands and the server
// thread. Lock order: the state's lock, then the incoming slot's lock; the server thread takes
// only the slot's.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "transfer/limits.h"
#include "transfer/server.h"

namespace vesk::transfer {

inline constexpr const char* kInvalidTransferText = "Invalid transfer";
inline constexpr const char* kUnavailableText = "Transfer unavailable";

struct TransferOptions {
  Limits limits;
  // Where to listen: the private address by default; tests pass loopback.
  std::function<std::variant<std::string, std::string>()> find_address;
};

struct StartedTransfer {
  std::string address;
  uint16_t port = 0;
  std::string code;
  long long expires_seconds = 600;
};

struct TakenEnvelope {
  bool active = false;
  std::optional<std::string> payload;
};

class TransferState {
 public:
  explicit TransferState(TransferOptions options = {});
  // Stops the server and waits for its thread (and any earlier one still finishing).
  ~TransferState();
  TransferState(const TransferState&) = delete;
  TransferState& operator=(const TransferState&) = delete;

  // The error is kInvalidTransferText, kNoPrivateNetworkText, kUnavailableText or a system text.
  std::variant<StartedTransfer, std::string> start(std::string payload, std::string code);
  // Hands the phone's envelope over once.
  std::variant<TakenEnvelope, std::string> take();
  void stop();

 private:
  struct Transfer {
    std::shared_ptr<std::atomic<bool>> active;
    std::shared_ptr<IncomingSlot> incoming;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void drop_current_locked();
  void reap_finished_locked(std::vector<std::thread>& to_join);

  TransferOptions options_;
  std::mutex mutex_;
  std::optional<Transfer> current_;
  std::vector<Worker> workers_;
};

}  // namespace vesk::transfer
