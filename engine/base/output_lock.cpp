// The lock beside a run's or a job's outputs.
#include "engine/base/output_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvarion {

std::string OutputLockPath(const std::string& base) {
  const auto slash = base.find_last_of('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  // A dot in front: never the name of the case or of an output itself.
  return base.substr(0, name) + "." + base.substr(name) + ".lock";
}

bool OutputLock::take(const std::string& base) {
  release();
  const std::string path = OutputLockPath(base);
  // The holder removes the file when it is done: a lock taken on a file
  // that was removed meanwhile is taken again on the new one.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return true;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error != EWOULDBLOCK;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      fd_ = fd;
      path_ = path;
      return true;
    }
    ::close(fd);
  }
  return true;
}

void OutputLock::release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace solvarion
