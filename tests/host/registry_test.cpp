// The command registry: names, argument errors, call order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "commands/command_queue.h"
#include "commands/registry.h"

using vesk::commands::Args;
using vesk::commands::CommandQueue;
using vesk::commands::CommandResult;
using vesk::commands::Registry;
using vesk::commands::RunsOn;

namespace {

// Three worker commands, each reading its typed arguments in order and returning on the first
// error, so set_window_size reports width before center.
Registry sample_registry() {
  Registry registry;
  registry.add("set_window_size", RunsOn::kWorker, [](const Args& args) {
    auto width = args.u32("width");
    if (!width) return width.error_result();
    auto center = args.boolean("center");
    if (!center) return center.error_result();
    return CommandResult::json(std::to_string(*width));
  });
  registry.add("store_set_all", RunsOn::kWorker, [](const Args& args) {
    auto data = args.object("data");
    if (!data) return data.error_result();
    return CommandResult::boolean(true);
  });
  registry.add("write_clipboard", RunsOn::kWorker, [](const Args& args) {
    auto text = args.string("text");
    if (!text) return text.error_result();
    return CommandResult::string(*text);
  });
  return registry;
}

}  // namespace

TEST(Registry, ArgumentErrorsNameTheArgument) {
  const Registry registry = sample_registry();
  struct Case {
    const char* command;
    const char* args;
    bool ok;
    const char* expected;
  };
  const Case cases[] = {
      {"set_window_size", R"({"width":900,"center":true})", true, "900"},
      {"set_window_size", R"({"width":900.0,"center":true})", true, "900"},
      {"set_window_size", R"({"width":1.5,"center":true})", false,
       "Invalid argument `width` for set_window_size: expected an unsigned integer"},
      {"set_window_size", R"({"width":-3,"center":true})", false,
       "Invalid argument `width` for set_window_size: expected an unsigned integer"},
      {"set_window_size", R"({"width":900,"center":"yes"})", false,
       "Invalid argument `center` for set_window_size: expected a boolean"},
      {"set_window_size", R"({"center":true})", false,
       "Missing argument `width` for set_window_size"},
      {"store_set_all", R"({"data":[1,2]})", false,
       "Invalid argument `data` for store_set_all: expected an object"},
      {"store_set_all", R"({"data":{}})", true, "true"},
      {"store_set_all", R"([1])", false, "Arguments for store_set_all must be an object"},
      {"write_clipboard", R"({"text":"a\"b"})", true, R"("a\"b")"},
      {"write_clipboard", R"({"text":"\ud83d"})", true, "\"\xEF\xBF\xBD\""},
      {"no_such_command", "{}", false, "Unknown command: no_such_command"},
      {"store_clear", "{}", false, "Unknown command: store_clear"},  // known name, not built
  };
  for (const Case& c : cases) {
    const CommandResult result = registry.call(c.command, c.args);
    EXPECT_EQ(result.ok, c.ok) << c.command << " " << c.args;
    EXPECT_EQ(result.payload, c.expected) << c.command << " " << c.args;
  }
  // Truncated JSON fails before any argument is read; only the prefix is compared because the
  // parser's reason follows it.
  const CommandResult malformed = registry.call("store_set_all", "{\"data\":");
  EXPECT_FALSE(malformed.ok);
  EXPECT_NE(malformed.payload.find("Malformed arguments for store_set_all"), std::string::npos);
}

// Every third worker call sleeps, so running calls side by side would reorder them. The running
// counter catches any overlap, and every fourth call goes through the main-thread path.
TEST(CommandQueue, RunsCommandsOneAtATimeInCallOrder) {
  Registry registry;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  registry.add("store_set_all", RunsOn::kWorker, [&](const Args& args) {
    // fetch_add returns the count before this call, so a nonzero value means another call was
    // still running.
    if (running.fetch_add(1) != 0) overlapped = true;
    const int id = (*args.raw("id")).GetInt();
    if (id % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    order.push_back(id);
    running.fetch_sub(1);
    return CommandResult::boolean(true);
  });
  registry.add("set_window_size", RunsOn::kMainThread, [&](const Args& args) {
    order.push_back((*args.raw("id")).GetInt());
    return CommandResult::boolean(true);
  });
  std::promise<void> all_done;
  std::atomic<int> replies{0};
  {
    // The dispatcher runs main-thread work on a new thread and joins it before returning true.
    CommandQueue queue(registry, [](const std::function<void()>& work) {
      std::thread(work).join();  // stands in for the window's main thread
      return true;
    });
    for (int i = 0; i < 30; ++i) {
      queue.submit(i % 4 == 0 ? "set_window_size" : "store_set_all",
                   "{\"id\":" + std::to_string(i) + "}", [&](CommandResult) {
                     // The thirtieth reply fulfils the promise; the count is atomic because the
                     // replies are counted across calls.
                     if (++replies == 30) all_done.set_value();
                   });
    }
    // The inner block destroys the queue before the checks below, and the wait is bounded so a
    // stalled queue fails instead of hanging.
    ASSERT_EQ(all_done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  EXPECT_FALSE(overlapped);
  std::vector<int> expected(30);
  for (int i = 0; i < 30; ++i) expected[i] = i;
  // Worker calls and main-thread calls must finish exactly in submission order, 0 to 29.
  EXPECT_EQ(order, expected);
}

// With no dispatcher and no reply callbacks, the queue is destroyed right after twenty
// submissions; its destruction must still run every pending call, so saved reaches 20.
TEST(CommandQueue, CallsAlreadyMadeStillRunWhenTheQueueEnds) {
  Registry registry;
  std::atomic<int> saved{0};
  registry.add("store_set_all", RunsOn::kWorker, [&](const Args&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++saved;
    return CommandResult::boolean(true);
  });
  {
    CommandQueue queue(registry, nullptr);
    for (int i = 0; i < 20; ++i) queue.submit("store_set_all", "{}", nullptr);
  }
  EXPECT_EQ(saved, 20);
}
