// How fast the phone link hands over a full-size (28 MiB) envelope over loopback, against a
// plain local file server (python3 -m http.server on 127.0.0.1) serving the same bytes in the
// same run. Prints both throughputs and their ratio; the goal is a ratio of at least 0.8.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/loopback_client.h"
#include "transfer/transfer_state.h"

// Passed to posix_spawnp so python3 runs with this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// Each throughput is the best of this many fetches.
constexpr int kRounds = 5;
// Sent as X-Vesk-Code in every request to the link and also given to state.start, so the two
// match.
const std::string kCode = "0123456789abcdef0123456789abcdef";

// Builds an envelope of exactly total bytes by padding the data field with 'Q' between a fixed
// head and tail. total must be at least the head and tail lengths combined.
std::string make_envelope(size_t total) {
  const std::string head =
      R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":")";
  const std::string tail = R"("})";
  std::string out = head;
  out.append(total - head.size() - tail.size(), 'Q');
  out += tail;
  return out;
}

// Bytes received for one request, or 0 on failure.
size_t fetch(uint16_t port, const std::string& request) {
  const int fd = vesk::testing::connect_loopback(port, 10);
  if (fd < 0) return 0;
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::vector<char> buf(1 << 16);
  size_t total = 0;
  // Reads until the server closes or an error occurs. The count includes the HTTP head as well as
  // the body.
  for (;;) {
    const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  ::close(fd);
  return total;
}

// Best of the rounds, in MiB/s of received bytes.
double best_throughput(uint16_t port, const std::string& request, size_t expect_at_least) {
  double best = 0;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    const size_t bytes = fetch(port, request);
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    // A short answer stops the rounds and returns 0, which main prints as an unavailable baseline.
    if (bytes < expect_at_least) {
      std::fprintf(stderr, "short answer: %zu bytes\n", bytes);
      return 0;
    }
    // For example, 28 MiB received in 0.1 s gives 280 MiB/s.
    best = std::max(best, bytes / (1024.0 * 1024.0) / secs);
  }
  return best;
}

// Binds port 0 on loopback so the kernel picks a free port, reads it back and closes the socket so
// python3 can bind it. The port is returned in host order.
uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace

int main() {
  // The largest envelope the link accepts.
  const std::string envelope = make_envelope(vesk::transfer::kMaxEnvelopeBytes);
  const double mib = envelope.size() / (1024.0 * 1024.0);

  // The file server's copy of the same bytes.
  const auto dir =
      std::filesystem::temp_directory_path() / ("vesk-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // server starts.
  std::ofstream(dir / "backup", std::ios::binary) << envelope;
  const uint16_t file_port = free_port();
  const std::string port_text = std::to_string(file_port);
  const std::string dir_text = dir.string();
  const char* argv[] = {"python3", "-m",        "http.server", port_text.c_str(),
                        "--bind",  "127.0.0.1", "--directory", dir_text.c_str(),
                        nullptr};
  pid_t python = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard error and standard output of python3 go to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&python, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "could not start python3\n");
    return 1;
  }
  posix_spawn_file_actions_destroy(&actions);
  bool up = false;
  // Tries to connect every 50 ms. If the server never answers, the baseline is skipped and main
  // prints it as unavailable.
  for (int i = 0; i < 100 && !up; ++i) {  // at most 5 s
    const int fd = vesk::testing::connect_loopback(file_port, 10);
    if (fd >= 0) {
      ::close(fd);
      up = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  vesk::transfer::TransferOptions options;
  options.find_address = [] {
    // Both alternatives of the variant are std::string, so in_place_index picks the first, which
    // holds the address.
    return std::variant<std::string, std::string>(std::in_place_index<0>, "127.0.0.1");
  };
  vesk::transfer::TransferState state(options);
  // Index 0 is a started transfer; index 1 holds the error text.
  auto started = state.start(envelope, kCode);
  if (started.index() != 0) {
    std::fprintf(stderr, "transfer did not start: %s\n", std::get<1>(started).c_str());
    ::kill(python, SIGTERM);
    ::waitpid(python, nullptr, 0);
    return 1;
  }
  const uint16_t port = std::get<vesk::transfer::StartedTransfer>(started).port;

  // This request has no "Connection: close", so fetch's read loop ends only when the link closes
  // the connection. The file server's request below asks for it, so python3 closes after one
  // answer.
  const double link =
      best_throughput(port, "GET /backup HTTP/1.1\r\nHost: x\r\nX-Vesk-Code: " + kCode + "\r\n\r\n",
                      envelope.size());
  const double files =
      up ? best_throughput(file_port,
                           "GET /backup HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                           envelope.size())
         : 0;

  // The other direction: the phone's full-size envelope arriving, checked and kept.
  std::string phone = envelope;
  // Both direction words are 11 characters long, so the body keeps its length and Content-Length
  // matches the envelope size.
  phone.replace(phone.find("pc-to-phone"), 11, "phone-to-pc");
  const std::string post = "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode +
                           "\r\nContent-Length: " + std::to_string(phone.size()) + "\r\n\r\n" +
                           phone;
  const auto post_start = Clock::now();
  // Timed once, not best of rounds. answered counts any bytes that came back.
  const size_t answered = fetch(port, post);
  const double post_secs = std::chrono::duration<double>(Clock::now() - post_start).count();

  ::kill(python, SIGTERM);
  ::waitpid(python, nullptr, 0);
  std::filesystem::remove_all(dir);

  std::printf("envelope: %.1f MiB, best of %d rounds over loopback\n", mib, kRounds);
  std::printf("phone link GET /backup:       %8.1f MiB/s\n", link);
  if (files > 0) {
    std::printf("python3 http.server baseline: %8.1f MiB/s\n", files);
    std::printf("ratio (link / baseline):      %8.2f  (goal >= 0.80)\n", link / files);
  } else {
    std::printf("python3 http.server baseline: unavailable\n");
  }
  // The POST rate uses the envelope's size, not the bytes received.
  std::printf("phone link POST /incoming:    %8.1f MiB/s (%s)\n", mib / post_secs,
              answered > 0 ? "answered" : "no answer");
  return 0;
}
