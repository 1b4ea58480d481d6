// Every command of the main window while a job runs (its thread held during
// a run or between two runs, by a latch the test opens) and Run job while a
// case runs: pressed through the real widgets and through the accessibility
// interface, each is refused with a word, or (Exit, the close box, Start
// without ini-file) asks whether to stop the run first (the stop signals,
// which ask nothing: closing_busy_work_test.cpp); none does nothing
// without a word, none hangs, and the job goes on to its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../app/accessible_press.h"
#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_template.h"
#include "app/dialogs/dialog_window.h"
#include "app/window/status_toolbar.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using jobtest::HoldingProgress;
using jobtest::WaitForJob;

constexpr const char* kWord = "3:Please wait: a simulation is running";
constexpr const char* kStopQuestion = "A simulation is running.";

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }


// The window's progress dialog, holding the job's thread twice: at the
// first update of bar BAR in run RUN for each hold, until the test lets
// that hold go.
class HoldingTwice final : public DesktopProgressPort {
 public:
  struct At {
    int run, bar;
  };
  HoldingTwice(At first, At second) : at_{first, second} {}
  void putInt(int control, int value) override {
    DesktopProgressPort::putInt(control, value);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return;
    for (int k = 0; k < 2; ++k)
      if (control == at_[k].bar && sv::JobCurrentStep.load() == at_[k].run) holds_[k].wait();
  }
  bool held(int k) { return holds_[k].held(); }
  void release(int k) { holds_[k].release(); }
  void releaseAll() {
    for (auto& h : holds_) h.release();
  }

 private:
  std::array<At, 2> at_;
  std::array<jobtest::ThreadHold, 2> holds_;
};

// The user's port, recording, whose status texts show in the status bar as
// the program's own port shows them.
class ShowingPort final : public apptest::RecordingPort {
 public:
  void setStatusText(int part, const std::string& text) override {
    apptest::RecordingPort::setStatusText(part, text);
    SetStatusPart(part, text);
  }
};

// Some part of the status bar shows TEXT.
bool StatusBarShows(const std::string& text) {
  QStatusBar* bar = StatusBarWindow();
  if (!bar) return false;
  for (QLabel* label : bar->findChildren<QLabel*>())
    if (label->isVisible() && label->text() == QString::fromLatin1(text.c_str())) return true;
  return false;
}

class JobBusyCommands : public jobtest::JobWindowSuite {
 protected:
  void TearDown() override {
    if (held_) held_->release();
    JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
  }
  // File > Load job of the example job and Run job pressed on the
  // Identification page; the job's thread held in run RUN at the first
  // update of bar BAR.
  void RunJobHeld(int run, int bar) {
    edtest::ChooseFile(dir_ / "decay-job.slj");
    press::Menu(30045);
    ASSERT_TRUE(JobState.JobOpen);
    held_ = std::make_shared<HoldingProgress>(run, bar);
    sv::SetProgressPort(held_);
    apptest::ShowTab(154);
    press::Click(154, 1055);
    ASSERT_TRUE(jobtest::JobBusy());
    ASSERT_TRUE(apptest::SpinUntil([this] { return held_->held() || !jobtest::JobBusy(); }, 60000));
    ASSERT_TRUE(held_->held()) << "the job ended before it was held";
  }
  // GIVE says the word (and asks nothing).
  void ExpectRefusedWithAWord(const std::function<void()>& give, const std::string& what) {
    const auto status = port_->status.size();
    const auto asked = port_->asked.size();
    give();
    // A push button pressed through the accessibility interface clicks a
    // moment later (as its animated press ends).
    const bool said = apptest::SpinUntil([&] {
      return Has(std::vector<std::string>(port_->status.begin() + static_cast<long>(status), port_->status.end()), kWord);
    });
    EXPECT_TRUE(said) << what << " said nothing";
    EXPECT_EQ(port_->asked.size(), asked) << what << " asked " << port_->asked.back();
  }
  // GIVE asks whether to stop the run (the answer No keeps it going).
  void ExpectAskedToStop(const std::function<void()>& give, const std::string& what) {
    const auto asked = port_->asked.size();
    give();
    ASSERT_EQ(port_->asked.size(), asked + 1) << what << " asked nothing";
    EXPECT_EQ(port_->asked.back().rfind(kStopQuestion, 0), 0u) << what << ": " << port_->asked.back();
    EXPECT_TRUE(jobtest::JobBusy()) << what << " ended the run";
  }
  // Every command of the main window, each through the accessibility
  // interface and, where the user reaches it with the mouse, the mouse.
  void GiveEveryCommand() {
    int items = 0, buttons = 0;
    for (const auto& [id, a] : MainDialog().impl->actions) {
      // The choice of the editor and the help touch neither the case nor
      // the run: they act.
      if (id == 30020 || id == 1156 || !a->isVisible() || !a->isEnabled() || a->menu()) continue;
      const std::string what = "menu item " + std::to_string(id) + " " + a->text().toStdString();
      ++items;
      if (id == 30001 || id == 30027) ExpectAskedToStop([id = id] { press::Accessible(id); }, what);
      else ExpectRefusedWithAWord([id = id] { press::Accessible(id); }, what);
    }
    QToolBar* bar = ToolBarWindow();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions()) {
      QWidget* button = bar->widgetForAction(a);
      if (a->isSeparator() || !button || !button->isVisible() || !a->isEnabled()) continue;
      ++buttons;
      const std::string what = "tool bar button " + a->toolTip().toStdString();
      ExpectRefusedWithAWord([button] { press::AccessibleButton(button); }, what);
      ExpectRefusedWithAWord([button] { QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center()); },
                             what + " (mouse)");
    }
    // Every accelerator key of a command, given to the main window (the
    // others move, search or copy within the page shown, a run or none).
    const DialogTemplate* t = LoadedTemplate(101);
    ASSERT_NE(t, nullptr);
    int keys = 0;
    for (const auto& accelerator : t->accelerators) {
      const QKeySequence key(QString::fromLatin1(accelerator.keys.c_str()));
      if (key.isEmpty() || (accelerator.command != 1013 && accelerator.command != 30018 && accelerator.command != 30005))
        continue;
      ++keys;
      const QKeyCombination k = key[0];
      const auto give = [k] {
        // As the user types them: into the main window, made active.
        MainWindow()->activateWindow();
        apptest::SpinUntil([] { return QApplication::activeWindow() == MainWindow(); }, 1000);
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : MainWindow();
        QTest::keyClick(to, k.key(), k.keyboardModifiers());
      };
      const std::string what = "key " + accelerator.keys + " (" + std::to_string(accelerator.command) + ")";
      ExpectRefusedWithAWord(give, what);
    }
    EXPECT_GE(keys, 4);
    QWidget* runJob = DialogTable[154].widget(1055);
    ASSERT_NE(runJob, nullptr);
    ExpectRefusedWithAWord([] { press::Click(154, 1055); }, "Run job");
    ExpectRefusedWithAWord([runJob] { press::AccessibleButton(runJob); }, "Run job (accessibility)");
    ExpectAskedToStop([] { press::CloseBox(); }, "the close box");
    // The stop signals stop the work without a question: ClosingBusyWork.
    EXPECT_GE(items, 20);
    EXPECT_GE(buttons, 5);
  }
  std::shared_ptr<HoldingProgress> held_;
  std::shared_ptr<apptest::RecordingPort> port_ = apptest::Record();
};

// As the job begins (its thread holds the copy of run 1 just written, the
// window answering meanwhile), during run 3 and between runs 1 and 2 every
// command is refused with a word or asks about the run; the job then ends
// completed.
TEST_F(JobBusyCommands, EveryCommandDuringAJobIsRefusedWithAWordOrAsksAboutTheRun) {
  struct Case {
    const char* when;
    int run, bar;
  };
  for (const Case c : {Case{"as the job begins", 1, 1019}, Case{"during run 3", 3, 1023},
                       Case{"between runs 1 and 2", 2, 1019}}) {
    SCOPED_TRACE(c.when);
    port_ = apptest::Record();  // No to every question
    fs::remove(dir_ / "decay-job.rej");
    RunJobHeld(c.run, c.bar);
    if (HasFatalFailure()) return;
    GiveEveryCommand();
    held_->release();
    ASSERT_TRUE(WaitForJob());
    EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report"));
    EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
    EXPECT_TRUE(fs::exists(dir_ / "decay-job.rej"));
    EXPECT_FALSE(sv::RunActive);
    EXPECT_TRUE(MainWindow() && MainWindow()->isVisible());
  }
}

// During a case run (Analyze, its worker held in the run) every command is
// refused with a word or asks about the run, as during a job; the run then
// ends completed.
TEST_F(JobBusyCommands, EveryCommandDuringACaseRunIsRefusedWithAWordOrAsksAboutTheRun) {
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  const auto run = std::make_shared<jobtest::HeldRunProgress>();
  sv::SetProgressPort(run);
  apptest::ShowTab(154);
  press::Menu(1013);  // Analyze
  ASSERT_TRUE(apptest::SpinUntil([&] { return run->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(run->held());
  GiveEveryCommand();
  run->release();
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report"));
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_FALSE(sv::RunActive);
  EXPECT_TRUE(MainWindow() && MainWindow()->isVisible());
}

// During a case run begun from the Graphics Output page (its Colours and
// lines and Refresh shown, the run before drawn), every page the user clicks shows
// only its own buttons in the row below the tabs; the run ends as ever.
TEST_F(JobBusyCommands, EveryPageShowsOnlyItsOwnButtonsDuringARun) {
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  press::Menu(30002);
  ASSERT_TRUE(CaseLoaded);
  press::Menu(1013);  // a run first: its graph shows on the page
  ASSERT_TRUE(apptest::WaitForRun());
  press::Tab(112);
  ASSERT_TRUE(apptest::SpinUntil([] {
    QWidget* colours = MainDialog().widget(1537);
    return colours && colours->isVisible();
  })) << "the graph page shows no Colours and lines";
  const auto run = std::make_shared<jobtest::HeldRunProgress>();
  sv::SetProgressPort(run);
  press::Menu(1013);  // Analyze
  ASSERT_TRUE(apptest::SpinUntil([&] { return run->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(run->held());
  // The row's buttons and the page each belongs to.
  const std::vector<std::pair<int, std::vector<int>>> owners = {
      {1537, {112}}, {1152, {112}}, {1153, {112}}, {1073, {112, 105}}, {1039, {107}}};
  for (int page : PageTemplates) {
    if (TabOf(page) == 0) continue;
    press::Tab(page);
    for (const auto& [button, pages] : owners) {
      if (std::find(pages.begin(), pages.end(), page) != pages.end()) continue;
      QWidget* w = MainDialog().widget(button);
      EXPECT_FALSE(w && w->isVisible()) << "button " << button << " stays on the page " << page;
    }
  }
  run->release();
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report"));
}

// Run job while a case runs (Go on the Identification page, the job loaded)
// is refused with a word, through the mouse and the accessibility
// interface; the case's run ends as ever and no job starts.
TEST_F(JobBusyCommands, RunJobDuringACaseRunIsRefusedWithAWord) {
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  fs::remove(dir_ / "decay-job_1.tmp");
  const auto run = std::make_shared<jobtest::HeldRunProgress>();
  sv::SetProgressPort(run);
  apptest::ShowTab(154);
  press::Menu(1013);  // Analyze
  ASSERT_TRUE(apptest::SpinUntil([&] { return run->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(run->held());
  QWidget* runJob = DialogTable[154].widget(1055);
  ASSERT_NE(runJob, nullptr);
  ExpectRefusedWithAWord([] { press::Click(154, 1055); }, "Run job");
  ExpectRefusedWithAWord([runJob] { press::AccessibleButton(runJob); }, "Run job (accessibility)");
  run->release();
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(Has(port_->status, "3:Simulation completed - see Report"));
  EXPECT_FALSE(fs::exists(dir_ / "decay-job_1.tmp")) << "a job started";
  EXPECT_FALSE(jobtest::JobBusy());
}

// The word of a command refused during a job of short steps stays seen in
// the status bar while the next run begins (its "Simulating ..." does not
// cover it), and the job's outcome replaces it at the end. Before, the next
// run's text replaced it within milliseconds.
TEST_F(JobBusyCommands, TheWordOfARefusedCommandStaysSeenWhileTheNextRunBegins) {
  struct Case {
    const char* command;
    HoldingTwice::At given, seen;
    std::function<void()> give;
  };
  const auto analyzeButton = [] {
    QToolBar* bar = ToolBarWindow();
    for (QAction* a : bar->actions())
      if (a->text() == "Analyze") return bar->widgetForAction(a);
    return static_cast<QWidget*>(nullptr);
  };
  const std::vector<Case> cases = {
      {"the tool bar's Analyze (mouse), during run 2", {2, 1023}, {3, 1023},
       [&] {
         QWidget* b = analyzeButton();
         ASSERT_NE(b, nullptr);
         QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
       }},
      {"Ctrl+F5, between runs 1 and 2", {2, 1019}, {3, 1023},
       [] {
         MainWindow()->activateWindow();
         apptest::SpinUntil([] { return QApplication::activeWindow() == MainWindow(); }, 1000);
         QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : MainWindow();
         QTest::keyClick(to, Qt::Key_F5, Qt::ControlModifier);
       }},
      {"Run job (mouse), during run 3", {3, 1023}, {4, 1023}, [] { press::Click(154, 1055); }},
      {"File > Load case (accessibility), during run 1", {1, 1023}, {2, 1023}, [] { press::Accessible(30002); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto port = std::make_shared<ShowingPort>();
    sv::SetMessagePort(port);
    port_ = port;
    edtest::ChooseFile(dir_ / "decay-job.slj");
    press::Menu(30045);
    ASSERT_TRUE(JobState.JobOpen);
    const auto held = std::make_shared<HoldingTwice>(c.given, c.seen);
    sv::SetProgressPort(held);
    struct LetGo {
      std::shared_ptr<HoldingTwice> h;
      ~LetGo() { h->releaseAll(); }
    } letGo{held};
    apptest::ShowTab(154);
    press::Click(154, 1055);
    ASSERT_TRUE(apptest::SpinUntil([&] { return held->held(0) || !jobtest::JobBusy(); }, 60000));
    ASSERT_TRUE(held->held(0)) << "the job ended before it was held";
    c.give();
    ASSERT_TRUE(apptest::SpinUntil([] { return StatusBarShows("Please wait: a simulation is running"); }))
        << "the command said nothing";
    const auto told = port->status.size();
    held->release(0);
    ASSERT_TRUE(apptest::SpinUntil([&] { return held->held(1) || !jobtest::JobBusy(); }, 60000));
    ASSERT_TRUE(held->held(1)) << "the job ended before the next run";
    EXPECT_TRUE(Has(std::vector<std::string>(port->status.begin() + static_cast<long>(told), port->status.end()),
                    "3:Simulating ..."))
        << "no run began meanwhile";
    EXPECT_TRUE(StatusBarShows("Please wait: a simulation is running")) << "the word was covered: "
                                                                        << StatusPartText(3);
    held->release(1);
    ASSERT_TRUE(WaitForJob());
    EXPECT_TRUE(StatusBarShows("Simulation completed - see Report")) << StatusPartText(3);
  }
}

// Start without ini-file during a job, answered Yes, stops the job first (its
// thread let go as the stop comes) and starts afresh: nothing waits for
// ever, the job ends interrupted, without a result table.
TEST_F(JobBusyCommands, StartWithoutIniFileDuringAJobStopsItFirst) {
  port_ = apptest::Record();
  fs::remove(dir_ / "decay-job.rej");
  RunJobHeld(2, 1023);
  if (HasFatalFailure()) return;
  port_->answer = 'Y';
  QTimer opener;
  QObject::connect(&opener, &QTimer::timeout, [this] {
    if (sv::StopRequest) held_->release();
  });
  opener.start(5);
  press::Accessible(30027);
  ASSERT_TRUE(apptest::SpinUntil([] { return !jobtest::JobBusy() && CaseName == "Untitled"; }));
  opener.stop();
  ASSERT_FALSE(port_->asked.empty());
  EXPECT_EQ(port_->asked.front().rfind(kStopQuestion, 0), 0u) << port_->asked.front();
  EXPECT_TRUE(Has(port_->status, "3:Simulation interrupted"));
  EXPECT_FALSE(fs::exists(dir_ / "decay-job.rej"));
  EXPECT_FALSE(JobState.JobOpen);
  EXPECT_FALSE(sv::RunActive);
  EXPECT_TRUE(MainWindow() && MainWindow()->isVisible());
}

}  // namespace
