// Keeps a second copy of the program from running: an exclusive lock on a
// file beside the log, held from start-up to exit (released by the system
// when the process ends, also after a crash).
#pragma once
#include <string>

namespace solvarion::ui {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // Creates (if needed) and locks PATH; false when another holder has it.
  bool acquire(const std::string& path);
  void release();
  bool held() const { return fd_ >= 0; }
 private:
  int fd_ = -1;
};

// The lock file of a log file path.
std::string LockFileFor(const std::string& logPath);

}  // namespace solvarion::ui
