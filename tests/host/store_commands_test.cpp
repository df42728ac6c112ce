// The store commands as the page calls them: argument errors, answers, and no store at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "json/json.h"
#include "store/store.h"

namespace fs = std::filesystem;
using vesk::commands::CommandResult;

namespace {

class StoreCommandsTest : public ::testing::Test {
 protected:
  // Order matters here: the store is loaded and attached to the context before the commands are
  // registered against it.
  StoreCommandsTest() {
    std::string pattern = (fs::temp_directory_path() / "vesk-store-cmd-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    store_ = std::make_unique<vesk::store::Store>(dir_);
    store_->load();
    context_.store = store_.get();
    vesk::commands::register_store_commands(registry_, context_);
  }
  // The error_code overload keeps a failed cleanup from throwing out of the destructor.
  ~StoreCommandsTest() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Empty arguments are the default, and store_set_all reports them as a missing `data`.
  CommandResult call(std::string_view name, std::string_view args = "") {
    return registry_.call(name, args);
  }

  fs::path dir_;
  std::unique_ptr<vesk::store::Store> store_;
  vesk::commands::AppContext context_;
  vesk::commands::Registry registry_;
};

TEST_F(StoreCommandsTest, RoundTripThroughTheCommands) {
  // All four store commands are registered and run on the worker.
  for (const char* name : {"store_get_all", "store_set_all", "store_clear", "store_get_path"}) {
    const auto* entry = registry_.find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->runs_on, vesk::commands::RunsOn::kWorker) << name;
  }
  auto result = call("store_get_all");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.payload, "{}");

  // The stored map keeps only the "sv_" keys, so "x":1 is dropped, and the lone surrogate is
  // stored as U+FFFD.
  result = call("store_set_all", R"({"data":{"sv_state":{"tasks":[]},"x":1,"sv_n":"\ud83d"}})");
  ASSERT_TRUE(result.ok) << result.payload;
  EXPECT_EQ(result.payload, "true");
  result = call("store_get_all");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.payload, "{\"sv_state\":{\"tasks\":[]},\"sv_n\":\"\xEF\xBF\xBD\"}");
  // The same map in ASCII only, on request; anything but a boolean is refused by name.
  result = call("store_get_all", R"({"ascii":true})");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.payload, R"({"sv_state":{"tasks":[]},"sv_n":"\ufffd"})");
  EXPECT_EQ(call("store_get_all", R"({"ascii":false})").payload, call("store_get_all").payload);
  result = call("store_get_all", R"({"ascii":"yes"})");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.payload.find("ascii"), std::string::npos) << result.payload;

  // An sv_state without its tasks array is answered with false.
  result = call("store_set_all", R"({"data":{"sv_state":{}}})");
  EXPECT_EQ(result.payload, "false");

  result = call("store_get_path");
  ASSERT_TRUE(result.ok);
  rapidjson::Document path;
  ASSERT_TRUE(vesk::json::parse(result.payload, path));
  // The path answer is the data folder joined with "vesk-data.json", as a JSON string.
  EXPECT_EQ(path.GetString(), (dir_ / "vesk-data.json").string());

  EXPECT_EQ(call("store_clear").payload, "true");
  EXPECT_EQ(call("store_get_all").payload, "{}");
}

TEST_F(StoreCommandsTest, DataMustBeAnObject) {
  // Empty arguments and null count as missing, while an array or JSON text inside a string is
  // invalid; no data file may appear.
  const struct {
    const char* args;
    const char* error;
  } cases[] = {
      {"", "Missing argument `data` for store_set_all"},
      {R"({"data":null})", "Missing argument `data` for store_set_all"},
      {R"({"data":[]})", "Invalid argument `data` for store_set_all: expected an object"},
      {R"({"data":"{}"})", "Invalid argument `data` for store_set_all: expected an object"},
  };
  for (const auto& c : cases) {
    const auto result = call("store_set_all", c.args);
    EXPECT_FALSE(result.ok) << c.args;
    EXPECT_EQ(result.payload, c.error);
  }
  EXPECT_FALSE(fs::exists(dir_ / "vesk-data.json"));
}

TEST_F(StoreCommandsTest, LoadErrorAndMissingStoreAreReported) {
  // A directory at the data file's path makes the load fail: get_all reports kLoadErrorText, and
  // set and clear answer false.
  fs::create_directory(dir_ / "vesk-data.json");
  store_->load();
  auto result = call("store_get_all");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.payload, vesk::store::kLoadErrorText);
  EXPECT_EQ(call("store_set_all", R"({"data":{}})").payload, "false");
  EXPECT_EQ(call("store_clear").payload, "false");

  // Without a store, get_all and get_path fail with "Store unavailable" and set and clear answer
  // false, but a non-object `data` is still refused as an argument error.
  context_.store = nullptr;
  for (const char* name : {"store_get_all", "store_get_path"}) {
    result = call(name);
    EXPECT_FALSE(result.ok) << name;
    EXPECT_EQ(result.payload, "Store unavailable");
  }
  EXPECT_EQ(call("store_set_all", R"({"data":{}})").payload, "false");
  EXPECT_EQ(call("store_clear").payload, "false");
  EXPECT_FALSE(call("store_set_all", R"({"data":1})").ok);
}

}  // namespace
