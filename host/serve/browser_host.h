// The browser-mode host: serves the embedded interface and the command registry over HTTP on
// 127.0.0.1 only. The interface's files hold no secret and are served to any local client; a
// command needs the per-run token in a header (the page takes it from the address it was
// opened with, never from a cookie, which every port of this host would receive) and must come
// from our own origin. One page at a time writes: each page load opens a session, the newest
// takes over, and commands of an older session are refused, so a stale snapshot never lands.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_queue.h"

namespace vesk::serve {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // without the query
  std::string query;
  std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
  std::string body;

  const std::string* header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

class BrowserHost {
 public:
  BrowserHost(commands::CommandQueue& queue, std::string token, std::string command_log_path);
  ~BrowserHost();

  // Binds 127.0.0.1:port (0 picks a free port).
  bool listen(uint16_t port, std::string& error);
  uint16_t port() const { return port_; }
  std::string url() const;
  // Accepts connections until stop() (each on its own short-lived thread), then waits briefly
  // for the answers still in flight.
  void serve();
  void stop() { stopping_ = true; }

 private:
  HttpResponse handle(const HttpRequest& request);
  void serve_connection(int client);
  std::optional<HttpResponse> refuse_early(const HttpRequest& request) const;
  HttpResponse serve_resource(const HttpRequest& request);
  HttpResponse invoke(const HttpRequest& request);
  HttpResponse open_session();
  bool has_token(const HttpRequest& request) const;
  bool same_origin(const HttpRequest& request) const;
  // Head phase bookkeeping: at most kMaxWaitingHeads connections wait for their request head;
  // a new one pushes out the one that has waited longest, so idle sockets cannot hold every
  // slot while a page's requests (whose heads arrive at once) still get through.
  void add_waiting_head(int fd);
  void remove_waiting_head(int fd);
  std::string origin() const;
  std::string host_script() const;
  void log_command(const std::string& name);

  commands::CommandQueue& queue_;
  const std::string token_;
  std::mutex log_mutex_;
  std::ofstream command_log_;
  int listen_fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex connections_mutex_;
  std::condition_variable connections_done_;
  int connections_ = 0;
  std::deque<int> waiting_heads_;  // guarded by connections_mutex_
  int anonymous_ = 0;              // past their head without the token; guarded likewise

  // The page session allowed to run commands, and the order of its writes.
  std::mutex session_mutex_;
  std::condition_variable commands_done_;
  std::string session_;
  unsigned long long last_write_seq_ = 0;
  int commands_in_flight_ = 0;  // guarded by session_mutex_
};

std::string random_token();

}  // namespace vesk::serve
