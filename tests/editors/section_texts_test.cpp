// Identification and section comments edited in their dialogs, kept through
// Save as and Load; an edited case runs with Go and its report shows the
// change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using edtest::ChooseFile;

class SectionTexts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("texts", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    QElapsedTimer clock;
    clock.start();
    while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
    SetFileChooser({});
    CaseChanged = false;
  }
  // Copies the example with its data file into a fresh folder and loads it.
  fs::path LoadExample(const std::string& tag) {
    const fs::path d = apptest::TempDir(tag);
    for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
      fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, d / f);
    const fs::path c = d / "ssd-comparison.slc";
    ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    return c;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

std::vector<std::string> Identification() {
  std::vector<std::string> out;
  for (const auto& l : sv::CaseListLines(sv::CaseList::Identification)) out.push_back(sv::Trim(l));
  return out;
}

}  // namespace

TEST_F(SectionTexts, IdentificationAndCommentsSurviveSaveAsAndLoad) {
  const fs::path c = LoadExample("texts");
  auto port = edtest::Script();
  // Ten lines of 700 characters: more than the dialog ever read back before.
  std::string identification = "First line\r\n$Concentrations\r\n   third line";
  std::vector<std::string> expected = {"First line", "", "   third line"};
  for (int i = 0; i < 10; ++i) {
    const std::string l = std::string(1, static_cast<char>('a' + i)) + std::string(699, 'x');
    identification += "\r\n" + l;
    expected.push_back(l);
  }
  expected.push_back("");  // the blank line before the next title, not shown, stays
  std::string shown;
  edtest::ModalDriver id({[&](DialogObject& d) {
    DLGREADTEXT(d, 1048, shown);
    DLGPUTTEXT(d, 1048, identification);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  IDENTIFICATION_EDITOR(DialogTable[154], 1045, dlg_click);
  EXPECT_EQ(shown.substr(0, 44), " Recombination of OH radicals after a short ");
  EXPECT_EQ(Identification(), expected);
  EXPECT_EQ(port->shown, std::vector<std::string>{"\"$\" is not allowed in the Identification - the line is blanked out"});
  EXPECT_TRUE(CaseChanged);

  // The Comment button of the Irradiation page: a line beyond the record
  // length is refused with a message and the dialog stays open.
  std::string comments;
  std::vector<std::string> expectedComments;
  for (int i = 0; i < 5; ++i) {
    const std::string l = "comment " + std::to_string(i) + " " + std::string(600, 'y');
    comments += l + "\r\n";
    expectedComments.push_back(l);
  }
  std::string title;
  port = edtest::Script();
  edtest::ModalDriver cm({[&](DialogObject& d) {
    DLGREADTEXT(d, 1280, title);
    DLGPUTTEXT(d, 1079, std::string(1100, 'z'));
    DLGSENDEVENT(d, 1, dlg_click);
    EXPECT_NE(d.window(), nullptr);
    DLGPUTTEXT(d, 1079, comments + "\r\n\r\n");
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  CaseChanged = false;
  REACTIONS_EDITOR(DialogTable[106], 1075, dlg_click);
  EXPECT_EQ(title, "Comments for Irradiation");
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_EQ(port->shown[0].substr(0, 58), "The line is longer than 1023 characters - it is not stored");
  EXPECT_EQ(sv::SectionComments(sv::SEC_IRRADIA), expectedComments);
  EXPECT_TRUE(CaseChanged);

  // Cancel changes nothing.
  edtest::ModalDriver cancel({edtest::Fill({{1079, "gone"}}, 2)});
  REACTIONS_EDITOR(DialogTable[106], 1075, dlg_click);
  EXPECT_EQ(sv::SectionComments(sv::SEC_IRRADIA), expectedComments);

  const fs::path saved = c.parent_path() / "saved.slc";
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  ASSERT_TRUE(fs::exists(saved));
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(sv::Trim(CaseName), saved.string());
  EXPECT_EQ(Identification(), expected);
  EXPECT_EQ(sv::SectionComments(sv::SEC_IRRADIA), expectedComments);
}

TEST_F(SectionTexts, EditedCaseRunsWithGoAndItsReportShowsTheChange) {
  const fs::path c = LoadExample("edited");
  auto port = edtest::Script();
  edtest::ModalDriver add({edtest::Fill({{1074, "H2O2=2*OH"}, {1075, "1.0E-3"}, {1079, "back reaction"}})});
  REACTIONS_EDITOR(DialogTable[105], 1042, dlg_click);
  ASSERT_EQ(sv::CaseListLines(sv::CaseList::Reactions).size(), 2u);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions)[1], "Re2:H2O2=2*OH;A=1.0E-3!back reaction");
  ASSERT_TRUE(CaseChanged);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  QElapsedTimer clock;
  clock.start();
  while (RunBusy() && clock.elapsed() < 60000) apptest::Spin(20);
  ASSERT_FALSE(RunBusy());
  const std::string report = apptest::ReadAll(c.parent_path() / "ssd-comparison.res");
  ASSERT_FALSE(report.empty());
  std::string upper = report;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  EXPECT_NE(upper.find("H2O2=2*OH"), std::string::npos);
  EXPECT_NE(report.find("End of Chem"), std::string::npos);
  // The reloaded case holds the new reaction.
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions).size(), 2u);
}

// The Comment button of the Concentrations page and the Edit button of the
// Identification page pressed, their dialogs' OK pressed: an OK without a
// change leaves the case unchanged and saved byte for byte; after typing,
// only the line typed differs and every other line stays where it stood.
TEST_F(SectionTexts, OkInTheRealDialogsKeepsTheLinesAsWritten) {
  const std::string text =
      "$IDENTIFICATION\n Ident line\n\n$CONCENTRATIONS\n* first comment\nCON(A) = 1.0   ! start\n* between\n"
      "CON(B)  = 2\n\n* after blank\n$CHEMICAL REACTIONS\nRE1: A + B = C; A=1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  const fs::path d = apptest::TempDir("asread");
  const fs::path c = d / "comments.slc";
  std::ofstream(c, std::ios::binary) << text;
  ChooseFile(c);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  auto port = edtest::Script();
  // Presses BUTTON of PAGE; the dialog DIALOG gets TYPED at the end of its
  // text EDIT, then its OK pressed.
  const auto press = [](int page, int button, int dialog, int edit, const QString& typed) {
    QTimer answer;
    answer.setInterval(20);
    int shown = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (!QApplication::activeModalWidget()) return;
      if (shown++ > 0) return QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
      DialogObject& dlg = DialogTable[dialog];
      QTest::keyClick(dlg.widget(edit), Qt::Key_End, Qt::ControlModifier);
      if (!typed.isEmpty()) QTest::keyClicks(dlg.widget(edit), typed);
      QTest::mouseClick(dlg.widget(1), Qt::LeftButton);
    });
    answer.start();
    QWidget* w = DialogTable[page].widget(button);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton);
    apptest::Spin(20);
    EXPECT_EQ(shown, 1);
  };
  const auto saveAs = [&](const std::string& name) {
    const fs::path saved = d / name;
    ChooseFile(saved);
    SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
    return apptest::ReadAll(saved);
  };
  CaseChanged = false;
  press(109, 1075, 165, 1079, "");
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(saveAs("ok.slc"), text);

  press(109, 1075, 165, 1079, "new note");
  EXPECT_TRUE(CaseChanged);
  std::string added = saveAs("added.slc");
  const std::size_t at = added.find("!new note\n");
  ASSERT_NE(at, std::string::npos) << added;
  EXPECT_EQ(added.erase(at, 10), text);

  CaseChanged = false;
  press(154, 1045, 116, 1048, " (edited)");
  EXPECT_TRUE(CaseChanged);
  std::string edited = saveAs("ident.slc");
  EXPECT_EQ(edited.substr(0, 42), "$IDENTIFICATION\n Ident line (edited)\n\n$CON") << edited;
}
