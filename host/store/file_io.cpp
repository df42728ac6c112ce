#include "store/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vesk::store {
namespace {

// Opens a regular file for reading. Non-blocking so a FIFO in place of the file cannot hang.
ReadStatus open_regular(const std::filesystem::path& path, Fd& fd, struct stat& info) {
  fd = Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadStatus::kFailed;
  return ReadStatus::kOk;
}

// Reads up to `size` bytes; fewer only at the end of the file. -1 on error.
ssize_t read_full(int fd, char* buffer, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    const ssize_t n = ::read(fd, buffer + filled, size - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace

ReadStatus file_equals(const std::filesystem::path& path, std::string_view expected, bool& equal) {
  equal = false;
  Fd fd(-1);
  struct stat info {};
  const ReadStatus status = open_regular(path, fd, info);
  if (status != ReadStatus::kOk) return status;
  if (static_cast<size_t>(info.st_size) != expected.size()) return ReadStatus::kOk;

  constexpr size_t kPiece = 64 * 1024;
  const auto piece = std::make_unique<char[]>(kPiece);
  size_t offset = 0;
  for (;;) {
    const ssize_t n = read_full(fd.get(), piece.get(), kPiece);
    if (n < 0) return ReadStatus::kFailed;
    if (n == 0) break;
    const size_t got = static_cast<size_t>(n);
    if (got > expected.size() - offset ||
        std::memcmp(piece.get(), expected.data() + offset, got) != 0) {
      return ReadStatus::kOk;
    }
    offset += got;
  }
  equal = offset == expected.size();
  return ReadStatus::kOk;
}

ReadStatus read_whole_file(const std::filesystem::path& path, Text& out) {
  out.clear();
  Fd fd(-1);
  struct stat info {};
  const ReadStatus status = open_regular(path, fd, info);
  if (status != ReadStatus::kOk) return status;

  out.resize(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() + 64 * 1024);  // the file grew meanwhile
    const ssize_t n = ::read(fd.get(), out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return ReadStatus::kFailed;
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  out.resize(filled);
  return ReadStatus::kOk;
}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

bool Fd::close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

bool FileWrite::start(const std::filesystem::path& path, std::string_view data) {
  fd_ = Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd_.valid()) return false;
  size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd_.get(), data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  // Only a head start for the flush in finish(); its result does not matter.
  ::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

bool FileWrite::finish() {
  if (!fd_.valid()) return false;
  if (::fsync(fd_.get()) != 0) return false;
  return fd_.close();
}

bool write_file_synced(const std::filesystem::path& path, std::string_view data) {
  FileWrite write;
  return write.start(path, data) && write.finish();
}

bool sync_folder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return false;
  if (::fsync(fd.get()) == 0) return true;
  // Some file systems cannot flush a folder at all; that is not a failed write.
  return errno == EINVAL || errno == ENOTSUP;
}

}  // namespace vesk::store
