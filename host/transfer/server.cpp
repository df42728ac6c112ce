#include "transfer/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "transfer/http_request.h"

namespace vesk::transfer {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

timeval to_timeval(Millis ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

// Sends everything or gives up quietly: a client that stops reading only loses its answer.
bool send_all(int fd, std::string_view bytes, bool more) {
  const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), flags);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void answer(int fd, int status, std::string_view body, const std::optional<std::string>& origin) {
  const std::string head = format_answer_head(status, body.size(), origin);
  if (send_all(fd, head, !body.empty())) send_all(fd, body, false);
}

// One read, waiting up to the receive time-out. Zero or less ends the connection.
}  // namespace

std::variant<Listener, std::string> open_listener(const std::string& address, int backlog) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
    return std::string("Invalid address: ") + address;
  }
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return system_error_text(errno);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd.get(), backlog) != 0) {
    return system_error_text(errno);
  }
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
    return system_error_text(errno);
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
    return system_error_text(errno);
  }
  Listener listener;
  listener.fd = std::move(fd);
  listener.port = ntohs(bound.sin_port);
  return listener;
}

TransferServer::TransferServer(UniqueFd listener, std::string code, std::string envelope,
                               std::shared_ptr<std::atomic<bool>> active,
                               std::shared_ptr<IncomingSlot> incoming, Limits limits)
    : listener_(std::move(listener)),
      code_(std::move(code)),
      envelope_(std::move(envelope)),
      active_(std::move(active)),
      incoming_(std::move(incoming)),
      limits_(limits) {}

void TransferServer::run() {
  const auto started = Clock::now();
  refused_codes_ = 0;
  while (active_->load()) {
    if (Clock::now() - started >= limits_.lifetime) break;
    if (refused_codes_ >= limits_.max_refused_codes) break;
    // Waiting in poll rather than sleeping: a connection is taken at once, and a cleared flag
    // is still seen within one pause.
    pollfd p{listener_.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(limits_.accept_pause.count()));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    UniqueFd conn(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!conn) {
      // Nothing waiting after all, or a client that gave up before being accepted: not a
      // fault of the listener, so keep serving.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
        continue;
      }
      break;
    }
    handle_connection(conn.get());
    ::shutdown(conn.get(), SHUT_WR);
    drain(conn.get());
  }
  active_->store(false);
  listener_.reset();
}

// Closing a socket with unread input resets the connection, and the reset can overtake the
// answer still on its way (a refused upload would never see its status). So read what the
// client still sends, for a bounded time, before closing.
void TransferServer::drain(int fd) {
  const auto deadline = Clock::now() + limits_.drain_time;
  char sink[16384];
  while (active_->load() && Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(limits_.accept_pause.count()));
    if (ready < 0 && errno != EINTR) return;
    if (ready <= 0) continue;
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n == 0) return;  // the client closed its side: nothing more can arrive
    if (n < 0 && errno != EINTR && errno != EAGAIN) return;
  }
}

// Waits for bytes in short slices so a stop (or the program ending) drops a slow client at once
// instead of after its time-outs; gives up after the receive time-out.
ssize_t TransferServer::read_some(int fd, char* into, size_t size) {
  const auto deadline = Clock::now() + limits_.receive_timeout;
  for (;;) {
    if (!active_->load()) return -1;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(limits_.accept_pause.count()));
    if (ready < 0 && errno != EINTR) return -1;
    if (ready > 0) {
      ssize_t n;
      do {
        n = ::recv(fd, into, size, 0);
      } while (n < 0 && errno == EINTR);
      return n;
    }
    if (Clock::now() >= deadline) return -1;
  }
}

void TransferServer::handle_connection(int fd) {
  const auto accepted = Clock::now();
  // Accepted sockets do not inherit the listener's non-waiting mode on Linux; make sure.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  const timeval rcv = to_timeval(limits_.receive_timeout);
  const timeval snd = to_timeval(limits_.send_timeout);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);

  std::vector<char> chunk(limits_.read_size);
  std::string buffer;
  size_t head_end = std::string::npos;
  for (;;) {
    if (Clock::now() - accepted > limits_.head_time) {
      answer(fd, 413, "{}", std::nullopt);
      return;
    }
    const ssize_t n = read_some(fd, chunk.data(), chunk.size());
    if (n <= 0) return;
    const size_t searched_from = buffer.size() >= 3 ? buffer.size() - 3 : 0;
    buffer.append(chunk.data(), static_cast<size_t>(n));
    const size_t found = buffer.find(kHeadEnd, searched_from);
    if (found != std::string::npos) {
      // A head that arrived in one large read is held to the same limit as a slow one.
      if (found > limits_.head_max) {
        answer(fd, 413, "{}", std::nullopt);
        return;
      }
      head_end = found;
      break;
    }
    if (buffer.size() > limits_.head_max) {
      answer(fd, 413, "{}", std::nullopt);
      return;
    }
  }

  const auto head = parse_request_head(std::string_view(buffer).substr(0, head_end + 2));
  if (!head) return;
  const std::optional<std::string>& origin = head->origin;
  switch (route_request(*head, code_)) {
    case Route::kForbiddenOrigin:
      answer(fd, 403, "{}", std::nullopt);
      return;
    case Route::kOptions:
      answer(fd, 204, "", origin);
      return;
    case Route::kRefusedCode:
      ++refused_codes_;
      answer(fd, 401, "{}", origin);
      return;
    case Route::kMalformed:
      answer(fd, 400, "{}", origin);
      return;
    case Route::kNotFound:
      answer(fd, 404, "{}", origin);
      return;
    case Route::kBackup:
      answer(fd, 200, envelope_, origin);
      return;
    case Route::kIncoming:
      break;
  }
  if (head->length_state != LengthState::kValid || head->content_length > limits_.body_max) {
    answer(fd, 413, "{}", origin);
    return;
  }
  const auto status = receive_incoming(fd, head->content_length,
                                       buffer.substr(head_end + kHeadEnd.size()), accepted);
  if (!status) return;
  answer(fd, *status, *status == 200 ? R"({"received":true})" : "{}", origin);
}

std::optional<int> TransferServer::receive_incoming(int fd, uint64_t length, std::string body,
                                                    Clock::time_point accepted) {
  std::vector<char> chunk(limits_.read_size);
  while (body.size() < length) {
    if (Clock::now() - accepted > limits_.body_time) return std::nullopt;
    const size_t want = std::min<uint64_t>(length - body.size(), chunk.size());
    const ssize_t n = read_some(fd, chunk.data(), want);
    if (n <= 0) return std::nullopt;
    body.append(chunk.data(), static_cast<size_t>(n));
  }
  body.resize(length);  // bytes after the declared length are not part of the envelope
  std::string iv;
  if (!is_valid_utf8(body) || !envelope_passes_check(body, limits_.body_max, &iv)) return 400;
  std::lock_guard lock(incoming_->mutex);
  if (incoming_->envelope || incoming_->seen_ivs.count(iv)) return 409;
  incoming_->seen_ivs.insert(std::move(iv));
  incoming_->envelope = std::move(body);
  return 200;
}

}  // namespace vesk::transfer
