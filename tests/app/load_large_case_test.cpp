// A large case opened with File > Load: it is read on a thread of its own
// while the window goes on (its timers tick, it paints); after a moment the
// progress dialog shows, modal, with its Stop; a Stop leaves the empty case,
// never a part of the case, and the window takes the next case as usual.
// Each read is held at its start by a latch the test opens, so the test acts
// while the read is in progress however fast the machine reads.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/dialogs/dialog_window.h"
#include "app/services/services.h"
#include "app/window/case_read_wait.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "chain_case.h"
#include "case/case_document.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "window_press.h"

namespace fs = std::filesystem;
namespace sv = solvarion;
namespace ui = solvarion::ui;

namespace {

// A first-order chain A1 -> A2 -> ... -> AN: its long lists are shown
// without holding their items.
constexpr int kSpecies = 80000;

using apptest::WriteChain;

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

QWidget* StopButton() { return ui::ProgressDialog().widget(1114); }

bool StopShown() {
  QWidget* w = ui::ProgressDialog().window();
  QWidget* stop = StopButton();
  return w && w->isVisible() && stop && stop->isVisible() && stop->isEnabled();
}

// Acts once, from the window's event loop, as soon as a read waits at the
// latch and READY holds; then lets the read (and every read after) go on.
class WhileHeld {
 public:
  WhileHeld(ui::ReadLatch& latch, std::function<bool()> ready, std::function<void()> act)
      : latch_(latch), ready_(std::move(ready)), act_(std::move(act)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (done_ || !latch_.holding() || !ready_()) return;
      done_ = true;
      act_();
      latch_.open();
    });
    timer_.start(5);
  }
  bool done() const { return done_; }

 private:
  ui::ReadLatch& latch_;
  std::function<bool()> ready_;
  std::function<void()> act_;
  QTimer timer_;
  bool done_ = false;
};

void ClickStop() {
  QWidget* stop = StopButton();
  QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
}

class LoadLargeCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("loadlarge", saved_, dir_));
    chain_ = dir_ / "chain.slc";
    WriteChain(chain_, kSpecies);
  }
  static void TearDownTestSuite() {
    ui::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    // The program's own ways of waiting, as the desktop program installs them.
    sv::SetProgressPort(std::make_shared<ui::DesktopProgressPort>());
    latch_ = std::make_shared<ui::ReadLatch>();
    sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
  }
  void TearDown() override {
    sv::SetCaseReadPort(nullptr);
    sv::SetProgressPort(nullptr);
    ui::SetFileChooser({});
  }
  static void Choose(const fs::path& path) {
    ui::SetFileChooser([path](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
      return path.string();
    });
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  std::shared_ptr<ui::ReadLatch> latch_;
  static inline fs::path dir_, chain_;
  static inline ui::SettingsRecord saved_;
};

TEST_F(LoadLargeCase, TheWindowGoesOnWhileTheCaseIsReadAndShowsItsStop) {
  // A timer of the window thread: it ticks only while that thread serves
  // its events.
  int ticksWhileReading = 0;
  bool inputToItAlone = false;
  std::string shownText;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (latch_->holding()) ++ticksWhileReading;
  });
  probe.start(5);
  // Acted on once the read's progress is whole (its window is first made
  // by the progress of a run, without the load's text).
  const auto readShown = [] {
    std::string text;
    ui::DLGREADTEXT(ui::ProgressDialog(), 1020, text);
    return StopShown() && text.rfind("Loading", 0) == 0;
  };
  const WhileHeld seen(*latch_, readShown, [&] {
    // A click on another tab of the main window does nothing meanwhile.
    auto* tabs = dynamic_cast<ui::TabControl*>(ui::MainDialog().widget(1011));
    ASSERT_NE(tabs, nullptr);
    const int before = tabs->bar()->currentIndex();
    const int other = before == 1 ? 2 : 1;
    QTest::mouseClick(tabs->bar(), Qt::LeftButton, Qt::NoModifier, tabs->bar()->tabRect(other).center());
    inputToItAlone = tabs->bar()->currentIndex() == before;
    ui::DLGREADTEXT(ui::ProgressDialog(), 1020, shownText);
  });
  Choose(chain_);
  press::Menu(30002);
  probe.stop();
  EXPECT_TRUE(sv::CaseLoaded);
  EXPECT_EQ(sv::ReactionCount, kSpecies - 1);
  EXPECT_EQ(ui::CaseName, chain_.string());
  EXPECT_GT(ticksWhileReading, 0) << "the window served no event while the case was read";
  EXPECT_TRUE(seen.done()) << "no progress dialog with Stop while the case was read";
  EXPECT_TRUE(inputToItAlone) << "the progress dialog must take the user's input alone";
  EXPECT_EQ(solvarion::Trim(shownText), "Loading Case file [chain.slc]");
  // Over: the dialog is gone, no run counts as active, nothing stopped.
  QWidget* progress = ui::ProgressDialog().window();
  EXPECT_TRUE(!progress || !progress->isVisible());
  EXPECT_FALSE(sv::RunActive);
  EXPECT_FALSE(sv::CaseReadWasStopped());
  EXPECT_TRUE(Contains(port_->status, "2:Case file [chain.slc] loaded"));
}

TEST_F(LoadLargeCase, StopLeavesTheEmptyCaseAndTheNextLoadIsWhole) {
  // A case before: the stopped load does not bring it back (it was
  // offered for saving before the load began), nor leaves a part of the
  // large one.
  const fs::path small = dir_ / "first.slc";
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", small, fs::copy_options::overwrite_existing);
  sv::SetCaseReadPort(ui::MakeCaseReadWait());
  press::LoadCase(small);
  sv::SetCaseReadPort(ui::MakeCaseReadWait(latch_));
  ASSERT_GT(sv::ReactionCount, 0);
  port_->shown.clear();

  const WhileHeld presser(*latch_, StopShown, ClickStop);
  Choose(chain_);
  press::Menu(30002);
  ASSERT_TRUE(presser.done()) << "the read ended before its Stop was shown";
  EXPECT_TRUE(sv::CaseReadWasStopped());
  // The empty case, as after New: no reaction, no concentration, no name,
  // nothing changed and nothing told but the stop.
  EXPECT_EQ(sv::ReactionCount, 0);
  EXPECT_EQ(ui::CaseName, "Untitled");
  std::string field;
  ui::DLGREADTEXT(ui::MainDialog(), 1006, field);
  EXPECT_EQ(solvarion::Trim(field), "Untitled");
  EXPECT_TRUE(sv::CaseLoaded);
  EXPECT_FALSE(sv::CaseChanged);
  EXPECT_TRUE(sv::CaseFileDate.empty());
  EXPECT_TRUE(sv::CaseReadCut.empty());
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_TRUE(Contains(port_->status, "3:Loading stopped"));
  EXPECT_TRUE(Contains(port_->status, "2:Empty case"));
  EXPECT_FALSE(sv::RunActive);
  EXPECT_FALSE(sv::StopRequest);
  QWidget* progress = ui::ProgressDialog().window();
  EXPECT_TRUE(!progress || !progress->isVisible());

  // The window is whole again: the same file loads completely.
  Choose(chain_);
  press::Menu(30002);
  EXPECT_TRUE(sv::CaseLoaded);
  EXPECT_FALSE(sv::CaseReadWasStopped());
  EXPECT_EQ(sv::ReactionCount, kSpecies - 1);
  EXPECT_EQ(ui::CaseName, chain_.string());
}

// Load job of a job whose steps are large: a Stop during a step's read ends
// the job's read at once, tells nothing but the stop, and the job before
// (none here) stays.
TEST_F(LoadLargeCase, StopDuringLoadJobEndsTheJobsReadWithoutAWord) {
  const fs::path job = dir_ / "chain-job.slj";
  std::ofstream(job, std::ios::binary | std::ios::trunc)
      << "$Solvarion Job\n Two large steps\n$Job List\nSTEP 1\nTSTART  0.0000000E+00\nDURATION  1.0000000E+00\n"
      << "CASEFILE ./chain.slc\nSTEP 2\nTSTART  1.0000000E+00\nDURATION  1.0000000E+00\nCASEFILE ./chain.slc\n"
      << "$Graphics\n$Output control\nCYCLES=1\n$End Job\n";
  ASSERT_FALSE(sv::JobState.JobOpen);
  port_->shown.clear();
  port_->status.clear();
  const WhileHeld presser(*latch_, StopShown, ClickStop);
  Choose(job);
  press::Menu(30045);
  ASSERT_TRUE(presser.done()) << "the read ended before its Stop was shown";
  EXPECT_EQ(latch_->reads("chain.slc"), 1) << "the second step was read after the Stop";
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_TRUE(Contains(port_->status, "3:Loading stopped"));
  EXPECT_FALSE(sv::JobState.JobOpen);
  EXPECT_FALSE(sv::RunActive);
  EXPECT_FALSE(sv::StopRequest);
}

// The long lists of a large case read their rows as they are drawn: the
// window keeps no item of them (filling tens of thousands of items held the
// window for most of a second after the read). A row scrolled to and
// clicked is the reaction it shows, and going to another page and back
// leaves the list where the user left it.
TEST_F(LoadLargeCase, LongListsShowEveryLineWithoutHoldingItsItems) {
  latch_->open();
  Choose(chain_);
  press::Menu(30002);
  ASSERT_TRUE(sv::CaseLoaded);
  ASSERT_TRUE(apptest::SpinUntil([] { return !ui::TimerPending(ui::TimerProc::J); }));
  for (auto [page, list, rows] : {std::tuple{105, 1012, kSpecies - 1}, std::tuple{109, 1017, kSpecies}}) {
    const ui::ControlRecord* c = ui::DialogTable[page].control(list);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->items.empty()) << page << " holds " << c->items.size() << " items";
    EXPECT_EQ(ui::ListItemCount(*c), rows) << page;
    auto* v = qobject_cast<QAbstractItemView*>(ui::DialogTable[page].widget(list));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->model()->rowCount(), rows) << page;
  }
  std::string item;
  ui::DLGREADTEXT(ui::DialogTable[109], 1017, item, kSpecies);
  EXPECT_NE(item.find("CON(A80000)"), std::string::npos) << item;

  press::Tab(105);
  auto* v = qobject_cast<QAbstractItemView*>(ui::DialogTable[105].widget(1012));
  constexpr int kRow = 50000;
  v->scrollTo(v->model()->index(kRow - 1, 0), QAbstractItemView::PositionAtTop);
  press::Row(105, 1012, kRow);
  int current = 0;
  ui::DLGREADINT(ui::DialogTable[105], 1012, current, ui::dlg_current);
  EXPECT_EQ(current, kRow);
  ui::DLGREADTEXT(ui::DialogTable[105], 1012, item, kRow);
  EXPECT_NE(item.find("Re50000:A50000=A50001"), std::string::npos) << item;
  QWidget* edit = ui::DialogTable[105].widget(1039);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isEnabled()) << "Edit stays greyed after a row was clicked";

  const int top = v->indexAt(QPoint(1, 1)).row();
  const ui::ControlRecord* c = ui::DialogTable[105].control(1012);
  const auto source = c->source;
  press::Tab(109);
  press::Tab(105);
  EXPECT_EQ(v->indexAt(QPoint(1, 1)).row(), top);
  EXPECT_EQ(c->source, source) << "the same reactions were given to the list again";

  // Ctrl+A selects every reaction at once (item by item it held the window
  // for minutes), and Remove then acts on all of them.
  ui::MainWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(ui::MainWindow()));
  v->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), v);
  QTest::keyClick(v, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(c->selection.size(), static_cast<std::size_t>(kSpecies - 1));
  EXPECT_EQ(v->selectionModel()->selectedRows().size(), kSpecies - 1);
  QWidget* remove = ui::DialogTable[105].widget(1070);
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->isEnabled());
}

}  // namespace
