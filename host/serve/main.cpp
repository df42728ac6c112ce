// vesk-serve [--data-dir DIR] [--port N] [--command-log FILE]
// The browser-mode host: the same commands and interface as the desktop program, on 127.0.0.1
// only. Prints one line, the address to open (with its access token), then serves until ended.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "commands/app_context.h"
#include "commands/command_queue.h"
#include "commands/registry.h"
#include "platform/platform.h"
#include "serve/browser_host.h"
#include "store/store.h"
#include "transfer/transfer_state.h"

namespace {

// Set only after listen succeeds; the signal handler reads it, and stop() only sets an atomic
// flag.
vesk::serve::BrowserHost* g_host = nullptr;

void on_signal(int) {
  if (g_host) g_host->stop();
}

// Exit status 2 marks command-line errors; runtime failures below return 1.
int usage(const char* message) {
  std::fprintf(stderr, "vesk-serve: %s\nusage: vesk-serve [--data-dir DIR] [--port N]\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir_arg;
  std::string command_log;
  long port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so a last argument without one is refused before its name is
    // checked.
    if (i + 1 >= argc) return usage(("missing value for " + arg).c_str());
    if (arg == "--data-dir") {
      data_dir_arg = argv[++i];
    } else if (arg == "--port") {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      // Trailing text and out-of-range values are refused; 0 lets the kernel pick the port, and
      // the printed address shows it.
      if (*end != '\0' || port < 0 || port > 65535) return usage("the port must be 0-65535");
    } else if (arg == "--command-log") {
      command_log = argv[++i];
    } else {
      return usage(("unknown option " + arg).c_str());
    }
  }

  std::filesystem::path data_dir;
  if (!data_dir_arg.empty()) {
    data_dir = std::filesystem::absolute(data_dir_arg);
  } else if (auto dir = vesk::platform::data_dir()) {
    data_dir = *dir;
  } else {
    std::fprintf(stderr, "error while running Vesk: Failed to resolve app data dir\n");
    return 1;
  }
  std::string error;
  if (!vesk::platform::create_directories(data_dir, error)) {
    std::fprintf(stderr, "error while running Vesk: %s\n", error.c_str());
    return 1;
  }
  // The lock object lives until main returns; when it reports read-only, the store is set
  // read-only before it loads.
  auto lock = vesk::platform::DataDirLock::acquire(data_dir, error);
  if (!lock) {
    std::fprintf(stderr, "vesk-serve: %s\n", error.c_str());
    return 1;
  }

  vesk::store::Store store(data_dir);
  store.set_read_only(lock->read_only());
  store.load();
  vesk::transfer::TransferState transfer;

  vesk::commands::AppContext context;
  context.store = &store;
  context.transfer = &transfer;
  vesk::commands::Registry registry;
  vesk::commands::register_all_commands(registry, context);
  // No window: "main thread" commands run on the worker, where the desktop services are absent.
  vesk::commands::CommandQueue queue(registry, [](const std::function<void()>& work) {
    work();
    return true;
  });

  vesk::serve::BrowserHost host(queue, vesk::serve::random_token(), command_log);
  if (!host.listen(static_cast<uint16_t>(port), error)) {
    std::fprintf(stderr, "vesk-serve: %s\n", error.c_str());
    return 1;
  }
  g_host = &host;
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  // send_all already passes MSG_NOSIGNAL; this also covers any other write to a closed socket.
  std::signal(SIGPIPE, SIG_IGN);
  // endl flushes, so whatever reads standard output gets the address at once.
  std::cout << host.url() << std::endl;
  // Returns once a signal has set stop and the connections have finished or 10 seconds have
  // passed.
  host.serve();
  return 0;
}
