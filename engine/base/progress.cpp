// The run's progress dialog: opening, clearing, percent, bar, elapsed and
// remaining time, the Stop button. The private state is shared by the
// user-interface thread (open, close) and the worker (updates), so it lives
// under a lock; the port is called outside it.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/fork_locks.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"

namespace solvarion {
namespace {

// Controls of the progress dialog.
constexpr int MessageLine = 1020;
constexpr int ElapsedText = 1021;
constexpr int RemainingText = 1022;
constexpr int Bar = 1023;
constexpr int JobStepText = 1024;
constexpr int SpareText = 1025;
constexpr int PercentText = 1410;
constexpr int SecondMessageLine = 1411;
constexpr int StopButton = 1114;
constexpr int SpareText2 = 1488;

struct ProgressState {
  int StartSeconds = 0;
  int StartHour = 0;
  int LastSecond = -1;
  // The percent last shown: a call that changes neither it nor the clock's
  // second leaves the dialog as it is and costs no port call.
  int LastPercent = -1;
  std::int64_t TotalEstimate = 0;
  // Elapsed second at which each percent was first shown (-1: not yet);
  // percent 0 is the start. The remaining time is estimated from them.
  std::array<std::int64_t, 101> Reached = [] {
    std::array<std::int64_t, 101> none{};
    none.fill(-1);
    none[0] = 0;
    return none;
  }();
};

std::mutex StateLock;
ProgressState State;
// Whether the present phase estimates the time left: the integration does
// (PROGRESSBAR), a phase of P_PHASE (writing the report or the graphics
// table) shows its elapsed time only.
std::atomic<bool> Estimating{true};
// The least time the recent pace is measured over before it may stand
// against the average: whole seconds over a percent or two say nothing.
constexpr std::int64_t RecentPaceSpan = 10;
// The steady clock's second of PROGRESSBAR's last update (worker only).
std::atomic<std::int64_t> LastProgressSecond{-1};

struct ClockReading {
  int h, m, s;
};

ClockReading ReadClock() {
  long total = static_cast<long>(std::floor(WallClockSeconds()));
  total = ((total % 86400) + 86400) % 86400;
  return {static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60), static_cast<int>(total % 60)};
}

void StartClockLocked() {
  ClockReading c = ReadClock();
  State.StartSeconds = c.h * 3600 + c.m * 60 + c.s;
  State.StartHour = c.h;
  State.LastSecond = c.s;
  State.Reached.fill(-1);
  State.Reached[0] = 0;
}

// Seconds a percent over the last ten percent or so up to PERCENT (of the
// whole run or job), the time since PERCENT was reached included; -1 when
// the pace gives no estimate: PERCENT not reached, or it has stood still for
// much longer than the percents before it took (a run that creeps: T moves
// 0.3 s of 300 in 24 s).
// The percent the recent pace up to PERCENT is measured from.
int RecentStart(int percent) {
  const auto& reached = State.Reached;
  int from = 0;
  for (int q = percent - 1; q >= 0; --q)
    if (reached[static_cast<std::size_t>(q)] >= 0 && (from == 0 || q <= percent - 10)) {
      from = q;
      if (q <= percent - 10) break;
    }
  return from;
}

// The elapsed second the recent pace up to PERCENT is measured from.
std::int64_t RecentFrom(int percent) { return State.Reached[static_cast<std::size_t>(RecentStart(percent))]; }

double RecentPace(int percent, std::int64_t elapsed) {
  const auto& reached = State.Reached;
  if (percent <= 0 || percent > 100 || reached[static_cast<std::size_t>(percent)] < 0) return -1.0;
  const int from = RecentStart(percent);
  const std::int64_t at = reached[static_cast<std::size_t>(percent)];
  const double span = percent - from;
  const double before = static_cast<double>(at - reached[static_cast<std::size_t>(from)]) / span;
  if (static_cast<double>(elapsed - at) > 2.0 * before + 2.0) return -1.0;
  return static_cast<double>(elapsed - reached[static_cast<std::size_t>(from)]) / span;
}

// Seconds left after ELAPSED with the share DONE (0..1) of the run or job
// behind, -1 for none. At the average pace while the recent one keeps up
// with it; a run that slows down (stiff chemistry late in the run) is
// estimated at its recent pace, which is what the rest will go at.
std::int64_t RemainingSeconds(double done, std::int64_t elapsed) {
  if (!(done > 0.0)) return -1;
  const int percent = static_cast<int>(std::min(100.0, std::floor(100.0 * done)));
  const double average = static_cast<double>(elapsed) / (100.0 * done);
  // Below the first percent the average is all there is to go by.
  const double recent = percent == 0 ? average : RecentPace(percent, elapsed);
  if (recent < 0.0) return -1;
  // The recent pace counts only when measured over enough time.
  const bool measured = percent > 0 && RecentFrom(percent) >= 0 && elapsed - RecentFrom(percent) >= RecentPaceSpan;
  const double left = measured && recent > 1.5 * average ? recent * 100.0 * (1.0 - done)
                                                         : static_cast<double>(elapsed) * (1.0 - done) / done;
  return static_cast<std::int64_t>(left + 1.0e-6);  // whole seconds, not 4.999999
}

// Minutes and seconds as "(I8,A,I2.2)", left-adjusted: 3:07, 125:00.
std::string MinutesSeconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  std::string s = Fmt("(I8,A,I2.2)", {static_cast<long long>(seconds / 60), ":", static_cast<long long>(seconds % 60)});
  auto first = s.find_first_not_of(' ');
  return s.substr(first == std::string::npos ? 0 : first);
}

std::string LeftAdjusted(const std::string& s) {
  auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

std::mutex& ProgressLockForFork() { return StateLock; }

void PROGRESS(int n, int ntot) {
  auto port = CurrentProgressPort();
  if (n != 0 && !port->hasWindow()) return;

  if (n == 0) {
    port->open();
    port->putText(MessageLine, " ");
    port->putText(JobStepText, " ");
    port->putText(SpareText, " ");
    port->putInt(Bar, 0);
    port->putText(PercentText, "0%");
    port->putText(ElapsedText, " ");
    port->putText(RemainingText, " ");
    port->setEnabled(StopButton, true);
    port->putText(SpareText2, " ");
    std::lock_guard<std::mutex> guard(StateLock);
    StartClockLocked();
    // A new run or job starts without the previous one's estimate.
    State.TotalEstimate = 0;
    Estimating.store(true);
    State.LastPercent = -1;
    return;
  }

  if (n < 0) {
    if (ntot < 0) {
      port->close();
    } else if (ntot == 0) {
      {
        std::lock_guard<std::mutex> guard(StateLock);
        StartClockLocked();
      }
      port->putText(ElapsedText, " ");
      port->putText(RemainingText, " ");
    } else {
      port->hideWindow();
    }
    return;
  }

  if (ntot <= 0) {
    std::lock_guard<std::mutex> guard(StateLock);
    State.LastSecond = -1;
    State.LastPercent = -1;
    return;
  }

  std::int64_t p = (100 * static_cast<std::int64_t>(n)) / ntot;
  if (p < 1) p = 1;
  ClockReading c = ReadClock();
  {
    std::lock_guard<std::mutex> guard(StateLock);
    if (p == State.LastPercent && (n <= 1 || c.s == State.LastSecond)) return;
    State.LastPercent = static_cast<int>(p);
  }
  port->putText(PercentText, LeftAdjusted(Fmt("(I3,A)", {static_cast<long long>(p), "%"})));
  port->putInt(Bar, static_cast<int>(p > 100 ? 100 : p));

  std::string elapsedText, remainingText;
  bool timesChanged = false;
  {
    std::lock_guard<std::mutex> guard(StateLock);
    if (c.h < State.StartHour) c.h += 24;  // the run crossed midnight once
    // The share of the whole work done: of the run, or of the job with the
    // step being run counted by its own share (not as done). One rule for
    // both estimates the time left from it.
    double done = std::min(1.0, static_cast<double>(n) / ntot);
    if (JobRunning.load()) {
      const int step = JobCurrentStep.load();
      const int steps = std::max(JobTotalSteps.load(), step);
      done = step > 0 ? (step - 1 + done) / steps : 0.0;
    }
    const std::int64_t now = std::max<std::int64_t>(
        (static_cast<std::int64_t>(c.h) * 60 + c.m) * 60 + c.s - State.StartSeconds, 0);
    const int percent = static_cast<int>(std::min(100.0, std::floor(100.0 * done)));
    if (percent > 0 && State.Reached[static_cast<std::size_t>(percent)] < 0)
      State.Reached[static_cast<std::size_t>(percent)] = now;
    if (n > 1 && c.s != State.LastSecond) {
      std::int64_t elapsed = (static_cast<std::int64_t>(c.h) * 60 + c.m) * 60 + c.s - State.StartSeconds;
      const std::int64_t left = Estimating.load() ? RemainingSeconds(done, elapsed) : -1;
      State.TotalEstimate = left < 0 ? 0 : elapsed + left;
      std::int64_t remaining = State.TotalEstimate - elapsed;
      elapsedText = MinutesSeconds(elapsed);
      remainingText = (State.TotalEstimate <= 5 || remaining <= 0) ? std::string(" ") : MinutesSeconds(remaining);
      State.LastSecond = c.s;
      timesChanged = true;
    }
  }
  if (timesChanged) {
    port->putText(ElapsedText, elapsedText);
    port->putText(RemainingText, remainingText);
  }
}

void PROGRESSBAR(double t) {
  // The share of the run's span from TSTART to TEND behind (a run that
  // starts late starts at 0 %, not at TSTART / TEND; one without a span
  // counts as done), held within 1..100: a negative percentage would ask
  // PROGRESS to hide the dialog.
  const double span = RunParameters.TEND - RunParameters.TSTART;
  const double share = span > 0.0 ? (t - RunParameters.TSTART) / span : 1.0;
  double raw = share * 100.0 + 1.0;
  int p;
  if (!(raw >= 1.0)) p = 1;  // also NaN
  else if (raw >= 100.0) p = 100;
  else p = static_cast<int>(raw);
  // Called at every step: the shared value is written only when it changes.
  // A run that creeps (steps too small to move the percent) still updates
  // the elapsed and remaining time and the time shown once a second, so it
  // can be told from one that hangs; the clock read here is the cheap one.
  const auto second = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
  Estimating.store(true);
  const bool newPercent = p != ProgressPercent.load();
  if (newPercent || second != LastProgressSecond.load(std::memory_order_relaxed)) {
    LastProgressSecond.store(second, std::memory_order_relaxed);
    if (auto port = CurrentProgressPort(); port->hasWindow())
      port->putText(SimulatedTimeText, "T =" + Fmt("(ES11.4)", {t}));
    PROGRESS(p, 100);
    if (newPercent) ProgressPercent.store(p);
  }
}

void P_MESSAGE(std::string_view text) {
  auto port = CurrentProgressPort();
  auto n = text.find_last_not_of(' ');
  port->putText(MessageLine, n == std::string_view::npos ? std::string() : std::string(text.substr(0, n + 1)));
  port->putText(SecondMessageLine, " ");
}

void P_PHASE(std::string_view text) {
  Estimating.store(false);
  P_MESSAGE(text);
  CurrentProgressPort()->putText(RemainingText, " ");
}

void P_NO_STOP() {
  // The run no longer looks at a stop from here on (it only ends its report
  // and puts its files in place); a job can still stop between its runs.
  if (!JobRunning.load()) CurrentProgressPort()->setEnabled(StopButton, false);
}
void P_WITH_STOP() {
  {
    std::lock_guard<std::mutex> guard(StateLock);
    State.LastPercent = -1;
  }
  CurrentProgressPort()->setEnabled(StopButton, true);
}

}  // namespace solvarion
