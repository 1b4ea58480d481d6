// The terminal's progress line: a run reports at every plot row, so the line
// is rewritten only when its text changes, at most ten times a second, and
// at once when the message changes; the worker's progress calls that change
// nothing reach no port at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/job_progress.h"
#include "engine/base/messages.h"

namespace solvarion {
namespace {

// The remaining time the progress line of PORT shows ("" none).
std::string Remaining(const ConsoleProgressPort& port) {
  const std::string line = port.line();
  const std::size_t at = line.find("remaining ");
  return at == std::string::npos ? std::string() : line.substr(at + 10);
}

int Redraws(const std::string& stderrText) { return static_cast<int>(std::count(stderrText.begin(), stderrText.end(), '\r')); }

class ProgressLine : public testing::Test {
 protected:
  void SetUp() override { SetWallClock([this] { return now; }); }
  void TearDown() override {
    SetProgressPort(nullptr);
    SetWallClock(nullptr);
  }
  double now = 5000.0;
};

TEST_F(ProgressLine, TerminalRedrawsOnlyChangedTextTenTimesASecond) {
  ConsoleProgressPort port(true);
  testing::internal::CaptureStderr();
  port.open();
  port.putText(1020, "Integrating");  // first drawing
  for (int i = 0; i < 1000; ++i) port.putInt(1023, 0);  // unchanged: nothing
  port.putInt(1023, 10);  // changed within 0.1 s: held back
  port.putInt(1023, 20);
  now += 0.15;
  port.putInt(1023, 30);  // changed after 0.1 s: drawn
  port.putInt(1023, 30);
  port.putText(1020, "Saving graphics table");  // new message: drawn at once
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Redraws(out), 3) << out;
  EXPECT_NE(out.find("Integrating [######..............]"), std::string::npos) << out;
  EXPECT_EQ(out.find("[##...."), std::string::npos) << out;
  EXPECT_EQ(port.line(), "Saving graphics table [######..............] ");
  testing::internal::CaptureStderr();
  port.close();
  testing::internal::GetCapturedStderr();
}

// Counts what reaches the port.
class CountingPort final : public ProgressPort {
 public:
  bool hasWindow() const override { return true; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int, const std::string&) override { ++calls; }
  void putInt(int, int) override { ++calls; }
  void setEnabled(int, bool) override { ++calls; }
  int calls = 0;
};

TEST_F(ProgressLine, ProgressCallsThatChangeNothingReachNoPort) {
  auto port = std::make_shared<CountingPort>();
  SetProgressPort(port);
  PROGRESS(0, 0);
  int opened = port->calls;
  for (int row = 1; row <= 20000; ++row) PROGRESS(row, 4 * 20000);  // 1 % .. 25 %, one clock second
  EXPECT_EQ(port->calls - opened, 2 * 25);  // percent text and bar for each new percent
  now += 1.0;
  PROGRESS(20001, 4 * 20000);  // a new second: the times and the same percent again
  EXPECT_EQ(port->calls - opened, 2 * 25 + 4);
}

// The lines the terminal was given, each as drawn (trailing blanks off).
std::vector<std::string> Drawn(const std::string& stderrText) {
  std::vector<std::string> lines;
  for (std::size_t at = stderrText.find('\r'); at != std::string::npos; at = stderrText.find('\r', at + 1)) {
    const std::size_t end = stderrText.find('\r', at + 1);
    std::string line = stderrText.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The elapsed and remaining time are drawn with the percent they belong to:
// a share that moves within a clock second, over seconds or within 0.1 s of
// the drawing before is shown with the time left from it, never with the
// times of a share long passed.
TEST_F(ProgressLine, TheTimesAreDrawnWithTheShareTheyBelongTo) {
  const struct {
    const char* what;
    double after;         // seconds after 23 % at 20 s
    int percent;          // the share then
    const char* expected; // the last line drawn
  } rows[] = {
      {"within the clock second", 0.5, 50, "Calculating [##########..........] 50%  elapsed 0:20  remaining 0:20"},
      {"over seconds", 10.0, 82, "Calculating [################....] 82%  elapsed 0:30  remaining 0:06"},
      {"within 0.1 s of the drawing before", 0.05, 24,
       "Calculating [####................] 24%  elapsed 0:20  remaining 1:03"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto port = std::make_shared<ConsoleProgressPort>(true);
    SetProgressPort(port);
    now = 5000.0;
    testing::internal::CaptureStderr();
    PROGRESS(0, 0);
    P_MESSAGE("Calculating");
    now += 20.0;
    PROGRESS(23, 100);
    now += row.after;
    PROGRESS(row.percent, 100);
    const std::vector<std::string> drawn = Drawn(testing::internal::GetCapturedStderr());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), row.expected);
    EXPECT_EQ(port->line(), row.expected);
    testing::internal::CaptureStderr();
    PROGRESS(-1, -1);
    testing::internal::GetCapturedStderr();
  }
  SetProgressPort(nullptr);
}

// A job's next run starts with an empty bar at 0 %: the terminal never shows
// the run before's last phase with the new empty bar, nor 100 % with it.
TEST_F(ProgressLine, AJobsNextRunNeverShowsThePhaseBeforeWithItsEmptyBar) {
  auto port = std::make_shared<ConsoleProgressPort>(true);
  SetProgressPort(port);
  testing::internal::CaptureStderr();
  PROGRESS(0, 0);
  P_PHASE("Saving graphics table");
  now += 19.0;
  PROGRESS(100, 100);
  now += 1.0;
  const std::size_t before = Drawn(testing::internal::GetCapturedStderr()).size();
  testing::internal::CaptureStderr();
  P_JOB_RUN(false);
  const std::vector<std::string> drawn = Drawn(testing::internal::GetCapturedStderr());
  ASSERT_GT(before, 0u);
  ASSERT_FALSE(drawn.empty());
  for (const std::string& line : drawn) {
    EXPECT_EQ(line.find("Saving graphics table [...................."), std::string::npos) << line;
    EXPECT_EQ(line.find("[....................] 100%"), std::string::npos) << line;
  }
  EXPECT_EQ(drawn.back().rfind("[....................] 0%", 0), 0u) << drawn.back();
  testing::internal::CaptureStderr();
  PROGRESS(-1, -1);
  testing::internal::GetCapturedStderr();
  SetProgressPort(nullptr);
}

// The line shows the share of the run's simulated time and the time T
// reached; a run whose percent stands still (it creeps) still moves T and
// the clock once a second, so it can be told from one that hangs.
TEST_F(ProgressLine, ShowsTheSimulatedTimeAlsoWhileThePercentStandsStill) {
  auto port = std::make_shared<ConsoleProgressPort>(false);
  SetProgressPort(port);
  RunParameters.TSTART = 0.0;
  RunParameters.TEND = 100.0;
  ProgressPercent = -1;
  PROGRESS(0, 0);
  P_MESSAGE("Calculating fricke");
  PROGRESSBAR(18.5);
  EXPECT_EQ(port->line(), "Calculating fricke [###.................] 19%  T = 1.8500E+01");
  now += 2.0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new second of the steady clock
  PROGRESSBAR(18.52);
  EXPECT_EQ(port->line(), "Calculating fricke [###.................] 19%  T = 1.8520E+01  elapsed 0:02  remaining 0:08");
  // The next phase of the run has no simulated time of its own and
  // estimates nothing: its message and the elapsed time, which goes on.
  P_PHASE("Saving graphics table");
  EXPECT_EQ(port->line(), "Saving graphics table [###.................] 19%  elapsed 0:02");
  now += 3.0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  PROGRESS(3 * 100 + 50, 4 * 100);  // the table's rows
  EXPECT_EQ(port->line(), "Saving graphics table [#################...] 87%  elapsed 0:05");
  PROGRESS(-1, -1);
}

// The share is that of the run's own span: a run from 1000 to 1300 s starts
// at 1 %, not at 77 % (T / TEND), and is half done at 1150 s.
TEST_F(ProgressLine, TheShareCountsFromTstart) {
  auto port = std::make_shared<ConsoleProgressPort>(false);
  SetProgressPort(port);
  RunParameters.TSTART = 1000.0;
  RunParameters.TEND = 1300.0;
  ProgressPercent = -1;
  PROGRESS(0, 0);
  P_MESSAGE("Calculating late");
  PROGRESSBAR(1000.0);
  EXPECT_NE(port->line().find("] 1%  T = 1.0000E+03"), std::string::npos) << port->line();
  PROGRESSBAR(1150.0);
  EXPECT_NE(port->line().find("] 51%  T = 1.1500E+03"), std::string::npos) << port->line();
  PROGRESS(-1, -1);
}

// The remaining time is shown only while the recent pace supports it: a run
// that went 1 % a second shows what is left at its pace, also through a
// short pause, and none once its percent has stood still for much longer
// than the percents before it took (it creeps: T moves 0.3 s of 300 in
// 24 s). A run whose last percents went far slower than the average is
// estimated at that recent pace: the rest goes as slowly.
TEST_F(ProgressLine, RemainingTimeOnlyWhileTheRecentPaceSupportsIt) {
  auto port = std::make_shared<ConsoleProgressPort>(false);
  SetProgressPort(port);
  auto remaining = [&] { return Remaining(*port); };
  struct Case {
    const char* what;
    double pace, laterPace;  // seconds a percent up to 40 %, and from there to 50 %
    double stillFor;         // then 50 % for this long
    std::string expected;    // remaining time shown, "" none
  } cases[] = {
      {"steady, just reached", 1.0, 1.0, 0.0, "0:50"},
      {"steady, a short pause", 1.0, 1.0, 3.0, "0:53"},  // 53 s for half of it
      {"creeping after a fast start", 0.2, 0.2, 24.0, ""},  // 24 s at 50 % after 0.2 s a percent
      {"creeping after a steady start", 1.0, 1.0, 5.0, ""},
      {"slowing down", 1.0, 5.0, 0.0, "4:10"},            // 5 s a percent for the 50 left
      {"slowed down to a crawl", 1.0, 20.0, 0.0, "16:40"},  // 20 s a percent, 4.8 on average
      {"a crawl that stalls", 1.0, 20.0, 45.0, ""},         // 45 s on one percent after 20 s each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    now = 5000.0;
    PROGRESS(0, 0);
    double t = 5000.0;
    for (int percent = 1; percent <= 50; ++percent) {
      t += percent <= 40 ? c.pace : c.laterPace;
      now = t;
      PROGRESS(percent, 100);
    }
    now += c.stillFor;
    PROGRESS(50, 100);
    EXPECT_EQ(remaining(), c.expected) << port->line();
    PROGRESS(-1, -1);
  }
}


// A slow steady run (30 s a percent) is estimated from its exact share, not
// from whole percents: the time left stays within a few percent of the
// truth at every update instead of saw-toothing between the percents.
TEST_F(ProgressLine, ASlowSteadyRunIsEstimatedWithoutSawTooth) {
  auto port = std::make_shared<ConsoleProgressPort>(false);
  SetProgressPort(port);
  RunParameters.TSTART = 0.0;
  RunParameters.TEND = 3000.0;  // one simulated second a second
  ProgressPercent = -1;
  now = 5000.0;
  PROGRESS(0, 0);
  P_MESSAGE("Calculating");
  int checked = 0;
  for (int second = 1; second <= 1500; ++second) {
    now = 5000.0 + second;
    PROGRESSBAR(static_cast<double>(second));
    const std::string line = port->line();
    const std::size_t at = line.find("remaining ");
    if (second < 60 || at == std::string::npos) continue;
    const std::string shown = line.substr(at + 10);
    const std::size_t colon = shown.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    const double left = std::stod(shown.substr(0, colon)) * 60 + std::stod(shown.substr(colon + 1, 2));
    const double truth = 3000.0 - second;
    EXPECT_NEAR(left, truth, 0.03 * truth + 2.0) << "at " << second << " s: " << line;
    ++checked;
  }
  EXPECT_GT(checked, 40);
  PROGRESS(-1, -1);
}

// What the terminal shows last is the state: a phase without an estimate
// (writing the report) and a job's next run are drawn at once, however soon
// after the line before, with no stale time left and an empty bar.
TEST_F(ProgressLine, ThePhaseAndTheNextRunOfAJobAreDrawnAtOnce) {
  auto port = std::make_shared<ConsoleProgressPort>(true);
  SetProgressPort(port);
  RunParameters.TSTART = 0.0;
  RunParameters.TEND = 100.0;
  testing::internal::CaptureStderr();
  PROGRESS(0, 0);
  P_MESSAGE("Calculating");
  for (int t = 2; t <= 100; t += 2) {
    now += 2.0;
    PROGRESSBAR(static_cast<double>(t) - 1.0);
  }
  now += 0.01;  // within a tenth of a second of the last line
  P_PHASE("Writing report");
  const std::string writing = testing::internal::GetCapturedStderr();
  const std::string last = writing.substr(writing.find_last_of('\r'));
  EXPECT_NE(last.find("Writing report"), std::string::npos) << last;
  EXPECT_EQ(last.find("remaining"), std::string::npos) << last;
  testing::internal::CaptureStderr();
  now += 0.01;
  P_JOB_RUN(false);
  const std::string next = testing::internal::GetCapturedStderr();
  const std::string shown = next.substr(next.find_last_of('\r'));
  EXPECT_NE(shown.find("[....................] 0%"), std::string::npos) << shown;
  PROGRESS(-1, -1);
}

// A job of four runs that read its steps for 13.6 s before its first run
// (a large case each): its time left is measured from the share of its runs
// done at their pace, the reading excluded; each run's bar starts empty; a
// report being written shows no time left.
TEST_F(ProgressLine, AJobsRemainingTimeIsMeasuredFromItsRunsAlone) {
  auto port = std::make_shared<ConsoleProgressPort>(false);
  SetProgressPort(port);
  auto remaining = [&] { return Remaining(*port); };
  RunParameters.TSTART = 0.0;
  RunParameters.TEND = 100.0;
  JobRunning = true;
  JobTotalSteps = 4;
  now = 5000.0;
  PROGRESS(0, 0);
  now += 13.6;  // the steps are read and checked
  for (int run = 1; run <= 2; ++run) {
    JobCurrentStep = run;
    P_JOB_RUN(run == 1);
    EXPECT_NE(port->line().find("[....................] 0%"), std::string::npos) << run << ": " << port->line();
    for (int t = 2; t <= 100; t += 2) {  // 100 s a run, two percents at a time
      now += 2.0;
      PROGRESSBAR(static_cast<double>(t));
    }
    if (run == 1) {
      // A quarter done in 100 s: 300 s left (not 300 s plus three times the reading).
      EXPECT_EQ(remaining(), "5:00") << port->line();
      EXPECT_NE(port->line().find("elapsed 1:53"), std::string::npos) << port->line();
      P_PHASE("Writing report");
      now += 1.0;
      PROGRESS(50, 100);
      EXPECT_EQ(remaining(), "") << port->line();
      EXPECT_NE(port->line().find("elapsed 1:54"), std::string::npos) << port->line();
    }
  }
  EXPECT_EQ(remaining(), "3:21") << port->line();  // half done in 201 s
  JobRunning = false;
  JobTotalSteps = 0;
  JobCurrentStep = 0;
  PROGRESS(-1, -1);
}


// A job's time left is taken from its own share only from 2 % of the whole
// job on: the first percents of its first run are a sliver of a job of 8
// or 2 runs, and their pace says nothing of it (33:54 left, when 19 s were).
// Every frame drawn against the clock the test moves (1 s a percent of a
// run, 100 s a run): none shows a time left below 2 % of the job, and the
// first that does shows the job's true time left.
TEST_F(ProgressLine, AJobsTimeLeftIsShownOnlyFromTwoPercentOfTheJob) {
  auto port = std::make_shared<ConsoleProgressPort>(false);
  SetProgressPort(port);
  RunParameters.TSTART = 0.0;
  RunParameters.TEND = 100.0;
  const struct {
    int runs;
    int firstPercent;       // of run 1, the first whose frame shows a time left
    const char* firstLeft;  // that time left
  } rows[] = {{8, 17, "13:04"}, {2, 5, "3:16"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.runs) + " runs");
    JobRunning = true;
    JobTotalSteps = row.runs;
    JobCurrentStep = 1;
    now = 5000.0;
    PROGRESS(0, 0);
    P_JOB_RUN(true);
    ProgressPercent = -1;
    int first = 0;
    std::string left;
    for (int t = 1; t <= 100; ++t) {
      now += 1.0;
      PROGRESSBAR(static_cast<double>(t));
      const double jobShare = (t / 100.0) / row.runs;
      if (Remaining(*port).empty()) continue;
      EXPECT_GE(jobShare + 1.0e-9, 0.02) << port->line();
      if (first == 0) {
        first = ProgressPercent.load();
        left = Remaining(*port);
      }
    }
    EXPECT_EQ(first, row.firstPercent);
    EXPECT_EQ(left, row.firstLeft);
    PROGRESS(-1, -1);
  }
  JobRunning = false;
  JobTotalSteps = 0;
  JobCurrentStep = 0;
}

}  // namespace
}  // namespace solvarion
