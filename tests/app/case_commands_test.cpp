/*
 * Tests the File menu's case and job commands, the recent-file list and the file dialogs by
 * calling the command handlers with menu ids and checking what the user would see. A fake chooser
 * stands in for the file dialog, and a recording port supplies the answer to questions and keeps
 * the questions, messages and status texts. The tests then compare these records with the page
 * fields, the global case and job state, and the files on disk. The CaseCommands tests share one
 * started program and one folder, so state left by one test reaches the next unless it is reset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "window_press.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// One request to the file chooser. The strings are copies, because the chooser receives them by
// reference and the tests read them after the command has returned.
struct ChooserCall {
  bool save;
  std::string proposal, title, filter;
};

// A chooser that answers with ANSWER and records what it was asked.
class FakeChooser {
 public:
  // The installed function keeps the address of this object, so the object must stay in place
  // while commands may open a dialog. An empty answer plays the cancelled dialog.
  explicit FakeChooser(std::string answer) : answer_(std::move(answer)) {
    SetFileChooser([this](bool save, QWidget*, const std::string& proposal, const std::string& title,
                          const std::string& filter) {
      calls.push_back({save, proposal, title, filter});
      return answer_;
    });
  }
  // Takes the function out again before the object it points to is gone.
  ~FakeChooser() { SetFileChooser({}); }
  void answer(std::string a) { answer_ = std::move(a); }
  std::vector<ChooserCall> calls;

 private:
  std::string answer_;
};

// Looks through the whole record, for checks where other messages may come before or after the
// expected one.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Reads a control's text as the page holds it, trimmed, so that padding does not matter in
// comparisons.
std::string Field(int page, int id, int kind = dlg_default) {
  std::string t;
  DLGREADTEXT(DialogTable[page], id, t, kind);
  return sv::Trim(t);
}

int ListCount(int page, int id) {
  int n = 0;
  DLGREADINT(DialogTable[page], id, n, dlg_itemcount);
  return n;
}

// Calls the case command handler directly with the main dialog, without going through the menu.
// Recent entry n has the id 30008 + n, so 30010 is entry 2.
void Click(int id) { SOLVARIONCASEFILE(MainDialog(), id, dlg_click); }

// Puts the example case and its csv file into DIR and returns the path of the case under NAME. The
// second copy is skipped when NAME is the example's own name, since copying a file onto itself is
// an error.
fs::path CopyExample(const fs::path& dir, const std::string& name) {
  for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
    fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, dir / f, fs::copy_options::overwrite_existing);
  if (name != "ssd-comparison.slc") fs::copy_file(dir / "ssd-comparison.slc", dir / name, fs::copy_options::overwrite_existing);
  return dir / name;
}

// The program is started once for the suite and stopped after its last test; dir_ and saved_ are
// static for that reason. Each test gets its own recording port.
class CaseCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("casecmd", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port = apptest::Record();
    sv::RunActive = false;
    // Loads in earlier tests have put their files here, and the tests compare fixed positions in
    // the list.
    for (auto& r : Settings.RecentCases) r.clear();
  }
  // Some tests end with a changed case. Left set, the mark would make the first load of the next
  // test ask about saving instead of going straight to the chooser.
  void TearDown() override { CaseChanged = false; }
  std::shared_ptr<apptest::RecordingPort> port;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST(RecentList, MovesTheChosenEntryUpAndClosesGaps) {
  // Entries count from 1 to 8; element 0 is not used for a file.
  std::array<std::string, 9> list{};
  list[1] = "P"; list[2] = "Q"; list[3] = "R"; list[4] = "S";
  // R leaves place 3 for place 1, P and Q each move down one, and S below the old place stays
  // where it was.
  PutOnTop(list, "R");
  EXPECT_EQ((std::vector<std::string>{list[1], list[2], list[3], list[4], list[5]}),
            (std::vector<std::string>{"R", "P", "Q", "S", ""}));
  // Blanks and repeats go, the order stays; a full list drops its last entry.
  list = {};
  // Entry 2 is blank, entry 4 repeats A, and entry 5 carries text after a NUL that must be cut
  // off. "Untitled" is the name of a case without a file, so it is not entered.
  list[1] = "A"; list[3] = "B"; list[4] = "A"; list[5] = std::string("C\0junk", 6);
  PutOnTop(list, "Untitled");
  EXPECT_EQ((std::vector<std::string>{list[1], list[2], list[3], list[4]}), (std::vector<std::string>{"A", "B", "C", ""}));
  // With f1 to f8 filling the list, the new name pushes each down one: f7 lands in place 8 and f8
  // falls out.
  for (int n = 1; n <= 8; ++n) list[static_cast<std::size_t>(n)] = "f" + std::to_string(n);
  PutOnTop(list, "new");
  EXPECT_EQ(list[1], "new");
  EXPECT_EQ(list[8], "f7");
}

TEST(FileDialogs, FiltersAndPlainChoices) {
  EXPECT_EQ(DialogFilter(LoadCaseFilter),
            "Solvarion case (*.slc,*.dat) (*.slc *.dat);;Solvarion job (*.slj);;Any file (*.*)");
  // The length 13 is given so that the string keeps its NUL: 8 characters of path, the NUL and 4
  // more.
  FakeChooser chooser(std::string("/x/y.slc\0rest", 13));
  std::string file = "/cases/a.slc";
  FIND_FILEW(nullptr, file, "T", "f|*.*||");
  EXPECT_EQ(file, "/x/y.slc");  // cut at the NUL
  ASSERT_EQ(chooser.calls.size(), 1u);
  EXPECT_FALSE(chooser.calls[0].save);
  EXPECT_EQ(chooser.calls[0].proposal, "/cases/a.slc");
  chooser.answer("");
  file = "/cases/a.slc";
  SAVE_FILEW(nullptr, file, "T", "f|*.*||");
  EXPECT_EQ(file, "");  // cancelled: blank even though it held a path
  EXPECT_TRUE(chooser.calls[1].save);
}

TEST(FileDialogs, SaveFileCopiesUnderTheChosenName) {
  auto port = apptest::Record();
  const fs::path dir = apptest::TempDir("savefile");
  const fs::path src = dir / "a.res";
  std::ofstream(src) << "report\n";
  DialogObject& main = MainDialog();
  FakeChooser chooser((dir / "b").string());
  // The extension of the source shapes the dialog: it is left off the proposal, used for the
  // filter, and added to the typed "b", which makes b.res.
  SAVEFILE(main, src.string());
  EXPECT_EQ(chooser.calls[0].proposal, "a");
  EXPECT_EQ(chooser.calls[0].title, "Save a copy of a.res");
  EXPECT_EQ(chooser.calls[0].filter, "File (*.res)|*.res|Any file|*.*||");
  EXPECT_EQ(apptest::ReadAll(dir / "b.res"), "report\n");

  // b.res exists and b was typed: answering No keeps it.
  std::ofstream(dir / "b.res") << "other\n";
  port->answer = 'N';
  // The chooser still answers "b", so the question about replacing must be asked for the name with
  // its extension added.
  SAVEFILE(main, src.string());
  EXPECT_EQ(port->asked.back(), (dir / "b.res").string() + " already exists.\rDo you want to replace it?");
  EXPECT_EQ(apptest::ReadAll(dir / "b.res"), "other\n");

  // The source itself, spelt another way, is refused; the same name in
  // other letters is another file here and gets the copy.
  chooser.answer((dir / "." / "a.res").string());
  SAVEFILE(main, src.string());
  EXPECT_EQ(port->shown.back(), "You can't copy the file to itself");
  port->shown.clear();
  chooser.answer((dir / "A.RES").string());
  SAVEFILE(main, src.string());
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(apptest::ReadAll(dir / "A.RES"), "report\n");
  // A copy that fails leaves the target as it was, and no temporary file.
  chooser.answer((dir / "b.res").string());
  // The source does not exist, while the target b.res does and holds "other". The reason in the
  // message is that of the system.
  SAVEFILE(main, (dir / "gone.res").string());
  EXPECT_EQ(port->shown.back(), "Unable to save file " + (dir / "b.res").string() + "\rNo such file or directory");
  EXPECT_EQ(apptest::ReadAll(dir / "b.res"), "other\n");
  EXPECT_FALSE(fs::exists(dir / "b.res.copying"));
  chooser.answer("");
  SAVEFILE(main, src.string());
  EXPECT_EQ(port->shown.back(), "Nothing is saved");
  EXPECT_EQ(apptest::ReadAll(src), "report\n");
}

TEST_F(CaseCommands, LoadFillsThePagesAndTheRecentList) {
  const fs::path other = CopyExample(dir_, "other.slc");
  const fs::path c = CopyExample(dir_, "ssd-comparison.slc");
  // The other case is put in place 1 by hand, so that the load has something to move down to place
  // 2.
  Settings.RecentCases[1] = other.string();
  FakeChooser chooser(c.string());
  Click(30002);
  ASSERT_EQ(chooser.calls.size(), 1u);
  EXPECT_EQ(chooser.calls[0].title, "Solvarion input");
  EXPECT_TRUE(CaseLoaded);
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(sv::Trim(CaseName), c.string());
  EXPECT_EQ(Field(101, 1006), c.string());
  EXPECT_EQ(Field(101, 1099), "Case file");
  // The report name is the case's path with .res in place of .slc.
  EXPECT_EQ(ReportFileName, (dir_ / "ssd-comparison.res").string());
  EXPECT_EQ(ListCount(105, 1012), 1);  // the one reaction
  EXPECT_EQ(Settings.RecentCases[1], c.string());
  EXPECT_EQ(Settings.RecentCases[2], other.string());
  EXPECT_TRUE(Contains(port->status, "2:Case file [ssd-comparison.slc] loaded"));
  EXPECT_TRUE(Contains(port->status, "1:Ready for Analysis"));

  // Recent entry 2 loads the other case and moves it up.
  Click(30010);
  EXPECT_EQ(sv::Trim(CaseName), other.string());
  EXPECT_EQ(Settings.RecentCases[1], other.string());
  EXPECT_EQ(Settings.RecentCases[2], c.string());
}

TEST_F(CaseCommands, RemovedRecentFileIsDroppedFromTheList) {
  const fs::path keep = CopyExample(dir_, "keep.slc");
  Settings.RecentCases[1] = keep.string();
  Settings.RecentCases[2] = (dir_ / "gone.slc").string();
  // This file does not exist either, but it is not the one chosen. It must stay and move up from
  // place 3 to 2, which shows that a click drops the chosen entry and does not check the others.
  Settings.RecentCases[3] = keep.string() + "x";
  Click(30010);
  EXPECT_TRUE(Contains(port->shown, "The case file " + (dir_ / "gone.slc").string() + " has been removed"));
  EXPECT_EQ(Settings.RecentCases[1], keep.string());
  EXPECT_EQ(Settings.RecentCases[2], keep.string() + "x");
  EXPECT_EQ(Settings.RecentCases[3], "");
}

TEST_F(CaseCommands, ChangedCaseIsAskedAboutBeforeLoading) {
  const fs::path a = CopyExample(dir_, "first.slc");
  const fs::path b = CopyExample(dir_, "second.slc");
  FakeChooser chooser(a.string());
  Click(30002);
  ASSERT_EQ(sv::Trim(CaseName), a.string());
  CaseChanged = true;
  chooser.answer(b.string());
  // C cancels at the question, before a dialog opens, so the chooser's count stays at the one call
  // of the first load.
  port->answer = 'C';
  Click(30002);
  EXPECT_EQ(port->asked.back(), "Do you want to save the case file " + a.string() + " before loading another?");
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(chooser.calls.size(), 1u);
  // N gives up the changes and goes on to the chooser, which now answers with the second case.
  port->answer = 'N';
  Click(30002);
  EXPECT_EQ(sv::Trim(CaseName), b.string());
  EXPECT_FALSE(CaseChanged);
}

TEST_F(CaseCommands, CancelledCommandsLoseNoEdit) {
  const fs::path a = CopyExample(dir_, "kept.slc");
  const fs::path other = CopyExample(dir_, "recent.slc");
  FakeChooser chooser(a.string());
  Click(30002);
  ASSERT_EQ(sv::Trim(CaseName), a.string());
  Settings.RecentCases[2] = other.string();
  const std::string question = "Do you want to save the case file " + a.string() + " before loading another?";

  // "No" to the question, then the file dialog cancelled: still the changed case.
  CaseChanged = true;
  // Both marks are set, because a command given up at the dialog must clear neither: N alone has
  // not yet replaced anything.
  JobState.JobChanged = true;
  port->answer = 'N';
  chooser.answer("");
  Click(30002);
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(JobState.JobChanged);
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  // ... so the recent entry asks again, naming the case.
  port->answer = 'C';
  Click(30010);
  EXPECT_EQ(port->asked.back(), question);
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  EXPECT_TRUE(CaseChanged);

  // "Yes" with a cancelled save dialog cancels the load: no Load dialog.
  port->answer = 'Y';
  // Exactly one more dialog may open, and it must be the save dialog; a second would mean that the
  // load went on after the cancelled save.
  const std::size_t dialogs = chooser.calls.size();
  Click(30002);
  ASSERT_EQ(chooser.calls.size(), dialogs + 1);
  EXPECT_TRUE(chooser.calls.back().save);
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  EXPECT_TRUE(CaseChanged);

  // Save as cancelled keeps the name; New cancelled keeps the case.
  Click(30005);
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  port->answer = 'C';
  Click(30022);
  EXPECT_EQ(port->asked.back(), "Do you want to save the case file " + a.string() + " before starting a new one?");
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  EXPECT_TRUE(CaseChanged);

  // Load job cancelled: case and job as they were.
  port->answer = 'N';
  // An open job is set up by hand, with a name that needs no file, since the cancelled dialog must
  // leave it untouched.
  JobState.JobOpen = true;
  JobName = "/jobs/present.slj";
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  EXPECT_EQ(JobName, "/jobs/present.slj");
  EXPECT_TRUE(JobState.JobChanged);
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(sv::Trim(CaseName), a.string());
  // The fixture does not reset the job state, so it is put back here for the tests that follow.
  JobState.JobOpen = false;
  JobState.JobChanged = false;
  JobName.clear();
}

TEST_F(CaseCommands, SaveAsWritesTheChangedCaseUnderTheChosenName) {
  const fs::path c = CopyExample(dir_, "saved.slc");
  FakeChooser chooser(c.string());
  Click(30002);
  ASSERT_TRUE(CaseLoaded);
  const std::string before = apptest::ReadAll(c);
  // A change of the document: another start concentration.
  sv::ConcentrationLines(1) = "CON(OH) = 2.5E-5";
  CaseChanged = true;
  DLGPUTTEXT(MainDialog(), 1006, c.string());
  chooser.answer((dir_ / "renamed").string());  // typed without extension
  Click(30005);
  EXPECT_EQ(chooser.calls.back().proposal, c.string());
  EXPECT_EQ(chooser.calls.back().title, "Save Solvarion case");
  const fs::path renamed = dir_ / "renamed.slc";
  ASSERT_TRUE(fs::exists(renamed));
  EXPECT_EQ(sv::Trim(CaseName), renamed.string());
  EXPECT_EQ(Field(101, 1006), renamed.string());
  EXPECT_FALSE(CaseChanged);
  EXPECT_TRUE(CaseSaved);
  EXPECT_EQ(Settings.RecentCases[1], renamed.string());
  EXPECT_NE(apptest::ReadAll(renamed).find("2.5E-5"), std::string::npos);
  EXPECT_EQ(apptest::ReadAll(c), before);  // the old file is left alone

  // A cancelled dialog saves nothing and keeps the changed mark (the exit
  // command reads it).
  CaseChanged = true;
  chooser.answer("");
  Click(30005);
  EXPECT_TRUE(CaseChanged);

  // A folder that cannot be written: the warning names the path and why.
  CaseChanged = true;
  // The parent folder is missing, so the write fails. The case must stay marked as changed, or the
  // edit could be lost without a question.
  const std::string bad = (dir_ / "no-such-folder" / "x.slc").string();
  chooser.answer(bad);
  Click(30005);
  EXPECT_TRUE(Contains(port->shown, "Error saving Solvarion Case " + bad + "\rNo such file or directory"));
  EXPECT_TRUE(CaseChanged);
}

// Save as of a case with UNBAL says nothing of its balance: the option is
// written as any setting, and the save is no analysis.
TEST_F(CaseCommands, SaveAsOfACaseWithUnbalSaysNothingOfTheBalance) {
  const fs::path c = dir_ / "unbal.slc";
  std::ofstream(c, std::ios::binary) << "$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B = A; A=2\n$CONCENTRATIONS\n"
                                         "CON(A)=1\n$INTEGRATION\nTEND=1\n$MISCELLANEOUS\nUNBAL\n$ENDDATA\n";
  press::LoadCase(c);
  const fs::path saved = dir_ / "unbal-saved.slc";
  FakeChooser chooser(saved.string());
  // Drops whatever the load has shown, so that the check below sees messages of the save alone.
  port->shown.clear();
  press::Menu(30005);
  ASSERT_TRUE(fs::exists(saved));
  // front() is evaluated only when the check fails, and then the list has an entry.
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  EXPECT_NE(apptest::ReadAll(saved).find("UNBAL"), std::string::npos);
}

TEST_F(CaseCommands, NewCaseAndSaveAsProposesUntitled) {
  FakeChooser chooser("");
  CaseLoaded = true;
  CaseChanged = true;
  port->answer = 'N';  // a changed case is offered for saving first
  Click(30022);
  // One question, about the changed case; the chooser stays unused because N skips the save.
  EXPECT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(CaseName, "Untitled");
  EXPECT_EQ(Field(101, 1006), "Untitled");
  EXPECT_TRUE(CaseLoaded);
  EXPECT_FALSE(CaseChanged);
  EXPECT_FALSE(CaseSaved);
  EXPECT_TRUE(ReportFileName.empty());
  EXPECT_TRUE(Contains(port->status, "3:New Case"));
  // The chooser answers with nothing, so no file is written; the point is the proposal, the case
  // name with .slc added.
  Click(30005);
  ASSERT_EQ(chooser.calls.size(), 1u);
  EXPECT_EQ(chooser.calls[0].proposal, "Untitled.slc");
  Click(30099);
  EXPECT_EQ(port->shown.back(), "Not yet programmed");
  // Lets the tab switch finish inside this test, so that it does not run on into the next one.
  EXPECT_TRUE(apptest::WaitForTabSwitch());
}

TEST_F(CaseCommands, JobCommandsNothingToSaveAndCancel) {
  FakeChooser chooser("");
  // Even with JobSaved set, a job neither open nor changed gives the message and opens no dialog.
  JobSaved = true;
  JobState.JobOpen = false;
  JobState.JobChanged = false;
  SOLVARIONJOBFILE(DialogTable[154], 30046, dlg_click);
  EXPECT_EQ(port->shown.back(), "There is nothing to save");
  EXPECT_TRUE(chooser.calls.empty());

  // A changed job whose dialog is cancelled stays changed.
  JobState.JobChanged = true;
  // The save dialog proposes the name in this field of the job page, so it is filled in first.
  DLGPUTTEXT(DialogTable[154], 1483, (dir_ / "steps.slj").string());
  SOLVARIONJOBFILE(DialogTable[154], 30046, dlg_click);
  ASSERT_EQ(chooser.calls.size(), 1u);
  EXPECT_EQ(chooser.calls[0].proposal, (dir_ / "steps.slj").string());
  EXPECT_EQ(chooser.calls[0].title, "Save Solvarion Job");
  EXPECT_TRUE(JobState.JobChanged);

  // Load job cancelled: nothing loaded, the job keeps its changed mark.
  JobState.JobOpen = false;
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  EXPECT_EQ(chooser.calls.back().title, "Solvarion job file");
  EXPECT_TRUE(JobState.JobChanged);
  JobState.JobChanged = false;
  SOLVARIONJOBFILE(MainDialog(), 30099, dlg_click);
  EXPECT_EQ(port->shown.back(), "Not yet programmed");
  // Set at the start of this test and not reset by the fixture.
  JobSaved = false;
}
