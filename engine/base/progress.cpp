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
#include <deque>
#include <mutex>
#include <utility>

#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/fork_locks.h"
#include "engine/base/fortran_format.h"
#include "engine/base/job_progress.h"
#include "engine/base/messages.h"
#include "engine/base/stop_latch.h"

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
  double StartWall = 0.0;
  // (elapsed seconds, share done) of the updates over the last ten seconds
  // or so: the recent pace is measured over time, from the share itself,
  // not between whole percents reached in whole seconds (a slow steady run
  // would saw-tooth between them).
  std::deque<std::pair<double, double>> Samples{{0.0, 0.0}};
  // When the share last moved, and the pace (seconds per whole share) then:
  // a share that stands still for much longer than that gives no estimate.
  double MoveTime = 0.0, MoveDone = 0.0, MovePace = -1.0;
  // Seconds after the clock's start from which the pace is measured (the
  // first run of a job: its reading before is no work of the share).
  double EstimateFrom = 0.0;
  // The times are shown (from the first new second on): from then on they
  // are computed with every percent shown.
  bool TimesShown = false;
};

std::mutex StateLock;
ProgressState State;
// Whether the present phase estimates the time left: the integration does
// (PROGRESSBAR), a phase of P_PHASE (writing the report or the graphics
// table) shows its elapsed time only.
std::atomic<bool> Estimating{true};
// The least share of a job that an estimate of its time left is taken from.
constexpr double JobEstimateShare = 0.02;
// The least time the recent pace is measured over before it may stand
// against the average: whole seconds over a percent or two say nothing.
constexpr std::int64_t RecentPaceSpan = 10;
// The steady clock's second of PROGRESSBAR's last update (worker only).
std::atomic<std::int64_t> LastProgressSecond{-1};
// The exact share of the run PROGRESSBAR reports with its whole percent
// (-1: none); PROGRESS takes it instead of the percent.
std::atomic<double> BarShare{-1.0};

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
  State.TimesShown = false;
  State.StartWall = WallClockSeconds();
  State.Samples.assign(1, {0.0, 0.0});
  State.MoveTime = State.MoveDone = 0.0;
  State.MovePace = -1.0;
  State.EstimateFrom = 0.0;
}

// Seconds since the clock was started, with their fraction.
double ElapsedNow() {
  double t = WallClockSeconds() - State.StartWall;
  if (t < 0.0) t += 86400.0;  // a clock of the day that crossed midnight
  return t;
}

// Takes the share DONE at T into the samples and the last move.
void Sample(double t, double done) {
  auto& samples = State.Samples;
  if (done > State.MoveDone) {
    const auto& from = samples.front();
    if (done > from.second) State.MovePace = (t - from.first) / (done - from.second);
    State.MoveTime = t;
    State.MoveDone = done;
  }
  samples.emplace_back(t, done);
  // The oldest sample kept is the newest one at least RecentPaceSpan back.
  while (samples.size() > 2 && t - samples[1].first >= static_cast<double>(RecentPaceSpan)) samples.pop_front();
}

// Seconds left after T with the share DONE (0..1) of the run or job behind,
// -1 for none. At the average pace while the recent one keeps up with it; a
// run that slows down (stiff chemistry late in the run) is estimated at its
// recent pace, measured over at least RecentPaceSpan seconds, which is what
// the rest will go at. A share that has stood still for much longer than
// its moves took (a run that creeps: T moves 0.3 s of 300 in 24 s) gives
// none.
std::int64_t RemainingSeconds(double done, double t) {
  if (!(done > 0.0)) return -1;
  if (State.MovePace > 0.0 && t - State.MoveTime > 2.0 * State.MovePace / 100.0 + 2.0) return -1;
  const double average = t / done;
  const auto& from = State.Samples.front();
  const double span = t - from.first;
  const bool measured = span >= static_cast<double>(RecentPaceSpan) && done > from.second;
  const double recent = measured ? span / (done - from.second) : average;
  const double left = recent > 1.5 * average ? recent * (1.0 - done) : t * (1.0 - done) / done;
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
  std::string elapsedText, remainingText;
  bool timesChanged = false;
  {
    std::lock_guard<std::mutex> guard(StateLock);
    if (c.h < State.StartHour) c.h += 24;  // the run crossed midnight once
    // The share of the whole work done: of the run, or of the job with the
    // step being run counted by its own share (not as done). One rule for
    // both estimates the time left from it.
    double done = std::min(1.0, static_cast<double>(n) / ntot);
    // The bar's exact share where it is the one of this percent.
    if (const double share = BarShare.load(); share >= 0.0 && ntot == 100 && share * 100.0 <= n &&
                                              share * 100.0 >= n - 1.0)
      done = share;
    // A job's estimate is taken from the share of the whole job: none below
    // 2 % of it (the first percents of its first run are a sliver of the
    // job, and their pace says nothing of it yet).
    bool carries = true;
    if (JobRunning.load()) {
      const int step = JobCurrentStep.load();
      const int steps = std::max(JobTotalSteps.load(), step);
      done = step > 0 ? (step - 1 + done) / steps : 0.0;
      carries = done + 1.0e-9 >= JobEstimateShare;  // 2 % reached, not missed by a rounding
    }
    const double t = ElapsedNow() - State.EstimateFrom;
    Sample(t, done);
    // The times go with the share shown: at a new percent as at a new
    // second, never a remaining time of a share long passed beside the bar.
    if (n > 1 && (c.s != State.LastSecond || State.TimesShown)) {
      State.TimesShown = true;
      std::int64_t elapsed = (static_cast<std::int64_t>(c.h) * 60 + c.m) * 60 + c.s - State.StartSeconds;
      const std::int64_t left = Estimating.load() && carries ? RemainingSeconds(done, t) : -1;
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
  // The percent last: the terminal draws the whole line with it.
  port->putInt(Bar, static_cast<int>(p > 100 ? 100 : p));
  port->putText(PercentText, LeftAdjusted(Fmt("(I3,A)", {static_cast<long long>(p), "%"})));
}

void PROGRESSBAR(double t) {
  // The share of the run's span from TSTART to TEND behind (a run that
  // starts late starts at 0 %, not at TSTART / TEND; one without a span
  // counts as done), held within 1..100: a negative percentage would ask
  // PROGRESS to hide the dialog.
  RunLatch("step");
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
      port->putText(SimulatedTimeText, "T =" + FmtKeepingLetter("(ES11.4)", {t}));
    BarShare.store(std::clamp(share, 0.0, 1.0));
    PROGRESS(p, 100);
    BarShare.store(-1.0);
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
  // The time left goes before the message comes: the terminal draws the
  // new message at once, and with it no stale time left (a change right
  // after it may wait for the next redraw).
  CurrentProgressPort()->putText(RemainingText, " ");
  P_MESSAGE(text);
}

void P_JOB_RUN(bool first) {
  {
    std::lock_guard<std::mutex> guard(StateLock);
    State.LastPercent = -1;
    if (first) {
      State.EstimateFrom = ElapsedNow();
      State.Samples.assign(1, {0.0, 0.0});
      State.MoveTime = State.MoveDone = 0.0;
      State.MovePace = -1.0;
      State.TotalEstimate = 0;
    }
  }
  ProgressPercent = -1;
  auto port = CurrentProgressPort();
  // The phase of the run before is over: its message goes first, and the
  // percent last, with which the terminal draws the empty bar.
  P_MESSAGE(" ");
  if (first) port->putText(RemainingText, " ");
  port->putInt(Bar, 0);
  port->putText(PercentText, "0%");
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
