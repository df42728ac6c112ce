// Hands work from the command worker to the GTK main thread and waits for it.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>

namespace vesk::app {

class MainThreadRunner {
 public:
  // Runs `work` on the main loop; returns false when the loop is gone (abandon() was called).
  bool run(const std::function<void()>& work);
  // Called when the main loop ends: waiting callers give up instead of hanging.
  void abandon();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool abandoned_ = false;
};

}  // namespace vesk::app
