#include "store/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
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

namespace {

std::string random_suffix() {
  unsigned char bytes[6];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  for (unsigned char b : bytes) {
    suffix += kHex[b >> 4];
    suffix += kHex[b & 15];
  }
  return suffix;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

TempFile::~TempFile() {
  if (path_.empty() || placed_) return;
  fd_ = Fd(-1);
  ::unlink(path_.c_str());  // a failed or abandoned write leaves nothing behind
}

bool TempFile::start(const std::filesystem::path& dir, std::string_view prefix,
                     std::string_view data) {
  // O_EXCL with O_NOFOLLOW: the name is new, so nothing planted under it can be written through.
  for (int attempt = 0; attempt < 8 && !fd_.valid(); ++attempt) {
    const std::filesystem::path candidate = dir / (std::string(prefix) + "." + random_suffix());
    fd_ = Fd(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd_.valid())
      path_ = candidate;
    else if (errno != EEXIST)
      return false;
  }
  if (!fd_.valid()) return false;
  if (!write_all(fd_.get(), data)) return false;
  // Only a head start for the flush in finish(); its result does not matter.
  ::sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

bool TempFile::finish() {
  if (!fd_.valid()) return false;
  if (::fsync(fd_.get()) != 0) return false;
  return fd_.close();
}

bool TempFile::commit(const std::filesystem::path& target) {
  if (path_.empty() || fd_.valid() || placed_) return false;
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  placed_ = true;
  return true;
}

TempLink::~TempLink() {
  if (!path_.empty() && !placed_) ::unlink(path_.c_str());
}

bool TempLink::start(const std::filesystem::path& source, std::string_view prefix,
                     const std::filesystem::path& shared_with) {
  struct stat before {};
  if (!path_.empty() || ::lstat(source.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) {
    return false;
  }
  if (before.st_nlink > 1) {
    // A write interrupted after keeping the backup leaves the two names on one file.
    struct stat other {};
    if (before.st_nlink != 2 || ::lstat(shared_with.c_str(), &other) != 0 ||
        other.st_dev != before.st_dev || other.st_ino != before.st_ino) {
      return false;
    }
  }
  const std::filesystem::path dir = source.parent_path();
  for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate = dir / (std::string(prefix) + "." + random_suffix());
    // Without following: if the name was swapped for a symbolic link meanwhile, the check below
    // sees the link itself.
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, candidate.c_str(), 0) == 0)
      path_ = candidate;
    else if (errno != EEXIST)
      return false;
  }
  if (path_.empty()) return false;
  struct stat linked {};
  if (::lstat(path_.c_str(), &linked) != 0 || !S_ISREG(linked.st_mode) ||
      linked.st_dev != before.st_dev || linked.st_ino != before.st_ino) {
    ::unlink(path_.c_str());
    path_.clear();
    return false;
  }
  return true;
}

bool TempLink::commit(const std::filesystem::path& target) {
  if (path_.empty() || placed_) return false;
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  placed_ = true;
  // A rename between two names of one file does nothing and leaves the source name behind.
  ::unlink(path_.c_str());
  return true;
}

bool replace_file_synced(const std::filesystem::path& target, std::string_view data) {
  TempFile temp;
  return temp.start(target.parent_path(), target.filename().string() + ".tmp", data) &&
         temp.finish() && temp.commit(target);
}

void remove_leftovers(const std::filesystem::path& dir, std::string_view prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
      ::unlink(it->path().c_str());  // removes a link itself, never its target
    }
  }
}

bool keep_copy(const std::filesystem::path& source, const std::filesystem::path& keep) {
  // Following a link: what is kept is the damaged content, not a second link to it.
  if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, keep.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return true;
  Text content;
  if (read_whole_file(source, content) != ReadStatus::kOk) return false;
  TempFile temp;
  if (!temp.start(keep.parent_path(), keep.filename().string() + ".tmp", view(content)) ||
      !temp.finish()) {
    return false;
  }
  // No rename over an entry that appeared meanwhile: link the finished copy instead.
  return ::link(temp.path().c_str(), keep.c_str()) == 0;
}

bool sync_folder(const std::filesystem::path& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return false;
  if (::fsync(fd.get()) == 0) return true;
  // Some file systems cannot flush a folder at all; that is not a failed write.
  return errno == EINVAL || errno == ENOTSUP;
}

}  // namespace vesk::store
