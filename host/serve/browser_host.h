// The browser-mode host: serves the embedded interface and the command registry over HTTP on
// 127.0.0.1 only. The page is reached through a URL carrying a per-run token; every other
// request must present it (cookie for resources, header for commands) and come from our own
// origin, so a page in another tab can never call a command.
#pragma once
#include <atomic>
#include <cstdint>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>
#include <string>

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
  HttpResponse serve_resource(const HttpRequest& request, bool with_token_query);
  HttpResponse invoke(const HttpRequest& request);
  bool has_cookie_token(const HttpRequest& request) const;
  bool same_origin(const HttpRequest& request) const;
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
};

std::string random_token();

}  // namespace vesk::serve
