// Small POSIX file helpers for the store: whole-file reads that tell "missing" from "failed",
// and writes that reach the disk before they report success.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "store/text.h"

namespace vesk::store {

enum class ReadStatus { kOk, kMissing, kFailed };

// Reads the whole regular file into `out`. kMissing only when the file does not exist.
ReadStatus read_whole_file(const std::filesystem::path& path, Text& out);

// Whether the file holds exactly `expected`, read in pieces so no second copy is made.
// kMissing only when the file does not exist.
ReadStatus file_equals(const std::filesystem::path& path, std::string_view expected, bool& equal);

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept;
  ~Fd();
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the result: a late write error may only show up here.
  bool close();

 private:
  int fd_;
};

// A new file written now and flushed later, so that two files can travel to the disk together
// instead of one after the other. It is created under a name of its own that no other entry has
// (never through a link someone left in the folder) and removed again unless it was renamed
// into place.
class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  // Creates "<prefix>.<random>" in `dir`, writes `data` and starts sending it to the disk.
  bool start(const std::filesystem::path& dir, std::string_view prefix, std::string_view data);
  // Waits until the data is on the disk, then closes the file.
  bool finish();
  // Renames the finished file over `target` (a link there is replaced, never followed).
  bool commit(const std::filesystem::path& target);
  const std::filesystem::path& path() const { return path_; }

 private:
  Fd fd_;
  std::filesystem::path path_;
  bool placed_ = false;
};

// A second name for a file that is already whole on the disk, made under a fresh name beside it
// and removed again unless it was renamed into place: the previous version is kept at no cost in
// space. Only for a regular file whose one other name, if any, is `shared_with`, so the kept
// version cannot change through a name someone else holds.
class TempLink {
 public:
  TempLink() = default;
  TempLink(const TempLink&) = delete;
  TempLink& operator=(const TempLink&) = delete;
  ~TempLink();

  // Links `source` as "<prefix>.<random>" in its folder. False when that is not possible or safe.
  bool start(const std::filesystem::path& source, std::string_view prefix,
             const std::filesystem::path& shared_with);
  // Renames the link over `target` (a link there is replaced, never followed).
  bool commit(const std::filesystem::path& target);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool placed_ = false;
};

// Writes `data` through a TempFile that replaces `target` once it is on the disk.
bool replace_file_synced(const std::filesystem::path& target, std::string_view data);

// Removes what interrupted writes left: entries of `dir` whose names begin with `prefix`.
void remove_leftovers(const std::filesystem::path& dir, std::string_view prefix);

// Puts a second name on `source` (a hard link, or else a copy made through a TempFile), so
// the content stays at `keep` after `source` is replaced. False when neither was possible.
bool keep_copy(const std::filesystem::path& source, const std::filesystem::path& keep);

// Flushes a folder's entries, so a rename inside it survives a power cut.
bool sync_folder(const std::filesystem::path& folder);

}  // namespace vesk::store
