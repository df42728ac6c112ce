// The data file: loaded once at start-up, replaced atomically with one backup on every write,
// and never overwritten while damaged without a valid backup.
#pragma once
#include <rapidjson/document.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "store/text.h"

namespace vesk::store {

inline constexpr const char* kDataFileName = "vesk-data.json";
inline constexpr const char* kBackupFileName = "vesk-data.json.bak";
inline constexpr const char* kTempFileName = "vesk-data.json.tmp";
inline constexpr const char* kLegacyFileName = "sorvel-data.json";
// A data file that could not be used is kept under this name plus the local time.
inline constexpr const char* kDamagedPrefix = "vesk-data.json.damaged-";
inline constexpr const char* kLoadErrorText =
    "Saved data could not be read; existing files were preserved";

// Limits on a snapshot, measured on its compact serialisation. The whole workspace lives in one
// value ("sv_state"), so one value may take a 60 MB data file's workspace; the last 4 MiB of the
// total stay for the preferences and the other keys, which no workspace can crowd out. The room
// for the copy kept before an import is checked by the page before it asks (a state and its copy
// no longer both fit at their largest).
inline constexpr size_t kMaxTotalBytes = 64 * 1024 * 1024;  // values plus keys
inline constexpr size_t kMaxValueBytes = kMaxTotalBytes - 4 * 1024 * 1024;

class Store {
 public:
  explicit Store(std::filesystem::path data_dir);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Start-up load from the candidates; never writes. Sets the load error when files existed
  // but none could be used.
  void load();
  // The same load on a thread of its own, so the window can open while a large file is read;
  // every other call waits for it to finish. With `prepare_ascii_answer` it also prepares the
  // first ASCII store_get_all (the desktop window asks for it), ready before the page asks.
  void start_loading(bool prepare_ascii_answer = false);
  const std::optional<std::string>& load_error() const {
    wait_loaded();
    return load_error_;
  }
  // The name the unusable data file was kept under when loading fell back to another file.
  const std::optional<std::string>& damaged_copy() const {
    wait_loaded();
    return damaged_copy_;
  }

  // A folder that cannot be written: the workspace is shown, every write answers false.
  void set_read_only(bool read_only) { read_only_ = read_only; }
  bool read_only() const { return read_only_; }

  // store_get_all: the map as compact JSON object text; the error text otherwise. With
  // `ascii_only`, every character outside ASCII is written as a "\u" escape (the same value).
  bool get_all(std::string& json_out, std::string& error_out, bool ascii_only = false);
  // store_set_all: true when the file was replaced and the map updated. `revision`, chosen by
  // the page, names the map now stored; store_patch edits only that map.
  bool set_all(const rapidjson::Value& data, const std::string& revision = "");
  // store_patch: applies `edits` (see store/patch.h) to the map and writes it as set_all does,
  // only while the map is still the one named `base`; it is then named `revision`. False when
  // the map has changed since (another write, a clear, a failed write), so the page sends the
  // whole snapshot instead.
  bool patch(const std::string& base, const std::string& revision, const rapidjson::Value& edits);
  // store_clear: true when the file now holds an empty object and the map is empty.
  bool clear();
  std::filesystem::path data_file_path() const;

 private:
  enum class WriteOutcome { kFailed, kReplacedNotDurable, kDone };

  void wait_loaded() const {
    if (loading_.valid()) loading_.wait();
  }

  // Replaces the data file by `text` (already checked against the rule); the caller holds the
  // lock. On kReplacedNotDurable the file was replaced but the folder could not be flushed.
  WriteOutcome write_text(const Text& text);
  // Keeps the data file under a new "damaged" name; the name, or nothing when it failed.
  // `content` is what the data file holds; a copy kept earlier with the same content is reused.
  std::optional<std::string> keep_damaged_file(std::string_view content);
  bool replace_map(Text text, const std::string& revision);
  bool replace_map_locked(Text text, const std::string& revision);
  // Fills `ascii_answer_` from the map; the caller holds the lock.
  void prepare_ascii_answer();

  std::filesystem::path data_dir_;
  std::shared_future<void> loading_;  // set by start_loading
  std::optional<std::string> load_error_;
  std::optional<std::string> damaged_copy_;
  std::atomic<bool> read_only_{false};
  std::mutex mutex_;
  // The current map as JSON object text: the exact bytes last loaded or written, all of which
  // passed the rule. A data file with these same bytes is therefore known valid without a parse.
  Text map_json_ = "{}";
  std::atomic<size_t> map_size_{2};  // read without the lock, to size the next snapshot's text
  // The page's name for the map, empty when none: only an edit based on it may be applied.
  std::string revision_;
  bool prepare_ascii_answer_ = false;
  // That prepared answer: given once, and dropped as soon as the map changes.
  std::optional<std::string> ascii_answer_;
};

}  // namespace vesk::store
