#include "engine/base/fork_locks.h"

#include <array>

namespace solvarion {

namespace {

// Outer first: the progress state is held while the clock is read, a run's
// start while the clock is read.
std::array<std::mutex*, 6> InOrder() {
  return {&ProgressLockForFork(), &MessagePortLockForFork(), &RunStartLockForFork(),
          &WallClockLockForFork(), &ChannelLockForFork(), &ConsoleLockForFork()};
}

}  // namespace

EngineLocksForFork::EngineLocksForFork() {
  for (std::mutex* m : InOrder()) m->lock();
  held_ = true;
}

void EngineLocksForFork::release() {
  if (!held_) return;
  held_ = false;
  const auto locks = InOrder();
  for (auto it = locks.rbegin(); it != locks.rend(); ++it) (*it)->unlock();
}

}  // namespace solvarion
