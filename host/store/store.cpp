#include "store/store.h"

#include <cstdio>
#include <new>
#include <system_error>

#include "store/file_io.h"
#include "store/snapshot.h"
#include "store/validity.h"

namespace vesk::store {
namespace {

constexpr const char* kLoadCandidates[] = {kDataFileName, kBackupFileName, kLegacyFileName};

std::string_view trim_white_space(std::string_view text) {
  constexpr std::string_view kWhite = " \t\r\n";
  const size_t first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

}  // namespace

Store::Store(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

std::filesystem::path Store::data_file_path() const { return data_dir_ / kDataFileName; }

void Store::load() {
  std::lock_guard lock(mutex_);
  load_error_.reset();
  map_json_ = "{}";
  map_size_ = map_json_.size();
  bool failed = false;
  for (const char* name : kLoadCandidates) {
    Text text;
    ReadStatus status;
    bool valid = false;
    try {
      status = read_whole_file(data_dir_ / name, text);
      valid = status == ReadStatus::kOk && is_valid_store_text(view(text));
    } catch (const std::bad_alloc&) {
      status = ReadStatus::kFailed;  // too big to hold: a failure like any unreadable file
    }
    if (status == ReadStatus::kMissing) continue;
    if (valid) {
      map_json_ = std::move(text);
      map_size_ = map_json_.size();
      return;
    }
    failed = true;
  }
  if (failed) load_error_ = kLoadErrorText;
}

bool Store::get_all(std::string& json_out, std::string& error_out) {
  if (load_error_) {
    error_out = *load_error_;
    return false;
  }
  std::lock_guard lock(mutex_);
  try {
    json_out.assign(trim_white_space(view(map_json_)));
  } catch (const std::bad_alloc&) {
    error_out = "Store unavailable";  // no memory for the copy; the map itself is intact
    return false;
  }
  return true;
}

bool Store::set_all(const rapidjson::Value& data) {
  if (load_error_) return false;
  try {
    Text text;
    if (!serialise_snapshot(data, text, map_size_.load())) return false;
    return replace_map(std::move(text));
  } catch (const std::bad_alloc&) {
    return false;  // a snapshot too big for memory is refused like any other
  }
}

bool Store::clear() {
  if (load_error_) return false;
  try {
    return replace_map("{}");
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Store::replace_map(Text text) {
  std::lock_guard lock(mutex_);
  switch (write_text(text)) {
    case WriteOutcome::kFailed:
      return false;
    case WriteOutcome::kReplacedNotDurable:
      // The file holds the new text, so the map follows it; the caller still hears of the
      // failure because a power cut could bring the old file back.
      map_json_ = std::move(text);
      map_size_ = map_json_.size();
      return false;
    case WriteOutcome::kDone:
      map_json_ = std::move(text);
      map_size_ = map_json_.size();
      return true;
  }
  return false;
}

Store::WriteOutcome Store::write_text(const Text& text) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir_, ec);
  if (ec) return WriteOutcome::kFailed;

  const auto data_path = data_dir_ / kDataFileName;
  const auto backup_path = data_dir_ / kBackupFileName;
  const auto temp_path = data_dir_ / kTempFileName;
  // Both the temporary file and the backup are flushed before the rename; the temporary file
  // travels to the disk while the current file is checked and copied.
  FileWrite temp;
  if (!temp.start(temp_path, view(text))) return WriteOutcome::kFailed;
  FileWrite backup_write;
  bool backup_started = false;

  // Usually the data file still holds the map, whose bytes passed the rule when they were
  // loaded or written; then a comparison stands in for parsing it again.
  bool unchanged = false;
  Text current;
  ReadStatus status = file_equals(data_path, view(map_json_), unchanged);
  if (status == ReadStatus::kOk && !unchanged) status = read_whole_file(data_path, current);
  switch (status) {
    case ReadStatus::kMissing:
      break;
    case ReadStatus::kFailed:
      return WriteOutcome::kFailed;
    case ReadStatus::kOk:
      if (unchanged || is_valid_store_text(view(current))) {
        if (!backup_write.start(backup_path, view(unchanged ? map_json_ : current))) {
          return WriteOutcome::kFailed;
        }
        backup_started = true;
      } else {
        // A damaged data file is replaced only while a valid backup holds the user's data.
        Text backup;
        if (read_whole_file(backup_path, backup) != ReadStatus::kOk) return WriteOutcome::kFailed;
        if (!is_valid_store_text(view(backup))) return WriteOutcome::kFailed;
      }
      break;
  }

  if (!temp.finish()) return WriteOutcome::kFailed;
  if (backup_started && !backup_write.finish()) return WriteOutcome::kFailed;
  if (std::rename(temp_path.c_str(), data_path.c_str()) != 0) return WriteOutcome::kFailed;
  return sync_folder(data_dir_) ? WriteOutcome::kDone : WriteOutcome::kReplacedNotDurable;
}

}  // namespace vesk::store
