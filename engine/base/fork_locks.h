// The locks of the engine's shared areas (message and progress ports, wall
// clock, channels, console), held by the thread that forks a copy of the
// program across fork(): the child then finds each of them free and what it
// guards whole, whichever thread held it at that moment. Without it a child
// that sets its own message port could wait for ever on a lock another
// thread of the parent held.
#pragma once
#include <mutex>

namespace solvarion {

// Each lock, for the holder below only (defined next to what it guards).
std::mutex& MessagePortLockForFork();
std::mutex& RunStartLockForFork();
std::mutex& WallClockLockForFork();
std::mutex& ProgressLockForFork();
std::mutex& ChannelLockForFork();
std::mutex& ConsoleLockForFork();

// Takes every lock above in one order (the order in which the engine nests
// them); released() frees them, in the parent and in the child after fork.
class EngineLocksForFork {
 public:
  EngineLocksForFork();
  ~EngineLocksForFork() { release(); }
  EngineLocksForFork(const EngineLocksForFork&) = delete;
  EngineLocksForFork& operator=(const EngineLocksForFork&) = delete;
  void release();

 private:
  bool held_ = false;
};

}  // namespace solvarion
