/*
 * Parks the calling thread at a named point until StopRequest is set or a minute passes; RunLatch
 * does this once per process, at the point the environment variable names.
 */
#include "engine/base/stop_latch.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "engine/base/common.h"

namespace solvarion {

void HoldUntilStop(const std::string& where) {
  const std::string said = "Held at " + where + "\n";
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, said.data(), said.size());
  // The stop comes from a signal handler, which can only set the flag.
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!StopRequest.load() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void RunLatch(std::string_view where) {
  static const char* const latch = std::getenv("SOLVARION_RUN_LATCH");
  if (!latch || where != latch) return;
  static std::atomic<bool> passed{false};
  // The atomic exchange lets just one caller hold, even when threads arrive together.
  if (!passed.exchange(true)) HoldUntilStop(std::string(where));
}

}  // namespace solvarion
