// Every command of the main window while it loads a case or a job: the
// commands that end or reset the program stop the load first and then act
// (never waiting inside the load for its end), Stop, the progress dialog's
// close box and Escape stop it, the main window's close box acts as Exit,
// and every other command is refused with a word. A load is no simulation:
// nothing asks about one. Each read is held by a latch the test opens, and
// the commands are pressed through the real widgets and through the
// accessibility interface (which reaches the menu past the modal progress).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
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

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/services.h"
#include "app/window/case_read_wait.h"
#include "app/window/check_wait.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/window_waits.h"
#include "app_test_support.h"
#include "chain_case.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "window_press.h"

namespace fs = std::filesystem;
namespace sv = solvarion;
namespace ui = solvarion::ui;

namespace {

constexpr int kSpecies = 300;
constexpr const char* Busy = "3:Please wait: a case is being loaded";

using apptest::WriteChain;

// The menu item ID of the main window pressed through the accessibility
// interface, as a screen reader or voice control presses it: it reaches the
// item also while a modal dialog takes the mouse and the keys. A greyed
// item does nothing.
void PressAccessible(int id) {
  QAction* a = ui::DlgMenuAction(ui::MainDialog(), id);
  ASSERT_NE(a, nullptr) << "menu item " << id;
  for (QObject* holder : a->associatedObjects()) {
    QList<QAction*> items;
    if (auto* menu = qobject_cast<QMenu*>(holder)) items = menu->actions();
    else if (auto* bar = qobject_cast<QMenuBar*>(holder)) items = bar->actions();
    else continue;
    QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(holder);
    ASSERT_NE(owner, nullptr);
    QAccessibleInterface* item = owner->child(static_cast<int>(items.indexOf(a)));
    ASSERT_NE(item, nullptr) << "menu item " << id;
    ASSERT_NE(item->actionInterface(), nullptr);
    ASSERT_FALSE(item->state().disabled) << "menu item " << id << " is greyed";
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return;
  }
  FAIL() << "menu item " << id << " is in no menu";
}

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

// Runs BODY inside the program's own message loop (RunMessageLoop), as the
// program runs: the Exit BODY gives ends that loop as it ends the program's,
// and the process is left ready for the next start. False when the program
// did not end within a minute.
bool RunProgramUntilItEnds(const std::function<void()>& body) {
  bool late = false;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    late = true;
    QCoreApplication::exit(1);
  });
  QTimer::singleShot(0, qApp, [&] {
    body();
    watchdog.start(60000);
  });
  ui::RunMessageLoop();
  return !late;
}

// The busy state: a case load, or a job load of two steps.
enum class Load { Case, Job };

// Ends with the program: one program per test.
class BusyCommands : public ::testing::TestWithParam<Load> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("busy", saved_, dir_));
    port_ = apptest::Record();
    sv::SetProgressPort(std::make_shared<ui::DesktopProgressPort>());
    latch_ = std::make_shared<ui::ReadLatch>();
    sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
    WriteChain(dir_ / "chain.slc", kSpecies);
    std::ofstream(dir_ / "chain-job.slj", std::ios::binary)
        << "$Solvarion Job\n Two steps\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  1.0000000E+00\n"
        << "CASEFILE ./chain.slc\nSTEP 2\nTSTART  1.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE ./chain.slc\n"
        << "$Graphics\n$Output control\nCYCLES=1\n$End Job\n";
  }
  void TearDown() override {
    if (latch_) latch_->open();
    apptest::SpinUntil([] { return !ui::WindowWaiting(); });
    sv::SetCaseReadPort(nullptr);
    sv::SetProgressPort(nullptr);
    ui::SetFileChooser({});
    sv::CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  // Loads the case or the job through the File menu; ACT is done once,
  // inside the load, when the read is held and READY holds; the read goes on
  // after it.
  void LoadAnd(const std::function<bool()>& ready, const std::function<void()>& act) {
    const fs::path file = dir_ / (GetParam() == Load::Case ? "chain.slc" : "chain-job.slj");
    ui::SetFileChooser(
        [file](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return file.string(); });
    bool done = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (done || !latch_->holding() || !ready()) return;
      done = true;
      act();
      latch_->open();
    });
    timer.start(5);
    press::Menu(GetParam() == Load::Case ? 30002 : 30045);
    timer.stop();
    ASSERT_TRUE(done) << "the load ended before the command was given";
  }
  bool Loaded() const {
    return GetParam() == Load::Case ? sv::CaseLoaded && sv::ReactionCount == kSpecies - 1 : sv::JobState.JobOpen;
  }
  bool Ended() const { return !ui::MainWindow() || !ui::MainWindow()->isVisible(); }
  // GIVE, given inside the load once READY holds, stops the load, and the
  // program ends as Exit ends it (nothing was changed: nothing is asked).
  void ExpectTheLoadStoppedAndTheProgramEnded(const std::function<bool()>& ready, const std::function<void()>& give) {
    EXPECT_TRUE(RunProgramUntilItEnds([&] { LoadAnd(ready, give); }));
    EXPECT_TRUE(Ended()) << "the program did not end";
    EXPECT_FALSE(AskedAboutARun(port_->asked));
    EXPECT_TRUE(port_->asked.empty()) << port_->asked.front();
    EXPECT_FALSE(ui::WindowWaiting());
    EXPECT_FALSE(sv::RunActive);
    EXPECT_EQ(latch_->reads("chain.slc"), 1) << "the load went on";
    EXPECT_FALSE(Loaded()) << "the load went on to its end";
  }

  fs::path dir_;
  ui::SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
  std::shared_ptr<ui::ReadLatch> latch_;
};

}  // namespace

// File > Exit through the accessibility interface while the progress shows:
// the load stops, and the program ends as Exit ends it (nothing was changed:
// nothing is asked). Before, Exit asked about a simulation and waited inside
// the load for ever.
TEST_P(BusyCommands, ExitStopsTheLoadAndLeaves) {
  ExpectTheLoadStoppedAndTheProgramEnded(StopShown, [] { PressAccessible(30001); });
}

// The main window's close box (a close of the window, as the window manager
// and the session's end give it) acts as Exit, while the progress shows and
// as soon as the read is held (before the progress shows). Before, the close
// was kept until the read was over.
TEST_P(BusyCommands, TheCloseBoxStopsTheLoadAndLeaves) {
  ExpectTheLoadStoppedAndTheProgramEnded(StopShown, [] { press::CloseBox(); });
}

TEST_P(BusyCommands, TheCloseBoxAtTheReadsStartStopsTheLoadAndLeaves) {
  ExpectTheLoadStoppedAndTheProgramEnded([] { return true; }, [] { press::CloseBox(); });
}

// Start without ini-file the same way: the load stops, and the program starts
// afresh with the empty case.
TEST_P(BusyCommands, StartWithoutIniFileStopsTheLoadAndStartsAfresh) {
  LoadAnd(StopShown, [] { PressAccessible(30027); });
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting() && !sv::RunActive; }));
  ASSERT_TRUE(apptest::SpinUntil([] { return ui::CaseName == "Untitled"; }));
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_FALSE(Ended());
  EXPECT_EQ(latch_->reads("chain.slc"), 1);
  EXPECT_FALSE(sv::JobState.JobOpen);
}

// Stop and Escape on the progress dialog stop the load: the
// empty case stays (the job before, none, stays), the stop is told and
// logged as a stop.
TEST_P(BusyCommands, StopAndEscapeOfTheProgressStopTheLoad) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"Stop",
       [] {
         QWidget* stop = ui::ProgressDialog().widget(1114);
         QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
       }},
      {"Escape", [] { QTest::keyClick(ui::ProgressDialog().window(), Qt::Key_Escape); }},
  };
  for (const auto& [way, press] : ways) {
    latch_ = std::make_shared<ui::ReadLatch>();
    sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
    port_->status.clear();
    port_->shown.clear();
    LoadAnd(StopShown, press);
    EXPECT_EQ(latch_->reads("chain.slc"), 1) << way;
    EXPECT_FALSE(Loaded()) << way;
    EXPECT_TRUE(Has(port_->status, "3:Loading stopped")) << way;
    EXPECT_TRUE(port_->shown.empty()) << way << ": " << port_->shown.front();
    EXPECT_FALSE(sv::RunActive) << way;
    EXPECT_FALSE(sv::StopRequest) << way;
    EXPECT_FALSE(Ended()) << way;
  }
  // The log tells the stop, never a failure.
  const std::string log = apptest::ReadAll(ui::ModulePaths.LogFile);
  EXPECT_EQ(log.find("Loading failed"), std::string::npos) << log;
}

// Every other menu entry, pressed through the accessibility interface while
// the progress shows, is refused with a word; the load goes on to its end.
TEST_P(BusyCommands, EveryOtherCommandIsRefusedWithAWord) {
  std::vector<int> items;
  LoadAnd(StopShown, [&] {
    for (const auto& [id, a] : ui::MainDialog().impl->actions) {
      if (id == 30001 || id == 30027 || !a->isVisible() || !a->isEnabled() || a->menu()) continue;
      items.push_back(id);
      const auto before = port_->status.size();
      PressAccessible(id);
      EXPECT_TRUE(Has(std::vector<std::string>(port_->status.begin() + static_cast<long>(before), port_->status.end()),
                      Busy))
          << "menu item " << id << " said nothing";
    }
  });
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::WindowWaiting(); }, 60000));
  EXPECT_GE(items.size(), 20u);
  EXPECT_TRUE(Loaded()) << "a refused command stopped the load";
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_FALSE(Ended());
}

INSTANTIATE_TEST_SUITE_P(Load, BusyCommands, ::testing::Values(Load::Case, Load::Job),
                         [](const ::testing::TestParamInfo<Load>& i) { return i.param == Load::Case ? "Case" : "Job"; });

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
    const std::string real = (fs::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
    std::ofstream(dir_ / "held-check", std::ios::binary)
        << "#!/bin/sh\nwhile [ ! -e '" << (dir_ / "open").string() << "' ]; do sleep 0.01; done\nexec '" << real
        << "' \"$@\"\n";
    fs::permissions(dir_ / "held-check", fs::perms::owner_all);
    sv::UseCaseCheckerProgram((dir_ / "held-check").string());
    real_ = real;
  }
  void TearDown() override {
    std::ofstream(dir_ / "open").put('\n');
    sv::UseCaseCheckerProgram(real_);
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
      auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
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
  std::string real_;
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
// progress shows: the check is cancelled and the program ends.
TEST_F(BusyCheck, ExitCancelsTheCheckAndLeaves) {
  EXPECT_TRUE(RunProgramUntilItEnds([this] { LoadAnd([](QProgressDialog&) { PressAccessible(30001); }); }));
  EXPECT_TRUE(!ui::MainWindow() || !ui::MainWindow()->isVisible()) << "the program did not end";
  EXPECT_FALSE(AskedAboutARun(port_->asked));
  EXPECT_FALSE(Has(port_->status, "3:The run refuses this case - see the log"));
}

// A command refused while the check's progress shows is told so, and the
// word goes with the wait: after the check the status bar no longer says
// "Please wait".
TEST_F(BusyCheck, TheWordOfARefusedCommandGoesWithTheWait) {
  LoadAnd([this](QProgressDialog&) {
    PressAccessible(1013);  // Analyze
    EXPECT_TRUE(Has(port_->status, "3:Please wait: the case is being checked"));
    std::ofstream(dir_ / "open").put('\n');
  });
  EXPECT_TRUE(sv::CaseLoaded);
  std::string last;
  for (const std::string& s : port_->status)
    if (s.starts_with("3:")) last = s;
  EXPECT_FALSE(last.starts_with("3:Please wait")) << last;
}
