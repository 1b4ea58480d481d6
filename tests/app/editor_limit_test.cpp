// The internal editor never cuts a text: it takes every character typed
// into it up to its limit, refuses what would go past it with the words
// beside the text, and what OK takes is what it showed. Typed key by key
// into the shown dialog, OK pressed.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/viewer/external_editor.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t Limit = 30000;

// The size of a text by the editor's count: a line end counts two.
std::size_t Counted(const std::string& text) {
  return text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r')) +
         static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// TEXT without its CRs: its lines as the editor shows them.
std::string Lines(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The example of steady gamma radiolysis with identification lines added
// until the text the editor shows counts SIZE characters.
std::string CaseOfSize(std::size_t size) {
  std::ifstream in(std::string(SOLVARION_EXAMPLES) + "/water-gamma-steady.slc");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.find_last_not_of(' ') + 1));
  std::string rest;
  for (std::size_t i = 1; i < lines.size(); ++i) rest += lines[i] + "\n";
  std::string text = lines[0] + "\n";
  std::size_t count = Counted(text + rest);
  while (count < size) {
    // A line of at most 1,000 characters (and 2 for its end), the last one
    // to the character.
    const std::size_t room = size - count;
    const std::size_t length = room >= 1002 ? 1000 : room >= 4 ? room - 2 : 0;
    if (length == 0) break;
    text += " " + std::string(length - 1, 'p') + "\n";
    count += length + 2;
  }
  EXPECT_EQ(count, size) << "the case cannot be made of that size";
  return text + rest;
}

std::string Shown(int id) {
  std::string t;
  DLGREADTEXT(DialogTable[120], id, t);
  return t;
}

class EditorLimit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("editorlimit", saved_, dir_)); }
  static void TearDownTestSuite() {
    Settings.EditorChoice = 0;
    solvarion::CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override { port_ = apptest::Record(); }
  void TearDown() override {
    Settings.EditorChoice = 0;
    solvarion::CaseChanged = false;
  }

  // Loads a case whose text counts SIZE, opens it in the internal editor
  // through Show original Case file and Edit text, and there: a new line
  // at the top, TYPED into it key by key, then BACK more characters deleted
  // and AGAIN typed; then OK. The text and the words beside it before OK.
  struct Edit {
    std::string text, words;
  };
  Edit EditCase(std::size_t size, const std::string& typed, int back = 0, const std::string& again = "") {
    return EditText(CaseOfSize(size), typed, back, again);
  }
  // The same for a case of TEXT; nothing typed (OK at once) when TYPED,
  // BACK and AGAIN are empty.
  Edit EditText(const std::string& text, const std::string& typed, int back = 0, const std::string& again = "") {
    const fs::path file = dir_ / "c.slc";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    press::LoadCase(file);
    press::Menu(30008);  // Show original Case file
    Settings.EditorChoice = InternalEditor;
    SetEditorDialogRunners(nullptr, nullptr);  // the dialog itself
    Edit seen;
    QTimer::singleShot(0, [&] {
      DialogObject& d = DialogTable[120];
      ASSERT_TRUE(apptest::SpinUntil([&] { return d.widget(1086) && d.widget(1086)->isVisible(); }));
      auto* e = qobject_cast<QPlainTextEdit*>(d.widget(1086));
      ASSERT_NE(e, nullptr);
      e->setFocus();
      if (!typed.empty() || back > 0 || !again.empty()) {
        QTest::keyClick(e, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Return);
        QTest::keyClick(e, Qt::Key_Up);
        QTest::keyClicks(e, QString::fromLatin1(typed.c_str()));
        for (int k = 0; k < back; ++k) QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(again.c_str()));
      }
      seen.text = Shown(1086);
      seen.words = Shown(1087);
      press::Click(120, 1);  // OK
    });
    press::Click(101, 1039);  // Edit text
    apptest::Spin(20);
    return seen;
  }

  std::shared_ptr<apptest::RecordingPort> port_;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

// The lines of the case as the window holds it.
bool Holds(const std::string& line) {
  const std::vector<std::string> lines = solvarion::CaseFileLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST_F(EditorLimit, UnderItsLimitEveryCharacterTypedIsTaken) {
  const std::string comment = "* " + std::string(718, 'c');
  const Edit edit = EditCase(29000, comment);
  EXPECT_EQ(Lines(edit.text).substr(0, comment.size() + 1), comment + "\n");
  EXPECT_EQ(Counted(edit.text), 29000u + 2 + comment.size());
  EXPECT_EQ(edit.words, std::to_string(29722) + " of at most 30000 characters (a line end counts two)");
  ASSERT_TRUE(solvarion::CaseLoaded) << ::testing::PrintToString(port_->shown);
  EXPECT_TRUE(solvarion::CaseChanged);
  EXPECT_TRUE(Holds(comment));
  EXPECT_TRUE(Holds("$IRRADIATION"));
}

// The case of the issue: a text of 29,299 characters, a comment of 720
// typed at its top. What would go past the limit is refused while it is
// typed, said beside the text; what OK takes is whole, to its end.
TEST_F(EditorLimit, OverItsLimitTypingIsRefusedAndNothingIsCut) {
  const std::string comment = "* " + std::string(718, 'c');
  const Edit edit = EditCase(29299, comment);
  const std::size_t taken = Limit - 29299 - 2;
  EXPECT_EQ(Lines(edit.text).substr(0, taken + 1), comment.substr(0, taken) + "\n");
  EXPECT_EQ(Counted(edit.text), Limit);
  EXPECT_EQ(edit.words, "At the limit of 30000 characters (a line end counts two): what would go past it is not taken");
  ASSERT_TRUE(solvarion::CaseLoaded) << ::testing::PrintToString(port_->shown);
  EXPECT_TRUE(Holds(comment.substr(0, taken)));
  // The sections after the comment, to the case's last line.
  EXPECT_TRUE(Holds("$IRRADIATION"));
  EXPECT_TRUE(Holds("$GRAPHICS"));
  EXPECT_FALSE(fs::exists(dir_ / "c-edited.slc"));
}

// At the limit one character more is refused; one deleted makes room for
// one, which is taken.
TEST_F(EditorLimit, AtItsLimitADeletionMakesRoomForOneCharacter) {
  const std::string line = "* " + std::string(98, 'a');
  const Edit edit = EditCase(Limit - 2 - line.size(), line + "b", 1, "z");
  EXPECT_EQ(Lines(edit.text).substr(0, line.size() + 1), line.substr(0, line.size() - 1) + "z\n");
  EXPECT_EQ(Counted(edit.text), Limit);
  EXPECT_EQ(edit.words, "30000 of at most 30000 characters (a line end counts two)");
  ASSERT_TRUE(solvarion::CaseLoaded) << ::testing::PrintToString(port_->shown);
  EXPECT_TRUE(Holds(line.substr(0, line.size() - 1) + "z"));
}

// OK takes a change of the case and nothing else: OK without a change leaves
// the case unchanged, its bytes and line ends as they were; OK after a
// change keeps the case's line ends for its save. For a case written with
// CR LF and one with LF.
TEST_F(EditorLimit, OkWithoutAChangeChangesNothingAndAChangeKeepsTheCasesLineEnds) {
  const fs::path file = dir_ / "c.slc";
  for (const std::string end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
    std::string original = CaseOfSize(5000);
    if (end != "\n")
      for (std::size_t at = original.find('\n'); at != std::string::npos; at = original.find('\n', at + 2))
        original.insert(at, "\r");
    EditText(original, "");
    std::string mark;
    DLGREADTEXT(MainDialog(), 1099, mark);
    EXPECT_FALSE(solvarion::CaseChanged);
    EXPECT_EQ(solvarion::Trim(mark), "Case file");
    EXPECT_EQ(apptest::ReadAll(file), original);
    EXPECT_EQ(CaseName, file.string());

    EditText(original, "* typed in the editor");
    DLGREADTEXT(MainDialog(), 1099, mark);
    EXPECT_TRUE(solvarion::CaseChanged);
    EXPECT_EQ(solvarion::Trim(mark), "Case file   *");
    ASSERT_TRUE(solvarion::SAVECASE(file.string()));
    const std::string saved = apptest::ReadAll(file);
    EXPECT_NE(saved.find("* typed in the editor" + end), std::string::npos);
    // Every line ends as the case's did.
    std::size_t lines = 0, ended = 0;
    for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1)) {
      ++lines;
      ended += (at > 0 && saved[at - 1] == '\r') == (end == "\r\n") ? 1 : 0;
    }
    EXPECT_GT(lines, 10u);
    EXPECT_EQ(ended, lines);
    solvarion::CaseChanged = false;
  }
}
