/*
 * Runs a function on the GLib default main context and blocks the calling thread until it has run
 * or abandon() releases every waiter. Each call gets a shared Call record holding the work and its
 * done flag, and all calls share one mutex and condition variable.
 */
#include "app/main_thread_gtk.h"

#include <glib.h>

#include <memory>

namespace vesk::app {
namespace {

struct Call {
  std::function<void()> work;
  std::mutex* mutex;
  std::condition_variable* done_signal;
  bool done = false;
};

}  // namespace

bool MainThreadRunner::run(const std::function<void()>& work) {
  // Shared, so the Call outlives a caller that returns early after abandon().
  auto call = std::make_shared<Call>(Call{work, &mutex_, &done_});
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return false;
  }
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::shared_ptr<Call>> holder(static_cast<std::shared_ptr<Call>*>(data));
        Call& c = **holder;
        c.work();
        {
          std::lock_guard lock(*c.mutex);
          c.done = true;
        }
        c.done_signal->notify_all();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<Call>(call));
  std::unique_lock lock(mutex_);
  // Wakes on either this call's completion or abandonment.
  done_.wait(lock, [&] { return call->done || abandoned_; });
  return call->done;
}

void MainThreadRunner::abandon() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  done_.notify_all();
}

}  // namespace vesk::app
