// A sync that sends only the changed records: the edits themselves, and the store applying them
// only on top of the snapshot they were made against.
#include <gtest/gtest.h>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "json/json.h"
#include "store/patch.h"
#include "store/store.h"
#include "temp_files.h"

namespace {

using vesk::testing::read_file;

rapidjson::Document parsed(const std::string& text) {
  rapidjson::Document doc;
  EXPECT_TRUE(vesk::json::parse(text, doc)) << text;
  return doc;
}

struct EditCase {
  const char* edits;
  const char* expected;  // the map afterwards, or nullptr when the edits must be refused
};

TEST(StoreEditsTest, EditsApplyInOrderOrAreRefused) {
  constexpr const char* kMap =
      R"({"sv_state":{"tasks":[{"id":"a"},{"id":"b"}],"notes":{"d1":"x","d2":"y"},"n":1},"sv_s":{}})";
  const EditCase cases[] = {
      {R"([[["sv_state","tasks",1],{"id":"B"}]])",
       R"({"sv_state":{"tasks":[{"id":"a"},{"id":"B"}],"notes":{"d1":"x","d2":"y"},"n":1},"sv_s":{}})"},
      // A new member goes last, a removed one leaves the others in their order.
      {R"([[["sv_state","notes","d0"],"z"],[["sv_state","notes","d1"]]])",
       R"({"sv_state":{"tasks":[{"id":"a"},{"id":"b"}],"notes":{"d2":"y","d0":"z"},"n":1},"sv_s":{}})"},
      {R"([[["sv_state","n"],2],[["sv_s"]],[["sv_new"],[1]]])",
       R"({"sv_state":{"tasks":[{"id":"a"},{"id":"b"}],"notes":{"d1":"x","d2":"y"},"n":2},"sv_new":[1]})"},
      {R"([[["sv_state","gone"]]])", kMap},  // removing what is missing changes nothing
      // Inserting shifts the elements after it; removing closes the gap.
      {R"([[["sv_state","tasks",0],{"id":"0"},true],[["sv_state","tasks",3],{"id":"c"},true],[["sv_state","tasks",1]]])",
       R"({"sv_state":{"tasks":[{"id":"0"},{"id":"b"},{"id":"c"}],"notes":{"d1":"x","d2":"y"},"n":1},"sv_s":{}})"},
      {R"([[["sv_state","tasks",3],{},true]])", nullptr},  // past the end of the list
      {R"([[["sv_state","notes","d3"],"z",true]])", nullptr},  // only lists take insertions
      {R"([[["sv_state","tasks",0],{},false]])", nullptr},
      {R"([[["sv_state","tasks",2],{}]])", nullptr},     // past the end of the list
      {R"([[["sv_state","tasks","0"],{}]])", nullptr},   // a name where an index goes
      {R"([[["sv_state","missing","x"],1]])", nullptr},  // through a member that is not there
      {R"([[[],1]])", nullptr},
      {R"([[[0],1]])", nullptr},
      {R"([["sv_state",1]])", nullptr},
      {R"([[["sv_state"],1,2]])", nullptr},
      {R"({"sv_state":1})", nullptr},
  };
  for (const auto& c : cases) {
    auto doc = parsed(kMap);
    std::string error;
    const bool ok = vesk::store::apply_edits(doc, parsed(c.edits), error);
    EXPECT_EQ(ok, c.expected != nullptr) << c.edits << " " << error;
    if (c.expected) {
      EXPECT_EQ(vesk::json::to_compact(doc), c.expected) << c.edits;
    } else {
      EXPECT_FALSE(error.empty()) << c.edits;
    }
  }
}

class StorePatchTest : public ::testing::Test {
 protected:
  StorePatchTest() : store_(dir_.path()) {
    store_.load();
    context_.store = &store_;
    vesk::commands::register_store_commands(registry_, context_);
  }
  std::string call(std::string_view name, std::string_view args) {
    const auto result = registry_.call(name, args);
    return (result.ok ? "" : "error: ") + result.payload;
  }
  std::string file() { return read_file(dir_.path() / vesk::store::kDataFileName); }

  vesk::testing::TempDir dir_{"vesk-patch"};
  vesk::store::Store store_;
  vesk::commands::AppContext context_;
  vesk::commands::Registry registry_;
};

TEST_F(StorePatchTest, EditsApplyOnlyToTheSnapshotTheyWereMadeAgainst) {
  // Nothing named yet: the page must send the whole snapshot first.
  EXPECT_EQ(call("store_patch", R"({"base":"r1","revision":"r2","edits":[]})"), "false");
  EXPECT_EQ(call("store_set_all", R"({"data":{"sv_state":{"tasks":[1,2]}},"revision":"r1"})"), "true");
  EXPECT_EQ(call("store_patch", R"({"base":"r1","revision":"r2","edits":[[["sv_state","tasks",1],3]]})"),
            "true");
  EXPECT_EQ(file(), R"({"sv_state":{"tasks":[1,3]}})");
  EXPECT_EQ(read_file(dir_.path() / vesk::store::kBackupFileName), R"({"sv_state":{"tasks":[1,2]}})");
  // The same edit again, or one against an older snapshot, is refused and changes nothing.
  EXPECT_EQ(call("store_patch", R"({"base":"r1","revision":"r3","edits":[[["sv_state","tasks",0],9]]})"),
            "false");
  // Edits that do not fit are refused whole, and the snapshot keeps its name.
  EXPECT_EQ(call("store_patch",
                 R"({"base":"r2","revision":"r3","edits":[[["sv_state","tasks",0],9],[["sv_state","x","y"],1]]})"),
            "false");
  EXPECT_EQ(file(), R"({"sv_state":{"tasks":[1,3]}})");
  // Keys the store does not keep stay out, as with a whole snapshot.
  EXPECT_EQ(call("store_patch", R"({"base":"r2","revision":"r3","edits":[[["other"],1],[["sv_x"],"\ud83d"]]})"),
            "true");
  EXPECT_EQ(file(), "{\"sv_state\":{\"tasks\":[1,3]},\"sv_x\":\"\xEF\xBF\xBD\"}");
  // A whole snapshot without a name, or a clear, ends the chain.
  EXPECT_EQ(call("store_set_all", R"({"data":{"sv_state":{"tasks":[]}}})"), "true");
  EXPECT_EQ(call("store_patch", R"({"base":"r3","revision":"r4","edits":[]})"), "false");
  EXPECT_EQ(call("store_set_all", R"({"data":{"sv_state":{"tasks":[]}},"revision":"r5"})"), "true");
  EXPECT_EQ(call("store_clear", "{}"), "true");
  EXPECT_EQ(call("store_patch", R"({"base":"r5","revision":"r6","edits":[]})"), "false");
  EXPECT_EQ(file(), "{}");
}

TEST_F(StorePatchTest, ArgumentErrorsNameTheArgument) {
  EXPECT_EQ(call("store_patch", R"({"revision":"b","edits":[]})"),
            "error: Missing argument `base` for store_patch");
  EXPECT_EQ(call("store_patch", R"({"base":"a","revision":"b","edits":{}})"),
            "error: Invalid argument `edits` for store_patch: expected a list");
  EXPECT_EQ(call("store_set_all", R"({"data":{},"revision":7})"),
            "error: Invalid argument `revision` for store_set_all: expected a text");
  // An empty name never matches, even the map that has none.
  EXPECT_EQ(call("store_patch", R"({"base":"","revision":"b","edits":[]})"), "false");
}

TEST_F(StorePatchTest, AFailedWriteEndsTheChain) {
  EXPECT_EQ(call("store_set_all", R"({"data":{"sv_state":{"tasks":[1]}},"revision":"r1"})"), "true");
  // A folder where the data file goes makes the next write fail.
  const auto data_file = dir_.path() / vesk::store::kDataFileName;
  std::filesystem::remove(data_file);
  std::filesystem::create_directory(data_file);
  EXPECT_EQ(call("store_patch", R"({"base":"r1","revision":"r2","edits":[[["sv_state","tasks",0],2]]})"), "false");
  std::filesystem::remove(data_file);
  vesk::testing::write_file(data_file, R"({"sv_state":{"tasks":[1]}})");
  EXPECT_EQ(call("store_patch", R"({"base":"r1","revision":"r2","edits":[[["sv_state","tasks",0],2]]})"), "false");
  EXPECT_EQ(file(), R"({"sv_state":{"tasks":[1]}})");
}

}  // namespace
