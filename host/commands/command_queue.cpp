/*
 * submit appends a job under the mutex and wakes the single worker. The worker pops jobs in order,
 * runs each through execute and passes the result to the job's reply callback.
 */
#include "commands/command_queue.h"

namespace vesk::commands {

// worker_ is the last member, so the thread starts only after the mutex, the condition variable
// and the deque it uses have been built.
CommandQueue::CommandQueue(const Registry& registry, MainThreadRunner runner)
    : registry_(registry), runner_(std::move(runner)), worker_([this] { run(); }) {}

CommandQueue::~CommandQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void CommandQueue::submit(std::string name, std::string args_json, Reply reply) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(name), std::move(args_json), std::move(reply)});
  }
  wake_.notify_one();
}

CommandResult CommandQueue::execute(const Job& job) {
  const Registry::Entry* entry = registry_.find(job.name);
  if (!entry) return CommandResult::error(Registry::unknown_command_error(job.name));
  if (entry->runs_on == RunsOn::kWorker) return registry_.call(*entry, job.name, job.args_json);
  // A main-thread command answers "Window unavailable" when there is no runner, or when the runner
  // returns without running the work.
  CommandResult result = CommandResult::error("Window unavailable");
  if (!runner_) return result;
  runner_([&] { result = registry_.call(*entry, job.name, job.args_json); });
  return result;
}

void CommandQueue::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // On exit the calls already made still run (a queued save must reach the disk).
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    CommandResult result = execute(job);
    if (job.reply) job.reply(std::move(result));
  }
}

}  // namespace vesk::commands
