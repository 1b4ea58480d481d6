// Stop Calculation during a job, pressed on the progress dialog's shown
// button: it stays enabled from Run job until the job has ended, and a press
// during a later run or between two runs ends the job interrupted, without
// a result table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "job_window_support.h"
#include "app/commands/case_commands.h"
#include "app/dialogs/dialog_layer.h"
#include "app/window/case_read_wait.h"
#include "app/window/check_wait.h"
#include "app/window/message_port.h"
#include "case/case_check.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "runs/job_commands.h"
#include "graphics/graph_renderer.h"
#include "tests/app/window_press.h"
#include "tests/graphics/recording_canvas.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using jobtest::WaitForJob;

using jobtest::HoldingProgress;

QAbstractButton* StopButton() { return qobject_cast<QAbstractButton*>(ProgressDialog().widget(1114)); }

class JobStopButton : public jobtest::JobWindowSuite {};

TEST_F(JobStopButton, AShownStopEndsTheJobInterruptedDuringALaterRunAndBetweenRuns) {
  struct Case {
    const char* when;
    int holdRun;  // the press comes while the job's thread is held in this run
    int bar;      // at the first update of this bar
  };
  for (const Case c : {Case{"during run 2", 2, 1023}, Case{"between runs 1 and 2", 2, 1019}, Case{"during run 4", 4, 1023}}) {
    SCOPED_TRACE(c.when);
    for (const char* f : {"decay-job.rej", "decay-job.res"}) fs::remove(dir_ / f);
    edtest::ChooseFile(dir_ / "decay-job.slj");
    SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
    ASSERT_TRUE(JobState.JobOpen);
    auto port = edtest::Script({'N', 'N'});
    const auto progress = std::make_shared<HoldingProgress>(c.holdRun, c.bar);
    sv::SetProgressPort(progress);
    SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
    ASSERT_TRUE(jobtest::JobBusy());
    QElapsedTimer clock;
    clock.start();
    while (!progress->held() && clock.elapsed() < 60000) apptest::Spin(10);
    ASSERT_TRUE(progress->held());
    // What the worker put before it was held is shown, the Stop button with it.
    EXPECT_TRUE(apptest::SpinUntil([] {
      const QAbstractButton* b = StopButton();
      return b && b->isVisible() && b->isEnabled();
    }));
    QAbstractButton* stop = StopButton();
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(stop->isEnabled());
    stop->click();  // a greyed button does nothing
    progress->release();
    ASSERT_TRUE(WaitForJob());
    sv::SetProgressPort(nullptr);
    EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation interrupted"), port->status.end());
    // A stop the user asked for is no error: no box waits for an answer.
    EXPECT_TRUE(std::none_of(port->shown.begin(), port->shown.end(), [](const std::string& s) {
      return s.find("stopped after error") != std::string::npos;
    }));
    EXPECT_FALSE(fs::exists(dir_ / "decay-job.rej"));
    const std::string report = apptest::ReadAll(dir_ / "decay-job.res");
    EXPECT_NE(report.find("Job interrupted, no result table"), std::string::npos) << report;
    EXPECT_FALSE(sv::RunActive);
  }
}

// A job stopped by the user leaves the window as the user left it: the case
// is not marked changed (nothing was edited) and the graph of the job draws
// the rows of the runs before the stop, never "The setup has changed" (the
// stopped run has no column names of its own; the job's table has them).
TEST_F(JobStopButton, AStoppedJobClaimsNoChangedSetupAndNoChangedCase) {
  struct Case {
    const char* when;
    int holdRun;  // the press comes while the job's thread is held in this run
    int bar;      // at the first update of this bar
  };
  for (const Case c : {Case{"during run 2", 2, 1023}, Case{"between runs 1 and 2", 2, 1019}, Case{"during run 4", 4, 1023}}) {
    SCOPED_TRACE(c.when);
    edtest::ChooseFile(dir_ / "decay-job.slj");
    press::Menu(30045);  // File > Load job
    ASSERT_TRUE(JobState.JobOpen);
    EXPECT_FALSE(CaseChanged);
    auto port = edtest::Script({'N', 'N'});
    const auto progress = std::make_shared<HoldingProgress>(c.holdRun, c.bar);
    sv::SetProgressPort(progress);
    apptest::ShowTab(154);
    press::Click(154, 1055);  // Run job
    ASSERT_TRUE(jobtest::JobBusy());
    QElapsedTimer clock;
    clock.start();
    while (!progress->held() && clock.elapsed() < 60000) apptest::Spin(10);
    ASSERT_TRUE(progress->held());
    ASSERT_NE(StopButton(), nullptr);
    QTest::mouseClick(StopButton(), Qt::LeftButton);
    progress->release();
    ASSERT_TRUE(WaitForJob());
    sv::SetProgressPort(nullptr);
    ASSERT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation interrupted"), port->status.end());
    EXPECT_FALSE(CaseChanged);
    EXPECT_FALSE(JobState.JobChanged);
    // Run 1 (0 to 2 s) is in the job's table, drawn as the job's graph.
    ASSERT_GE(sv::RunParameters.PlotStepCount, 1);
    CurrentPlot = 1;
    solvarion::ui::testing::RecordingCanvas dc(40.0, 1080, 720);
    PLOT_GRAPH(dc, 40.0f, 0, 720, 1080, 0, false);
    for (const auto& t : dc.texts) EXPECT_EQ(t.text.find("setup has changed"), std::string::npos) << t.text;
    EXPECT_FALSE(GraphFrame.NoGraphDrawn);
  }
}

// A job run again and stopped leaves no result table of its run before:
// Show saved Concentrations must not show the earlier table as this run's.
TEST_F(JobStopButton, AStoppedRerunLeavesNoEarlierResultTableToShow) {
  edtest::ChooseFile(dir_ / "decay-job.slj");
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  ASSERT_TRUE(JobState.JobOpen);
  auto port = edtest::Script({'N', 'N', 'N', 'N'});
  SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
  ASSERT_TRUE(WaitForJob());
  ASSERT_TRUE(fs::exists(dir_ / "decay-job.rej"));
  EXPECT_EQ(LastSaveFileName, (dir_ / "decay-job.rej").string());

  const auto progress = std::make_shared<HoldingProgress>(2);
  sv::SetProgressPort(progress);
  SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
  ASSERT_TRUE(jobtest::JobBusy());
  QElapsedTimer clock;
  clock.start();
  while (!progress->held() && clock.elapsed() < 60000) apptest::Spin(10);
  ASSERT_TRUE(progress->held());
  StopButton()->click();
  progress->release();
  ASSERT_TRUE(WaitForJob());
  sv::SetProgressPort(nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "decay-job.rej"));
  port->shown.clear();
  press::Menu(1108);  // Show saved Concentrations
  EXPECT_NE(std::find(port->shown.begin(), port->shown.end(), "No concentration list saved"), port->shown.end());
}

}  // namespace

namespace {

// The offer to save before a job runs says what it is for.
TEST_F(JobStopButton, TheSaveOfferBeforeRunJobSaysWhatItIsFor) {
  edtest::ChooseFile(dir_ / "decay-job.slj");
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  ASSERT_TRUE(JobState.JobOpen);
  EXPECT_FALSE(JobState.JobChanged);
  JobState.JobChanged = true;
  auto port = edtest::Script({'C'});
  SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
  EXPECT_FALSE(jobtest::JobBusy());
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "Do you want to save the job file " + sv::Trim(JobName) + " before running the job?");
  JobState.JobChanged = false;
}

// A changed case: the offer says that No discards its changes, for the job
// loads its steps' cases over them. Pressed on the job's page.
TEST_F(JobStopButton, TheCaseSaveOfferBeforeRunJobSaysThatNoDiscardsTheChanges) {
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);  // File > Load job
  ASSERT_TRUE(JobState.JobOpen);
  ASSERT_TRUE(CaseLoaded);
  CaseChanged = true;
  auto port = edtest::Script({'C'});
  press::Click(154, 1055);  // Run job
  EXPECT_FALSE(jobtest::JobBusy());
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "Do you want to save the case file " + sv::Trim(CaseName) +
                                " before running the job?\rNo discards its changes: the job loads the cases of its steps");
  EXPECT_TRUE(CaseChanged);  // Cancel: the edits stay
  CaseChanged = false;
}

// Run job shows its progress with Stop while it checks the job's cases, each
// read by the run's reader (held here until the progress has shown); a step
// whose read was long enough to show its own progress gives the job's back.
TEST_F(JobStopButton, RunJobShowsItsProgressWhileTheStepsAreChecked) {
  const fs::path real = fs::path(SOLVARION_RUNNER).parent_path() / "solvarion-check";
  const fs::path program = dir_ / "held-check", latch = dir_ / "check-latch";
  fs::remove(latch);
  std::ofstream(program, std::ios::binary) << "#!/bin/sh\nwhile [ ! -e '" << latch.string()
                                           << "' ]; do sleep 0.01; done\nexec '" << real.string() << "' \"$@\"\n";
  fs::permissions(program, fs::perms::owner_all);
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);  // File > Load job
  ASSERT_TRUE(JobState.JobOpen);
  // Only Run job's checks are held: the load's own check reads at once. The
  // first step's read waits until its own progress shows.
  sv::UseCaseCheckerProgram(program.string());
  const auto reads = std::make_shared<ReadLatch>();
  sv::SetCaseReadPort(MakeCaseReadWait(reads));
  auto port = edtest::Script({'N', 'N'});
  sv::SetProgressPort(std::make_shared<DesktopProgressPort>());
  const auto progressSays = [] {
    std::string text;
    DLGREADTEXT(ProgressDialog(), 1020, text);
    return text;
  };
  const auto stopShown = [] {
    QAbstractButton* stop = StopButton();
    return stop && stop->isVisible() && stop->isEnabled();
  };
  // The window serves its timers while the check waits for the reader, as
  // the desktop program waits.
  sv::SetCaseCheckWaitPort(MakeCheckWaitPort());
  bool readShown = false, shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool reading = progressSays().rfind("Loading Case file", 0) == 0;
    if (!readShown && reads->holding() && stopShown() && reading) {
      readShown = true;
      reads->open();
    }
    if (readShown && !shown && !reading && stopShown() && !fs::exists(latch)) {
      shown = true;
      std::ofstream(latch) << "open\n";
    }
  });
  watch.start(5);
  apptest::ShowTab(154);
  press::Click(154, 1055);  // Run job
  reads->open();
  std::ofstream(latch) << "open\n";  // a check that never showed it ends too
  watch.stop();
  sv::SetCaseReadPort(nullptr);
  sv::SetCaseCheckWaitPort(nullptr);
  EXPECT_TRUE(readShown) << "the first step's read showed no progress";
  EXPECT_TRUE(shown) << "no progress while the job's cases were checked";
  ASSERT_TRUE(WaitForJob());
  sv::SetProgressPort(nullptr);
  sv::UseCaseCheckerProgram(real.string());
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report"), port->status.end());
  EXPECT_TRUE(fs::exists(dir_ / "decay-job.rej"));
}

}  // namespace
