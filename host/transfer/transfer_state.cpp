/*
 * Holds the process's single transfer. start validates the code and payload, finds an address,
 * opens a listener and runs a TransferServer on its own thread. That server shares the active flag
 * and the incoming slot with current_. take moves out whatever envelope the server stored, and
 * stop clears the flag. Old threads stay in workers_ until their done flag is set, and start or
 * the destructor joins them outside mutex_.
 */
#include "transfer/transfer_state.h"

#include <system_error>

#include "transfer/http_request.h"
#include "transfer/local_address.h"

namespace vesk::transfer {

TransferState::TransferState(TransferOptions options) : options_(std::move(options)) {
  if (!options_.find_address) options_.find_address = find_private_address;
}

TransferState::~TransferState() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(mutex_);
    // Clearing the flag makes the server's run, read and drain loops stop within one accept pause,
    // so the joins below end.
    drop_current_locked();
    workers = std::move(workers_);
  }
  for (Worker& worker : workers) {
    if (worker.thread.joinable()) worker.thread.join();
  }
}

void TransferState::drop_current_locked() {
  // The server thread holds its own shared_ptr to the flag and the slot, so resetting current_
  // frees nothing it still uses.
  if (current_) current_->active->store(false);
  current_.reset();
}

void TransferState::reap_finished_locked(std::vector<std::thread>& to_join) {
  for (auto it = workers_.begin(); it != workers_.end();) {
    // Only threads whose lambda has already stored done are moved out, so joining them returns
    // promptly.
    if (it->finished->load()) {
      to_join.push_back(std::move(it->thread));
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

std::variant<StartedTransfer, std::string> TransferState::start(std::string payload,
                                                                std::string code) {
  // Checked before any socket is opened, so a bad request never starts a listener.
  if (!is_transfer_code(code) || !envelope_passes_check(payload)) {
    return std::string(kInvalidTransferText);
  }
  auto address = options_.find_address();
  if (address.index() == 1) return std::get<1>(std::move(address));
  StartedTransfer started;
  started.address = std::get<0>(std::move(address));
  auto opened = open_listener(started.address, options_.limits.backlog);
  if (auto* error = std::get_if<std::string>(&opened)) return std::move(*error);
  Listener listener = std::get<Listener>(std::move(opened));
  started.port = listener.port;
  started.code = code;
  // duration_cast truncates, so a lifetime of 90500 ms reports 90 seconds.
  started.expires_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(options_.limits.lifetime).count();

  std::vector<std::thread> finished;  // joined after unlocking; they have already ended
  try {
    std::lock_guard lock(mutex_);
    // Any earlier transfer is stopped first; its thread stays in workers_ until a later reap finds
    // it finished.
    drop_current_locked();
    reap_finished_locked(finished);
    Transfer transfer{std::make_shared<std::atomic<bool>>(true), std::make_shared<IncomingSlot>()};
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto server = std::make_shared<TransferServer>(std::move(listener.fd), std::move(code),
                                                   std::move(payload), transfer.active,
                                                   transfer.incoming, options_.limits);
    std::thread thread([server, done] {
      server->run();
      done->store(true);
    });
    workers_.push_back(Worker{std::move(thread), done});
    current_ = std::move(transfer);
  } catch (const std::system_error& e) {
    // Threads already taken out of workers_ must still be joined here, because destroying a
    // joinable std::thread terminates the program.
    for (auto& t : finished) t.join();
    return std::string(kUnavailableText);
  }
  for (auto& t : finished) t.join();
  return started;
}

std::variant<TakenEnvelope, std::string> TransferState::take() {
  try {
    std::lock_guard lock(mutex_);
    TakenEnvelope taken;
    // With no transfer this is an inactive, empty answer, not an error.
    if (!current_) return taken;
    {
      std::lock_guard slot_lock(current_->incoming->mutex);
      taken.payload = std::move(current_->incoming->envelope);
      // Moving out of an optional leaves it engaged, holding a moved-from string. The reset makes
      // a second take return no payload.
      current_->incoming->envelope.reset();
    }
    // This turns false once the server has ended, for example after its lifetime or too many
    // refused codes.
    taken.active = current_->active->load();
    return taken;
  } catch (const std::system_error&) {
    return std::string(kUnavailableText);
  }
}

void TransferState::stop() {
  try {
    std::lock_guard lock(mutex_);
    // The thread stays in workers_ and is joined by the next start or by the destructor.
    drop_current_locked();
  } catch (const std::system_error&) {
    // Nothing to stop when the state cannot be reached.
  }
}

}  // namespace vesk::transfer
