#include "store/store.h"

#include <cstdio>
#include <ctime>
#include <new>
#include <system_error>

#include "json/json.h"
#include "store/file_io.h"
#include "store/patch.h"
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Editors may save the file with a byte-order mark; it is not part of the JSON text.
std::string_view without_bom(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  return text;
}

void strip_bom(Text& text) {
  if (view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.erase(0, kByteOrderMark.size());
}

}  // namespace

Store::Store(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

Store::~Store() { wait_loaded(); }

void Store::start_loading(bool prepare_ascii_answer) {
  prepare_ascii_answer_ = prepare_ascii_answer;
  loading_ = std::async(std::launch::async, [this] { load(); }).share();
}

std::filesystem::path Store::data_file_path() const { return data_dir_ / kDataFileName; }

void Store::load() {
  std::lock_guard lock(mutex_);
  load_error_.reset();
  map_json_ = "{}";
  map_size_ = map_json_.size();
  revision_.clear();
  ascii_answer_.reset();
  damaged_copy_.reset();
  if (!read_only_) remove_leftovers(data_dir_, kTempFileName);
  bool failed = false;
  bool data_file_unusable = false;
  Text damaged;  // what the unusable data file held, when it could be read at all
  for (const char* name : kLoadCandidates) {
    Text text;
    ReadStatus status;
    bool valid = false;
    try {
      status = read_whole_file(data_dir_ / name, text);
      valid = status == ReadStatus::kOk && is_valid_store_text(without_bom(view(text)));
      if (valid) strip_bom(text);
    } catch (const std::bad_alloc&) {
      status = ReadStatus::kFailed;  // too big to hold: a failure like any unreadable file
    }
    if (status == ReadStatus::kMissing) continue;
    if (valid) {
      // Set aside now, before any write can replace it, and so the user can be told its name.
      if (data_file_unusable && !read_only_) damaged_copy_ = keep_damaged_file(view(damaged));
      map_json_ = std::move(text);
      map_size_ = map_json_.size();
      if (prepare_ascii_answer_) prepare_ascii_answer();
      return;
    }
    failed = true;
    if (name == kLoadCandidates[0]) {
      data_file_unusable = true;
      damaged = std::move(text);
    }
  }
  if (failed) load_error_ = kLoadErrorText;
}

bool Store::get_all(std::string& json_out, std::string& error_out, bool ascii_only) {
  wait_loaded();
  if (load_error_) {
    error_out = *load_error_;
    return false;
  }
  std::lock_guard lock(mutex_);
  try {
    const std::string_view map = trim_white_space(view(map_json_));
    if (!ascii_only) {
      json_out.assign(map);
      return true;
    }
    if (ascii_answer_) {
      json_out = std::move(*ascii_answer_);
      ascii_answer_.reset();
      return true;
    }
    auto escaped = json::ascii_escaped(map);
    if (!escaped) {
      error_out = "Store unavailable";  // the map is validated UTF-8 when stored: not reached
      return false;
    }
    json_out = std::move(*escaped);
  } catch (const std::bad_alloc&) {
    error_out = "Store unavailable";  // no memory for the copy; the map itself is intact
    return false;
  }
  return true;
}

bool Store::set_all(const rapidjson::Value& data, const std::string& revision) {
  wait_loaded();
  if (load_error_ || read_only_) return false;
  try {
    Text text;
    if (!serialise_snapshot(data, text, map_size_.load())) return false;
    return replace_map(std::move(text), revision);
  } catch (const std::bad_alloc&) {
    return false;  // a snapshot too big for memory is refused like any other
  }
}

bool Store::patch(const std::string& base, const std::string& revision,
                  const rapidjson::Value& edits) {
  wait_loaded();
  if (load_error_ || read_only_ || base.empty() || revision.empty()) return false;
  try {
    std::lock_guard lock(mutex_);
    if (revision_ != base) return false;
    rapidjson::Document map;
    std::string error;
    if (!json::parse(view(map_json_), map) || !apply_edits(map, edits, error)) return false;
    Text text;
    if (!serialise_snapshot(map, text, map_size_.load())) return false;
    return replace_map_locked(std::move(text), revision);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool Store::clear() {
  wait_loaded();
  if (load_error_ || read_only_) return false;
  try {
    return replace_map("{}", "");
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void Store::prepare_ascii_answer() {
  try {
    ascii_answer_ = json::ascii_escaped(trim_white_space(view(map_json_)));
  } catch (const std::bad_alloc&) {
    ascii_answer_.reset();  // the page's request makes it then
  }
}

bool Store::replace_map(Text text, const std::string& revision) {
  std::lock_guard lock(mutex_);
  return replace_map_locked(std::move(text), revision);
}

bool Store::replace_map_locked(Text text, const std::string& revision) {
  ascii_answer_.reset();  // it would give the map as it was
  switch (write_text(text)) {
    case WriteOutcome::kFailed:
      revision_.clear();  // the page no longer knows what the file holds
      return false;
    case WriteOutcome::kReplacedNotDurable:
      // The file holds the new text, so the map follows it; the caller still hears of the
      // failure because a power cut could bring the old file back.
      map_json_ = std::move(text);
      map_size_ = map_json_.size();
      revision_.clear();
      return false;
    case WriteOutcome::kDone:
      map_json_ = std::move(text);
      map_size_ = map_json_.size();
      revision_ = revision;
      return true;
  }
  return false;
}

std::optional<std::string> Store::keep_damaged_file(std::string_view content) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(data_dir_, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    bool same = false;
    if (name.rfind(kDamagedPrefix, 0) == 0 &&
        file_equals(it->path(), content, same) == ReadStatus::kOk && same) {
      return name;
    }
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const auto source = data_dir_ / kDataFileName;
  for (int n = 1; n < 100; ++n) {
    std::string name = std::string(kDamagedPrefix) + stamp;
    if (n > 1) name += "-" + std::to_string(n);
    if (keep_copy(source, data_dir_ / name)) return name;
    if (!std::filesystem::exists(std::filesystem::symlink_status(data_dir_ / name, ec))) break;
  }
  return std::nullopt;
}

Store::WriteOutcome Store::write_text(const Text& text) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir_, ec);
  if (ec) return WriteOutcome::kFailed;

  const auto data_path = data_dir_ / kDataFileName;
  const auto backup_path = data_dir_ / kBackupFileName;
  // The new content goes through a fresh temporary file and a rename, so a link left under a
  // known name is replaced instead of written through. The current file becomes the backup by
  // a second name on it, so a save needs room for one copy of the data, not two; where no such
  // name can be made (a link in its place, other names on it, a byte order mark to drop) the
  // backup is a copy written the same way. Either way the old backup stays whole until the new
  // data is on the disk.
  TempFile temp;
  if (!temp.start(data_dir_, kTempFileName, view(text))) return WriteOutcome::kFailed;
  // The name is taken first, and then what is checked is exactly what will become the backup.
  TempLink previous;
  const bool linked = previous.start(data_path, kTempFileName, backup_path);
  const auto current_path = linked ? previous.path() : data_path;
  TempFile backup;
  bool backup_started = false;
  bool backup_linked = false;

  // Usually the data file still holds the map, whose bytes passed the rule when they were
  // loaded or written; then a comparison stands in for parsing it again.
  bool unchanged = false;
  Text current;
  ReadStatus status = file_equals(current_path, view(map_json_), unchanged);
  if (status == ReadStatus::kOk && !unchanged) status = read_whole_file(current_path, current);
  switch (status) {
    case ReadStatus::kMissing:
      break;
    case ReadStatus::kFailed:
      return WriteOutcome::kFailed;
    case ReadStatus::kOk: {
      const std::string_view current_text =
          unchanged ? view(map_json_) : without_bom(view(current));
      if (unchanged || is_valid_store_text(current_text)) {
        if (linked && (unchanged || current_text.size() == current.size())) {
          backup_linked = true;
        } else {
          if (!backup.start(data_dir_, kTempFileName, current_text)) return WriteOutcome::kFailed;
          backup_started = true;
        }
      } else {
        // A damaged data file is replaced only while a valid backup holds the user's data,
        // and only once its content is kept under a name of its own.
        Text old_backup;
        if (read_whole_file(backup_path, old_backup) != ReadStatus::kOk)
          return WriteOutcome::kFailed;
        strip_bom(old_backup);
        if (!is_valid_store_text(view(old_backup))) return WriteOutcome::kFailed;
        damaged_copy_ = keep_damaged_file(view(current));
        if (!damaged_copy_) return WriteOutcome::kFailed;
      }
      break;
    }
  }

  if (!temp.finish()) return WriteOutcome::kFailed;
  if (backup_linked && !previous.commit(backup_path)) return WriteOutcome::kFailed;
  if (backup_started && (!backup.finish() || !backup.commit(backup_path))) {
    return WriteOutcome::kFailed;
  }
  if (!temp.commit(data_path)) return WriteOutcome::kFailed;
  return sync_folder(data_dir_) ? WriteOutcome::kDone : WriteOutcome::kReplacedNotDurable;
}

}  // namespace vesk::store
