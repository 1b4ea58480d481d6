// Every command of the main window while it loads a case or a job or checks
// the case: the commands that end or reset the program stop a load first and
// wait for a check's verdict, and then act (never waiting inside the work
// for its end), Stop (Cancel),
// the progress dialog's close box and Escape stop it, the main window's close
// box acts as Exit, and every other command is refused with a word or, given
// to the main window with the mouse or the keys, is not taken at all: the
// progress takes the user's input alone while no modal dialog blocks the main
// window. A load is no simulation: nothing asks about one. Each read is held
// by a latch the test opens, each check by a reader program held until the
// test makes a file, and the commands are pressed through the real widgets
// and through the accessibility interface (which reaches the menu past the
// progress).
#include <gtest/gtest.h>

#include <signal.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_template.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/services.h"
#include "app/window/case_read_wait.h"
#include "app/window/check_wait.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app/window/window_waits.h"
#include "accessible_press.h"
#include "app_test_support.h"
#include "program_loop.h"
#include "chain_case.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "desktop/close_signals.h"
#include "engine/base/common.h"
#include "window_press.h"

namespace fs = std::filesystem;
namespace sv = solvarion;
namespace ui = solvarion::ui;

namespace {

constexpr int kSpecies = 300;

using apptest::WriteChain;

bool StopShown() {
  QWidget* w = ui::ProgressDialog().window();
  QWidget* stop = ui::ProgressDialog().widget(1114);
  return w && w->isVisible() && stop && stop->isVisible() && stop->isEnabled();
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

bool AskedAboutARun(const std::vector<std::string>& asked) {
  return std::any_of(asked.begin(), asked.end(),
                     [](const std::string& q) { return q.find("simulation") != std::string::npos; });
}

std::string RealChecker() { return (fs::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string(); }

// The reader program of the checks, held: it says it has started (the file
// STARTED made) and waits until the file OPEN is made, then reads.
void WriteHeldChecker(const fs::path& program, const fs::path& started, const fs::path& open) {
  std::ofstream(program, std::ios::binary) << "#!/bin/sh\n: > '" << started.string() << "'\nwhile [ ! -e '"
                                           << open.string() << "' ]; do sleep 0.01; done\nexec '" << RealChecker()
                                           << "' \"$@\"\n";
  fs::permissions(program, fs::perms::owner_all);
}

// The busy state: a case load, a job load of two steps, or the check of a
// loaded case by the run's reader program.
enum class Busy { CaseLoad, JobLoad, Check };

// Ends with the program: one program per test.
class BusyCommands : public ::testing::TestWithParam<Busy> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("busy", saved_, dir_));
    port_ = apptest::Record();
    sv::SetProgressPort(std::make_shared<ui::DesktopProgressPort>());
    WriteChain(dir_ / "chain.slc", kSpecies);
    std::ofstream(dir_ / "chain-job.slj", std::ios::binary)
        << "$Solvarion Job\n Two steps\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  1.0000000E+00\n"
        << "CASEFILE ./chain.slc\nSTEP 2\nTSTART  1.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE ./chain.slc\n"
        << "$Graphics\n$Output control\nCYCLES=1\n$End Job\n";
    if (GetParam() == Busy::Check) {
      // The check waits as the program's does.
      sv::SetCaseCheckWaitPort(ui::MakeCheckWaitPort());
      WriteHeldChecker(dir_ / "held-check", dir_ / "started", dir_ / "open");
      sv::UseCaseCheckerProgram((dir_ / "held-check").string());
    } else {
      latch_ = std::make_shared<ui::ReadLatch>();
      sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
    }
  }
  void TearDown() override {
    release();
    apptest::SpinUntil([] { return !ui::WindowWaiting(); });
    sv::UseCaseCheckerProgram(RealChecker());
    sv::SetCaseCheckWaitPort(nullptr);
    sv::SetCaseReadPort(nullptr);
    sv::SetProgressPort(nullptr);
    ui::SetFileChooser({});
    sv::CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  // The work is held (a read waits at the latch, the reader program of the
  // check has started).
  bool held() const { return GetParam() == Busy::Check ? fs::exists(dir_ / "started") : latch_->holding(); }
  // The held work goes on.
  void release() {
    if (GetParam() == Busy::Check) std::ofstream(dir_ / "open").put('\n');
    else if (latch_) latch_->open();
  }
  // The work's progress shows with its Stop (the check's with its Cancel).
  bool shown() const {
    if (GetParam() != Busy::Check) {
      // The read's own progress (the window may still show from before).
      std::string text;
      ui::DLGREADTEXT(ui::ProgressDialog(), 1020, text);
      return StopShown() && text.rfind("Loading", 0) == 0;
    }
    QProgressDialog* p = apptest::CheckProgress();
    QPushButton* cancel = p ? p->findChild<QPushButton*>() : nullptr;
    return cancel && cancel->isVisible() && cancel->isEnabled();
  }
  // The progress's window.
  QWidget* progress() const {
    return GetParam() == Busy::Check ? static_cast<QWidget*>(apptest::CheckProgress()) : ui::ProgressDialog().window();
  }
  std::string busyWord() const {
    return GetParam() == Busy::Check ? "3:Please wait: the case is being checked"
                                     : "3:Please wait: a case is being loaded";
  }
  // Loads the case or the job through the File menu (a loaded case is
  // checked); ACT is done once, inside the load or the check, when the work
  // is held and READY holds; the work goes on after it.
  void LoadAnd(const std::function<bool()>& ready, const std::function<void()>& act) {
    const fs::path file = dir_ / (GetParam() == Busy::JobLoad ? "chain-job.slj" : "chain.slc");
    ui::SetFileChooser(
        [file](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return file.string(); });
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (done || !held() || !ready()) return;
      done = true;
      act();
      release();
    });
    timer.start(5);
    press::Menu(GetParam() == Busy::JobLoad ? 30045 : 30002);
    timer.stop();
    ASSERT_TRUE(done) << "the work ended before the command was given";
  }
  bool Loaded() const {
    return GetParam() == Busy::JobLoad ? sv::JobState.JobOpen : sv::CaseLoaded && sv::ReactionCount == kSpecies - 1;
  }
  bool Ended() const { return !ui::MainWindow() || !ui::MainWindow()->isVisible(); }
  // The work was stopped: a load read no further and left nothing loaded;
  // a check was cancelled (the case it checked stays) and says so.
  void ExpectTheWorkStopped(const std::string& way = {}) const {
    if (GetParam() == Busy::Check) {
      EXPECT_TRUE(Has(port_->status, "3:The check of this case was cancelled")) << way;
      EXPECT_FALSE(Has(port_->status, "3:The run refuses this case - see the log")) << way;
      return;
    }
    EXPECT_EQ(latch_->reads("chain.slc"), 1) << way << ": the load went on";
    EXPECT_FALSE(Loaded()) << way << ": the load went on to its end";
  }
  // A command that ends or resets the program stopped the load or the
  // load's check (nothing of the user's waits for its verdict).
  void ExpectTheWorkEndedForTheCommand(const std::string& way = {}) const { ExpectTheWorkStopped(way); }
  // The work went on to its end: the case or job loaded, the check's verdict
  // taken.
  void ExpectTheWorkDone() const {
    EXPECT_TRUE(Loaded()) << "the work was stopped";
    EXPECT_FALSE(Has(port_->status, "3:The check of this case was cancelled"));
  }
  // GIVE, given inside the work once READY holds, stops a load or waits for
  // a check's verdict, and the program ends as Exit ends it (nothing was
  // changed: nothing is asked).
  void ExpectTheWorkStoppedAndTheProgramEnded(const std::function<bool()>& ready, const std::function<void()>& give) {
    EXPECT_TRUE(apptest::RunProgramUntilItEnds([&] { LoadAnd(ready, give); }));
    EXPECT_TRUE(Ended()) << "the program did not end";
    EXPECT_FALSE(AskedAboutARun(port_->asked));
    EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
    EXPECT_FALSE(ui::WindowWaiting());
    EXPECT_FALSE(sv::RunActive);
    ExpectTheWorkEndedForTheCommand();
  }

  fs::path dir_;
  ui::SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
  std::shared_ptr<ui::ReadLatch> latch_;
};

}  // namespace

// File > Exit through the accessibility interface while the progress shows:
// a load stops, a check gives its verdict first, and the program ends as
// Exit ends it (nothing was changed: nothing is asked). Before, Exit asked
// about a simulation and waited inside the load for ever, and cancelled a
// check (an edit the user had confirmed was dropped).
TEST_P(BusyCommands, ExitStopsTheWorkAndLeaves) {
  ExpectTheWorkStoppedAndTheProgramEnded([this] { return shown(); }, [] { press::Accessible(30001); });
}

// The main window's close box (a close of the window, as the window manager,
// the session's end and a stop signal give it) acts as Exit, while the
// progress shows and
// as soon as the work is held (before the progress shows). Before, the close
// was kept until the read was over, and the check's modal progress had the
// window manager drop it.
TEST_P(BusyCommands, TheCloseBoxStopsTheWorkAndLeaves) {
  ExpectTheWorkStoppedAndTheProgramEnded([this] { return shown(); }, [] { press::CloseBox(); });
}

TEST_P(BusyCommands, TheCloseBoxAtTheWorksStartStopsItAndLeaves) {
  ExpectTheWorkStoppedAndTheProgramEnded([] { return true; }, [] { press::CloseBox(); });
}

// The stop signals (a kill, the terminal closed, Ctrl+C in it) act as the
// close box while the progress shows: a load stops, a load's check ends,
// and the program ends (one program for each signal).
TEST_P(BusyCommands, EveryStopSignalStopsTheWorkAndLeaves) {
  struct CloseSeen final : QObject {
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) seen = true;
      return false;
    }
  };
  for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGINT, "SIGINT"}}) {
    SCOPED_TRACE(name);
    if (signal != SIGTERM) {
      TearDown();
      SetUp();
    }
    ui::CloseSignals taken;
    ExpectTheWorkStoppedAndTheProgramEnded([this] { return shown(); }, [signal = signal] {
      // Given once the window took it, as the work goes on after this.
      CloseSeen close;
      ui::MainWindow()->installEventFilter(&close);
      ::raise(signal);
      EXPECT_TRUE(apptest::SpinUntil([&] { return close.seen; })) << "the signal did not reach the window";
      if (ui::MainWindow()) ui::MainWindow()->removeEventFilter(&close);
    });
  }
}

// Start without ini-file the same way: a load stops, a check gives its
// verdict first (the change it checks is then offered for saving), and the
// program starts afresh with the empty case.
TEST_P(BusyCommands, StartWithoutIniFileStopsTheWorkAndStartsAfresh) {
  LoadAnd([this] { return shown(); }, [] { press::Accessible(30027); });
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting() && !sv::RunActive; }));
  ASSERT_TRUE(apptest::SpinUntil([] { return ui::CaseName == "Untitled"; }));
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_FALSE(Ended());
  ExpectTheWorkEndedForTheCommand();
  EXPECT_FALSE(sv::JobState.JobOpen);
}

// Stop (the check's Cancel) and Escape on the progress dialog stop the work:
// a load leaves the empty case (the job before, none, stays), the stop is
// told and logged as a stop; a check leaves the case it checked.
TEST_P(BusyCommands, StopAndEscapeOfTheProgressStopTheWork) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Stop",
       [this] {
         QWidget* stop = GetParam() == Busy::Check ? static_cast<QWidget*>(progress()->findChild<QPushButton*>())
                                                   : ui::ProgressDialog().widget(1114);
         QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
       }},
      {"Escape", [this] { QTest::keyClick(progress(), Qt::Key_Escape); }},
  };
  for (const auto& [way, press] : ways) {
    if (GetParam() == Busy::Check) {
      fs::remove(dir_ / "started");
      fs::remove(dir_ / "open");
    } else {
      latch_ = std::make_shared<ui::ReadLatch>();
      sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
    }
    port_->status.clear();
    port_->shown.clear();
    LoadAnd([this] { return shown(); }, press);
    ExpectTheWorkStopped(way);
    if (GetParam() != Busy::Check) {
      EXPECT_TRUE(Has(port_->status, "3:Loading stopped")) << way;
    }
    EXPECT_TRUE(port_->shown.empty()) << way << ": " << port_->shown.front();
    EXPECT_FALSE(sv::RunActive) << way;
    EXPECT_FALSE(sv::StopRequest) << way;
    EXPECT_FALSE(Ended()) << way;
    EXPECT_FALSE(ui::WindowWaiting()) << way;
    EXPECT_FALSE(shown()) << way << ": the progress stays";
    EXPECT_FALSE(StopShown()) << way << ": the progress stays";
  }
  // The log tells the stop, never a failure.
  const std::string log = apptest::ReadAll(ui::ModulePaths.LogFile);
  EXPECT_EQ(log.find("Loading failed"), std::string::npos) << log;
}

// Every other menu entry and every tool bar button, pressed through the
// accessibility interface while the progress shows, is refused with a word;
// the work goes on to its end.
TEST_P(BusyCommands, EveryOtherCommandIsRefusedWithAWord) {
  std::vector<int> items;
  int buttons = 0;
  const auto refusedWithAWord = [this](const std::function<void()>& press, const std::string& what) {
    const auto before = port_->status.size();
    press();
    EXPECT_TRUE(Has(std::vector<std::string>(port_->status.begin() + static_cast<long>(before), port_->status.end()),
                    busyWord()))
        << what << " said nothing";
  };
  LoadAnd([this] { return shown(); }, [&] {
    for (const auto& [id, a] : ui::MainDialog().impl->actions) {
      if (id == 30001 || id == 30027 || !a->isVisible() || !a->isEnabled() || a->menu()) continue;
      items.push_back(id);
      refusedWithAWord([id = id] { press::Accessible(id); }, "menu item " + std::to_string(id));
    }
    QToolBar* bar = ui::ToolBarWindow();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
      QWidget* button = bar->widgetForAction(a);
      if (a->isSeparator() || !button || !button->isVisible() || !a->isEnabled()) continue;
      ++buttons;
      refusedWithAWord([button] { press::AccessibleButton(button); }, "tool bar button " + a->toolTip().toStdString());
    }
  });
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting(); }, 60000));
  EXPECT_GE(items.size(), 20u);
  EXPECT_GE(buttons, 5);
  ExpectTheWorkDone();
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_FALSE(Ended());
}

// The progress blocks no window (the window manager then keeps the main
// window's close box), yet takes the user's input alone: a click on a tab,
// on a tool bar button or on a menu of the main window, and every
// accelerator key, given to the main window or to the progress, start
// nothing; the work goes on to its end.
TEST_P(BusyCommands, TheMouseAndTheKeysReachTheProgressAlone) {
  bool unblocked = false;
  int tabBefore = 0, tabAfter = 0;
  std::size_t statusBefore = 0, statusAfter = 0;
  int keys = 0;
  LoadAnd([this] { return shown(); }, [&] {
    unblocked = QGuiApplication::modalWindow() == nullptr && QApplication::activeModalWidget() == nullptr;
    statusBefore = port_->status.size();
    auto* tabs = ui::MainDialog().widget(1011)->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    tabBefore = tabs->currentIndex();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tabBefore == 1 ? 2 : 1).center());
    QToolBar* bar = ui::ToolBarWindow();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
      if (QWidget* button = bar->widgetForAction(a); button && !a->isSeparator() && button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    const ui::DialogTemplate* t = ui::LoadedTemplate(101);
    ASSERT_NE(t, nullptr);
    for (const auto& accelerator : t->accelerators) {
      const QKeySequence key(QString::fromLatin1(accelerator.keys.c_str()));
      if (key.isEmpty()) continue;
      ++keys;
      for (QWidget* to : {static_cast<QWidget*>(ui::MainWindow()), progress()}) {
        const QKeyCombination k = key[0];
        QTest::keyClick(to, k.key(), k.keyboardModifiers());
      }
    }
    tabAfter = tabs->currentIndex();
    statusAfter = port_->status.size();
  });
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting(); }, 60000));
  EXPECT_TRUE(unblocked) << "a modal progress blocks the main window";
  EXPECT_EQ(tabAfter, tabBefore) << "a click on a tab reached the main window";
  EXPECT_GE(keys, 5);
  EXPECT_EQ(statusAfter, statusBefore) << port_->status.back();
  ExpectTheWorkDone();
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
  EXPECT_FALSE(Ended());
}

INSTANTIATE_TEST_SUITE_P(Busy, BusyCommands, ::testing::Values(Busy::CaseLoad, Busy::JobLoad, Busy::Check),
                         [](const ::testing::TestParamInfo<Busy>& i) {
                           return i.param == Busy::CaseLoad ? "Case" : i.param == Busy::JobLoad ? "Job" : "Check";
                         });

// The work of a case (its load, its check) with a job changed: a stopped job
// load leaves no job to save.
namespace {
class BusyCommandsWithAChangedJob : public BusyCommands {};
}  // namespace

// The close box with a changed job: a load stops, a check gives its verdict,
// then Exit asks about the save as ever; Cancel keeps the program and the
// job's change.
TEST_P(BusyCommandsWithAChangedJob, TheCloseBoxAsksAboutTheSaveAfterTheWork) {
  port_->answer = 'C';
  LoadAnd([this] { return shown(); },
          [] {
            sv::JobState.JobChanged = true;
            press::CloseBox();
          });
  ASSERT_TRUE(apptest::SpinUntil([this] { return !ui::WindowWaiting() && !port_->asked.empty(); }));
  EXPECT_EQ(port_->asked.front().rfind("Do you want to save the job file", 0), 0u) << port_->asked.front();
  EXPECT_NE(port_->asked.front().find("before leaving?"), std::string::npos) << port_->asked.front();
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(sv::JobState.JobChanged);
  ExpectTheWorkEndedForTheCommand();
}

INSTANTIATE_TEST_SUITE_P(Busy, BusyCommandsWithAChangedJob, ::testing::Values(Busy::CaseLoad, Busy::Check),
                         [](const ::testing::TestParamInfo<Busy>& i) {
                           return i.param == Busy::CaseLoad ? "Case" : "Check";
                         });

namespace {

// The check of a loaded case by a reader program held until the test lets
// it go (a file made): the check's progress with Cancel shows meanwhile.
class BusyCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("busycheck", saved_, dir_));
    port_ = apptest::Record();
    sv::SetCaseCheckWaitPort(ui::MakeCheckWaitPort());
    WriteChain(dir_ / "chain.slc", kSpecies);
    WriteHeldChecker(dir_ / "held-check", dir_ / "started", dir_ / "open");
    sv::UseCaseCheckerProgram((dir_ / "held-check").string());
  }
  void TearDown() override {
    std::ofstream(dir_ / "open").put('\n');
    sv::UseCaseCheckerProgram(RealChecker());
    sv::SetCaseCheckWaitPort(nullptr);
    ui::SetFileChooser({});
    sv::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  // File > Load of the chain; ACT is done once while the check's progress
  // shows.
  void LoadAnd(const std::function<void(QProgressDialog&)>& act) {
    const fs::path file = dir_ / "chain.slc";
    ui::SetFileChooser(
        [file](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return file.string(); });
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QProgressDialog* progress = apptest::CheckProgress();
      if (done || !progress || !progress->isVisible()) return;
      done = true;
      act(*progress);
    });
    timer.start(5);
    press::Menu(30002);
    timer.stop();
    ASSERT_TRUE(done) << "the check ended before its progress showed";
  }
  fs::path dir_;
  ui::SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

}  // namespace

// Cancel of the check of a good case says that the check was cancelled,
// never that the run refuses the case.
TEST_F(BusyCheck, ACancelledCheckSaysSo) {
  LoadAnd([](QProgressDialog& progress) {
    QWidget* cancel = progress.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton, Qt::NoModifier, cancel->rect().center());
  });
  EXPECT_TRUE(sv::CaseLoaded);
  EXPECT_TRUE(Has(port_->status, "3:The check of this case was cancelled"));
  EXPECT_FALSE(Has(port_->status, "3:The run refuses this case - see the log"));
}

// File > Exit through the accessibility interface while the check's
// progress shows, its reader never let go: the load's check is stopped and
// the program ends at once. Before, Exit waited for the check's time limit.
TEST_F(BusyCheck, ExitEndsTheLoadsCheckAndLeaves) {
  EXPECT_TRUE(apptest::RunProgramUntilItEnds([&] { LoadAnd([&](QProgressDialog&) { press::Accessible(30001); }); }));
  EXPECT_TRUE(!ui::MainWindow() || !ui::MainWindow()->isVisible()) << "the program did not end";
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_TRUE(Has(port_->status, "3:The check of this case was cancelled"));
  EXPECT_FALSE(Has(port_->status, "3:The run refuses this case - see the log"));
}

// A command refused while the check's progress shows is told so, and the
// word goes with the wait: after the check the status bar no longer says
// "Please wait".
TEST_F(BusyCheck, TheWordOfARefusedCommandGoesWithTheWait) {
  LoadAnd([this](QProgressDialog&) {
    press::Accessible(1013);  // Analyze
    EXPECT_TRUE(Has(port_->status, "3:Please wait: the case is being checked"));
    std::ofstream(dir_ / "open").put('\n');
  });
  EXPECT_TRUE(sv::CaseLoaded);
  std::string last;
  for (const std::string& s : port_->status)
    if (s.starts_with("3:")) last = s;
  EXPECT_FALSE(last.starts_with("3:Please wait")) << last;
}

// The close box while the check of a reaction added through its dialog is
// held (Analyze given before it is refused with a word): the check goes on to its verdict (the program stands meanwhile),
// the reaction the user confirmed is taken, and then Exit asks about the
// save of the changed case; Cancel keeps the program with the reaction.
// Before, the check was cancelled, the change told not taken, and a Yes to
// the save question saved the case without it.
TEST_F(BusyCheck, TheCloseBoxDuringTheCheckOfAnAddWaitsForItsVerdict) {
  std::ofstream(dir_ / "open").put('\n');
  press::LoadCase(dir_ / "chain.slc");
  fs::remove(dir_ / "open");
  // The readers the load's check left warm have passed the latch: the Add's
  // check starts fresh ones, held.
  sv::EndWarmCaseCheckers();
  apptest::ShowTab(105);
  port_->answer = 'C';
  int dialogs = 0;
  bool closed = false, stoodAfterClose = false, analyzeTold = false;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    ui::DialogObject& item = ui::DialogTable[113];
    QWidget* w = item.window();
    if (w && w->isVisible() && !w->property("answered").toBool()) {
      w->setProperty("answered", true);
      // Given again, the dialog is cancelled: the test must not hold a
      // second check.
      const int button = ++dialogs == 1 ? 1 : 2;
      if (button == 1) {
        ui::DLGPUTTEXT(item, 1074, "A300 = A1");
        ui::DLGPUTTEXT(item, 1075, "1");
      }
      QWidget* b = item.widget(button);
      if (b && b->isVisible() && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
      else ui::DLGSENDEVENT(item, 2, ui::dlg_click);
      return;
    }
    if (!closed && apptest::CheckProgress()) {
      closed = true;
      // Analyze meanwhile is refused with a word.
      const auto before = port_->status.size();
      press::Accessible(1013);
      analyzeTold = Has(std::vector<std::string>(port_->status.begin() + static_cast<long>(before), port_->status.end()),
                        "3:Please wait: the case is being checked");
      press::CloseBox();
      stoodAfterClose = ui::MainWindow() && ui::MainWindow()->isVisible() && apptest::CheckProgress();
      std::ofstream(dir_ / "open").put('\n');
    }
  });
  driver.start(5);
  press::Click(105, 1042);
  ASSERT_TRUE(apptest::SpinUntil([this] { return !ui::WindowWaiting() && !port_->asked.empty(); }));
  driver.stop();
  EXPECT_TRUE(closed) << "the check of the Add showed no progress";
  EXPECT_TRUE(stoodAfterClose) << "the close box did not wait for the check";
  EXPECT_TRUE(analyzeTold) << "Analyze during the check said nothing";
  EXPECT_EQ(dialogs, 1) << "the Add's dialog came again";
  EXPECT_FALSE(Has(port_->shown, "The check was cancelled: the change is not taken"));
  int rows = 0;
  ui::DLGREADINT(ui::DialogTable[105], 1012, rows, ui::dlg_itemcount);
  std::string last;
  ui::DLGREADTEXT(ui::DialogTable[105], 1012, last, rows);
  EXPECT_EQ(rows, kSpecies) << "the reaction the user confirmed was not taken";
  EXPECT_NE(last.find("A300=A1"), std::string::npos) << last;
  EXPECT_TRUE(sv::CaseChanged);
  EXPECT_EQ(port_->asked.front().rfind("Do you want to save", 0), 0u) << port_->asked.front();
  EXPECT_TRUE(ui::MainWindow() && ui::MainWindow()->isVisible()) << "Cancel of the save question ended the program";
}

namespace {

// The load of the case named on the command line, at the program's start,
// held by a latch the test opens.
class BusyStartLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port_ = apptest::Record();
    dir_ = apptest::TempDir("busystart");
    WriteChain(dir_ / "chain.slc", kSpecies);
    latch_ = std::make_shared<ui::ReadLatch>();
    sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
    sv::SetProgressPort(std::make_shared<ui::DesktopProgressPort>());
    ui::SetCommandLine({"solvarion", (dir_ / "chain.slc").string()});
    ui::EmptyCaseWarningDelayMs = 0;
  }
  void TearDown() override {
    latch_->open();
    apptest::SpinUntil([] { return !ui::WindowWaiting(); });
    sv::SetCaseReadPort(nullptr);
    sv::SetProgressPort(nullptr);
    ui::SetCommandLine({});
    sv::CaseChanged = false;
    if (ui::MainWindow()) ui::ExitCommand(ui::MainDialog());
    ui::ShutDown();
    ui::EmptyCaseWarningDelayMs = 1000;
    sv::CaseLoaded = false;
  }
  // Starts the program; ACT is done once, when the start's read is held and
  // its progress shows; the read goes on after it.
  void StartAnd(const std::function<void()>& act) {
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (done || !latch_->holding() || !StopShown()) return;
      done = true;
      act();
      latch_->open();
    });
    timer.start(5);
    ASSERT_TRUE(ui::StartUp((dir_ / "solvarion").string()));
    ASSERT_TRUE(apptest::WaitForStartUp());
    timer.stop();
    ASSERT_TRUE(done) << "the start's load ended before the command was given";
    ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting(); }));
  }
  fs::path dir_;
  std::shared_ptr<apptest::RecordingPort> port_;
  std::shared_ptr<ui::ReadLatch> latch_;
};

}  // namespace

// New Solvarion case during the start's load is refused with a word, and
// the load goes on to show the case.
TEST_F(BusyStartLoad, NewCaseIsRefusedWithAWord) {
  std::vector<std::string> said;
  StartAnd([&] {
    const auto before = port_->status.size();
    press::Accessible(30022);
    said.assign(port_->status.begin() + static_cast<long>(before), port_->status.end());
  });
  EXPECT_TRUE(Has(said, "3:Please wait: a case is being loaded")) << "New Solvarion case said nothing";
  EXPECT_TRUE(sv::CaseLoaded);
  EXPECT_EQ(sv::ReactionCount, kSpecies - 1);
}

// Start without ini-file during the start's load stops the load and starts
// afresh: as every start without the settings file, it loads the case named
// on the command line, this time whole.
TEST_F(BusyStartLoad, StartWithoutIniFileStopsTheLoadAndStartsAfresh) {
  StartAnd([] { press::Accessible(30027); });
  ASSERT_TRUE(apptest::SpinUntil([this] { return !ui::WindowWaiting() && latch_->reads("chain.slc") == 2; }))
      << "the start without ini-file did not come";
  ASSERT_TRUE(apptest::WaitForStartUp());
  EXPECT_TRUE(Has(port_->status, "3:Loading stopped")) << "the first load went on";
  EXPECT_TRUE(sv::CaseLoaded);
  EXPECT_EQ(sv::ReactionCount, kSpecies - 1);
  EXPECT_TRUE(ui::MainWindow() && ui::MainWindow()->isVisible());
}

namespace {

// Run job's check of the job's steps (each step's case read, then judged by
// the run's reader program), held in a step's read by a latch or in its
// verdict by the reader program, both let go by the test.
enum class JobCheckHold { StepRead, StepVerdict };

class BusyJobCheck : public ::testing::TestWithParam<JobCheckHold> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("busyjobcheck", saved_, dir_));
    port_ = apptest::Record();
    sv::SetProgressPort(std::make_shared<ui::DesktopProgressPort>());
    sv::SetCaseCheckWaitPort(ui::MakeCheckWaitPort());
    WriteHeldChecker(dir_ / "held-check", dir_ / "started", dir_ / "open");
    sv::UseCaseCheckerProgram((dir_ / "held-check").string());
    std::ofstream(dir_ / "open").put('\n');
    WriteChain(dir_ / "chain.slc", kSpecies);
    std::ofstream(dir_ / "chain-job.slj", std::ios::binary)
        << "$Solvarion Job\n Two steps\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  1.0000000E+00\n"
        << "CASEFILE ./chain.slc\nSTEP 2\nTSTART  1.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE ./chain.slc\n"
        << "$Graphics\n$Output control\nCYCLES=1\n$End Job\n";
    const fs::path job = dir_ / "chain-job.slj";
    ui::SetFileChooser(
        [job](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return job.string(); });
    press::Menu(30045);
    ASSERT_TRUE(sv::JobState.JobOpen);
    ui::SetFileChooser({});
    // From here the work of Run job is held.
    if (GetParam() == JobCheckHold::StepRead) {
      latch_ = std::make_shared<ui::ReadLatch>();
      sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
    } else {
      fs::remove(dir_ / "open");
      fs::remove(dir_ / "started");
    }
  }
  void TearDown() override {
    release();
    apptest::SpinUntil([] { return !ui::WindowWaiting() && !Busy(); }, 60000);
    sv::UseCaseCheckerProgram(RealChecker());
    sv::SetCaseCheckWaitPort(nullptr);
    sv::SetCaseReadPort(nullptr);
    sv::SetProgressPort(nullptr);
    sv::CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  static bool Busy() { return ui::RunBusy() || ui::TimerPending(ui::TimerProc::JobPoll); }
  bool held() const { return GetParam() == JobCheckHold::StepRead ? latch_->holding() : fs::exists(dir_ / "started"); }
  void release() {
    if (GetParam() == JobCheckHold::StepRead) {
      if (latch_) latch_->open();
    } else {
      std::ofstream(dir_ / "open").put('\n');
    }
  }
  // The held work's progress shows (the read's Stop, the check's Cancel).
  bool shown() const {
    if (GetParam() == JobCheckHold::StepVerdict) {
      QProgressDialog* p = apptest::CheckProgress();
      QPushButton* cancel = p ? p->findChild<QPushButton*>() : nullptr;
      return cancel && cancel->isVisible() && cancel->isEnabled();
    }
    std::string text;
    ui::DLGREADTEXT(ui::ProgressDialog(), 1020, text);
    return StopShown() && text.rfind("Loading", 0) == 0;
  }
  std::string busyWord() const {
    return GetParam() == JobCheckHold::StepVerdict ? "3:Please wait: the case is being checked"
                                                   : "3:Please wait: a case is being loaded";
  }
  // Run job pressed on the job's page; ACT is done once, inside the check
  // of the steps, while the held work's progress shows; the work goes on
  // after it.
  void RunJobAnd(const std::function<void()>& act) {
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (done || !held() || !shown()) return;
      done = true;
      // What Run job asked before its check (the save of the case it
      // loaded) is not this command's.
      port_->asked.clear();
      act();
      release();
    });
    timer.start(5);
    apptest::ShowTab(154);
    press::Click(154, 1055);
    timer.stop();
    ASSERT_TRUE(done) << "the check of the steps ended before the command was given";
  }
  // No run of the job began.
  void ExpectNoJobRan(const std::string& way) const {
    EXPECT_FALSE(Has(port_->status, "3:Simulating ...")) << way << ": the job began";
    EXPECT_FALSE(fs::exists(dir_ / "chain-job.rej")) << way << ": the job ran";
  }
  // The command asked QUESTION about the job alone.
  void ExpectAskedAboutTheJob(const std::string& way, const std::string& question) const {
    ASSERT_EQ(port_->asked.size(), 1u) << way << " asked " << port_->asked.size() << " questions";
    EXPECT_EQ(port_->asked.front(), question) << way;
  }

  fs::path dir_;
  ui::SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
  std::shared_ptr<ui::ReadLatch> latch_;
};

std::string JobCheckHoldName(const ::testing::TestParamInfo<JobCheckHold>& i) {
  return i.param == JobCheckHold::StepRead ? "StepRead" : "StepVerdict";
}

}  // namespace

// Exit (through the accessibility interface), the main window's close box
// and a stop signal during the check of the job's steps: Exit and the close
// box ask about the job as during its runs, and the answer Yes ends the
// check; a signal (no user to ask) ends it at once. The job does not begin,
// and the program ends (one program for each way).
TEST_P(BusyJobCheck, TheWaysOutEndTheCheckAndLeaveWithoutAJob) {
  struct Way {
    const char* name;
    bool asks;
    std::function<void()> give;
  };
  const std::vector<Way> ways = {
      {"Exit", true, [] { press::Accessible(30001); }},
      {"the close box", true, [] { press::CloseBox(); }},
      {"SIGTERM", false,
       [] {
         ::raise(SIGTERM);
         QCoreApplication::processEvents();  // the signal's pipe is read
       }},
  };
  bool first = true;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    if (!std::exchange(first, false)) {
      TearDown();
      SetUp();
    }
    ui::CloseSignals taken;
    EXPECT_TRUE(apptest::RunProgramUntilItEnds([&] {
      RunJobAnd([&] {
        port_->answer = 'Y';
        way.give();
      });
    }));
    EXPECT_TRUE(!ui::MainWindow() || !ui::MainWindow()->isVisible()) << "the program did not end";
    if (way.asks) ExpectAskedAboutTheJob(way.name, "A simulation is running.\rDo you want to stop it and leave Solvarion?");
    else EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
    ExpectNoJobRan(way.name);
    EXPECT_FALSE(sv::RunActive);
  }
}

// Exit and the close box during the check of the job's steps, answered No:
// the check goes on and the job runs to its end, the program standing.
TEST_P(BusyJobCheck, TheWaysOutAnsweredNoLeaveTheJobGoingOn) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Exit", [] { press::Accessible(30001); }},
      {"the close box", [] { press::CloseBox(); }},
  };
  bool first = true;
  for (const auto& [way, give] : ways) {
    SCOPED_TRACE(way);
    if (!std::exchange(first, false)) {
      TearDown();
      SetUp();
    }
    RunJobAnd([&] {
      port_->answer = 'N';
      give();
    });
    ExpectAskedAboutTheJob(way, "A simulation is running.\rDo you want to stop it and leave Solvarion?");
    ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting() && !Busy(); }, 60000));
    EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report")) << way;
    EXPECT_TRUE(ui::MainWindow() && ui::MainWindow()->isVisible()) << way;
  }
}

// The question about the job, asked by Exit while the check's progress takes
// the user's input, is the program's own box and takes the mouse: No pressed
// on it keeps the job, which runs to its end. Before, the progress kept the
// input from the box.
TEST_P(BusyJobCheck, TheQuestionAboutTheJobTakesTheMouse) {
  std::string question;
  bool dropped = false;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !question.empty()) return;
    question = box->text().toStdString();
    QAbstractButton* no = box->button(QMessageBox::No);
    if (!no) return;
    QTest::mouseClick(no, Qt::LeftButton, Qt::NoModifier, no->rect().center());
    if (!box->isVisible()) return;
    dropped = true;
    no->click();  // the box is answered all the same: the test goes on
  });
  answerer.start(10);
  RunJobAnd([] {
    // The program's own boxes from here on.
    sv::SetMessagePort(std::make_shared<ui::DesktopMessagePort>());
    press::Accessible(30001);
  });
  answerer.stop();
  sv::SetMessagePort(port_);
  EXPECT_EQ(question, "A simulation is running.\nDo you want to stop it and leave Solvarion?");
  EXPECT_FALSE(dropped) << "the box did not take the mouse";
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting() && !Busy(); }, 60000));
  EXPECT_TRUE(fs::exists(dir_ / "chain-job.rej")) << "the job did not run";
  EXPECT_TRUE(ui::MainWindow() && ui::MainWindow()->isVisible());
}

// Start without ini-file during the check of the job's steps asks about the
// job as during its runs; Yes ends the check: the job does not begin, and
// the program starts afresh with the empty case.
TEST_P(BusyJobCheck, StartWithoutIniFileEndsTheCheckAndStartsAfreshWithoutAJob) {
  RunJobAnd([this] {
    port_->answer = 'Y';
    press::Accessible(30027);
  });
  ASSERT_TRUE(apptest::SpinUntil(
      [] { return !ui::WindowWaiting() && !Busy() && ui::CaseName == "Untitled" && !sv::JobState.JobOpen; }, 60000))
      << "the program did not start afresh";
  ExpectAskedAboutTheJob("Start without ini-file",
                         "A simulation is running.\rDo you want to stop it and start without the ini-file?");
  ExpectNoJobRan("Start without ini-file");
  EXPECT_TRUE(ui::MainWindow() && ui::MainWindow()->isVisible());
}

// Every other menu entry, every tool bar button and Run job, pressed through
// the accessibility interface during the check of the job's steps, is
// refused with a word; the job then runs to its end.
TEST_P(BusyJobCheck, EveryOtherCommandIsRefusedWithAWordAndTheJobRuns) {
  int items = 0, buttons = 0;
  const auto refusedWithAWord = [this](const std::function<void()>& press, const std::string& what) {
    const auto before = port_->status.size();
    press();
    const bool said = apptest::SpinUntil([&] {
      return Has(std::vector<std::string>(port_->status.begin() + static_cast<long>(before), port_->status.end()),
                 busyWord());
    });
    EXPECT_TRUE(said) << what << " said nothing";
  };
  RunJobAnd([&] {
    for (const auto& [id, a] : ui::MainDialog().impl->actions) {
      if (id == 30001 || id == 30027 || !a->isVisible() || !a->isEnabled() || a->menu()) continue;
      ++items;
      refusedWithAWord([id = id] { press::Accessible(id); }, "menu item " + std::to_string(id));
    }
    QToolBar* bar = ui::ToolBarWindow();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
      QWidget* button = bar->widgetForAction(a);
      if (a->isSeparator() || !button || !button->isVisible() || !a->isEnabled()) continue;
      ++buttons;
      refusedWithAWord([button] { press::AccessibleButton(button); }, "tool bar button " + a->toolTip().toStdString());
    }
    QWidget* runJob = ui::DialogTable[154].widget(1055);
    ASSERT_NE(runJob, nullptr);
    refusedWithAWord([runJob] { press::AccessibleButton(runJob); }, "Run job");
  });
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting() && !Busy(); }, 60000));
  EXPECT_GE(items, 20);
  EXPECT_GE(buttons, 5);
  EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report"));
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
}

INSTANTIATE_TEST_SUITE_P(Busy, BusyJobCheck, ::testing::Values(JobCheckHold::StepRead, JobCheckHold::StepVerdict),
                         JobCheckHoldName);
