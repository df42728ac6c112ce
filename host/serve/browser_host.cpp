/*
 * Runs a loopback-only HTTP/1.1 server that answers one request per connection. serve() accepts
 * sockets and hands each one to a detached thread running serve_connection. That thread reads the
 * head under a deadline, applies refuse_early's origin and token checks, counts anonymous and
 * command requests, reads the body and writes the answer from handle. handle routes to invoke (a
 * command queued on the CommandQueue and awaited), open_session (a fresh session id that makes
 * older pages stale), the injected host script, or the embedded resources. Connection counters
 * live under connections_mutex_, and the session, write sequence and commands in flight live under
 * session_mutex_.
 */
#include "serve/browser_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <thread>

#include "app/resources.h"
#include "json/json.h"
#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"

namespace vesk::serve {
namespace {

// Limit on the request line plus headers; once the buffer passes it without a blank line, the
// request gets a 400.
constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 160u * 1024 * 1024;  // a 64 MiB snapshot, escaped, with room
// Applied as SO_RCVTIMEO and SO_SNDTIMEO on each client socket, so one body read or response write
// blocks at most this long per call.
constexpr int kSocketTimeoutSeconds = 60;
constexpr auto kHeadDeadline = std::chrono::seconds(5);  // from acceptance to the blank line
// Cap on live connection threads; serve() closes any socket accepted beyond it at once.
constexpr int kMaxConnections = 96;
// Length of waiting_heads_; a newer connection evicts the oldest one still reading its head.
constexpr size_t kMaxWaitingHeads = 24;
constexpr int kMaxAnonymous = 32;  // requests without the token (the interface's files)
// Longest time open_session waits for commands in flight before taking over regardless.
constexpr auto kSessionWait = std::chrono::seconds(3);
constexpr const char* kInvokePath = "/__vesk/invoke";
constexpr const char* kSessionPath = "/__vesk/session";
constexpr const char* kHostScriptPath = "/__vesk/host.js";
// Returned to a stale session; the host script throws the same text once it is superseded.
constexpr const char* kSupersededText = "Vesk is open in another tab";

// Closes the descriptor on every return path of the connection handler; a negative value is left
// alone.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Used on header names, so header() lookups must pass lower-case names; the cast to unsigned char
// keeps tolower defined for bytes above 127.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Strips spaces and tabs in front and spaces, tabs and carriage returns at the end, e.g. "
// text/html\t" gives "text/html"; an all-blank value gives an empty string.
std::string trim(std::string_view text) {
  const size_t a = text.find_first_not_of(" \t");
  if (a == std::string_view::npos) return "";
  const size_t b = text.find_last_not_of(" \t\r");
  return std::string(text.substr(a, b - a + 1));
}

// Reason phrase for the status line; any status not listed here is sent as "Error".
std::string reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 503:
      return "Service Unavailable";
    default:
      return "Error";
  }
}

// Loops over partial sends and retries interrupted ones; MSG_NOSIGNAL turns a closed peer into a
// false return instead of SIGPIPE.
bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Every response closes the connection and carries length, no-store and nosniff, followed by the
// response's own headers; the body goes out only if the whole head did.
void write_response(int fd, const HttpResponse& response) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) +
                     "\r\nContent-Type: " + response.content_type +
                     "\r\nContent-Length: " + std::to_string(response.body.size()) +
                     "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff"
                     "\r\nConnection: close\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  if (send_all(fd, head)) send_all(fd, response.body);
}

// Reads the request line and headers; false when the peer sent something unusable (an answer
// is then in `error`). Bytes read past the head stay in `rest`.
bool read_head(int fd, HttpRequest& request, std::string& rest, HttpResponse& error) {
  // Holds everything received so far; the blank line may arrive split across reads, so it is
  // searched for in the whole buffer after each read.
  std::string data;
  char buffer[16384];
  size_t head_end = std::string::npos;
  // One deadline for the whole head: a client trickling a byte now and then is not waited for.
  const auto deadline = std::chrono::steady_clock::now() + kHeadDeadline;
  while (head_end == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Deadline passed: false with `error` untouched (status 200), so the caller closes without
    // answering.
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout or poll error also ends silently; an eviction by add_waiting_head shows up as
    // readable here and as end of input below.
    if (ready <= 0) return false;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.append(buffer, static_cast<size_t>(n));
    head_end = data.find("\r\n\r\n");
    // Checked only when no blank line has been found, so up to one 16 KiB read past the limit can
    // arrive before the refusal, and a head that completes in that read is accepted.
    if (head_end == std::string::npos && data.size() > kMaxHeadBytes) {
      error = {400, "text/plain; charset=utf-8", {}, "Request head too large"};
      return false;
    }
  }
  // The head excludes the blank line; it is split into the request line and the header lines after
  // it.
  const std::string_view head(data.data(), head_end);
  size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  // First and last space: "GET /a?b=1 HTTP/1.1" gives method "GET", target "/a?b=1", path "/a" and
  // query "b=1". A line with a single space has sp2 == sp1 and is refused; the version text is not
  // checked.
  const size_t sp1 = request_line.find(' ');
  const size_t sp2 = request_line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1) {
    error = {400, "text/plain; charset=utf-8", {}, "Malformed request line"};
    return false;
  }
  request.method = std::string(request_line.substr(0, sp1));
  request.target = std::string(request_line.substr(sp1 + 1, sp2 - sp1 - 1));
  // Without '?', q is npos, the path is the whole target and the query is empty.
  const size_t q = request.target.find('?');
  request.path = request.target.substr(0, q);
  request.query = q == std::string::npos ? "" : request.target.substr(q + 1);
  // line_end points at the CRLF before each header line; the last line has no CRLF inside the
  // head, so next is npos, the line runs to the end and the loop stops.
  while (line_end != std::string_view::npos && line_end < head.size()) {
    const size_t next = head.find("\r\n", line_end + 2);
    const std::string_view line =
        head.substr(line_end + 2,
                    next == std::string_view::npos ? std::string_view::npos : next - line_end - 2);
    // Lines without a colon are dropped; repeated names are all kept, and header() returns the
    // first.
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      request.headers.emplace_back(lower(std::string(line.substr(0, colon))),
                                   trim(line.substr(colon + 1)));
    }
    line_end = next;
  }
  // Bytes after the blank line are the start of the body, passed to read_body.
  rest = data.substr(head_end + 4);
  return true;
}

// Reads the body the head announced; false when it is unusable (an answer is then in `error`).
bool read_body(int fd, HttpRequest& request, std::string rest, HttpResponse& error) {
  // Any Transfer-Encoding is refused, because only Content-Length bodies are read.
  if (request.header("transfer-encoding")) {
    error = {400, "text/plain; charset=utf-8", {}, "Chunked bodies are not accepted"};
    return false;
  }
  size_t length = 0;
  // No Content-Length means an empty body. An empty value, trailing text or a value over the limit
  // gives 413; "-1" wraps in strtoull to a huge number and fails the limit.
  if (const std::string* value = request.header("content-length")) {
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(value->c_str(), &end, 10);
    if (value->empty() || *end != '\0' || parsed > kMaxBodyBytes) {
      error = {413, "text/plain; charset=utf-8", {}, "Request body too large or malformed length"};
      return false;
    }
    length = static_cast<size_t>(parsed);
  }
  // The body starts from the bytes already read with the head.
  request.body = std::move(rest);
  request.body.reserve(length);
  char buffer[65536];
  // Reads no further than the announced length; a peer that closes early, or a recv timeout, gives
  // false with no error set, so nothing is answered.
  while (request.body.size() < length) {
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, length - request.body.size()), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    request.body.append(buffer, static_cast<size_t>(n));
  }
  // Cuts off bytes that came with the head beyond the announced length, e.g. a length of 0
  // followed by extra data.
  request.body.resize(length);
  return true;
}

// Constant-time comparison, so the token cannot be guessed byte by byte from timings.
bool token_equals(std::string_view a, std::string_view b) {
  // Only the contents are compared in constant time; a length mismatch returns at once.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // ORs every byte difference, so the loop runs the full length wherever a mismatch lies.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

HttpResponse text_response(int status, std::string text) {
  return {status, "text/plain; charset=utf-8", {}, std::move(text)};
}

}  // namespace

// Linear scan where the first match wins; `name` must be lower-case, since stored names are.
const std::string* HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

// 24 bytes from getrandom, with partial reads looped, hex-encoded high nibble first into 48
// lowercase characters.
std::string random_token() {
  unsigned char bytes[24];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();  // no randomness: refuse to run with a guessable token
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// The command log is opened for appending only when a path is given; if the open fails, is_open
// stays false and log_command writes nothing.
BrowserHost::BrowserHost(commands::CommandQueue& queue, std::string token,
                         std::string command_log_path)
    : queue_(queue), token_(std::move(token)) {
  if (!command_log_path.empty()) command_log_.open(command_log_path, std::ios::app);
}

// Only the listening socket belongs here; each client socket is closed by its own handler's Fd
// guard.
BrowserHost::~BrowserHost() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

// Binding to INADDR_LOOPBACK keeps the server off every other interface; SO_REUSEADDR lets a
// restart bind a port still in TIME_WAIT.
bool BrowserHost::listen(uint16_t port, std::string& error) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  const int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0) {
    error = std::string("cannot listen on 127.0.0.1:") + std::to_string(port) + ": " +
            std::strerror(errno);
    return false;
  }
  // Reads back the bound port, so port 0 becomes the kernel's choice; origin(), url() and
  // same_origin all use port_.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

// same_origin compares Host with this text without the scheme and Origin with it whole, so a page
// opened as "localhost" is refused.
std::string BrowserHost::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

// The token travels once in the query; the host script moves it out of the address.
std::string BrowserHost::url() const { return origin() + "/?token=" + token_; }

// The evicted socket's thread is still in read_head. shutdown makes its poll return and recv
// return 0, so that thread closes the socket itself; the descriptor is not closed here, so its
// number cannot be reused under that thread.
void BrowserHost::add_waiting_head(int fd) {
  std::lock_guard lock(connections_mutex_);
  if (waiting_heads_.size() >= kMaxWaitingHeads) {
    // Its thread sees the end of input at once and closes it.
    ::shutdown(waiting_heads_.front(), SHUT_RDWR);
    waiting_heads_.pop_front();
  }
  waiting_heads_.push_back(fd);
}

// The descriptor may already have been evicted; it is then absent and nothing is erased.
void BrowserHost::remove_waiting_head(int fd) {
  std::lock_guard lock(connections_mutex_);
  const auto it = std::find(waiting_heads_.begin(), waiting_heads_.end(), fd);
  if (it != waiting_heads_.end()) waiting_heads_.erase(it);
}

// With the 200 ms poll timeout, stopping_ is checked at least that often, so stop() from a signal
// handler ends the loop soon after; failed accepts are skipped.
void BrowserHost::serve() {
  while (!stopping_) {
    pollfd pfd{listen_fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 200) <= 0) continue;
    const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard lock(connections_mutex_);
      if (connections_ >= kMaxConnections) {
        ::close(client);  // a flood of idle sockets must not grow threads without bound
        continue;
      }
      // Counted before the thread starts, so the cap holds even if threads are slow to begin.
      ++connections_;
    }
    // Detached, so shutdown waits on connections_done_ instead of joining; the decrement and
    // notify under the lock let the wait below see zero.
    std::thread([this, client] {
      serve_connection(client);
      std::lock_guard lock(connections_mutex_);
      --connections_;
      connections_done_.notify_all();
    }).detach();
  }
  // Let answers in flight finish (bounded), so no connection outlives this object.
  std::unique_lock lock(connections_mutex_);
  // Waits at most 10 seconds for connections_ to reach zero, then returns either way.
  connections_done_.wait_for(lock, std::chrono::seconds(10), [this] { return connections_ == 0; });
}

void BrowserHost::serve_connection(int client) {
  // Closes the client on every return below.
  Fd guard{client};
  timeval timeout{kSocketTimeoutSeconds, 0};
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  HttpRequest request;
  HttpResponse error;
  std::string rest;
  // Registered only for the head phase, so eviction can only hit sockets that have not finished a
  // head.
  add_waiting_head(client);
  const bool head_read = read_head(client, request, rest, error);
  remove_waiting_head(client);
  if (!head_read) {
    // Status 200 means the reader left no answer (timeout, closed peer, eviction), so nothing is
    // written.
    if (error.status != 200) write_response(client, error);
    return;
  }
  // Refuse what will be refused anyway before reading a body of up to 160 MiB.
  if (auto refusal = refuse_early(request)) {
    write_response(client, *refusal);
    return;
  }
  const bool command = request.path == kInvokePath;
  // invoke and session requests already needed the token in refuse_early, so untrusted requests
  // here are fetches of the interface's files and the host script.
  const bool trusted = has_token(request);
  {
    // Requests without the token share a part of the capacity; the page's commands keep the rest.
    std::lock_guard lock(connections_mutex_);
    // Checked and incremented under one lock, so two threads cannot both take the last of the 32
    // anonymous slots.
    if (!trusted && anonymous_ >= kMaxAnonymous) {
      write_response(client, text_response(503, "Busy"));
      return;
    }
    if (!trusted) ++anonymous_;
  }
  // Undoes the anonymous count and commands_in_flight_ on every return below, failed body reads
  // included, so open_session never waits for a command that died.
  struct Release {
    BrowserHost* host;
    bool trusted;
    bool command;
    ~Release() {
      if (!trusted) {
        std::lock_guard lock(host->connections_mutex_);
        --host->anonymous_;
      }
      if (command) {
        std::lock_guard lock(host->session_mutex_);
        --host->commands_in_flight_;
        host->commands_done_.notify_all();
      }
    }
  } release{this, trusted, command};
  if (command) {
    // Counted from the head on: a page that opens a session waits for the commands already
    // sent, such as the last save of the page it replaces.
    std::lock_guard lock(session_mutex_);
    ++commands_in_flight_;
  }
  if (!read_body(client, request, std::move(rest), error)) {
    if (error.status != 200) write_response(client, error);
    return;
  }
  // Both counters are still held while handle runs and the answer is written; Release runs only
  // afterwards.
  write_response(client, handle(request));
}

// Host and Origin are checked first, then the token for the two command paths, then the rule that
// nothing else has a body; nullopt lets the body be read.
std::optional<HttpResponse> BrowserHost::refuse_early(const HttpRequest& request) const {
  if (!same_origin(request)) return text_response(403, "Forbidden");
  if (request.path == kInvokePath || request.path == kSessionPath) {
    if (!has_token(request)) return text_response(403, "Forbidden");
  } else if (request.header("content-length") || request.header("transfer-encoding")) {
    return text_response(400, "Only commands carry a body");
  }
  return std::nullopt;
}

// A missing header gives false; a present one is compared in constant time.
bool BrowserHost::has_token(const HttpRequest& request) const {
  const std::string* token = request.header("x-vesk-token");
  return token && token_equals(*token, token_);
}

bool BrowserHost::same_origin(const HttpRequest& request) const {
  // The Host header guards against DNS rebinding; Origin (sent by browsers on every POST)
  // must be ours.
  const std::string* host = request.header("host");
  if (!host || *host != "127.0.0.1:" + std::to_string(port_)) return false;
  const std::string* origin_header = request.header("origin");
  return !origin_header || *origin_header == origin();
}

// Runs only for requests that passed refuse_early (origin, host and, for commands, the token).
HttpResponse BrowserHost::handle(const HttpRequest& request) {
  // invoke checks its own method.
  if (request.path == kInvokePath) return invoke(request);
  if (request.path == kSessionPath) {
    // A GET to this path gets 405 and leaves the current session alone.
    if (request.method != "POST") return text_response(405, "Method not allowed");
    return open_session();
  }
  // HEAD gets the same response as GET, body included, because write_response always sends the
  // body.
  if (request.method != "GET" && request.method != "HEAD") {
    return text_response(405, "Method not allowed");
  }
  if (request.path == kHostScriptPath) {
    return {200, "text/javascript; charset=utf-8", {}, host_script()};
  }
  return serve_resource(request);
}

// The whole target, query included, is passed to app::find_resource.
HttpResponse BrowserHost::serve_resource(const HttpRequest& request) {
  auto resource = app::find_resource(request.target);
  if (!resource) return text_response(404, "Not found");
  HttpResponse response{200, resource->content_type, {}, std::move(resource->body)};
  // Only documents get the frame and referrer headers and the host script.
  if (resource->is_document) {
    // A browser tab could frame the page from another local port; the desktop window cannot.
    response.headers.emplace_back("Content-Security-Policy",
                                  app::content_policy() + "; frame-ancestors 'none'");
    // The address carries the token until the page moves it out: tell no other site.
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
    // The host object must exist before any page script runs: load it first in the head.
    const size_t head = response.body.find("<head>");
    // Inserts right after the first literal "<head>" (6 characters); a head tag with attributes or
    // in other case gets no script.
    if (head != std::string::npos) {
      response.body.insert(head + 6,
                           std::string("\n  <script src=\"") + kHostScriptPath + "\"></script>");
    }
  }
  return response;
}

// wait_for releases session_mutex_ while it waits, so the Release of each finishing command can
// decrement commands_in_flight_; after at most 3 seconds the new session takes over anyway.
HttpResponse BrowserHost::open_session() {
  std::unique_lock lock(session_mutex_);
  // The commands already on their way (the last save of a page being reloaded or closed)
  // belong to the session they were sent in: let them land first.
  commands_done_.wait_for(lock, kSessionWait, [this] { return commands_in_flight_ == 0; });
  // From now on, invoke answers any older page with 409; the write sequence restarts because the
  // new page numbers its writes from 1.
  session_ = random_token();
  last_write_seq_ = 0;
  return {200, "application/json; charset=utf-8", {}, "{\"session\":\"" + session_ + "\"}"};
}

// Served at kHostScriptPath ahead of any page script, it defines window.veskHost. It opens a
// session, sends each command with the token and session headers, numbers store writes in
// X-Vesk-Seq, and turns superseded when an answer says so or another tab broadcasts a different
// session.
std::string BrowserHost::host_script() const {
  return R"JS("use strict";
// The page's channel to vesk-serve. The access token comes once, in the address vesk-serve
// printed; it moves from the address bar into this tab's session storage (so a reload keeps
// it and no other site ever receives it) and travels only in a header. Each page load opens a
// session; when a newer page takes over, this one is told and stops sending.
(() => {
  const TOKEN_KEY = "vesk_token";
  // Browsers refuse a keep-alive request whose body would pass 64 KiB in flight.
  const KEEPALIVE_MAX_BYTES = 60 * 1024;
  let token = "";
  try {
    const url = new URL(location.href);
    const fromAddress = url.searchParams.get("token");
    if (fromAddress) {
      sessionStorage.setItem(TOKEN_KEY, fromAddress);
      url.searchParams.delete("token");
      history.replaceState(history.state, "", url.pathname + url.search + url.hash);
    }
    token = fromAddress || sessionStorage.getItem(TOKEN_KEY) || "";
  } catch (err) {
    token = "";
  }

  let session = "";
  let superseded = false;
  let seq = 0;
  const channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("vesk-session") : null;

  function supersede() {
    if (superseded) return;
    superseded = true;
    window.dispatchEvent(new Event("vesk-superseded"));
  }

  function headers(command) {
    const h = { "Content-Type": "application/json", "X-Vesk-Token": token, "X-Vesk-Session": session };
    if (command === "store_set_all" || command === "store_patch" || command === "store_clear") h["X-Vesk-Seq"] = String(++seq);
    return h;
  }

  function answerOf(response) {
    return response.json().then((answer) => {
      if (answer && answer.superseded) supersede();
      if (answer && answer.ok) return answer.value;
      throw answer && typeof answer.error === "string" ? answer.error : "Command failed";
    });
  }

  const opened = fetch("/__vesk/session", { method: "POST", headers: { "X-Vesk-Token": token } })
    .then((r) => (r.ok ? r.json() : Promise.reject("Open the address vesk-serve printed")))
    .then((answer) => {
      session = String(answer.session || "");
      if (channel) {
        channel.onmessage = (event) => { if (event.data !== session) supersede(); };
        channel.postMessage(session);
      }
    });

  // Calls are chained so they reach the registry in call order, as in the desktop window.
  let last = opened.catch(() => {});
  function invoke(command, args) {
    return invokeText(command, JSON.stringify(args === undefined ? {} : args));
  }
  // Arguments the page has already written as JSON text (a whole workspace, written in slices),
  // as one text or the pieces it was written in. A large text is encoded a little at a time
  // between two frames, not in one go by fetch.
  function invokeText(command, argsText) {
    const pieces = Array.isArray(argsText) ? argsText.map(String) : [String(argsText)];
    const head = '{"command":' + JSON.stringify(String(command)) + ',"args":';
    let length = 0;
    for (const piece of pieces) length += piece.length;
    const body = length < 1048576 ? Promise.resolve(head + pieces.join("") + "}") : encodeInSlices(head, pieces);
    const previous = last;
    const call = previous.then(() => opened).then(() => {
      if (superseded) throw "Vesk is open in another tab";
      return body.then((data) => fetch("/__vesk/invoke", { method: "POST", headers: headers(command), body: data }));
    }).then(answerOf, (err) => { throw String(err && err.message || err); });
    last = call.catch(() => {});
    return call;
  }

  function encodeInSlices(head, pieces) {
    const encoder = new TextEncoder();
    const chunks = [encoder.encode(head)];
    const pause = () => new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
      channel.port2.postMessage(0);
    });
    return (async () => {
      let since = performance.now();
      for (const piece of pieces) {
        for (let at = 0; at < piece.length;) {
          let end = Math.min(piece.length, at + 1048576);
          // Never between the two halves of a character outside the basic plane.
          const code = piece.charCodeAt(end - 1);
          if (end < piece.length && code >= 0xd800 && code <= 0xdbff) end--;
          chunks.push(encoder.encode(at === 0 && end === piece.length ? piece : piece.slice(at, end)));
          at = end;
          if (performance.now() - since > 8) {
            await pause();
            since = performance.now();
          }
        }
      }
      chunks.push(encoder.encode("}"));
      return new Blob(chunks);
    })();
  }

  // Sent at once, outside the chain, in a request the browser finishes after the page is gone.
  // False when it could not be sent that way (no session yet, or a body over the browser's
  // limit for such requests): the caller then keeps the page open long enough another way.
  function invokeOnLeave(command, args) {
    if (superseded || !session) return false;
    const body = JSON.stringify({ command: String(command), args: args === undefined ? {} : args });
    if (new Blob([body]).size > KEEPALIVE_MAX_BYTES) return false;
    try {
      fetch("/__vesk/invoke", { method: "POST", headers: headers(command), body, keepalive: true }).catch(() => {});
      return true;
    } catch (err) {
      return false;
    }
  }

  Object.defineProperty(window, "veskHost", {
    value: Object.freeze({ invoke, invokeText, invokeOnLeave, isSuperseded: () => superseded }),
    enumerable: false,
  });
})();
)JS";
}

// One name per line, flushed after each so the file stays current; log_mutex_ keeps lines from
// concurrent connection threads whole.
void BrowserHost::log_command(const std::string& name) {
  if (!command_log_.is_open()) return;
  std::lock_guard lock(log_mutex_);
  command_log_ << name << '\n';
  command_log_.flush();
}

// The command is parsed and the document freed first; the session check and queueing happen under
// session_mutex_, and the wait for the result happens outside it.
HttpResponse BrowserHost::invoke(const HttpRequest& request) {
  if (request.method != "POST") return text_response(405, "Method not allowed");
  rapidjson::Document doc;
  std::string parse_error;
  if (!vesk::json::parse(request.body, doc, &parse_error) || !doc.IsObject() ||
      !doc.HasMember("command") || !doc["command"].IsString()) {
    return text_response(400, "Expected {\"command\": name, \"args\": {...}}");
  }
  const std::string name = doc["command"].GetString();
  // Missing args become "{}"; any JSON value present is written back out compactly.
  std::string args_json = "{}";
  if (auto it = doc.FindMember("args"); it != doc.MemberEnd())
    args_json = json::to_compact(it->value);
  // Releases the parsed document's memory before the wait for the command.
  doc.SetNull();
  doc.GetAllocator().Clear();

  // The callback holds the promise by reference; after submit every path reaches done.get(), so
  // the promise outlives the wait.
  std::promise<commands::CommandResult> answer;
  auto done = answer.get_future();
  {
    // Checked and queued under one lock, so the order of the checks is the order of the writes.
    std::lock_guard lock(session_mutex_);
    const std::string* session = request.header("x-vesk-session");
    // A missing header, no session opened yet, or a mismatch gives 409 with superseded:true, which
    // the host script turns into supersede().
    if (!session || session_.empty() || !token_equals(*session, session_)) {
      return {
          409,
          "application/json; charset=utf-8",
          {},
          std::string("{\"ok\":false,\"superseded\":true,\"error\":\"") + kSupersededText + "\"}"};
    }
    if (name == "store_set_all" || name == "store_patch" || name == "store_clear") {
      // A page's last save travels outside its chain and may overtake a write sent before it:
      // an older snapshot never replaces a newer one.
      const std::string* seq_text = request.header("x-vesk-seq");
      // A missing or non-numeric seq parses as 0, which never exceeds last_write_seq_, so such a
      // write is dropped. With last_write_seq_ at 5, a late seq 4 is answered without being
      // queued, and seq 6 is queued and raises it to 6.
      const unsigned long long seq = seq_text ? std::strtoull(seq_text->c_str(), nullptr, 10) : 0;
      if (seq <= last_write_seq_) {
        // Answered as success with the value false, so the page raises no error for a dropped
        // stale write.
        return {200, "application/json; charset=utf-8", {}, "{\"ok\":true,\"value\":false}"};
      }
      last_write_seq_ = seq;
    }
    log_command(name);
    queue_.submit(name, std::move(args_json), [&answer](commands::CommandResult result) {
      answer.set_value(std::move(result));
    });
  }
  // Blocks this connection thread until the queue's callback runs; the lock is already released,
  // so other commands and session opens proceed meanwhile.
  const commands::CommandResult result = done.get();

  std::string body;
  if (result.ok) {
    body.reserve(result.payload.size() + 24);
    // A successful payload is inserted as is, so it must already be JSON text.
    body = "{\"ok\":true,\"value\":" + result.payload + "}";
  } else {
    // A failure payload is plain text; serialising it as a JSON string escapes quotes and control
    // characters.
    rapidjson::Value text(rapidjson::StringRef(result.payload.data(), result.payload.size()));
    body = "{\"ok\":false,\"error\":" + json::to_compact(text) + "}";
  }
  return {200, "application/json; charset=utf-8", {}, std::move(body)};
}

}  // namespace vesk::serve
