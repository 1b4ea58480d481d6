// The end of a run belongs to its poll: in the gap between the worker's end
// and the poll's next tick nothing acts on the case or the job (an edit, a
// step loaded or removed), and a Stop pressed between two runs of a job ends
// the job.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "job_window_support.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app/services/timers.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "runs/job_commands.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using jobtest::SelectRow;
using jobtest::WaitForJob;

// Go reads the case on a thread of its own first; the run starts when the
// window takes that read in, so the event loop is served until the log
// names one more run.
bool SpinUntilTheRunStarts() {
  const auto runs = [] {
    sv::CH(LogUnit).close();
    const std::string text = apptest::ReadAll(ModulePaths.LogFile);
    sv::CH(LogUnit).openAppend(ModulePaths.LogFile);
    std::size_t n = 0;
    for (std::size_t at = text.find("Analysing "); at != std::string::npos; at = text.find("Analysing ", at + 1)) ++n;
    return n;
  };
  const std::size_t before = runs();
  return apptest::SpinUntil([&] { return runs() > before; });
}

// Waits for the worker of the present run to end without serving the event
// loop: the poll cannot tick meanwhile, so what the test does next happens
// in the gap between the worker's end and the poll's.
bool WaitForWorkerOnly() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!sv::WorkerFinished && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return sv::WorkerFinished;
}

// Records messages; one shown from a thread other than the window's holds
// that thread until the test lets it go.
class HoldingPort : public apptest::RecordingPort {
 public:
  void show(Box kind, const std::string& caption, const std::string& text) override {
    RecordingPort::show(kind, caption, text);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
    hold_.wait();
  }
  bool held() { return hold_.held(); }
  void release() { hold_.release(); }

 private:
  jobtest::ThreadHold hold_;
};

class RunGap : public jobtest::JobWindowSuite {
 protected:
  // The example job, loaded afresh, started; returns once its first run's
  // worker has ended, before the job's poll has seen it.
  static void StartJobAndWaitForTheGap() {
    for (const auto& f : fs::directory_iterator(dir_))
      if (f.path().filename().string().rfind("decay-job_", 0) == 0 || f.path().extension() == ".rej") fs::remove(f.path());
    edtest::ChooseFile(dir_ / "decay-job.slj");
    SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
    ASSERT_TRUE(JobState.JobOpen);
    ASSERT_EQ(JobState.StepCount, 2);
    SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
    ASSERT_TRUE(WaitForWorkerOnly());
    ASSERT_TRUE(TimerPending(TimerProc::JobPoll));
  }
};

TEST_F(RunGap, JobStepCommandsWaitForThePoll) {
  struct Action {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Action> actions{
      {"double click on step 1", [] {
         SelectRow(2);
         JOB_CONTROL(DialogTable[154], 1479, dlg_doubleclick);
       }},
      {"Remove step 1", [] {
         SelectRow(2);
         JOB_CONTROL(DialogTable[154], 1050, dlg_click);
       }},
      {"Edit step 2", [] {
         SelectRow(3);
         JOB_CONTROL(DialogTable[154], 1049, dlg_click);
       }},
  };
  for (const Action& a : actions) {
    SCOPED_TRACE(a.name);
    auto port = edtest::Script({'N', 'N', 'N'});
    StartJobAndWaitForTheGap();
    const std::string running = sv::Trim(CaseName);
    a.act();
    EXPECT_EQ(sv::Trim(CaseName), running);
    EXPECT_EQ(JobState.StepCount, 2);
    ASSERT_TRUE(WaitForJob());
    EXPECT_TRUE(port->asked.empty());
    EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report"),
              port->status.end());
    // The result table holds the closed form A = exp(-k t) of every run.
    const std::string rej = apptest::ReadAll(dir_ / "decay-job.rej");
    for (const char* row : {"   1/1   2.00000E+00  3.67879E-01  6.32121E-01", "   2/1   3.00000E+00  2.86505E-01  7.13495E-01",
                            "   1/2   5.00000E+00  1.05399E-01  8.94601E-01", "   2/2   6.00000E+00  8.20850E-02  9.17915E-01"})
      EXPECT_NE(rej.find(row), std::string::npos) << row << "\n" << rej;
  }
}

// Run 1 over and run 2 prepared, its copy written, but not begun: the job's
// thread is held as it tells the progress dialog of run 2.
TEST_F(RunGap, AStopBetweenTwoRunsEndsTheJob) {
  auto port = edtest::Script();
  for (const auto& f : fs::directory_iterator(dir_))
    if (f.path().filename().string().rfind("decay-job_", 0) == 0 || f.path().extension() == ".rej") fs::remove(f.path());
  edtest::ChooseFile(dir_ / "decay-job.slj");
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  ASSERT_TRUE(JobState.JobOpen);
  const auto progress = std::make_shared<jobtest::HoldingProgress>(2, 1019);
  sv::SetProgressPort(progress);
  SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
  ASSERT_TRUE(apptest::SpinUntil([&] { return progress->held(); }, 60000));
  ASSERT_TRUE(fs::exists(dir_ / "decay-job_2.tmp"));
  SOLVARIONAPPLY(DialogTable[108], 1114, dlg_click);  // Stop Calculation
  progress->release();
  ASSERT_TRUE(WaitForJob());
  sv::SetProgressPort(nullptr);
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation interrupted"), port->status.end());
  EXPECT_FALSE(fs::exists(dir_ / "decay-job.rej"));
  EXPECT_FALSE(fs::exists(dir_ / "decay-job_2.tmp"));
  EXPECT_FALSE(sv::RunActive);
}

TEST_F(RunGap, AnEditAfterGoWaitsForThePoll) {
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_TRUE(CaseLoaded);
  ASSERT_FALSE(CaseChanged);
  const std::vector<std::string> reactions = edtest::Items(DialogTable[105], 1012);
  ASSERT_EQ(reactions.size(), 1u);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(SpinUntilTheRunStarts());
  ASSERT_TRUE(WaitForWorkerOnly());
  // Remove the reaction, answering "all" to the question if it came.
  edtest::Select(105, 1012, {1});
  auto port = edtest::Script({'A'});
  REACTIONS_EDITOR(DialogTable[105], 1070, dlg_click);
  EXPECT_TRUE(port->asked.empty());
  EXPECT_FALSE(CaseChanged);
  ASSERT_TRUE(edtest::WaitForRun());
  EXPECT_EQ(edtest::Items(DialogTable[105], 1012), reactions);
  EXPECT_FALSE(CaseChanged);
}

TEST_F(RunGap, TheCaseReadAgainAfterARunKeepsTheGuardsAndTellsItsErrors) {
  // The case vanishes while it runs: reading it again after the run fails,
  // on a thread away from the window, which meanwhile serves its events and
  // keeps every command off the case until the run is over.
  const fs::path folder = dir_ / "vanishing";
  fs::create_directories(folder);
  const fs::path c = folder / "decay-fast.slc";
  fs::copy_file(dir_ / "decay-fast.slc", c, fs::copy_options::overwrite_existing);
  edtest::ChooseFile(c);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_TRUE(CaseLoaded);
  auto port = std::make_shared<HoldingPort>();
  sv::SetMessagePort(port);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(SpinUntilTheRunStarts());
  ASSERT_TRUE(WaitForWorkerOnly());
  fs::remove(c);
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(5);
  const bool held = apptest::SpinUntil([&] { return port->held(); });
  if (!held) port->release();
  ASSERT_TRUE(held) << "the case was not read again away from the window thread";
  // The window's timers go on while the read is held (a minute only guards
  // against a window that stands still).
  ticks = 0;
  EXPECT_TRUE(apptest::SpinUntil([&] { return ticks > 5; }, 60000));
  EXPECT_TRUE(RunBusy());
  EXPECT_TRUE(sv::RunActive);
  // Neither an edit nor a second Go acts while the case is read.
  edtest::Select(105, 1012, {1});
  auto asked = port->asked.size();
  REACTIONS_EDITOR(DialogTable[105], 1070, dlg_click);
  EXPECT_EQ(port->asked.size(), asked);
  EXPECT_FALSE(CaseChanged);
  const auto shown = port->shown.size();
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_EQ(port->shown.size(), shown);
  port->release();
  ASSERT_TRUE(edtest::WaitForRun());
  tick.stop();
  // The failure is told as before, and the case is not taken as loaded.
  EXPECT_NE(std::find(port->shown.begin(), port->shown.end(), "Error opening input file :" + c.string()),
            port->shown.end());
  EXPECT_FALSE(CaseLoaded);
  EXPECT_FALSE(sv::RunActive);
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report"),
            port->status.end());
}

TEST_F(RunGap, TheCaseReadAgainAfterARunIsTheCaseOnThePages) {
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_TRUE(CaseLoaded);
  const std::vector<std::string> reactions = edtest::Items(DialogTable[105], 1012);
  const int count = sv::ReactionCount;
  edtest::Select(105, 1012, {1});
  auto port = edtest::Script();
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(edtest::WaitForRun());
  EXPECT_TRUE(CaseLoaded);
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(sv::ReactionCount, count);
  EXPECT_EQ(edtest::Items(DialogTable[105], 1012), reactions);
  // The pages were refreshed: the selection went with the run.
  int current = -1;
  DLGREADINT(DialogTable[105], 1012, current, dlg_current);
  EXPECT_EQ(current, 0);
  EXPECT_TRUE(port->shown.empty());
}

}  // namespace
