// Edit text: the internal editor, whose edit is a change of the case, an external editor
// started and waited for, the choice of editor, and the question about
// unsaved changes before the case is loaded again from disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/external_editor.h"
#include "app/viewer/report_viewer.h"
#include "app/window/case_gate.h"
#include "app/window/shell.h"
#include "app_test_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

using apptest::ReadAll;

fs::path Script(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path p = dir / name;
  std::ofstream(p) << "#!/bin/sh\n" << body;
  fs::permissions(p, fs::perms::owner_all);
  return p;
}

// What the dialogs of a test answer.
int SelectCalls = 0;
int SelectAnswer = 0;  // 0: not OK; else the choice taken with OK
int EditCalls = 0;
bool EditAccept = true;
std::string EditedSeen;
std::string EditAppend = "* edited in the window\n";

bool FakeSelect() {
  ++SelectCalls;
  if (SelectAnswer == 0) return false;
  Settings.EditorChoice = SelectAnswer;
  return true;
}
bool FakeEdit(std::string& text) {
  ++EditCalls;
  EditedSeen = text;
  text += EditAppend;
  return EditAccept;
}

const char* const XdgVariables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS"};

class Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("editor", savedSettings_, dir_));
    SetEditorDialogRunners(FakeSelect, FakeEdit);
    // No desktop association anywhere: the environment decides.
    for (const char* v : XdgVariables) {
      if (const char* old = std::getenv(v)) savedXdg_[v] = old;
      setenv(v, (dir_ / "none").c_str(), 1);
    }
    unsetenv("VISUAL");
    unsetenv("EDITOR");
  }
  static void TearDownTestSuite() {
    SetEditorDialogRunners(nullptr, nullptr);
    for (const char* v : XdgVariables) {
      if (savedXdg_.count(v)) setenv(v, savedXdg_[v].c_str(), 1);
      else unsetenv(v);
    }
    Settings.EditorChoice = 0;
    CaseChanged = false;
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    SelectCalls = EditCalls = 0;
    SelectAnswer = 0;
    EditAccept = true;
    caseFile_ = dir_ / "a.slc";
    fs::remove(dir_ / "a.tmp");
    fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/water-gamma-steady.slc", caseFile_,
                  fs::copy_options::overwrite_existing);
    original_ = ReadAll(caseFile_);
    CaseName = caseFile_.string();
    ASSERT_TRUE(LOADCASE(false));
    CaseLoaded = true;
    CaseChanged = false;
    PathParts = SplitPath(CaseName);
    unsetenv("VISUAL");
  }
  bool StatusShown(const std::string& text) {
    for (const std::string& s : port_->status)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::shared_ptr<apptest::RecordingPort> port_;
  fs::path caseFile_;
  std::string original_;
  static inline fs::path dir_;
  static inline SettingsRecord savedSettings_;
  static inline std::map<std::string, std::string> savedXdg_;
};

}  // namespace

TEST(EditorLookup, ExecLinesAndEditedText) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitExecLine("gedit %U"), V({"gedit"}));
  EXPECT_EQ(SplitExecLine("\"/opt/my editor/ed\" --new-window %f"), V({"/opt/my editor/ed", "--new-window"}));
  EXPECT_EQ(SplitExecLine("ed --title=100%% %F"), V({"ed", "--title=100%"}));
  EXPECT_EQ(STRIP0(std::string("abc\0def", 7)), "abc");

  auto dir = apptest::TempDir("edited");
  // Lines by CR LF, LF alone, empty lines kept, a last line without its end.
  ASSERT_TRUE(WriteEditedText((dir / "x.tmp").string(), "a\r\nb\n\r\nlast"));
  EXPECT_EQ(ReadAll(dir / "x.tmp"), "a\nb\n\nlast\n");
  EXPECT_FALSE(WriteEditedText((dir / "missing" / "x.tmp").string(), "a"));
}

TEST(EditorLookup, DesktopAssociationThenEnvironment) {
  auto dir = apptest::TempDir("xdg");
  const fs::path program = Script(dir, "myedit", "exit 0\n");
  fs::create_directories(dir / "config");
  fs::create_directories(dir / "data" / "applications");
  std::ofstream(dir / "config" / "mimeapps.list")
      << "[Added Associations]\ntext/html=web.desktop;\n[Default Applications]\ntext/plain=gone.desktop;myedit.desktop;\n";
  std::ofstream(dir / "data" / "applications" / "myedit.desktop")
      << "[Desktop Entry]\nName=My editor\nExec=" << program.string() << " --new %F\n";
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (dir / "none").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (dir / "none").c_str(), 1);
  EXPECT_EQ(DesktopTextEditorCommand(), std::vector<std::string>({program.string(), "--new"}));
  // Without an association: $VISUAL.
  fs::remove(dir / "config" / "mimeapps.list");
  setenv("VISUAL", (program.string() + " -w").c_str(), 1);
  EXPECT_EQ(DesktopTextEditorCommand(), std::vector<std::string>({program.string(), "-w"}));
  unsetenv("VISUAL");
  setenv("EDITOR", "no-such-editor-anywhere", 1);
  EXPECT_TRUE(DesktopTextEditorCommand().empty());
  unsetenv("EDITOR");
}

TEST_F(Editor, TheInternalEditorsEditIsAChangeOfTheCase) {
  Settings.EditorChoice = InternalEditor;
  EXPECT_TRUE(EditTextCommand(MainDialog()));
  EXPECT_EQ(EditCalls, 1);
  EXPECT_EQ(SelectCalls, 0);
  EXPECT_EQ(EditedSeen.substr(0, 20), original_.substr(0, 20));
  // The edit is in the case, which keeps its name and is marked changed;
  // no file is left of it, the case file is unchanged and the run's copy
  // (".tmp") is not written.
  const auto lines = solvarion::CaseFileLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "* edited in the window"), lines.end());
  EXPECT_FALSE(fs::exists(dir_ / "a.tmp"));
  EXPECT_FALSE(fs::exists(dir_ / "a-edited.slc"));
  EXPECT_EQ(ReadAll(caseFile_), original_);
  EXPECT_EQ(CaseName, caseFile_.string());
  EXPECT_TRUE(CaseChanged);
  std::string label, mark;
  DLGREADTEXT(MainDialog(), 1006, label);
  DLGREADTEXT(MainDialog(), 1099, mark);
  EXPECT_EQ(label, caseFile_.string());
  EXPECT_EQ(solvarion::Trim(mark), "Case file   *");
  EXPECT_TRUE(StatusShown("Edited case loaded"));
  EXPECT_TRUE(StatusShown("Case file [a.slc] loaded"));
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  // Every way out offers it for saving: the gate asks, and Cancel keeps it.
  port_->answer = 'C';
  EXPECT_FALSE(MayDiscardCaseAndJob("before leaving?"));
  ASSERT_EQ(port_->asked.size(), 1u);
  EXPECT_EQ(port_->asked[0], "Do you want to save the case file " + caseFile_.string() + " before leaving?");
  CaseChanged = false;
}

TEST_F(Editor, AnEditWithAnInputErrorIsKeptInAFileOfItsOwn) {
  Settings.EditorChoice = InternalEditor;
  // A file of the user's by the name the edit would take is never written.
  std::ofstream(dir_ / "a-edited.slc") << "mine\n";
  // A case whose text ends in its reactions: the line added is one of them.
  const std::string small = "$IDENTIFICATION\nSmall\n$CONCENTRATIONS\nCON(A)=1.0\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n";
  std::ofstream(caseFile_, std::ios::binary) << small;
  original_ = small;
  EditAppend = "RE900: H2O2 + = OH; A=1\n";
  EditTextCommand(MainDialog());
  EditAppend = "* edited in the window\n";
  EXPECT_EQ(ReadAll(dir_ / "a-edited.slc"), "mine\n");
  const fs::path kept = dir_ / "a-edited2.slc";
  ASSERT_TRUE(fs::exists(kept)) << ::testing::PrintToString(port_->shown) << CaseName;
  EXPECT_NE(ReadAll(kept).find("RE900: H2O2 + = OH"), std::string::npos);
  EXPECT_EQ(ReadAll(caseFile_), original_);
  EXPECT_FALSE(fs::exists(dir_ / "a.tmp"));
  // The window names what it shows: the edit's file, with errors, unchanged.
  EXPECT_EQ(CaseName, kept.string());
  EXPECT_FALSE(CaseLoaded);
  EXPECT_FALSE(CaseChanged);
  EXPECT_TRUE(StatusShown("Case file [a-edited2.slc] has errors"));
  // ... and says at once where the edit is and that the case is unchanged.
  ASSERT_FALSE(port_->shown.empty());
  EXPECT_EQ(port_->shown.back(), "The edited case has errors: the edit is kept in the file " + kept.string() + "\r" +
                                     caseFile_.string() + " is unchanged\rMend the edited file and load it again");
  fs::remove(kept);
  fs::remove(dir_ / "a-edited.slc");
}

TEST_F(Editor, CancelNoChoiceAndTooLargeFiles) {
  // Cancelled in the internal editor: the message and the unchanged case again.
  Settings.EditorChoice = InternalEditor;
  EditAccept = false;
  EXPECT_TRUE(EditTextCommand(MainDialog()));
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Unable to save the case file: " + caseFile_.string());
  EXPECT_FALSE(fs::exists(dir_ / "a.tmp"));
  EXPECT_EQ(CaseName, caseFile_.string());

  // No editor chosen: the Select Editor dialog, then the message.
  Settings.EditorChoice = 0;
  port_->shown.clear();
  EXPECT_FALSE(EditTextCommand(MainDialog()));
  EXPECT_EQ(SelectCalls, 1);
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "You must select which editor, you want to use\rin order to edit the text");

  // A file of 30,000 characters with its line ends is too large.
  std::string big;
  while (big.size() < 30000) big += "* " + std::string(97, 'x') + "\n";
  std::ofstream(caseFile_) << big;
  Settings.EditorChoice = InternalEditor;
  port_->shown.clear();
  SelectCalls = EditCalls = 0;
  EXPECT_FALSE(EditTextCommand(MainDialog()));
  EXPECT_EQ(EditCalls, 0);
  EXPECT_EQ(SelectCalls, 1);  // the choice is asked again
  ASSERT_EQ(port_->shown.size(), 2u);
  EXPECT_EQ(port_->shown[0], "The file is too large for the internal editor - chose another");
  EXPECT_EQ(Settings.EditorChoice, 0);
}

// An editor whose folder's name is no UTF-8 (a Latin-1 "é" as one byte) is
// found and started by its bytes, never looked for under a name with U+FFFD.
TEST_F(Editor, AnEditorInAFolderWhoseNameIsNoUtf8IsStarted) {
  const fs::path folder = dir_ / "caf\xE9-bin";
  fs::create_directories(folder);
  const fs::path editor = Script(folder, "visual", "echo '* changed outside' >> \"$1\"\n");
  setenv("VISUAL", editor.c_str(), 1);
  Settings.EditorChoice = DesktopEditor;
  EXPECT_TRUE(EditTextCommand(MainDialog()));
  unsetenv("VISUAL");
  EXPECT_EQ(EditorPath, editor.string());
  EXPECT_NE(ReadAll(caseFile_).find("* changed outside"), std::string::npos);
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
}

TEST_F(Editor, ExternalEditorIsWaitedFor) {
  // The desktop editor stands for $VISUAL here: it edits the file itself.
  const fs::path editor = Script(dir_, "visual", "sleep 0.3\necho '* changed outside' >> \"$1\"\n");
  setenv("VISUAL", editor.c_str(), 1);
  Settings.EditorChoice = DesktopEditor;
  EXPECT_TRUE(EditTextCommand(MainDialog()));
  EXPECT_EQ(EditorPath, editor.string());
  EXPECT_NE(ReadAll(caseFile_).find("* changed outside"), std::string::npos);
  EXPECT_EQ(CaseName, caseFile_.string());  // the external program edits the case file itself
  EXPECT_EQ(ShownFileName, caseFile_.string());
  EXPECT_TRUE(StatusShown("Edited case loaded"));
  EXPECT_TRUE(port_->shown.empty());

  // A choice that names no program fails to start, and the choice is asked again.
  Settings.EditorChoice = 4;
  Settings.OwnEditorPath = "/somewhere/editor";
  SelectAnswer = 0;
  EXPECT_FALSE(EditTextCommand(MainDialog()));
  ASSERT_GE(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Unable to use the editor: \rSelect another");
  EXPECT_EQ(SelectCalls, 1);
  EXPECT_TRUE(Settings.OwnEditorPath.empty());

  // The desktop editor cannot be found: the notice, and the choice falls back to 0.
  unsetenv("VISUAL");
  port_->shown.clear();
  Settings.EditorChoice = DesktopEditor;
  std::string path;
  SELECT_EDITOR(path);
  EXPECT_EQ(Settings.EditorChoice, 0);
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Can't find the desktop's text editor - choose another editor");
}

TEST_F(Editor, UnsavedChangesAreOfferedForSavingFirst) {
  Settings.EditorChoice = InternalEditor;
  CaseChanged = true;
  // Cancel: nothing is edited or loaded.
  port_->answer = 'C';
  EXPECT_FALSE(EditTextCommand(MainDialog()));
  ASSERT_EQ(port_->asked.size(), 1u);
  EXPECT_EQ(port_->asked[0], "Do you want to save the case file " + caseFile_.string() + " before editing it?");
  EXPECT_EQ(EditCalls, 0);
  EXPECT_TRUE(CaseChanged);
  // Yes: the case file is written first, then edited.
  fs::last_write_time(caseFile_, fs::last_write_time(caseFile_) - std::chrono::hours(1));
  const auto before = fs::last_write_time(caseFile_);
  port_->answer = 'Y';
  EXPECT_TRUE(EditTextCommand(MainDialog()));
  EXPECT_GT(fs::last_write_time(caseFile_), before);
  EXPECT_EQ(EditCalls, 1);
  EXPECT_TRUE(CaseChanged);  // the edit confirmed with OK
  EXPECT_EQ(EditedSeen, [&] {
    std::string s;
    std::ifstream in(caseFile_);
    for (std::string l; std::getline(in, l);) s += l.substr(0, l.find_last_not_of(' ') + 1) + "\n";
    return s;
  }());
}
