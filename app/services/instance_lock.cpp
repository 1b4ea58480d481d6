// Single-instance guard: an advisory exclusive lock held open for the whole
// run; a second copy's attempt fails at once instead of truncating the log.
#include "app/services/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace solvarion::ui {

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::acquire(const std::string& path) {
  release();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

std::string LockFileFor(const std::string& logPath) { return logPath + ".lock"; }

}  // namespace solvarion::ui
