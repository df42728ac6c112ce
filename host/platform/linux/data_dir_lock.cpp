#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace vesk::platform {

std::optional<DataDirLock> DataDirLock::acquire(const std::filesystem::path& dir,
                                                std::string& error) {
  const std::filesystem::path lock_path = dir / ".vesk.lock";
  // Never through a link: the lock file is created with our mode and written by nobody else.
  const bool writable = ::access(dir.c_str(), W_OK) == 0;
  int fd =
      writable ? ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
  const bool read_only =
      !writable || (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM));
  if (read_only) {
    // A shared lock on what is there, if anything: writers are kept out, readers are not.
    fd = ::open(lock_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return errno == ENOENT ? std::optional<DataDirLock>(DataDirLock(-1, true)) : std::nullopt;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
      ::close(fd);
      error = "Vesk is already running with the data folder " + dir.string();
      return std::nullopt;
    }
    return DataDirLock(fd, true);
  }
  if (fd < 0) {
    error = "cannot open " + lock_path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    error = err == EWOULDBLOCK ? "Vesk is already running with the data folder " + dir.string()
                               : "cannot lock " + lock_path.string() + ": " + std::strerror(err);
    return std::nullopt;
  }
  return DataDirLock(fd, false);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(other.fd_), read_only_(other.read_only_) {
  other.fd_ = -1;
}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    read_only_ = other.read_only_;
    other.fd_ = -1;
  }
  return *this;
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace vesk::platform
