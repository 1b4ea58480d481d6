#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "../editors/editor_test_support.h"
#include "app/commands/dispatcher.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

std::string Field(int page, int id) {
  std::string t;
  DLGREADTEXT(DialogTable[page], id, t);
  return sv::Trim(t);
}

// Runs the event loop until the run's outcome has been handled (at most 60 s).
bool WaitForRun() {
  QElapsedTimer clock;
  clock.start();
  while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
  return !RunBusy();
}

class RunCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("runcmd", saved_, dir_)); }
  static void TearDownTestSuite() {
    WaitForRun();
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port = apptest::Record();
    sv::StopRequest = false;
  }
  void TearDown() override {
    WaitForRun();
    SetFileChooser({});
    CaseChanged = false;
  }
  // Copies the example and its data file into a fresh folder and loads it.
  // EXTRA goes into the case's integration block.
  fs::path Load(const std::string& tag, const std::string& extra = "") {
    const fs::path d = apptest::TempDir(tag);
    for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
      fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, d / f);
    const fs::path c = d / "ssd-comparison.slc";
    if (!extra.empty()) {
      std::string text = apptest::ReadAll(c.string());
      const std::size_t block = text.find("$INTEGRATION\n");
      text.insert(block + 13, extra);
      std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
    }
    SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    return c;
  }
  // The log as written so far (the channel is closed and opened again to
  // flush it).
  static std::string Log() {
    sv::CH(LogUnit).close();
    std::string text = apptest::ReadAll(ModulePaths.LogFile);
    sv::CH(LogUnit).openAppend(ModulePaths.LogFile);
    return text;
  }
  std::shared_ptr<apptest::RecordingPort> port;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(RunCommand, CompletedRunShowsItsReport) {
  const fs::path c = Load("run_ok");
  ASSERT_TRUE(CaseLoaded);
  const fs::path table = c.parent_path() / "ssd-comparison.tbl";
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_TRUE(RunBusy());
  // A second Go while the first runs does nothing.
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  EXPECT_FALSE(sv::RunActive);
  EXPECT_FALSE(sv::StopRequest);

  const fs::path report = c.parent_path() / "ssd-comparison.res";
  ASSERT_TRUE(fs::exists(report));
  const auto lines = Lines(report);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "----------------- End of Chem ------------------------");
  EXPECT_TRUE(Contains(port->status, "3:Simulation completed - see Report"));
  const std::string log = Log();
  EXPECT_NE(log.find("Analysing " + c.string()), std::string::npos);
  EXPECT_EQ(log.find("Analysing " + c.string()), log.rfind("Analysing " + c.string()));  // one run only
  EXPECT_NE(log.find("- ok -"), std::string::npos);
  EXPECT_EQ(ShownFileName, report.string());
  std::string caption;
  DLGREADTEXT(MainDialog(), 1011, caption, 6);
  EXPECT_EQ(sv::Trim(caption), "Report");
  // The Text Output page shows the report from its start.
  const auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !sv::Trim(l).empty(); });
  ASSERT_NE(first, lines.end());
  EXPECT_NE(Field(107, 1015).find(sv::Trim(*first)), std::string::npos);
  // The unchanged case was not copied and is loaded again afterwards.
  EXPECT_FALSE(fs::exists(c.parent_path() / "ssd-comparison.tmp"));
  EXPECT_TRUE(CaseLoaded);
  EXPECT_EQ(sv::Trim(CaseName), c.string());
  // One SSD command: the header and its line at the end of the table.
  const auto t = Lines(table);
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2].substr(0, 13), "# SSD command");
  EXPECT_EQ(t.back().find("SSD(DF1"), 2u);
  EXPECT_EQ(t.back().size(), 60u);  // the value fills columns 47 to 60
}

// A warning of the run (CONVERT= beside DOSEUNIT=) reaches the log as well
// as the report, within the run's block of the log.
TEST_F(RunCommand, TheRunsWarningsReachTheLog) {
  const fs::path d = apptest::TempDir("run_warn");
  for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
    fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, d / f);
  const fs::path c = d / "ssd-comparison.slc";
  std::string text = apptest::ReadAll(c.string());
  text.insert(text.find("$GRAPHICS"), "$MISCELLANEOUS\nCONVERT = 1.0E-7\nDOSEUNIT = G\n\n");
  std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
  SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_TRUE(CaseLoaded);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  const std::string warning =
      "WARNING: CONVERT= AND DOSEUNIT= ARE BOTH GIVEN: THE CONVERSION FACTOR C IS THE ONE OF CONVERT=; DOSEUNIT= "
      "DOES NOT CHANGE IT";
  const std::string log = Log();
  const std::size_t run = log.rfind("Analysing " + c.string());
  ASSERT_NE(run, std::string::npos);
  const std::size_t at = log.find(warning, run);
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(at, log.find("- ok -", run));
  EXPECT_TRUE(Contains(Lines(d / "ssd-comparison.res"), " C IS THE ONE OF CONVERT=; DOSEUNIT= DOES NOT CHANGE IT"));
}

TEST_F(RunCommand, AChangedCaseRunsAsACopyAndStaysTheUsersCase) {
  const fs::path c = Load("run_tmp");
  ASSERT_TRUE(CaseLoaded);
  const std::string original = apptest::ReadAll(c);
  // The final time edited on the Integration Parameters page.
  DLGPUTTEXT(DialogTable[111], 1027, "4.0E-5");
  CaseChanged = true;
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  // The run read the copy, which holds the edit; the user's file is as it was.
  const fs::path tmp = c.parent_path() / "ssd-comparison.tmp";
  ASSERT_TRUE(fs::exists(tmp));
  EXPECT_NE(apptest::ReadAll(tmp).find("TEND   = 4E-05"), std::string::npos);
  EXPECT_EQ(apptest::ReadAll(c), original);
  EXPECT_TRUE(fs::exists(c.parent_path() / "ssd-comparison.res"));
  EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 4.0E-5);
  // The case is still the user's, by its name and its changed mark.
  EXPECT_EQ(sv::Trim(CaseName), c.string());
  EXPECT_EQ(Field(101, 1006), c.string());
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(Field(101, 1099), "Case file   *");
  const auto state = std::find_if(port->status.rbegin(), port->status.rend(),
                                  [](const std::string& t) { return t.rfind("1:", 0) == 0; });
  ASSERT_NE(state, port->status.rend());
  EXPECT_EQ(*state, "1:Case changed");
  // So Exit, New and Load offer to save it (Cancel keeps everything).
  auto script = edtest::Script({'C', 'C', 'C'});
  EXPECT_FALSE(ExitCommand(MainDialog()));
  SOLVARIONCASEFILE(MainDialog(), 30022, dlg_click);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  const std::string question = "Do you want to save the case file " + c.string();
  ASSERT_EQ(script->asked.size(), 3u);
  EXPECT_EQ(script->asked[0], question + " before leaving?");
  EXPECT_EQ(script->asked[1], question + " before starting a new one?");
  EXPECT_EQ(script->asked[2], question + " before loading another?");
  EXPECT_EQ(sv::Trim(CaseName), c.string());
  EXPECT_TRUE(CaseChanged);
  // Saved, the file holds the edit and the mark goes.
  SetFileChooser([c](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return c.string(); });
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  EXPECT_FALSE(CaseChanged);
  EXPECT_NE(apptest::ReadAll(c).find("TEND   = 4E-05"), std::string::npos);
}

TEST_F(RunCommand, AStoppedRunIsInterrupted) {
  // A largest step of 1E-12 s over 5E-5 s: tens of millions of steps, far
  // more than the run can take before the Stop button is noticed.
  const fs::path c = Load("run_stop", "HMAX = 1.0E-12\n");
  ASSERT_TRUE(CaseLoaded);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(RunBusy());
  // The run starts once the case is read again.
  ASSERT_TRUE(apptest::SpinUntil([&] { return Log().find("Analysing " + c.string()) != std::string::npos; }));
  sv::StopRequest = true;  // the Stop button of the progress dialog
  ASSERT_TRUE(WaitForRun());
  EXPECT_FALSE(Contains(port->status, "3:Simulation completed - see Report"));
  // The user's stop is no error: interrupted, and no error box.
  EXPECT_TRUE(Contains(port->status, "3:Simulation interrupted"));
  EXPECT_NE(Log().find("- aborted -"), std::string::npos);
  EXPECT_FALSE(Contains(port->shown, "Solvarion stopped after error - see Report"));
  EXPECT_FALSE(sv::RunActive);
  const auto lines = Lines(c.parent_path() / "ssd-comparison.res");
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.find("End of Chem") != std::string::npos; }));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l == " Calculation stopped by user"; }));
}

// The case is read again before the run behind the progress dialog, whose
// Stop shows at once; a Stop then ends the reading, no run starts, and the
// case is read whole again.
TEST_F(RunCommand, StopWhileTheCaseIsReadBeforeTheRunStartsNoRun) {
  const fs::path c = Load("run_preread");
  ASSERT_TRUE(CaseLoaded);
  const int reactions = sv::ReactionCount;
  sv::SetProgressPort(std::make_shared<DesktopProgressPort>());  // the dialog the user sees
  struct PortBack {
    ~PortBack() { sv::SetProgressPort(nullptr); }
  } back;
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(RunBusy());
  auto* stop = qobject_cast<QAbstractButton*>(ProgressDialog().widget(1114));
  ASSERT_NE(stop, nullptr);
  ASSERT_TRUE(ProgressDialog().window() && ProgressDialog().window()->isVisible());
  EXPECT_TRUE(stop->isVisible());
  EXPECT_TRUE(stop->isEnabled());
  stop->click();
  ASSERT_TRUE(WaitForRun());
  EXPECT_FALSE(sv::RunActive);
  EXPECT_TRUE(Contains(port->status, "3:Simulation interrupted"));
  EXPECT_EQ(Log().find("Analysing " + c.string()), std::string::npos);
  EXPECT_FALSE(fs::exists(c.parent_path() / "ssd-comparison.res"));
  EXPECT_TRUE(CaseLoaded);
  EXPECT_EQ(sv::ReactionCount, reactions);
  EXPECT_FALSE(ProgressDialog().window() && ProgressDialog().window()->isVisible());
  // Go again runs the case.
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  EXPECT_TRUE(Contains(port->status, "3:Simulation completed - see Report"));
}

TEST_F(RunCommand, RefusalsBeforeARun) {
  // An unchanged new case has nothing to run.
  SetFileChooser([](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return std::string(); });
  SOLVARIONCASEFILE(MainDialog(), 30022, dlg_click);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_EQ(port->shown.back(), "No data to analyze");
  EXPECT_FALSE(RunBusy());
  DLGPUTTEXT(MainDialog(), 1006, "");
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_EQ(port->shown.back(), "No case file available - load or create one");
  // Busy: nothing at all.
  sv::RunActive = true;
  const auto shown = port->shown.size();
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_EQ(port->shown.size(), shown);
  sv::RunActive = false;
  apptest::Spin(30);
}

TEST_F(RunCommand, CaseWithAnEngineErrorStopsWithErrors) {
  // The data file of the comparison is missing: the case loads, the run fails.
  const fs::path c = Load("run_err");
  ASSERT_TRUE(CaseLoaded);
  fs::remove(c.parent_path() / "ssd-comparison.csv");
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  EXPECT_FALSE(Contains(port->status, "3:Simulation completed - see Report"));
  EXPECT_TRUE(Contains(port->status, "3:Simulation stopped with error(s)"));
  EXPECT_NE(Log().find("- stopped with error(s) -"), std::string::npos);
  // A failure still tells the user where to look.
  EXPECT_TRUE(Contains(port->shown, "Solvarion stopped after error - see Report"));
  EXPECT_EQ(ShownFileName, (c.parent_path() / "ssd-comparison.res").string());
}

TEST_F(RunCommand, GoWaitsForTheLibrariansThatFeedTheRun) {
  const fs::path c = Load("run_librarian");
  ASSERT_TRUE(CaseLoaded);
  sv::LibrarianShown(sv::Librarian::Reactions) = true;
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_FALSE(RunBusy());  // refused without a word
  EXPECT_TRUE(port->shown.empty());
  sv::LibrarianShown(sv::Librarian::Reactions) = false;
  sv::LibrarianShown(sv::Librarian::Symbolic) = true;
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  EXPECT_TRUE(RunBusy());
  ASSERT_TRUE(WaitForRun());
  sv::LibrarianShown(sv::Librarian::Symbolic) = false;
  EXPECT_TRUE(fs::exists(c.parent_path() / "ssd-comparison.res"));
}

TEST_F(RunCommand, ThePauseAfterARunKeepsTheWindowResponsive) {
  Load("run_pause");
  ASSERT_TRUE(CaseLoaded);
  // Timed from the press: a late look at the worker's end cannot shorten
  // the pause measured.
  QElapsedTimer sincePress;
  sincePress.start();
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  QElapsedTimer clock;
  clock.start();
  while (!sv::WorkerFinished && clock.elapsed() < 60000) apptest::Spin(5);
  ASSERT_TRUE(sv::WorkerFinished);
  // Once the worker has ended the outcome follows a second later, while
  // timers and events of the window go on being served.
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  tick.start(50);
  ASSERT_TRUE(WaitForRun());
  EXPECT_GE(sincePress.elapsed(), 900);
  // The tick falls due long before the outcome: served while it waits.
  EXPECT_GE(ticks, 1);
  EXPECT_TRUE(Contains(port->status, "3:Simulation completed - see Report"));
}
