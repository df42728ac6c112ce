// The data file's life: first start, backups, damaged and unreadable files, the former
// product's file, key filtering and the size limits.
#include "store/store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "json/json.h"
#include "temp_files.h"

namespace fs = std::filesystem;
using vesk::store::Store;

namespace {

using vesk::testing::read_file;
using vesk::testing::TempDir;
using vesk::testing::write_file;

// Every file in the folder with its content (directories as "<dir>").
std::map<std::string, std::string> folder_state(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] =
        entry.is_directory() ? "<dir>" : read_file(entry.path());
  }
  return files;
}

rapidjson::Document parse(const std::string& text) {
  rapidjson::Document doc;
  EXPECT_TRUE(vesk::json::parse(text, doc)) << text;
  return doc;
}

std::string get_all(Store& store) {
  std::string json, error;
  EXPECT_TRUE(store.get_all(json, error)) << error;
  return json;
}

bool set_all(Store& store, const std::string& json) {
  const rapidjson::Document doc = parse(json);
  return store.set_all(doc);
}

constexpr const char* kStateA = R"({"sv_state":{"tasks":[{"id":"1","title":"A"}]}})";
constexpr const char* kStateB = R"({"sv_state":{"tasks":[{"id":"2","title":"B"}]}})";
constexpr const char* kDamaged = R"({"sv_state":{"tasks":[)";

class StoreTest : public ::testing::Test {
 protected:
  fs::path file(const char* name) const { return dir_.path() / name; }
  bool exists(const char* name) const { return fs::exists(file(name)); }

  // Loads a fresh store and checks that loading changed no file: the one thing it may add is
  // a copy of an unusable data file, kept aside before any write can replace it.
  Store& load() {
    const auto before = folder_state(dir_.path());
    store_ = std::make_unique<Store>(dir_.path());
    store_->load();
    auto after = folder_state(dir_.path());
    if (const auto& kept = store_->damaged_copy(); kept && !before.count(*kept)) {
      EXPECT_EQ(after[*kept], before.at("vesk-data.json"));
      after.erase(*kept);
    }
    EXPECT_EQ(after, before) << "loading must never write";
    return *store_;
  }

  TempDir dir_;
  std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, FirstStartIsEmptyAndTheFirstWriteMakesNoBackup) {
  Store& store = load();
  EXPECT_FALSE(store.load_error());
  EXPECT_EQ(get_all(store), "{}");

  ASSERT_TRUE(set_all(store, kStateA));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateA);
  EXPECT_FALSE(exists(vesk::store::kBackupFileName));
  EXPECT_FALSE(exists(vesk::store::kTempFileName));
  EXPECT_EQ(get_all(store), kStateA);
  EXPECT_EQ(store.data_file_path(), file(vesk::store::kDataFileName));
}

TEST_F(StoreTest, SecondWriteKeepsThePreviousFileAsBackup) {
  Store& store = load();
  ASSERT_TRUE(set_all(store, kStateA));
  ASSERT_TRUE(set_all(store, kStateB));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateB);
  EXPECT_EQ(read_file(file(vesk::store::kBackupFileName)), kStateA);
  EXPECT_FALSE(exists(vesk::store::kTempFileName));

  ASSERT_TRUE(store.clear());
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), "{}");
  EXPECT_EQ(read_file(file(vesk::store::kBackupFileName)), kStateB);
  EXPECT_EQ(get_all(store), "{}");

  // A fresh start sees what the last write left.
  EXPECT_EQ(get_all(load()), "{}");
}

TEST_F(StoreTest, ExternallyChangedDataFileIsStillCheckedBeforeBecomingTheBackup) {
  Store& store = load();
  ASSERT_TRUE(set_all(store, kStateA));
  // Someone else damages the file after our write: it must not become the backup.
  write_file(file(vesk::store::kDataFileName), kDamaged);
  EXPECT_FALSE(set_all(store, kStateB));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kDamaged);
  EXPECT_FALSE(exists(vesk::store::kBackupFileName));
  EXPECT_EQ(get_all(store), kStateA) << "a failed write keeps the old map";

  // Same size as what we wrote, so only the content can tell it apart.
  std::string same_size = kStateA;
  same_size.replace(same_size.find("tasks"), 5, "taskz");
  write_file(file(vesk::store::kDataFileName), same_size);
  EXPECT_FALSE(set_all(store, kStateB));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), same_size);
  EXPECT_FALSE(exists(vesk::store::kBackupFileName));

  // A valid external change does become the backup.
  write_file(file(vesk::store::kDataFileName), kStateB);
  ASSERT_TRUE(set_all(store, kStateA));
  EXPECT_EQ(read_file(file(vesk::store::kBackupFileName)), kStateB);
}

TEST_F(StoreTest, DamagedDataFileWithValidBackupLoadsTheBackupAndKeepsIt) {
  write_file(file(vesk::store::kDataFileName), kDamaged);
  write_file(file(vesk::store::kBackupFileName), kStateA);
  Store& store = load();
  EXPECT_FALSE(store.load_error());
  EXPECT_EQ(get_all(store), kStateA);

  ASSERT_TRUE(set_all(store, kStateB));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateB);
  EXPECT_EQ(read_file(file(vesk::store::kBackupFileName)), kStateA);
}

TEST_F(StoreTest, DamagedDataFileWithoutValidBackupIsNeverOverwritten) {
  // Without a backup, and with a damaged one: the former product's file is shown, writes fail.
  for (const bool damaged_backup : {false, true}) {
    SCOPED_TRACE(damaged_backup ? "damaged backup" : "no backup");
    fs::remove(file(vesk::store::kBackupFileName));
    fs::remove(file(vesk::store::kTempFileName));
    write_file(file(vesk::store::kDataFileName), kDamaged);
    if (damaged_backup) write_file(file(vesk::store::kBackupFileName), "{\"sv_state\":[]}");
    write_file(file(vesk::store::kLegacyFileName), kStateA);
    Store& store = load();
    EXPECT_FALSE(store.load_error());
    EXPECT_EQ(get_all(store), kStateA);

    const auto before = folder_state(dir_.path());
    EXPECT_FALSE(set_all(store, kStateB));
    EXPECT_FALSE(store.clear());
    auto after = folder_state(dir_.path());
    after.erase(vesk::store::kTempFileName);  // a left-over temporary file is allowed
    EXPECT_EQ(after, before);
    EXPECT_EQ(get_all(store), kStateA);
  }
}

TEST_F(StoreTest, FormerProductFileIsReadButNeverWritten) {
  const std::string legacy = "\n  {\"sv_state\": {\"tasks\": []}, \"sv_settings\": \"{}\"}\n";
  write_file(file(vesk::store::kLegacyFileName), legacy);
  Store& store = load();
  EXPECT_FALSE(store.load_error());
  const std::string shown = get_all(store);
  EXPECT_EQ(shown.front(), '{');
  EXPECT_EQ(shown.back(), '}');
  EXPECT_TRUE(parse(shown).HasMember("sv_settings"));

  ASSERT_TRUE(set_all(store, kStateA));
  ASSERT_TRUE(set_all(store, kStateB));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateB);
  EXPECT_EQ(read_file(file(vesk::store::kLegacyFileName)), legacy);
}

TEST_F(StoreTest, UnusableFilesAtStartUpBlockEveryWrite) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
  };
  const Case cases[] = {
      // A folder in the file's place cannot be read, even by root.
      {"unreadable data file",
       [](const fs::path& dir) { fs::create_directory(dir / vesk::store::kDataFileName); }},
      {"state without tasks",
       [](const fs::path& dir) {
         write_file(dir / vesk::store::kDataFileName, R"({"sv_state":{"task":[]}})");
       }},
      {"damaged data file and backup, no former file",
       [](const fs::path& dir) {
         write_file(dir / vesk::store::kDataFileName, kDamaged);
         write_file(dir / vesk::store::kBackupFileName, "[]");
       }},
      {"unreadable backup only",
       [](const fs::path& dir) { fs::create_directory(dir / vesk::store::kBackupFileName); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir.path());
    const auto before = folder_state(dir.path());
    Store store(dir.path());
    store.load();
    ASSERT_TRUE(store.load_error());
    EXPECT_EQ(*store.load_error(), vesk::store::kLoadErrorText);
    std::string json, error;
    EXPECT_FALSE(store.get_all(json, error));
    EXPECT_EQ(error, vesk::store::kLoadErrorText);
    EXPECT_FALSE(set_all(store, kStateA));
    EXPECT_FALSE(store.clear());
    EXPECT_EQ(folder_state(dir.path()), before);
  }
}

TEST_F(StoreTest, UnreadableDataFileFallsBackToBackupButCannotBeReplaced) {
  fs::create_directory(file(vesk::store::kDataFileName));
  write_file(file(vesk::store::kBackupFileName), kStateA);
  Store& store = load();
  EXPECT_FALSE(store.load_error());
  EXPECT_EQ(get_all(store), kStateA);
  EXPECT_FALSE(set_all(store, kStateB));
  EXPECT_TRUE(fs::is_directory(file(vesk::store::kDataFileName)));
  EXPECT_EQ(read_file(file(vesk::store::kBackupFileName)), kStateA);
}

TEST_F(StoreTest, StateStoredAsTextIsAccepted) {
  const std::string text =
      R"({"sv_state":"{\"tasks\":[{\"id\":\"1\"}]}","sv_settings":"{\"lang\":\"pt\"}"})";
  write_file(file(vesk::store::kDataFileName), text);
  Store& store = load();
  EXPECT_FALSE(store.load_error());
  EXPECT_EQ(get_all(store), text);
  ASSERT_TRUE(set_all(store, text));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), text);
}

TEST_F(StoreTest, SnapshotsThatBreakTheRuleAreRefusedWithoutTouchingTheFile) {
  Store& store = load();
  ASSERT_TRUE(set_all(store, kStateA));
  for (const char* bad : {
           R"({"sv_state":{}})",
           R"({"sv_state":{"tasks":{}}})",
           R"({"sv_state":"{\"tasks\":1}"})",
           R"({"sv_state":"not json"})",
           R"({"sv_state":[]})",
           R"({"sv_settings":3})",
           R"({"sv_settings":"[]"})",
           R"({"sv_state":{"tasks":[]},"sv_state":{"tasks":0}})",
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(set_all(store, bad));
    EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateA);
    EXPECT_FALSE(exists(vesk::store::kBackupFileName));
    EXPECT_EQ(get_all(store), kStateA);
  }
}

TEST_F(StoreTest, OnlyPersistedKeysAreKept) {
  Store& store = load();
  ASSERT_TRUE(set_all(
      store,
      R"({"sv_a":1,"x":2,"sv":3,"vesk_before_import_v3":{"k":[]},"vesk_before_import_v2":4,)"
      R"("SV_b":5,"sv_":6,"sv_a":7})"));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)),
            R"({"vesk_before_import_v3":{"k":[]},"sv_":6,"sv_a":7})");
  ASSERT_TRUE(set_all(store, R"({"sv_b":true})"));
  EXPECT_EQ(get_all(store), R"({"sv_b":true})") << "the snapshot replaces the map as a whole";
}

TEST_F(StoreTest, LoneSurrogatesNeverMakeASaveFail) {
  Store& store = load();
  // A lone high and a lone low surrogate, in a value, a key and inside the state's text form.
  const std::string data =
      R"({"sv_note":"a\ud83db\udc00c","sv_\udc01":1,"sv_state":"{\"tasks\":[\"\ud83d\"]}"})";
  ASSERT_TRUE(set_all(store, data));
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string stored = read_file(file(vesk::store::kDataFileName));
  EXPECT_NE(stored.find("a" + replacement + "b" + replacement + "c"), std::string::npos);
  EXPECT_NE(stored.find("sv_" + replacement), std::string::npos);

  Store fresh(dir_.path());
  fresh.load();
  EXPECT_FALSE(fresh.load_error()) << "what was written must load again";
}

TEST_F(StoreTest, ValueSizeLimitIsExactAndRefusesTheWholeSnapshot) {
  Store& store = load();
  ASSERT_TRUE(set_all(store, kStateA));
  // A string's compact form is its characters plus two quotes.
  const auto snapshot = [](size_t serialised_bytes) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    const std::string big(serialised_bytes - 2, 'x');
    doc.AddMember("sv_small", 1, a);
    doc.AddMember("sv_big", rapidjson::Value(big.c_str(), big.size(), a), a);
    return doc;
  };
  EXPECT_FALSE(store.set_all(snapshot(vesk::store::kMaxValueBytes + 1)));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateA);
  EXPECT_EQ(get_all(store), kStateA);

  ASSERT_TRUE(store.set_all(snapshot(vesk::store::kMaxValueBytes)));
  EXPECT_EQ(fs::file_size(file(vesk::store::kDataFileName)),
            vesk::store::kMaxValueBytes + std::string(R"({"sv_small":1,"sv_big":})").size());
}

// The workspace of a 60 MB data file is one value: it saves beside its preferences and loads
// again; one byte more than the value limit refuses the whole snapshot and keeps the file.
TEST_F(StoreTest, AWorkspaceAtTheValueLimitSavesAndLoadsAgain) {
  Store& store = load();
  ASSERT_TRUE(set_all(store, kStateA));
  const auto snapshot = [](size_t state_bytes) {
    const std::string head =
        R"({"tasks":[{"id":"1","name":"Orçamento","completions":{"2026-12-01":true}}],)"
        R"("monthNotes":{"2026-12-01":"<p>)";
    const std::string tail = R"(</p>"}})";
    // "ç" is two bytes in the file, as it is here.
    std::string state = head + std::string(state_bytes - head.size() - tail.size(), 'n') + tail;
    return R"({"sv_settings":{"language":"pt","theme":"dark"},"sv_state":)" + state + "}";
  };
  EXPECT_GT(vesk::store::kMaxValueBytes, size_t{60'000'000});
  EXPECT_LE(vesk::store::kMaxValueBytes + 4096, vesk::store::kMaxTotalBytes)
      << "the preferences keep room beside the largest workspace";

  EXPECT_FALSE(set_all(store, snapshot(vesk::store::kMaxValueBytes + 1)));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), kStateA);

  const std::string largest = snapshot(vesk::store::kMaxValueBytes);
  ASSERT_TRUE(set_all(store, largest));
  EXPECT_EQ(read_file(file(vesk::store::kDataFileName)), largest);
  Store fresh(dir_.path());
  fresh.load();
  ASSERT_FALSE(fresh.load_error());
  EXPECT_EQ(get_all(fresh), largest);
}

TEST_F(StoreTest, TotalSizeLimitCountsValuesAndKeys) {
  Store& store = load();
  // Four keys of 4 bytes and four string values whose compact forms fill 64 MiB with the keys.
  const auto snapshot = [](size_t extra) {
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& a = doc.GetAllocator();
    const size_t each = vesk::store::kMaxTotalBytes / 4;
    for (int i = 0; i < 4; ++i) {
      const size_t value_bytes = i < 3 ? each - 4 : each - 4 + extra;
      const std::string text(value_bytes - 2, 'y');
      const std::string key = "sv_" + std::to_string(i);
      doc.AddMember(rapidjson::Value(key.c_str(), a), rapidjson::Value(text.c_str(), text.size(), a),
                    a);
    }
    return doc;
  };
  EXPECT_FALSE(store.set_all(snapshot(1)));
  EXPECT_FALSE(exists(vesk::store::kDataFileName));
  EXPECT_TRUE(store.set_all(snapshot(0)));
}

}  // namespace

namespace {

// The desktop program reads the file while its window opens: every call waits for that read.
TEST_F(StoreTest, ABackgroundLoadIsWaitedForByEveryCall) {
  write_file(file(vesk::store::kDataFileName), kDamaged);
  write_file(file(vesk::store::kBackupFileName), kStateA);
  {
    Store store(dir_.path());
    store.start_loading();
    EXPECT_TRUE(store.damaged_copy().has_value());
    EXPECT_EQ(get_all(store), kStateA);
    EXPECT_TRUE(set_all(store, kStateB));
  }
  Store store(dir_.path());
  store.start_loading();
  EXPECT_TRUE(set_all(store, kStateA));  // a write as the first call still waits
  EXPECT_EQ(get_all(store), kStateA);
  Store unused(dir_.path());
  unused.start_loading();  // destroyed before any call: the read still ends first
}

TEST_F(StoreTest, ThePreparedAsciiAnswerIsNeverOlderThanTheMap) {
  const std::string accented = R"({"sv_state":{"tasks":[{"id":"1","title":"A\u00e7\u00e3o"}]}})";
  write_file(file(vesk::store::kDataFileName), "{\"sv_state\":{\"tasks\":[{\"id\":\"1\",\"title\":\"A\xC3\xA7\xC3\xA3o\"}]}}");
  const auto ascii = [](Store& store) {
    std::string json, error;
    EXPECT_TRUE(store.get_all(json, error, /*ascii_only=*/true)) << error;
    return json;
  };
  {
    Store store(dir_.path());
    store.start_loading(/*prepare_ascii_answer=*/true);
    EXPECT_EQ(ascii(store), accented);  // the prepared answer
    EXPECT_EQ(ascii(store), accented);  // given once; made again after
    EXPECT_EQ(get_all(store), "{\"sv_state\":{\"tasks\":[{\"id\":\"1\",\"title\":\"A\xC3\xA7\xC3\xA3o\"}]}}");
  }
  // A write before the page asks: the answer is the map written, not the one loaded.
  for (const bool clear : {false, true}) {
    Store store(dir_.path());
    store.start_loading(/*prepare_ascii_answer=*/true);
    if (clear) {
      ASSERT_TRUE(store.clear());
      EXPECT_EQ(ascii(store), "{}");
    } else {
      ASSERT_TRUE(set_all(store, kStateB));
      EXPECT_EQ(ascii(store), kStateB);
      ASSERT_TRUE(set_all(store, accented));
    }
  }
}

}  // namespace

