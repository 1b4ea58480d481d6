// The lock beside a run's or a job's outputs.
#include "engine/base/output_lock.h"

#include "engine/base/channels.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace solvarion {

namespace {

// The lock files held, where a signal handler can find them: each entry
// claimed (1) while its name is copied in, holding a name (2) until the
// lock is released.
struct HeldLock {
  std::atomic<int> state{0};
  char path[4096];
};
constexpr int HeldCapacity = 8;
HeldLock Held[HeldCapacity];

int EnterHeld(const std::string& path) {
  if (path.size() >= sizeof Held[0].path) return -1;
  for (int i = 0; i < HeldCapacity; ++i) {
    int expected = 0;
    if (!Held[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(Held[i].path, path.c_str(), path.size() + 1);
    Held[i].state.store(2);
    return i;
  }
  return -1;
}

// The process that made a temporary file ".<name>.<pid>-<serial>-<random>.tmp"
// (a replacement under way), or 0 when NAME is no such file.
long MakerOf(const std::string& name) {
  if (name.size() < 6 || name.compare(name.size() - 4, 4, ".tmp") != 0) return 0;
  const std::string tail = name.substr(0, name.size() - 4);
  const auto dot = tail.find_last_of('.');
  if (dot == std::string::npos) return 0;
  const std::string mark = tail.substr(dot + 1);  // <pid>-<serial>-<random>
  const auto first = mark.find('-');
  const auto second = first == std::string::npos ? first : mark.find('-', first + 1);
  if (second == std::string::npos || mark.find_first_not_of("0123456789-") != std::string::npos || first == 0 ||
      first > 9 || mark.find('-', second + 1) != std::string::npos)
    return 0;
  return std::stol(mark.substr(0, first));
}

// Removes the temporary files beside the outputs of BASE that a run killed
// before its end (SIGKILL, a hard limit) left behind: they would pile up run
// after run. Called with the lock held, so no other run writes these
// outputs; a file whose maker still lives is left all the same.
void RemoveStaleTemporaries(const std::string& base) {
  namespace fs = std::filesystem;
  const fs::path whole(base);
  const fs::path folder = whole.has_parent_path() ? whole.parent_path() : fs::path(".");
  const std::string prefix = "." + whole.filename().string() + ".";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long maker = MakerOf(name);
    if (maker <= 0 || maker == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(maker), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    if (fs::is_regular_file(it->symlink_status(ignored))) fs::remove(it->path(), ignored);
  }
}

}  // namespace

void AbandonOutputLocks() noexcept {
  for (auto& entry : Held)
    if (entry.state.load() == 2) ::unlink(entry.path);
}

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
  const auto leave = [](int slot) {
    if (slot >= 0) Held[slot].state.store(0);
  };
  for (int attempt = 0; attempt < 8; ++attempt) {
    // A lock file this run makes is entered among the held ones before it
    // is made: a second signal that comes meanwhile removes it too. One
    // that is there already (another run's) is entered once it is ours.
    struct stat before {};
    const bool making = ::lstat(path.c_str(), &before) != 0 && errno == ENOENT;
    const int slot = making ? EnterHeld(path) : -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (making ? O_EXCL : 0), 0666);
    if (fd < 0) {
      leave(slot);
      if (making && errno == EEXIST) continue;  // made by another run meanwhile
      return true;
    }
    if (making && EndingAtOnce()) {
      // The program is ending at once: the file made just now goes.
      ::unlink(path.c_str());
      ::close(fd);
      leave(slot);
      return true;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      leave(slot);
      ::close(fd);
      return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      leave(slot);
      ::close(fd);
      return error != EWOULDBLOCK;
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      fd_ = fd;
      path_ = path;
      slot_ = slot >= 0 ? slot : EnterHeld(path);
      RemoveStaleTemporaries(base);
      return true;
    }
    leave(slot);
    ::close(fd);
  }
  return true;
}

void OutputLock::release() {
  if (fd_ < 0) return;
  if (slot_ >= 0) Held[slot_].state.store(0);
  slot_ = -1;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

}  // namespace solvarion
