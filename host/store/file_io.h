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

// A file written now and flushed later, so that two files can travel to the disk together
// instead of one after the other.
class FileWrite {
 public:
  // Creates or truncates `path`, writes `data` and starts sending it to the disk.
  bool start(const std::filesystem::path& path, std::string_view data);
  // Waits until the data is on the disk, then closes the file.
  bool finish();

 private:
  Fd fd_;
};

// Creates or truncates `path`, writes `data`, flushes it to the disk and closes it.
bool write_file_synced(const std::filesystem::path& path, std::string_view data);

// Flushes a folder's entries, so a rename inside it survives a power cut.
bool sync_folder(const std::filesystem::path& folder);

}  // namespace vesk::store
