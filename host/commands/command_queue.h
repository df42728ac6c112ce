// Runs commands one at a time, in the order they were called, on a worker thread, so a long
// store write never freezes the window. Commands that need the toolkit are handed to the main
// thread by the runner the host supplies, and the queue waits for them to keep the order.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "commands/registry.h"

namespace vesk::commands {

class CommandQueue {
 public:
  // Runs `work` on the main thread and returns once it has run (false when it could not run,
  // e.g. the main loop is gone).
  using MainThreadRunner = std::function<bool(const std::function<void()>& work)>;
  // Receives the answer, on the worker thread.
  using Reply = std::function<void(CommandResult)>;

  CommandQueue(const Registry& registry, MainThreadRunner runner);
  // Runs the calls still queued, then stops.
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  void submit(std::string name, std::string args_json, Reply reply);

 private:
  struct Job {
    std::string name;
    std::string args_json;
    Reply reply;
  };
  void run();
  CommandResult execute(const Job& job);

  const Registry& registry_;
  MainThreadRunner runner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace vesk::commands
