// The lock beside the files a run or a job writes (".<name>.lock" in the
// case's or job's folder): a second run of the same case or job, in this
// process or another, is refused while the first is writing them, instead
// of both writing into the same report and tables. The lock is the
// system's (flock), so a run that dies leaves nothing locked.
#pragma once
#include <string>

namespace solvarion {

class OutputLock {
 public:
  OutputLock() = default;
  ~OutputLock() { release(); }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

  // Locks the outputs of BASE (folder and name without extension). False
  // only when another run holds them; a folder where no lock can be made
  // lets the run go on (it tells its own failure to write there).
  bool take(const std::string& base);
  // Unlocks and removes the lock file.
  void release();

 private:
  int fd_ = -1;
  int slot_ = -1;  // its entry among the locks a signal handler removes
  std::string path_;
};

// The lock file of BASE.
std::string OutputLockPath(const std::string& base);

// For a program that must end at once (a second signal): removes the lock
// files this process holds, so that none is left behind. Safe in a signal
// handler.
void AbandonOutputLocks() noexcept;

}  // namespace solvarion
