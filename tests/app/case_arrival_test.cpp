// One reset when a case arrives (start-up, Load, New, Load job, Save as),
// the recent-file list holding only the user's files, the changed mark,
// the status and the Exit question agreeing, and a case read only in part
// never saved, whichever way it came: each pressed as the user does.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../editors/editor_test_support.h"
#include "../runs/job_window_support.h"
#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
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

bool Shown(int page, int id) {
  QWidget* w = DialogTable[page].widget(id);
  return w && w->isVisible();
}

bool Enabled(int page, int id) {
  QWidget* w = DialogTable[page].widget(id);
  return w && w->isEnabled();
}

int Position(int page, int id) {
  int v = 0;
  DLGREADINT(DialogTable[page], id, v, dlg_position);
  return v;
}

// The example FILE copied into DIR, with the line starting with FROM (when
// given) replaced by TO.
fs::path Example(const fs::path& dir, const std::string& file, const std::string& from = "", const std::string& to = "") {
  std::ifstream in(fs::path(SOLVARION_EXAMPLES) / file, std::ios::binary);
  std::string text, line;
  while (std::getline(in, line)) text += (!from.empty() && line.rfind(from, 0) == 0 ? to : line) + "\n";
  const fs::path p = dir / file;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  return p;
}

std::string LastStatus(const std::vector<std::string>& status, int part) {
  const std::string prefix = std::to_string(part) + ":";
  for (auto it = status.rbegin(); it != status.rend(); ++it)
    if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
  return "";
}

// The example first-case.slc as NAME in DIR; CUT: with a comment line of 1100
// characters after RE5 (line 18), where the reading stops.
fs::path FirstCase(const fs::path& dir, const std::string& name, bool cut) {
  std::ifstream in(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", std::ios::binary);
  std::string text, line;
  while (std::getline(in, line)) {
    text += line + "\n";
    if (cut && line.rfind("RE5:", 0) == 0) text += "!" + std::string(1100, 'z') + "\n";
  }
  const fs::path p = dir / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  return p;
}

std::string Refusal(const fs::path& cut) {
  return "Only part of the case file " + cut.string() +
         " was read: line 18 is too long\rMend the file and load it again: the part read is not the whole case";
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

int ListCount(int page, int id) {
  int n = 0;
  DLGREADINT(DialogTable[page], id, n, dlg_itemcount);
  return n;
}

// The case CUT has just arrived: its first five reactions are shown. Then the
// final time is typed anew (a changed case), and Save as and Go are pressed:
// no file dialog opens, the refusal names the file, nothing is written or
// run, and the file keeps every byte.
void ExpectThePartIsNeverSaved(const fs::path& cut, apptest::RecordingPort& port) {
  const std::string before = apptest::ReadAll(cut);
  EXPECT_FALSE(CaseLoaded);
  EXPECT_EQ(ListCount(105, 1012), 5);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  apptest::ShowTab(111);
  press::Type(111, 1027, "2E-4");
  apptest::ShowTab(154);
  ASSERT_TRUE(CaseChanged);

  int dialogs = 0;
  SetFileChooser([&dialogs, cut](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    ++dialogs;
    return cut.string();
  });
  port.shown.clear();
  press::Menu(30005);  // File > Save as
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(Contains(port.shown, Refusal(cut))) << (port.shown.empty() ? "" : port.shown.back());
  EXPECT_TRUE(CaseChanged);

  port.shown.clear();
  press::Menu(1013);  // Analyze
  EXPECT_FALSE(RunBusy());
  EXPECT_TRUE(Contains(port.shown, Refusal(cut))) << (port.shown.empty() ? "" : port.shown.back());
  fs::path copy = cut;
  EXPECT_FALSE(fs::exists(copy.replace_extension(".tmp")));
  EXPECT_FALSE(fs::exists(copy.replace_extension(".res")));
  EXPECT_EQ(apptest::ReadAll(cut), before);
  SetFileChooser({});
}

}  // namespace

// ---- Start-up with a case ----

class StartUpWithACase : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("startcase");
    EmptyCaseWarningDelayMs = 0;
  }
  void TearDown() override {
    CaseChanged = false;
    if (MainWindow()) ExitCommand(MainDialog());
    ShutDown();
    SetCommandLine({});
    EmptyCaseWarningDelayMs = 1000;
    CaseLoaded = false;
  }
  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
};

TEST_F(StartUpWithACase, TheGraphicsSetupShowsTheOptionsOfItsCommand) {
  const fs::path c = Example(dir, "first-case.slc", "PLOT", "PLOT (TIME; PE1, PE2: MARK, GRID)");
  SetCommandLine({"solvarion", c.string()});
  ASSERT_TRUE(StartUp((dir / "solvarion").string()));
  ASSERT_TRUE(apptest::WaitForStartUp());
  ASSERT_TRUE(CaseLoaded);
  apptest::ShowTab(143);
  EXPECT_TRUE(edtest::Checked(DialogTable[143], 1151));
  EXPECT_TRUE(edtest::Checked(DialogTable[143], 1150));
  press::Click(143, 1219);  // Logarithmic y-axis
  const std::string command = sv::Trim(sv::PlotCommandList(1));
  EXPECT_NE(command.find("YLOG"), std::string::npos) << command;
  EXPECT_NE(command.find("MARK"), std::string::npos) << command;
  EXPECT_NE(command.find("GRID"), std::string::npos) << command;
}

// A case whose reading stops early (a line too long), named on the command
// line: the part read is shown, but never saved.
TEST_F(StartUpWithACase, ACaseReadOnlyInPartIsShownButNeverSaved) {
  const fs::path cut = FirstCase(dir, "cut.slc", true);
  SetCommandLine({"solvarion", cut.string()});
  ASSERT_TRUE(StartUp((dir / "solvarion").string()));
  ASSERT_TRUE(apptest::WaitForStartUp());
  ExpectThePartIsNeverSaved(cut, *port);
}

// ---- Cases that arrive, and the changed mark ----

class CaseArrival : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("arrival", saved_, dir_)); }
  static void TearDownTestSuite() {
    jobtest::WaitForJob();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  void SetUp() override {
    port = apptest::Record();
    port->answer = 'N';  // a changed case before is not saved
  }
  void TearDown() override {
    jobtest::WaitForJob();
    SetFileChooser({});
    CaseChanged = false;
    sv::JobState.JobChanged = false;
  }
  // File > Load of PATH.
  void Load(const fs::path& path) { press::LoadCase(path); }
  void Copy(const std::vector<std::string>& files) {
    for (const auto& f : files) fs::copy_file(fs::path(SOLVARION_EXAMPLES) / f, dir_ / f, fs::copy_options::overwrite_existing);
  }
  std::shared_ptr<apptest::RecordingPort> port;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

TEST_F(CaseArrival, LoadJobForgetsTheLastCasesResultsAndEntersTheFirstPage) {
  Copy({"ssd-comparison.slc", "ssd-comparison.csv", "decay-job.slj", "decay-fast.slc", "decay-slow.slc"});
  Load(dir_ / "ssd-comparison.slc");
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  ASSERT_EQ(Field(101, 1011, 6), "Report");
  apptest::ShowTab(112);
  ASSERT_TRUE(sv::GraphicsTable.allocated());
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  EXPECT_EQ(Field(101, 1011, 6), "Text Output");
  EXPECT_EQ(ShownTab(), 1);
  EXPECT_EQ(CurrentTab, 1);
  EXPECT_FALSE(sv::GraphicsTable.allocated());
  for (int id : {1271, 1272}) EXPECT_FALSE(Shown(112, id)) << id;
  for (int id : {1267, 1266}) EXPECT_EQ(Field(112, id), "") << id;
}

TEST_F(CaseArrival, NewLeavesNoDateAndLoadOffersNoEditingOfAnEmptyPage) {
  Copy({"first-case.slc", "isotope-decay-chain.slc"});
  Load(dir_ / "first-case.slc");
  EXPECT_EQ(Field(101, 1052), "Dated");
  EXPECT_NE(Field(101, 1007), "");
  press::Menu(30022);  // New: a case without a file has no date
  EXPECT_EQ(Field(101, 1007), "");

  // The case file shown for editing, then another case loaded: its page is
  // empty and offers no editing.
  Load(dir_ / "first-case.slc");
  press::Menu(30008);
  ASSERT_TRUE(Shown(101, 1039));
  Load(dir_ / "isotope-decay-chain.slc");
  apptest::ShowTab(107);
  EXPECT_EQ(Field(107, 1015), "");
  EXPECT_FALSE(Shown(101, 1039));
}

TEST_F(CaseArrival, DropFileAndTheDataFileListFollowTheCase) {
  Copy({"ssd-comparison.slc", "ssd-comparison.csv", "first-case.slc"});
  Load(dir_ / "ssd-comparison.slc");
  apptest::ShowTab(143);
  press::Row(143, 1155, 1);
  ASSERT_TRUE(Enabled(143, 1041));
  Load(dir_ / "first-case.slc");
  apptest::ShowTab(143);
  EXPECT_FALSE(Enabled(143, 1041));

  // Saved into another folder: the list names the data file from there.
  Load(dir_ / "ssd-comparison.slc");
  apptest::ShowTab(143);
  const std::vector<std::string> before = edtest::Items(143, 1155);
  ASSERT_EQ(before.size(), 1u);
  fs::create_directories(dir_ / "elsewhere");
  edtest::ChooseFile(dir_ / "elsewhere" / "moved.slc");
  press::Menu(30005);
  ASSERT_TRUE(fs::exists(dir_ / "elsewhere" / "moved.slc"));
  const std::vector<std::string> after = edtest::Items(143, 1155);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[0]);
  const std::string written = apptest::ReadAll(dir_ / "elsewhere" / "moved.slc");
  const std::string name = sv::Trim(sv::DataFileList.FileName(1));
  EXPECT_NE(written.find(name), std::string::npos) << name;
  EXPECT_NE(after[0].find(name), std::string::npos) << after[0] << " / " << name;
}

TEST_F(CaseArrival, TheFormulasOfTheNextCaseStartAtItsFirstReaction) {
  Copy({"water-gamma-steady.slc", "isotope-decay-chain.slc"});
  Load(dir_ / "water-gamma-steady.slc");
  apptest::ShowTab(105);
  // The bar's range comes with the formulas' drawing, late on a loaded machine.
  ASSERT_TRUE(apptest::WaitForRedraw());
  auto* bar = qobject_cast<QScrollBar*>(DialogTable[105].widget(1018));
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  QTest::keyClick(bar, Qt::Key_End);
  ASSERT_GT(Position(105, 1018), 30);
  Load(dir_ / "isotope-decay-chain.slc");
  apptest::ShowTab(105);
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(Position(105, 1018), 1);
}

TEST_F(CaseArrival, TheRecentListHoldsOnlyTheFilesTheUserOpenedOrSaved) {
  Copy({"decay-job.slj", "decay-fast.slc", "decay-slow.slc"});
  fs::copy_file(dir_ / "decay-fast.slc", dir_ / "mine.slc", fs::copy_options::overwrite_existing);
  for (auto& r : Settings.RecentCases) r.clear();
  Load(dir_ / "mine.slc");
  // A changed case runs as a copy.
  apptest::ShowTab(111);
  press::Type(111, 1027, "3");
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  apptest::ShowTab(154);
  press::Click(154, 1055);  // Run job: 2 steps, 2 cycles
  ASSERT_TRUE(jobtest::WaitForJob());
  std::vector<std::string> entries;
  for (int n = 1; n <= 8; ++n)
    if (!Settings.RecentCases[static_cast<std::size_t>(n)].empty()) entries.push_back(Settings.RecentCases[static_cast<std::size_t>(n)]);
  EXPECT_EQ(entries, (std::vector<std::string>{(dir_ / "decay-job.slj").string(), (dir_ / "mine.slc").string()}));
  // The File menu shows them, and no empty entry.
  for (int n = 1; n <= 8; ++n) {
    QAction* a = DlgMenuAction(MainDialog(), 30008 + n);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->isVisible(), n <= 2) << n;
  }
  // So does the settings file written at the next load.
  Load(dir_ / "mine.slc");
  const std::string ini = apptest::ReadAll(ModulePaths.SettingsFile);
  EXPECT_EQ(ini.find(".tmp"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("decay-fast"), std::string::npos) << ini;
}

TEST_F(CaseArrival, AnEditorChangeIsTheChangeTheStatusTellsOf) {
  Copy({"first-case.slc"});
  Load(dir_ / "first-case.slc");
  apptest::ShowTab(143);
  port->answer = 'Y';  // remove the plot command
  press::Click(143, 1044);
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(Field(101, 1099), "Case file   *");
  EXPECT_EQ(LastStatus(port->status, 1), "Case changed");
}

TEST_F(CaseArrival, LookingAtThePlotCommandsChangesNothing) {
  Copy({"first-case.slc"});
  const fs::path c = Example(dir_, "first-case.slc", "PLOT",
                             "PLOT (TIME; PE1, PE2: MARK, GRID)\nPLOT (TIME; PE3, PE4: XLOG)");
  Load(c);
  apptest::ShowTab(143);
  const std::vector<std::string> commands{sv::Trim(sv::PlotCommandList(1)), sv::Trim(sv::PlotCommandList(2))};
  // The arrow of the plot number.
  auto* spin = qobject_cast<QSpinBox*>(DialogTable[143].widget(1218));
  ASSERT_NE(spin, nullptr);
  ASSERT_TRUE(spin->isVisible() && spin->isEnabled());
  QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, QPoint(spin->width() - 4, 3));
  apptest::WaitForRedraw();
  EXPECT_EQ(Position(143, 1218), 2);
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(Field(101, 1099), "Case file");

  // Edit plot left with Escape.
  edtest::ModalDriver driver({[](DialogObject& d) { QTest::keyClick(d.window(), Qt::Key_Escape); }});
  press::Click(143, 30023);
  EXPECT_EQ(driver.shown(), 1);
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(Field(101, 1099), "Case file");
  EXPECT_EQ(sv::Trim(sv::PlotCommandList(1)), commands[0]);
  EXPECT_EQ(sv::Trim(sv::PlotCommandList(2)), commands[1]);
}

// The same case arriving by File > Load, by the recent list (a file loaded
// before and damaged since) and as the case of a job's step.
TEST_F(CaseArrival, ACaseReadOnlyInPartByLoadIsShownButNeverSaved) {
  Load(FirstCase(dir_, "whole.slc", false));
  const fs::path cut = FirstCase(dir_, "cut.slc", true);
  edtest::ChooseFile(cut);
  port->shown.clear();
  press::Menu(30002);
  ASSERT_FALSE(port->shown.empty());
  EXPECT_EQ(port->shown.front().rfind("Input line too long:\rLine 18: 1101 characters", 0), 0u) << port->shown.front();
  ExpectThePartIsNeverSaved(cut, *port);
}

TEST_F(CaseArrival, ACaseReadOnlyInPartByTheRecentListIsShownButNeverSaved) {
  const fs::path recent = FirstCase(dir_, "recent.slc", false);
  Load(recent);
  Load(FirstCase(dir_, "whole.slc", false));
  ASSERT_EQ(Settings.RecentCases[2], recent.string());
  FirstCase(dir_, "recent.slc", true);
  press::Menu(30010);
  ExpectThePartIsNeverSaved(recent, *port);
}

TEST_F(CaseArrival, ACaseReadOnlyInPartByLoadJobIsShownButNeverSaved) {
  const fs::path cut = FirstCase(dir_, "step.slc", true);
  const fs::path job = dir_ / "cut-job.slj";
  std::ofstream(job) << "$Solvarion Job\n$Job List\nSTEP 1\nTSTART 0\nDURATION 1E-4\nCASEFILE ./step.slc\n"
                        "$Output control\nCYCLES=1\n$End Job\n";
  Load(FirstCase(dir_, "whole.slc", false));
  edtest::ChooseFile(job);
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  ExpectThePartIsNeverSaved(cut, *port);
}
