// The one gate before the case is discarded: every command of the binding
// table that replaces or ends the case asks first when it is changed, and
// Cancel keeps the edit; Exit and the close box during a run stop it, join
// its worker and then leave.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include <QTimer>

#include "../editors/editor_test_support.h"
#include "../runs/job_window_support.h"
#include "app/bindings/bindings.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/external_editor.h"
#include "app/window/arrival.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "runs/run_command.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

void CopyExamples(const fs::path& dir) {
  for (const char* f : {"first-case.slc", "decay-job.slj", "decay-fast.slc", "decay-slow.slc"})
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / f, dir / f, fs::copy_options::overwrite_existing);
}

std::string Label() {
  std::string t;
  DLGREADTEXT(MainDialog(), 1099, t);
  return sv::Trim(t);
}

bool Asked(const std::vector<std::string>& asked, const std::string& start) {
  for (const auto& q : asked)
    if (q.rfind(start, 0) == 0) return true;
  return false;
}

// A command of the binding table: template, id and event kind.
struct Command {
  int templateId;
  int id;
  int kind;
  bool operator<(const Command& o) const {
    return std::tie(templateId, id, kind) < std::tie(o.templateId, o.id, o.kind);
  }
};

class CaseGate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("casegate", saved_, dir_));
    CopyExamples(dir_);
  }
  static void TearDownTestSuite() {
    apptest::WaitForRun();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  // Every test starts from the examples as shipped: a test that saves the
  // window's case writes into them, and the next would read its edit.
  void SetUp() override { CopyExamples(dir_); }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
    sv::JobState.JobChanged = false;
  }
  // The case file NAME loaded through File > Load, then its final time
  // typed anew on the Integration Parameters page: a changed case.
  void ChangedCase(std::shared_ptr<apptest::RecordingPort>& port) {
    port->answer = 'N';  // the case before is not saved
    edtest::ChooseFile(dir_ / "first-case.slc");
    press::Menu(30002);
    ASSERT_TRUE(CaseLoaded);
    ASSERT_FALSE(JobState.JobMode);
    ChangeFinalTime();
  }
  // The example job loaded through File > Load job, its present case (the
  // last step's) changed, and step 1 selected in the job list.
  void ChangedJobCase(std::shared_ptr<apptest::RecordingPort>& port) {
    port->answer = 'N';
    edtest::ChooseFile(dir_ / "decay-job.slj");
    press::Menu(30045);
    ASSERT_TRUE(JobState.JobOpen);
    ASSERT_TRUE(JobState.JobMode);
    ChangeFinalTime();
    apptest::ShowTab(154);
    press::Row(154, 1479, 2);
    ASSERT_EQ(JobState.SelectedStep, 1);
  }
  // The final time typed anew; the switch to the Identification page takes
  // the value over.
  void ChangeFinalTime() {
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
    apptest::ShowTab(111);
    press::Type(111, 1027, "2E-4");
    apptest::ShowTab(154);
    ASSERT_TRUE(CaseChanged);
    ASSERT_EQ(Label(), "Case file   *");
    ASSERT_DOUBLE_EQ(sv::RunParameters.TEND, 2E-4);
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(CaseGate, EveryCommandThatReplacesOrEndsTheCaseAsksFirstAndCancelKeepsTheEdit) {
  // Eight cases of the recent list, each a file of its own.
  for (int n = 1; n <= 8; ++n) {
    const fs::path p = dir_ / ("recent" + std::to_string(n) + ".slc");
    fs::copy_file(dir_ / "first-case.slc", p, fs::copy_options::overwrite_existing);
  }
  struct Row {
    Command command;
    const char* what;
    bool job;  // the command acts on a job's case (job controls shown)
    std::function<void()> press;
  };
  const auto menu = [](int id) { return [id] { press::Menu(id); }; };
  const auto button = [](int id) { return [id] { press::Click(154, id); }; };
  const std::vector<Row> rows{
      {{101, 30022, 0}, "New case", false, menu(30022)},
      {{101, 30002, 0}, "Load case", false, menu(30002)},
      {{101, 30009, 0}, "recent 1", false, menu(30009)},
      {{101, 30010, 0}, "recent 2", false, menu(30010)},
      {{101, 30011, 0}, "recent 3", false, menu(30011)},
      {{101, 30012, 0}, "recent 4", false, menu(30012)},
      {{101, 30013, 0}, "recent 5", false, menu(30013)},
      {{101, 30014, 0}, "recent 6", false, menu(30014)},
      {{101, 30015, 0}, "recent 7", false, menu(30015)},
      {{101, 30016, 0}, "recent 8", false, menu(30016)},
      {{101, 1046, 0}, "New job (menu)", false, menu(1046)},
      {{101, 30045, 0}, "Load job", false, menu(30045)},
      {{101, 30027, 0}, "Start without ini-file", false, menu(30027)},
      {{101, 30001, 0}, "Exit", false, menu(30001)},
      {{101, 2, 0}, "close box", false, [] { press::CloseBox(); }},
      {{154, 1046, 0}, "New job (button)", true, button(1046)},
      {{154, 1056, 0}, "Add step", true, button(1056)},
      {{154, 1047, 0}, "Copy step", true, button(1047)},
      {{154, 1054, 0}, "Insert step", true, button(1054)},
      {{154, 1049, 0}, "Edit step", true, button(1049)},
      {{154, 1479, dlg_doubleclick}, "double click on a step", true, [] { press::Row(154, 1479, 2, true); }},
      {{154, 1055, 0}, "Run job", true, button(1055)},
  };
  // Every command of the main window and of the job controls is either one
  // of those or one that keeps the case: a command added to the table must
  // be placed here.
  const std::set<Command> keeping{
      {101, 30005, 0}, {101, 30046, 0}, {101, 1013, 0},  {101, 30018, 0}, {101, 30026, 0}, {101, 30021, 0},
      {101, 30028, 0}, {101, 1014, 0},  {101, 30024, 0}, {101, 30019, 0}, {101, 30008, 0}, {101, 1107, 0},
      {101, 1108, 0},  {101, 1149, 0},  {101, 1146, 0},  {101, 30029, 0}, {101, 30033, 0}, {101, 30034, 0},
      {101, 30041, 0}, {101, 30042, 0}, {101, 30043, 0}, {101, 1152, 0},  {101, 1153, 0},  {101, 1073, 0},
      {101, 30020, 0}, {101, 1156, 0},  {101, 30023, 0}, {101, 1537, 0},
      // Edit text reads the edited file back after its own offer to save
      // the case into that very file.
      {101, 1039, 0},
      {154, 1045, 0},  {154, 1479, dlg_selchange}, {154, 1485, dlg_change}, {154, 1050, 0}};
  std::set<Command> replacing;
  for (const Row& r : rows) replacing.insert(r.command);
  for (const BoundControl& b : BoundControls()) {
    if (b.templateId != 101 && b.templateId != 154) continue;
    const Command c{b.templateId, b.id, b.kind};
    EXPECT_TRUE(replacing.count(c) + keeping.count(c) == 1)
        << b.routine << " " << b.templateId << "/" << b.id << " kind " << b.kind;
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto port = apptest::Record();
    for (int n = 1; n <= 8; ++n) Settings.RecentCases[static_cast<std::size_t>(n)] = (dir_ / ("recent" + std::to_string(n) + ".slc")).string();
    if (r.job) ChangedJobCase(port);
    else ChangedCase(port);
    ShowRecentList();
    if (HasFatalFailure()) return;
    const std::string name = sv::Trim(CaseName);
    // A file dialog, when the command reached one, would pick another case.
    edtest::ChooseFile(dir_ / "recent8.slc");
    port->asked.clear();
    port->answer = 'C';
    r.press();
    apptest::Spin(30);
    EXPECT_FALSE(port->asked.empty());
    EXPECT_TRUE(CaseChanged);
    EXPECT_EQ(Label(), "Case file   *");
    EXPECT_EQ(sv::Trim(CaseName), name);
    EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 2E-4);
    EXPECT_FALSE(RunBusy());
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
  }
}

// A text the run refuses, typed and not yet left: every command that would
// offer a save first judges it, says so once and stops, asking nothing (a
// save offered then would only refuse it again).
TEST_F(CaseGate, ARefusedTypedValueEndsEveryCommandThatOffersASaveBeforeItsQuestion) {
  struct Row {
    const char* what;
    std::function<void()> press;
  };
  const auto menu = [](int id) { return [id] { press::Menu(id); }; };
  const std::vector<Row> rows{
      {"New case", menu(30022)},       {"Load case", menu(30002)},
      {"recent 1", menu(30009)},       {"New job (menu)", menu(1046)},
      {"Load job", menu(30045)},       {"Start without ini-file", menu(30027)},
      {"Exit", menu(30001)},           {"close box", [] { press::CloseBox(); }},
  };
  fs::copy_file(dir_ / "first-case.slc", dir_ / "recent1.slc", fs::copy_options::overwrite_existing);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto port = apptest::Record();
    Settings.RecentCases[1] = (dir_ / "recent1.slc").string();
    ChangedCase(port);
    ShowRecentList();
    if (HasFatalFailure()) return;
    const std::string name = sv::Trim(CaseName), job = sv::Trim(JobName);
    apptest::ShowTab(111);
    press::TypeOver(DialogTable[111], 1027, "1,5E-4");
    if (HasFatalFailure()) return;
    edtest::ChooseFile(dir_ / "decay-fast.slc");
    port->asked.clear();
    port->shown.clear();
    port->answer = 'Y';
    r.press();
    apptest::Spin(30);
    EXPECT_TRUE(port->asked.empty()) << port->asked.front();
    ASSERT_EQ(port->shown.size(), 1u);
    EXPECT_NE(port->shown.front().find("1,5E-4"), std::string::npos) << port->shown.front();
    EXPECT_EQ(sv::Trim(CaseName), name);
    EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 2E-4);
    EXPECT_EQ(sv::Trim(JobName), job);
    ASSERT_NE(MainWindow(), nullptr);
    EXPECT_TRUE(MainWindow()->isVisible());
    // The field is left as the user sets it right, for the next row.
    press::TypeAndLeave(DialogTable[111], 1027, "2E-4");
  }
}

// A pair of values the run refuses, kept on its page (more irradiation
// prints than prints): New job, which saves the case in any event, says so
// once and asks nothing; Load may still leave the case unsaved.
TEST_F(CaseGate, APairKeptOnAPageIsSaidOnceByNewJobAndTheCaseMayStillBeLeft) {
  auto port = apptest::Record();
  port->answer = 'N';
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "water-gamma-steady.slc", dir_ / "pair.slc",
                fs::copy_options::overwrite_existing);
  edtest::ChooseFile(dir_ / "pair.slc");
  press::Menu(30002);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  apptest::ShowTab(117);
  port->shown.clear();
  press::TypeAndLeave(DialogTable[117], 1067, "10");
  ASSERT_EQ(port->shown.size(), 1u);
  ASSERT_EQ(port->shown[0].rfind("RADPRS MUST NOT EXCEED PRINTS", 0), 0u) << port->shown[0];
  const std::string job = sv::Trim(JobName);
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  port->shown.clear();
  port->asked.clear();
  port->answer = 'Y';
  press::Menu(1046);
  apptest::Spin(30);
  EXPECT_TRUE(port->asked.empty()) << port->asked.front();
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_EQ(port->shown[0].rfind("RADPRS MUST NOT EXCEED PRINTS", 0), 0u) << port->shown[0];
  EXPECT_EQ(sv::Trim(CaseName), (dir_ / "pair.slc").string());
  EXPECT_EQ(sv::Trim(JobName), job);
  // No to the save: the other case comes in.
  port->answer = 'N';
  edtest::ChooseFile(dir_ / "first-case.slc");
  press::Menu(30002);
  EXPECT_EQ(sv::Trim(CaseName), (dir_ / "first-case.slc").string());
}

TEST_F(CaseGate, StartWithoutIniFileSavesTheChangedCaseFirst) {
  auto port = apptest::Record();
  ChangedCase(port);
  if (HasFatalFailure()) return;
  const fs::path saved = dir_ / "kept.slc";
  // Yes, and the Save as dialog cancelled: the case stays as it is.
  port->answer = 'Y';
  SetFileChooser([](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return std::string(); });
  port->asked.clear();
  press::Menu(30027);
  EXPECT_TRUE(Asked(port->asked, "Do you want to save the case file " + (dir_ / "first-case.slc").string()));
  EXPECT_TRUE(CaseChanged);
  EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 2E-4);
  // Yes and a name: the case is written, then the program starts afresh.
  edtest::ChooseFile(saved);
  press::Menu(30027);
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_NE(apptest::ReadAll(saved).find("TEND   = 2E-04"), std::string::npos);  // its line as written, the new value
  EXPECT_FALSE(CaseChanged);
}

namespace {

// Exit ends the program: one program per test.
class ExitDuringARun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(apptest::StartProgram("exitrun", saved_, dir_));
    CopyExamples(dir_);
  }
  void TearDown() override {
    apptest::WaitForRun();
    SetFileChooser({});
    CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  fs::path dir_;
  SettingsRecord saved_;
};

}  // namespace

TEST_F(ExitDuringARun, ExitDuringGoAsksStopsTheRunAndLeaves) {
  auto port = edtest::Script({'N'});
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  press::Menu(30002);
  ASSERT_TRUE(CaseLoaded);
  apptest::ShowTab(111);
  press::Type(111, 1027, "3");
  ASSERT_TRUE(CaseChanged);
  const std::string before = apptest::ReadAll(dir_ / "decay-fast.slc");

  // No: the run goes on, and so does the program.
  port->answers = {'N'};
  press::Menu(1013);
  ASSERT_TRUE(RunBusy());
  press::Menu(30001);
  EXPECT_TRUE(edtest::Has(port->asked, "A simulation is running.\rDo you want to stop it and leave Solvarion?"));
  ASSERT_NE(MainWindow(), nullptr);
  ASSERT_TRUE(apptest::WaitForRun());

  // Yes: the run stops, its worker is joined and its report completed, then
  // the changed case is offered (No), and the program ends.
  port->answers = {'Y', 'N'};
  port->asked.clear();
  press::Menu(1013);
  ASSERT_TRUE(RunBusy());
  press::Menu(30001);
  ASSERT_EQ(port->asked.size(), 2u);
  EXPECT_EQ(port->asked[0], "A simulation is running.\rDo you want to stop it and leave Solvarion?");
  EXPECT_EQ(port->asked[1], "Do you want to save the case file " + (dir_ / "decay-fast.slc").string() + " before leaving?");
  EXPECT_FALSE(RunBusy());
  EXPECT_FALSE(sv::RunActive);
  EXPECT_FALSE(WorkerThread.thread.joinable());
  EXPECT_TRUE(MainWindow() == nullptr || !MainWindow()->isVisible());
  // The report ends with the run's end line or the engine's stop, never
  // halfway; the user's file is as it was.
  const std::string report = apptest::ReadAll(dir_ / "decay-fast.res");
  EXPECT_TRUE(report.find("End of Chem") != std::string::npos || report.find("ERROR") != std::string::npos) << report;
  EXPECT_EQ(apptest::ReadAll(dir_ / "decay-fast.slc"), before);
  // The stop was asked for: no error box waited for an answer.
  EXPECT_FALSE(edtest::Has(port->shown, "Solvarion stopped after error - see Report"));
}

TEST_F(ExitDuringARun, TheCloseBoxDuringAJobStopsTheJobAndLeaves) {
  auto port = edtest::Script({'N', 'N', 'N'});
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  apptest::ShowTab(154);
  port->answers = {'N', 'N', 'N'};
  // The job is held in its first run until the stop comes.
  const auto progress = std::make_shared<jobtest::HoldingProgress>(1);
  sv::SetProgressPort(progress);
  press::Click(154, 1055);
  ASSERT_TRUE(RunBusy());
  ASSERT_TRUE(apptest::SpinUntil([&] { return progress->held() || !RunBusy(); }, 60000));
  ASSERT_TRUE(progress->held());
  QTimer opener;
  QObject::connect(&opener, &QTimer::timeout, [&] {
    if (sv::StopRequest) progress->release();
  });
  opener.start(5);
  port->asked.clear();
  port->answers = {'Y', 'N', 'N'};
  press::CloseBox();
  opener.stop();
  progress->release();
  sv::SetProgressPort(nullptr);
  ASSERT_FALSE(port->asked.empty());
  EXPECT_EQ(port->asked[0], "A simulation is running.\rDo you want to stop it and leave Solvarion?");
  EXPECT_FALSE(RunBusy());
  EXPECT_FALSE(TimerPending(TimerProc::JobPoll));
  EXPECT_FALSE(WorkerThread.thread.joinable());
  EXPECT_TRUE(MainWindow() == nullptr || !MainWindow()->isVisible());
  // The job report is closed with its last line.
  const std::vector<std::string> lines = edtest::FileLines(dir_ / "decay-job.res");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "---------");
  // The stop was asked for: the job was interrupted, and no error box came.
  EXPECT_TRUE(edtest::Has(lines, "Job interrupted, no result table"));
  EXPECT_FALSE(edtest::Has(port->shown, "Solvarion stopped after error - see Report"));
}

// The case file shown on the Text Output page changes on disk while the
// window holds edits of its own: the watch asks about reading it again and
// then passes the gate, which says that the window's changes are lost. Cancel
// keeps them; No reads the file changed outside and the changes go.
TEST_F(CaseGate, AReadAfterAnOutsideChangeAsksFirstAndCancelKeepsTheEdit) {
  auto port = edtest::Script();
  std::shared_ptr<apptest::RecordingPort> recording = port;
  ChangedCase(recording);
  if (HasFatalFailure()) return;
  const fs::path file = dir_ / "first-case.slc";
  const auto changeOutside = [&](const std::string& line) {
    std::ofstream(file, std::ios::app) << line << "\n";
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10));
  };
  const int arrivals = ArrivalCount();
  press::Menu(30008);  // Show original Case file: the watch starts
  ASSERT_TRUE(TimerPending(TimerProc::U));
  changeOutside("* changed outside");
  port->asked.clear();
  port->answers = {'Y', 'C'};
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::U); }));
  apptest::Spin(30);
  ASSERT_EQ(port->asked.size(), 2u);
  EXPECT_EQ(port->asked[0], "The casefile has been modified outside Solvarion");
  EXPECT_EQ(port->asked[1], "Do you want to save the case file " + file.string() +
                                " before it is read again? The changes made in the window are lost otherwise");
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(Label(), "Case file   *");
  EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 2E-4);
  EXPECT_EQ(ArrivalCount(), arrivals);

  // No to the save: the file as changed outside comes in.
  apptest::ShowTab(154);
  press::Menu(30008);
  ASSERT_TRUE(TimerPending(TimerProc::U));
  changeOutside("* changed outside again");
  port->asked.clear();
  port->answers = {'Y', 'N'};
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::U); }));
  apptest::Spin(30);
  EXPECT_EQ(port->asked.size(), 2u);
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(Label(), "Case file");
  EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 1E-4);
  EXPECT_GT(ArrivalCount(), arrivals);
  EXPECT_EQ(sv::Trim(CaseName), file.string());
}

// A load that fails leaves a window that tells the truth: one message for
// the failure, the path and the status of what the document holds, and no
// run of a case that was not read (for a name that does not exist, for a
// file with an input error, by File > Load and by the watch's reading).
TEST_F(CaseGate, AFailedLoadNamesWhatIsShownAndRunsNothing) {
  const fs::path bad = dir_ / "bad-input.slc";
  const std::string badText =
      "$IDENTIFICATION\nBad\n$CHEMICAL REACTIONS\nRE1: A + = B; A=1\n$CONCENTRATIONS\nCON(A)=1.0\n"
      "$INTEGRATION\nTEND=4\n$END DATA\n";
  std::ofstream(bad, std::ios::binary) << badText;
  struct Row {
    const char* what;
    fs::path file;
    std::string name;    // the case path shown after
    std::string status;  // status part 2 after
  };
  const std::vector<Row> rows{
      {"a name that does not exist", dir_ / "typo.slc", "Untitled", "2:Empty case"},
      {"a file with an input error", bad, bad.string(), "2:Case file [bad-input.slc] has errors"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto port = apptest::Record();
    edtest::ChooseFile(dir_ / "first-case.slc");
    press::Menu(30002);
    ASSERT_TRUE(CaseLoaded);
    port->shown.clear();
    port->status.clear();
    edtest::ChooseFile(r.file);
    press::Menu(30002);
    ASSERT_TRUE(apptest::WaitForTabSwitch());
    EXPECT_EQ(port->shown.size(), 1u) << (port->shown.empty() ? "" : port->shown.back());
    std::string label;
    DLGREADTEXT(MainDialog(), 1006, label);
    EXPECT_EQ(sv::Trim(label), r.name);
    EXPECT_EQ(sv::Trim(CaseName), r.name);
    ASSERT_FALSE(port->status.empty());
    std::string last2;
    for (const std::string& s : port->status)
      if (s.rfind("2:", 0) == 0) last2 = s;
    EXPECT_EQ(last2, r.status);
    if (r.name == "Untitled") {
      EXPECT_TRUE(sv::Trim(sv::CaseFileDate).empty());
    }
    EXPECT_FALSE(CaseChanged);
    // Analyze runs nothing: one message, no copy written, no run.
    port->shown.clear();
    press::Menu(1013);
    apptest::Spin(30);
    EXPECT_FALSE(RunBusy());
    EXPECT_EQ(port->shown.size(), 1u) << (port->shown.empty() ? "" : port->shown.back());
    if (r.name != "Untitled" && !port->shown.empty()) {
      EXPECT_EQ(port->shown.back(), "The case file " + r.name + " was not loaded\rMend the file and load it again");
    }
    // Nothing was changed: the window is not marked, and the gate agrees.
    apptest::ShowTab(111);
    apptest::ShowTab(154);
    EXPECT_FALSE(CaseChanged);
    EXPECT_EQ(Label(), "Case file");
    EXPECT_FALSE(fs::exists(dir_ / "Untitled.tmp"));
    EXPECT_FALSE(fs::exists(dir_ / "bad-input.tmp"));
    EXPECT_FALSE(fs::exists(dir_ / "typo.tmp"));
    apptest::WaitForRun();
  }
}

// A KEY= value the run refuses for its sign or size is listed as the run
// refuses it, never taken as another value: the case has errors, Analyze
// runs nothing, and nothing is saved over the file's own line.
TEST_F(CaseGate, AKeyValueTheRunRefusesIsKeptAsWrittenAndRunsNothing) {
  const std::vector<std::pair<std::string, std::string>> rows{
      {"$OUTPUTCONTROL", "DIG = 0"}, {"$OUTPUTCONTROL", "PRINTS = -3"}, {"$MISCELLANEOUS", "TEMP = 0"}};
  for (const auto& [block, line] : rows) {
    SCOPED_TRACE(line);
    const fs::path bad = dir_ / "refused-key.slc", saved = dir_ / "refused-key-saved.slc";
    const std::string text = "$IDENTIFICATION\nKept\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\n"
                             "CON(A)=1.0\n$INTEGRATION\nTEND=4\n" + block + "\n" + line + "  ! as typed\n$END DATA\n";
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << text;
    auto port = apptest::Record();
    edtest::ChooseFile(bad);
    press::Menu(30002);
    apptest::Spin(30);
    std::string last2;
    for (const std::string& s : port->status)
      if (s.rfind("2:", 0) == 0) last2 = s;
    EXPECT_EQ(last2, "2:Case file [refused-key.slc] has errors");
    port->shown.clear();
    press::Menu(1013);
    apptest::Spin(30);
    EXPECT_FALSE(RunBusy());
    ASSERT_EQ(port->shown.size(), 1u);
    EXPECT_EQ(port->shown.back(), "The case file " + bad.string() + " was not loaded\rMend the file and load it again");
    EXPECT_FALSE(fs::exists(dir_ / "refused-key.res"));
    // Save as writes no other value in place of the line.
    edtest::ChooseFile(saved);
    press::Menu(30005);
    apptest::Spin(30);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_EQ(apptest::ReadAll(bad), text);
    apptest::WaitForRun();
  }
}

// The end concentrations the last run saved belong to the case that made
// it: after another case comes in, "Last saved" offers nothing.
TEST_F(CaseGate, TheLastRunsSavedConcentrationsStayWithItsCase) {
  auto port = apptest::Record();
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  press::Menu(30002);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  press::Menu(1013);  // Analyze
  ASSERT_TRUE(apptest::WaitForRun());
  const auto lastSavedEnabled = [] {
    apptest::ShowTab(109);
    bool on = false;
    DLGREADLOGICAL(DialogTable[109], 1072, on, dlg_enabled);
    return on;
  };
  ASSERT_FALSE(sv::Trim(LastSaveFileName).empty());
  EXPECT_TRUE(lastSavedEnabled());
  apptest::ShowTab(154);
  edtest::ChooseFile(dir_ / "first-case.slc");
  press::Menu(30002);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  EXPECT_TRUE(sv::Trim(LastSaveFileName).empty());
  EXPECT_FALSE(lastSavedEnabled());
  apptest::ShowTab(154);
}

// A job's results stay the job's: after Run job the present case is the
// user's case of the last run, so Analyze writes that case's own results and
// never a run's copy, report, save file or table, and Exit offers only the
// user's case for saving, never a program's copy.
TEST_F(ExitDuringARun, AfterAJobAnalyzeAndExitLeaveTheJobsFilesAlone) {
  auto port = edtest::Script({'N', 'N', 'N'});
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  apptest::ShowTab(154);
  press::Click(154, 1055);
  ASSERT_TRUE(apptest::SpinUntil([] { return !RunBusy() && !TimerPending(TimerProc::JobPoll); }, 60000));
  ASSERT_TRUE(fs::exists(dir_ / "decay-job.rej"));
  // Run 4 is step 2 of cycle 2: the present case is step 2's own file.
  EXPECT_EQ(fs::path(sv::Trim(CaseName)).filename(), "decay-slow.slc");
  EXPECT_TRUE(CaseLoaded);
  EXPECT_FALSE(CaseChanged);
  std::vector<std::pair<fs::path, std::string>> jobFiles;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("decay-job", 0) == 0) jobFiles.emplace_back(e.path(), apptest::ReadAll(e.path()));
  ASSERT_GE(jobFiles.size(), 16u);  // four runs' copies, reports, tables, save files

  // An edit and Analyze: the run is the case's own.
  apptest::ShowTab(111);
  press::Type(111, 1027, "3");
  ASSERT_TRUE(CaseChanged);
  port->answers = {'N', 'N', 'N'};
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(fs::exists(dir_ / "decay-slow.res"));
  for (const auto& [path, text] : jobFiles) EXPECT_EQ(apptest::ReadAll(path), text) << path;

  // Exit asks about the user's case only.
  port->asked.clear();
  port->answers = {'N', 'N', 'N'};
  press::Menu(30001);
  for (const auto& q : port->asked) EXPECT_EQ(q.find(".tmp"), std::string::npos) << q;
  EXPECT_TRUE(MainWindow() == nullptr || !MainWindow()->isVisible());
}

// The window's own save of the watched case file is no change made outside:
// Show original Case file, Edit text, Yes to the save before editing; the
// watch's next tick (while the editor is open) asks nothing and reads
// nothing, and the edit confirmed stays a change of the case.
TEST_F(CaseGate, TheWindowsOwnSaveOfTheWatchedFileIsNoChangeOutside) {
  auto port = edtest::Script();
  std::shared_ptr<apptest::RecordingPort> recording = port;
  ChangedCase(recording);
  if (HasFatalFailure()) return;
  const int arrivals = ArrivalCount();
  press::Menu(30008);  // Show original Case file: the watch starts
  ASSERT_TRUE(TimerPending(TimerProc::U));
  const fs::path file = dir_ / "first-case.slc";
  // The file is older than the save to come, as after any earlier write.
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(10));
  WatchedFileTime = fs::last_write_time(file);
  Settings.EditorChoice = InternalEditor;
  static std::vector<std::string> askedInEditor;
  askedInEditor.clear();
  static std::shared_ptr<edtest::ScriptedPort> editorPort;
  editorPort = port;
  SetEditorDialogRunners(nullptr, [](std::string& text) {
    // The watch ticks while the editor is open.
    const std::size_t before = editorPort->asked.size();
    TIMERPROCU();
    askedInEditor.assign(editorPort->asked.begin() + before, editorPort->asked.end());
    text += "* edited in the window\n";
    return true;
  });
  port->asked.clear();
  port->answers = {'Y', 'N', 'N'};
  press::Click(101, 1039);  // Edit text
  apptest::Spin(30);
  SetEditorDialogRunners(nullptr, nullptr);
  Settings.EditorChoice = 0;
  ASSERT_FALSE(port->asked.empty());
  EXPECT_EQ(port->asked[0], "Do you want to save the case file " + file.string() + " before editing it?");
  EXPECT_TRUE(askedInEditor.empty()) << askedInEditor.front();
  EXPECT_EQ(port->asked.size(), 1u) << port->asked.back();
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(Label(), "Case file   *");
  EXPECT_EQ(sv::Trim(CaseName), file.string());
  EXPECT_EQ(ArrivalCount(), arrivals + 1);  // the edit's reading only
  editorPort.reset();
}

// "Last saved" takes the end concentrations of the run as one change: when
// the judge refuses one of them (a species the reactions no longer hold),
// the list stays as it was and the case is not marked changed.
TEST_F(CaseGate, LastSavedIsTakenWholeOrNotAtAll) {
  auto port = apptest::Record();
  edtest::ChooseFile(dir_ / "decay-fast.slc");
  press::Menu(30002);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  press::Menu(1013);  // Analyze
  ASSERT_TRUE(apptest::WaitForRun());
  ASSERT_FALSE(sv::Trim(LastSaveFileName).empty());
  // B is no longer a species of the case: its end concentration is refused.
  sv::EditCaseList(sv::CaseList::Reactions, [](sv::CaseListEditor& l) { l.set(1, "RE1: A = C; A=0.5"); });
  CaseChanged = false;
  const auto before = sv::CaseListLines(sv::CaseList::Concentrations);
  apptest::ShowTab(109);
  port->shown.clear();
  press::Click(109, 1072);  // Last saved
  apptest::Spin(20);
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_NE(port->shown[0].find("CON-VALUE ERROR: UNKNOWN SPECIES"), std::string::npos) << port->shown[0];
  EXPECT_NE(port->shown[0].find("Not taken."), std::string::npos) << port->shown[0];
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Concentrations), before);
  EXPECT_FALSE(CaseChanged);
  apptest::ShowTab(154);
}
