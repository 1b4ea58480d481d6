// Ways out while the window works on a run or a job. A stop signal (TERM,
// HUP, INT) is no user at the screen: it stops a case's run or a job as Stop
// does and then closes as the close box does with nothing running (a
// changed case or job offered for saving). Exit and the close box while a
// job is starting (its steps read and checked) ask about the job as they do
// while it runs. A job whose step durations are not its cases' says why in
// the log. The work is held by latches the test opens.
#include <gtest/gtest.h>

#include <signal.h>

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../app/accessible_press.h"
#include "../app/window_press.h"
#include "app/services/program_paths.h"
#include "app/window/case_read_wait.h"
#include "app/window/check_wait.h"
#include "app/window/startup_log.h"
#include "app/window/window_waits.h"
#include "case/case_check.h"
#include "case/case_read_port.h"
#include "desktop/close_signals.h"
#include "job_window_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

constexpr const char* kRunQuestion = "A simulation is running.";

bool AskedAboutARun(const std::vector<std::string>& asked) {
  return std::any_of(asked.begin(), asked.end(), [](const std::string& a) { return a.rfind(kRunQuestion, 0) == 0; });
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

std::string SignalName(int s) { return s == SIGTERM ? "TERM" : s == SIGHUP ? "HUP" : "INT"; }

class ClosingBusyWork : public jobtest::JobWindowSuite {
 protected:
  void SetUp() override {
    port_ = apptest::Record();
    port_->answer = 'C';  // the save question keeps the program for the next case
  }
  void TearDown() override {
    for (const auto& h : holds_) h();
    jobtest::JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
    sv::SetCaseReadPort(nullptr);
    apptest::Record();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
    sv::StopRequest = false;
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  std::vector<std::function<void()>> holds_;  // let go at the end
};

}  // namespace

// A stop signal during a case's run (its worker held) and during a job (its
// thread held as it begins, between two runs, in a run): the work is stopped
// as by Stop, nothing asks about it, and the close goes on to the save
// question of the changed case or job (Cancel keeps the program). Before,
// the signal asked "A simulation is running ..." and the run went on for as
// long as it took.
TEST_F(ClosingBusyWork, AStopSignalStopsTheRunOrJobAndAsksOnlyAboutTheSave) {
  struct Work {
    const char* what;
    bool job;
    int run, bar;  // where a job's thread is held
  };
  for (const Work w : {Work{"a case's run", false, 0, 0}, Work{"a job as it begins", true, 1, 1019},
                       Work{"a job between runs 1 and 2", true, 2, 1019}, Work{"a job in run 2", true, 2, 1023}}) {
    const bool job = w.job;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(w.what) + ", " + SignalName(signal));
      port_->asked.clear();
      port_->status.clear();
      std::function<bool()> held;
      std::function<void()> release;
      if (job) {
        edtest::ChooseFile(dir_ / "decay-job.slj");
        press::Menu(30045);
        ASSERT_TRUE(sv::JobState.JobOpen);
        auto progress = std::make_shared<jobtest::HoldingProgress>(w.run, w.bar);
        sv::SetProgressPort(progress);
        held = [progress] { return progress->held(); };
        release = [progress] { progress->release(); };
        holds_.push_back(release);
        apptest::ShowTab(154);
        press::Click(154, 1055);  // Run job
      } else {
        edtest::ChooseFile(dir_ / "decay-fast.slc");
        press::Menu(30002);
        ASSERT_TRUE(CaseLoaded);
        apptest::ShowTab(111);
        press::Type(111, 1027, "3");  // an edit the close offers for saving
        ASSERT_TRUE(CaseChanged);
        auto progress = std::make_shared<jobtest::HeldRunProgress>();
        sv::SetProgressPort(progress);
        held = [progress] { return progress->held(); };
        release = [progress] { progress->release(); };
        holds_.push_back(release);
        press::Menu(1013);  // Analyze
      }
      ASSERT_TRUE(apptest::SpinUntil([&] { return held() || !jobtest::JobBusy(); }, 60000));
      ASSERT_TRUE(held()) << "the work ended before the signal";
      // The job changed meanwhile: the close has it to offer for saving.
      if (job) sv::JobState.JobChanged = true;
      // The held worker goes on once the stop is asked for.
      QTimer letGo;
      QObject::connect(&letGo, &QTimer::timeout, [&] {
        if (sv::StopRequest) release();
      });
      letGo.start(5);
      const CloseSignals closeSignals;
      ASSERT_EQ(::raise(signal), 0);
      ASSERT_TRUE(apptest::SpinUntil([&] { return !port_->asked.empty() && !jobtest::JobBusy(); }, 60000));
      letGo.stop();
      release();
      EXPECT_FALSE(AskedAboutARun(port_->asked)) << port_->asked.front();
      EXPECT_EQ(port_->asked.front().rfind(job ? "Do you want to save the job file" : "Do you want to save the case file", 0),
                0u)
          << port_->asked.front();
      EXPECT_TRUE(Has(port_->status, "3:Simulation interrupted"));
      EXPECT_FALSE(Has(port_->status, "3:Simulation completed - see Report"));
      ASSERT_NE(MainWindow(), nullptr);
      EXPECT_TRUE(MainWindow()->isVisible());
      sv::SetProgressPort(nullptr);
      CaseChanged = false;
      sv::JobState.JobChanged = false;
    }
  }
}

// Exit (through the accessibility interface) and the close box while Run
// job reads its first step (the read held): the question about the running
// job comes as during its runs; No keeps the job, which then runs to its
// end. Before, the read was stopped and the program left without a word.
TEST_F(ClosingBusyWork, ExitAndTheCloseBoxAskAboutAJobBeingStarted) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Exit", [] { press::Accessible(30001); }},
      {"the close box", [] { press::CloseBox(); }},
  };
  for (const auto& [way, give] : ways) {
    SCOPED_TRACE(way);
    port_ = apptest::Record();  // No to the question about the job
    edtest::ChooseFile(dir_ / "decay-job.slj");
    press::Menu(30045);
    ASSERT_TRUE(sv::JobState.JobOpen);
    fs::remove(dir_ / "decay-job.rej");
    const auto latch = std::make_shared<ReadLatch>();
    sv::SetCaseReadPort(MakeCaseReadWait(latch));
    holds_.push_back([latch] { latch->open(); });
    bool given = false, busyAfter = false;
    std::vector<std::string> askedThen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      if (given || !latch->holding() || !WindowWaiting()) return;
      given = true;
      give();
      askedThen = port_->asked;
      busyAfter = jobtest::JobBusy();
      latch->open();
    });
    driver.start(5);
    apptest::ShowTab(154);
    press::Click(154, 1055);  // Run job
    driver.stop();
    latch->open();
    ASSERT_TRUE(given) << "the job's start read no step";
    ASSERT_FALSE(askedThen.empty()) << "nothing was asked";
    EXPECT_EQ(askedThen.front(), "A simulation is running.\rDo you want to stop it and leave Solvarion?");
    EXPECT_TRUE(busyAfter);
    ASSERT_TRUE(jobtest::WaitForJob());
    EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report"));
    EXPECT_TRUE(fs::exists(dir_ / "decay-job.rej"));
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
    sv::SetCaseReadPort(nullptr);
  }
}

// A job whose DURATION records are not its cases' TEND - TSTART: the job as
// read differs from its file (marked changed), and the log says why, once
// per step, in the runner's words.
TEST_F(ClosingBusyWork, StepDurationsNotTheCasesAreLoggedOncePerStep) {
  const fs::path job = dir_ / "short-steps.slj";
  std::ofstream(job, std::ios::binary)
      << "$Solvarion Job\n Short steps\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  1.0000000E-02\n"
      << "CASEFILE ./decay-fast.slc\nSTEP 2\nTSTART  1.0000000E-02\nDURATION  1.0000000E-02\nCASEFILE ./decay-slow.slc\n"
      << "$Graphics\n$Output control\nCYCLES=1\n$End Job\n";
  const std::size_t before = apptest::ReadAll(ModulePaths.LogFile).size();
  edtest::ChooseFile(job);
  press::Menu(30045);
  ASSERT_TRUE(sv::JobState.JobOpen);
  EXPECT_TRUE(sv::JobState.JobChanged);
  const std::string log = apptest::ReadAll(ModulePaths.LogFile).substr(before);
  struct Step {
    int step;
    const char* duration;
    const char* caseFile;
  };
  for (const Step s : {Step{1, "2.0000000E+00", "decay-fast.slc"}, Step{2, "1.0000000E+00", "decay-slow.slc"}}) {
    const std::string notice = "Step " + std::to_string(s.step) + " of job short-steps.slj: DURATION 1.0000000E-02" +
                               " differs from TEND - TSTART = " + s.duration + " of its case " + s.caseFile +
                               "; the step runs for its case's TEND - TSTART";
    const auto at = log.find(notice);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(notice, at + 1), std::string::npos) << "told twice";
  }
}

// The close box during the check of a reaction added through its dialog,
// given before the check's progress shows (its reader held): the close waits
// for the verdict, but visibly: the progress with its Cancel shows at once
// and the status bar says that the command waits; after the verdict the
// close asks about the save of the changed case (Cancel keeps it).
TEST_F(ClosingBusyWork, TheCloseBoxDuringAnEditsCheckShowsThatItWaits) {
  press::LoadCase(dir_ / "decay-fast.slc");
  ASSERT_TRUE(CaseLoaded);
  const fs::path checker = dir_ / "held-check", started = dir_ / "started", open = dir_ / "open";
  const std::string real = (fs::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  fs::remove(started);
  fs::remove(open);
  std::ofstream(checker, std::ios::binary) << "#!/bin/sh\n: > '" << started.string() << "'\nwhile [ ! -e '"
                                           << open.string() << "' ]; do sleep 0.01; done\nexec '" << real
                                           << "' \"$@\"\n";
  fs::permissions(checker, fs::perms::owner_all);
  sv::UseCaseCheckerProgram(checker.string());
  sv::SetCaseCheckWaitPort(MakeCheckWaitPort());
  holds_.push_back([open, real] {
    std::ofstream(open).put('\n');
    sv::UseCaseCheckerProgram(real);
    sv::SetCaseCheckWaitPort(nullptr);
  });
  apptest::ShowTab(105);
  int dialogs = 0;
  bool closed = false, looked = false, progressShown = false, told = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    DialogObject& item = DialogTable[113];
    QWidget* w = item.window();
    if (w && w->isVisible() && !w->property("answered").toBool()) {
      w->setProperty("answered", true);
      const int button = ++dialogs == 1 ? 1 : 2;  // given again: cancelled
      if (button == 1) {
        DLGPUTTEXT(item, 1074, "B = A");
        DLGPUTTEXT(item, 1075, "0.1");
      }
      QWidget* b = item.widget(button);
      if (b && b->isVisible() && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
      else DLGSENDEVENT(item, 2, dlg_click);
      return;
    }
    if (!closed && WindowWaitWhat() == "the case is being checked" && fs::exists(started)) {
      closed = true;
      press::CloseBox();
      return;
    }
    if (closed && !looked) {
      looked = true;
      progressShown = apptest::CheckProgress() != nullptr;
      told = Has(port_->status, "3:Please wait: the command given waits for the check's verdict");
      std::ofstream(open).put('\n');
    }
  });
  driver.start(5);
  press::Click(105, 1042);  // Add
  ASSERT_TRUE(apptest::SpinUntil([this] { return !WindowWaiting() && !port_->asked.empty(); }, 60000));
  driver.stop();
  ASSERT_TRUE(looked) << "the close box was not given during the check";
  EXPECT_TRUE(progressShown) << "the check's progress did not show";
  EXPECT_TRUE(told) << "nothing said that the close waits";
  EXPECT_EQ(port_->asked.front().rfind("Do you want to save the case file", 0), 0u) << port_->asked.front();
  EXPECT_TRUE(CaseChanged);
  ASSERT_NE(MainWindow(), nullptr);
  EXPECT_TRUE(MainWindow()->isVisible());
}
