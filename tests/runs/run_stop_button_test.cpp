// Stop Calculation during a single run's report, pressed on the progress
// dialog's shown button: the report writers look at the stop, so the button
// stays enabled after the bar is full and a press ends the run interrupted
// at once: its report says so, the other files of the run before are left
// as they were.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "../app/accessible_press.h"
#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_window.h"
#include "app/window/message_port.h"
#include "app/window/status_toolbar.h"
#include "engine/base/messages.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

constexpr const char* kCase = "long-report";

// The files of the case's run in DIR (its own outputs, hidden temporaries
// and lock included) with their contents; the case itself left out.
std::map<std::string, std::string> RunFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& f : fs::directory_iterator(dir)) {
    const std::string name = f.path().filename().string();
    if (name.find(kCase) == std::string::npos || name == std::string(kCase) + ".slc") continue;
    files[name] = apptest::ReadAll(f.path());
  }
  return files;
}

// The window's own progress dialog, as the program shows it, holding the
// worker at the report's first bar update (its first rows written) until
// the test lets it go.
class HeldInTheReport final : public DesktopProgressPort {
 public:
  void putText(int control, const std::string& text) override {
    DesktopProgressPort::putText(control, text);
    if (control == 1020 && text == "Writing report") reporting_ = true;
  }
  void putInt(int control, int value) override {
    DesktopProgressPort::putInt(control, value);
    if (control != 1023 || !reporting_ || QThread::currentThread() == QCoreApplication::instance()->thread()) return;
    hold_.wait();
  }
  bool held() { return hold_.held(); }
  void release() { hold_.release(); }

 private:
  std::atomic<bool> reporting_{false};
  jobtest::ThreadHold hold_;
};

// The ways a user stops a run from its progress dialog.
enum class StopBy { Button, Escape, CloseBox };

class RunStopButton : public jobtest::JobWindowSuite {
 protected:
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    sv::SetProgressPort(nullptr);
  }
  void StopDuringTheReport(StopBy by);
  // Go on the loaded case, held in its report until the progress is released.
  void GoHeldInTheReport(std::shared_ptr<HeldInTheReport>& progress);
};

void RunStopButton::GoHeldInTheReport(std::shared_ptr<HeldInTheReport>& progress) {
  progress = std::make_shared<HeldInTheReport>();
  sv::SetProgressPort(progress);
  press::Menu(1013);  // Go
  ASSERT_TRUE(RunBusy());
  // A minute only guards against a hang: the worker is held in the report.
  ASSERT_TRUE(apptest::SpinUntil([&] { return progress->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(progress->held()) << "the run ended without writing its report";
}

void RunStopButton::StopDuringTheReport(StopBy by) {
  // The first-order decay with a hundred thousand printed steps: a report of
  // about 3.7 MB, held by its progress dialog after its first rows.
  std::string text = apptest::ReadAll(fs::path(SOLVARION_EXAMPLES) / "decay-fast.slc");
  const auto prints = text.find("PRINTS = 4\n");
  ASSERT_NE(prints, std::string::npos);
  text.replace(prints, 11, "PRINTS = 100000\n");
  const fs::path c = dir_ / (std::string(kCase) + ".slc");
  std::ofstream(c, std::ios::binary) << text;
  for (const char* ext : {".res", ".tbl", ".sav"})
    std::ofstream(dir_ / (kCase + std::string(ext)), std::ios::binary) << "the run before's " << ext << "\n";
  const auto before = RunFiles(dir_);

  edtest::ChooseFile(c);
  press::Menu(30002);
  ASSERT_TRUE(CaseLoaded);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  auto port = edtest::Script();
  std::shared_ptr<HeldInTheReport> progress;
  GoHeldInTheReport(progress);
  if (HasFatalFailure()) return;
  QCoreApplication::sendPostedEvents();  // what the worker put before it was held is shown
  QWidget* dialog = ProgressDialog().window();
  ASSERT_TRUE(dialog && dialog->isVisible());
  if (by == StopBy::Button) {
    press::Click(108, 1114);  // Stop Calculation: a greyed button fails here
  } else if (by == StopBy::Escape) {
    QTest::keyClick(dialog, Qt::Key_Escape);
  } else {
    dialog->close();
  }
  // The progress stays while the run ends: the user keeps seeing the work.
  EXPECT_TRUE(ProgressDialog().window() && ProgressDialog().window()->isVisible());
  progress->release();
  ASSERT_TRUE(apptest::WaitForRun());

  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation interrupted"), port->status.end());
  // A stop the user asked for is no error: no box waits for an answer.
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  // The report is the stopped run's, cut at the stop and saying so; the
  // graphics table and the save file of the run before are left as they
  // were; no temporary or lock is left.
  auto after = RunFiles(dir_);
  const std::string report = after[std::string(kCase) + ".res"];
  EXPECT_NE(report.find("\n Calculation stopped by user\n"), std::string::npos) << report.substr(report.size() > 400 ? report.size() - 400 : 0);
  // Ended within a few rows of the stop, not at the report's end.
  EXPECT_LT(report.size(), 3'700'000u / 10);
  after.erase(std::string(kCase) + ".res");
  auto kept = before;
  kept.erase(std::string(kCase) + ".res");
  std::string names;
  for (const auto& [name, content] : after) names += " " + name + " (" + std::to_string(content.size()) + " bytes)";
  EXPECT_TRUE(after == kept) << names;
  EXPECT_FALSE(sv::RunActive);
}

TEST_F(RunStopButton, AStopDuringTheReportEndsTheRunAtOnceAndKeepsTheOldFiles) {
  StopDuringTheReport(StopBy::Button);
}

// Escape and the close box of the progress stop the run as its button does,
// instead of taking its window away and leaving the run going unseen.
TEST_F(RunStopButton, EscapeOnTheProgressStopsTheRunAsTheButtonDoes) { StopDuringTheReport(StopBy::Escape); }

TEST_F(RunStopButton, TheProgressCloseBoxStopsTheRunAsTheButtonDoes) { StopDuringTheReport(StopBy::CloseBox); }

// Loads the fast decay case printing 100,000 rows, through the menu, and
// waits for the load's page refresh.
void LoadDecayWithManyPrints(const fs::path& dir) {
  const fs::path c = dir / (std::string(kCase) + ".slc");
  std::string text = apptest::ReadAll(fs::path(SOLVARION_EXAMPLES) / "decay-fast.slc");
  const auto prints = text.find("PRINTS = 4\n");
  ASSERT_NE(prints, std::string::npos);
  text.replace(prints, 11, "PRINTS = 100000\n");
  std::ofstream(c, std::ios::binary) << text;
  edtest::ChooseFile(c);
  press::Menu(30002);
  ASSERT_TRUE(CaseLoaded);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
}

// A page's field typed into during the run is told it is not taken (the run
// reads the case as it was), and the run's end shows the case's value again:
// never a typed value shown and then dropped without a word.
TEST_F(RunStopButton, AFieldTypedDuringTheRunIsToldItIsNotTaken) {
  LoadDecayWithManyPrints(dir_);
  if (HasFatalFailure()) return;
  press::Tab(111);
  auto* field = qobject_cast<QLineEdit*>(DialogTable[111].widget(1027));
  ASSERT_NE(field, nullptr);
  const QString before = field->text();
  auto port = edtest::Script();
  std::shared_ptr<HeldInTheReport> progress;
  GoHeldInTheReport(progress);
  if (HasFatalFailure()) return;
  press::TypeAndLeave(DialogTable[111], 1027, "5E-4");
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Please wait: a simulation is running"),
            port->status.end());
  progress->release();
  ASSERT_TRUE(apptest::WaitForRun());
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(field->text().toStdString(), before.toStdString());
  EXPECT_FALSE(sv::CaseChanged);
}

// Every menu entry and tool bar button but Exit and Start without ini-file
// (which ask about the run), the editor's choice and the help, pressed through the accessibility interface
// while the run is held, is greyed or refused with a word; none does
// nothing without one. Before, New and Load Solvarion case, Save Solvarion
// case as, New Solvarion Job and Load Solvarion job said nothing.
TEST_F(RunStopButton, EveryOtherCommandDuringTheRunIsRefusedWithAWord) {
  LoadDecayWithManyPrints(dir_);
  if (HasFatalFailure()) return;
  auto port = edtest::Script();
  std::shared_ptr<HeldInTheReport> progress;
  GoHeldInTheReport(progress);
  if (HasFatalFailure()) return;
  const std::string word = "3:Please wait: a simulation is running";
  const auto refusedWithAWord = [&](const std::function<void()>& give, const std::string& what) {
    const auto before = port->status.size();
    give();
    EXPECT_NE(std::find(port->status.begin() + static_cast<long>(before), port->status.end(), word), port->status.end())
        << what << " said nothing";
  };
  int items = 0;
  for (const auto& [id, a] : MainDialog().impl->actions) {
    // The choice of the editor and the help touch neither the case nor the
    // run: they act.
    if (id == 30001 || id == 30027 || id == 30020 || id == 1156) continue;
    if (!a->isVisible() || !a->isEnabled() || a->menu()) continue;
    ++items;
    refusedWithAWord([id = id] { press::Accessible(id); }, "menu item " + std::to_string(id) + " " + a->text().toStdString());
  }
  QToolBar* bar = ToolBarWindow();
  ASSERT_NE(bar, nullptr);
  for (QAction* a : bar->actions()) {
    QWidget* button = bar->widgetForAction(a);
    if (a->isSeparator() || !button || !button->isVisible() || !a->isEnabled()) continue;
    refusedWithAWord([button] { press::AccessibleButton(button); }, "tool bar button " + a->toolTip().toStdString());
  }
  EXPECT_GE(items, 20);
  progress->release();
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(CaseLoaded);
}

}  // namespace
