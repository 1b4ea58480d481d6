// The window after every way a case or a job comes in: each file command of
// the binding table and the start-up brings another case (or job) in after a
// run of a first case with every page visited, and the same list of shown
// states is checked after each. The commands are pressed as the user does;
// a command is a way in when the window took something in (the save
// commands of the same routines are not).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QScrollBar>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../editors/editor_test_support.h"
#include "app/bindings/bindings.h"
#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/arrival.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

std::string Field(int page, int id, int kind = dlg_default) {
  std::string t;
  DLGREADTEXT(DialogTable[page], id, t, kind);
  return sv::Trim(t);
}

int Position(int page, int id) {
  int v = 0;
  DLGREADINT(DialogTable[page], id, v, dlg_position);
  return v;
}

bool Placed(int page, int id) {
  QWidget* w = DialogTable[page].widget(id);
  return w && !w->isHidden();
}

// Every list of the tab pages, with its page.
std::vector<std::pair<int, QAbstractItemView*>> PageLists() {
  std::vector<std::pair<int, QAbstractItemView*>> lists;
  for (int page : PageTemplates)
    if (QWidget* w = DialogTable[page].window())
      for (QAbstractItemView* v : w->findChildren<QAbstractItemView*>()) lists.emplace_back(page, v);
  return lists;
}

// A way in: how to press it, and whether it brings a job.
struct Way {
  std::string what;
  std::function<void()> press;
  bool job = false;
};

class WindowArrivalStates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("arrivalstates", saved_, dir_));
    for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv", "decay-fast.slc", "decay-slow.slc",
                          "decay-job.slj"})
      fs::copy_file(fs::path(SOLVARION_EXAMPLES) / f, dir_ / f, fs::copy_options::overwrite_existing);
    for (int n = 1; n <= 8; ++n)
      fs::copy_file(dir_ / "decay-fast.slc", dir_ / ("recent" + std::to_string(n) + ".slc"),
                    fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    apptest::WaitForRun();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
    SetCommandLine({});
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
    sv::JobState.JobChanged = false;
  }

  // The first case (or, with JOB, the example job) loaded, Analyze pressed
  // and waited for, every page visited, every list and the graph moved away
  // from their starts.
  void RunFirstCaseAndLookEverywhere(bool job) {
    edtest::ChooseFile(dir_ / "ssd-comparison.slc");
    press::Menu(30002);
    if (job) {
      edtest::ChooseFile(dir_ / "decay-job.slj");
      press::Menu(30045);
      ASSERT_TRUE(sv::JobState.JobMode);
      edtest::ChooseFile(dir_ / "ssd-comparison.slc");
      press::Menu(30002);
      ASSERT_FALSE(sv::JobState.JobMode);
      edtest::ChooseFile(dir_ / "decay-job.slj");
      press::Menu(30045);
    }
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
    press::Menu(1013);  // Analyze
    ASSERT_TRUE(apptest::WaitForRun());
    ASSERT_TRUE(sv::GraphicsTable.allocated());
    for (int page : PageTemplates) {
      press::Tab(page);
      if (HasFatalFailure()) return;
    }
    press::Tab(112);
    ASSERT_TRUE(apptest::WaitForRedraw());  // the graph is drawn, its limits shown
    if (auto* zoom = qobject_cast<QAbstractSlider*>(DialogTable[112].widget(1263))) zoom->setValue(2);
    for (auto [page, list] : PageLists()) {
      list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
      list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
    }
    if (auto* formulas = qobject_cast<QAbstractSlider*>(DialogTable[105].widget(1018)))
      formulas->setValue(formulas->maximum());
    press::Tab(107);
    ASSERT_EQ(Field(101, 1011, TabOf(107)), "Report");
  }

  // Nothing of the first case's run is shown; the job controls are shown
  // exactly for a job.
  void ExpectNothingOfBefore(bool job, const apptest::RecordingPort& port) {
    const std::string firstReport = (dir_ / "ssd-comparison.res").string();
    EXPECT_EQ(Field(101, 1011, TabOf(107)), "Text Output");
    EXPECT_EQ(Field(107, 1015), "");
    EXPECT_NE(Field(107, 1208), firstReport);
    EXPECT_FALSE(Placed(101, 1039)) << "Edit text offered";
    EXPECT_FALSE(sv::GraphicsTable.allocated());
    EXPECT_EQ(Field(112, 1267), "");
    EXPECT_EQ(Field(112, 1266), "");
    EXPECT_EQ(Position(112, 1263), 0);
    EXPECT_EQ(Position(112, 1262), 0);
    // The status bar's last word on part 3 (the run said it was completed).
    std::string last;
    for (const std::string& s : port.status)
      if (s.rfind("3:", 0) == 0) last = s.substr(2);
    EXPECT_NE(last, "Simulation completed - see Report");
    EXPECT_EQ(sv::JobState.JobMode, job);
    EXPECT_EQ(Placed(154, 1479), job) << "job list";
    EXPECT_EQ(Placed(154, 1055), job) << "Run job";
    if (QWidget* run = DialogTable[154].widget(1055)) {
      EXPECT_EQ(run->isEnabled(), job && sv::JobState.StepCount >= 1);
    }
    for (auto [page, list] : PageLists()) {
      EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "list of page " << page;
      EXPECT_EQ(list->horizontalScrollBar()->value(), 0) << "list of page " << page;
    }
    EXPECT_EQ(Position(105, 1018), 1) << "reaction formulas";
  }

  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(WindowArrivalStates, EveryWayInShowsNothingOfTheCaseBefore) {
  // The file commands of the main window and the job controls, and the start
  // without settings file, as the binding table binds them; the start-up.
  const std::set<std::string> fileRoutines{"SOLVARIONCASEFILE", "SOLVARIONJOBFILE", "JOB_CONTROL"};
  std::vector<Way> ways;
  for (const BoundControl& b : BoundControls()) {
    const bool fileCommand = fileRoutines.count(b.routine) && (b.templateId == 101 || b.id == 1046);
    const bool restart = b.routine == "SOLVARIONAPPLY" && b.templateId == 101 && b.id == 30027;
    if (!fileCommand && !restart) continue;
    const int page = b.templateId, id = b.id;
    // The job controls' button is there for a job only.
    const bool jobButton = page == 154;
    ways.push_back({b.routine + " " + std::to_string(page) + "/" + std::to_string(id),
                    [page, id] {
                      if (page == 101) press::Menu(id);
                      else {
                        press::Tab(154);
                        press::Click(page, id);
                      }
                    },
                    jobButton});
  }
  ways.push_back({"start-up", [] {
                    SetCommandLine({"solvarion", (dir_ / "decay-fast.slc").string()});
                    TIMERPROCI();
                    SetCommandLine({});
                  }});
  ASSERT_GE(ways.size(), 14u);

  int arrived = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    auto port = apptest::Record();
    port->answer = 'N';
    RunFirstCaseAndLookEverywhere(way.job);
    if (HasFatalFailure()) return;
    for (int n = 1; n <= 8; ++n)
      Settings.RecentCases[static_cast<std::size_t>(n)] = (dir_ / ("recent" + std::to_string(n) + ".slc")).string();
    ShowRecentList();
    // An open dialog brings the other case, a job command's the job; a save
    // dialog writes a file of its own.
    const bool jobFile = way.what.find("SOLVARIONJOBFILE") == 0;
    const fs::path other = jobFile ? dir_ / "decay-job.slj" : dir_ / "decay-fast.slc";
    SetFileChooser([other](bool save, QWidget*, const std::string&, const std::string&, const std::string&) {
      return save ? (dir_ / "saved.scratch").string() : other.string();
    });
    const int before = ArrivalCount();
    way.press();
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J) && !RunBusy(); }));
    apptest::Spin(30);
    if (ArrivalCount() == before) continue;  // a save: nothing came in
    ++arrived;
    const bool job = sv::JobState.JobMode;
    EXPECT_EQ(job, jobFile || way.what.find("JOB_CONTROL") == 0);
    ExpectNothingOfBefore(job, *port);
  }
  // New, Load, the eight recent entries, Load job, New job (menu and
  // button), the start without settings file and the start-up.
  EXPECT_EQ(arrived, 15);
}

// The start without settings file reads the file named on the command line
// again, a case or a job, whatever came in since: the window shows it and
// nothing of what was there before.
TEST_F(WindowArrivalStates, TheStartWithoutSettingsFileShowsOnlyTheFileItReads) {
  const struct {
    const char* what;
    const char* started;  // named on the command line
    const char* loaded;   // brought in since with File > Load or Load job
    bool analyze;
  } rows[] = {
      {"a case, another case analyzed since", "decay-fast.slc", "ssd-comparison.slc", true},
      {"a job, a case loaded since", "decay-job.slj", "ssd-comparison.slc", false},
      {"a case, a job loaded since", "decay-fast.slc", "decay-job.slj", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    auto port = apptest::Record();
    port->answer = 'N';
    const bool job = std::string(row.started).ends_with(".slj");
    SetCommandLine({"solvarion", (dir_ / row.started).string()});
    edtest::ChooseFile(dir_ / row.loaded);
    press::Menu(std::string(row.loaded).ends_with(".slj") ? 30045 : 30002);
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
    if (row.analyze) {
      press::Menu(1013);
      ASSERT_TRUE(apptest::WaitForRun());
      press::Tab(112);
      ASSERT_TRUE(apptest::WaitForRedraw());
      press::Tab(107);
    }
    press::Menu(30027);
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
    apptest::Spin(30);
    SetCommandLine({});
    EXPECT_EQ(sv::JobState.JobMode, job);
    if (job) {
      EXPECT_EQ(sv::Trim(JobName), (dir_ / row.started).string());
      EXPECT_TRUE(sv::JobState.JobOpen);
    } else {
      EXPECT_EQ(sv::Trim(CaseName), (dir_ / row.started).string());
    }
    ExpectNothingOfBefore(job, *port);
    // Run job starts exactly when the page offers it: the job read again.
    if (job) {
      press::Tab(154);
      port->answer = 'N';
      press::Click(154, 1055);
      EXPECT_TRUE(RunBusy());
      ASSERT_TRUE(apptest::WaitForRun());
    }
  }
}
