// The editors know the species of the case as it stands: a species that
// only a reaction removed since the case was read named is refused by the
// editor, as the run refuses it, while a species an enabled reaction still
// names is taken.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_edit.h"
#include "editor_test_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

// D stands only in the second reaction.
const char* const TwoReactions =
    "$IDENTIFICATION\n species of the reaction list\n"
    "$CHEMICAL REACTIONS\nRE1: A + B = C ; A = 1.5E3\nRE2: C = D ; A = 2.0E-2\n"
    "$CONCENTRATIONS\nCON(A) = 1.0E-3\n"
    "$INTEGRATION\nTEND = 100\n"
    "$ENDDATA\n";

class EditorSpecies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("editorspecies", saved_, dir_));
    case_ = dir_ / "two-reactions.slc";
    std::ofstream(case_, std::ios::binary) << TwoReactions;
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override { Load(); }
  void TearDown() override { CaseChanged = false; }

  // Load with the file dialog answered with the case.
  void Load() {
    port_ = apptest::Record();
    edtest::ChooseFile(case_);
    CaseChanged = false;
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    apptest::Spin(30);
  }
  // A click on line ROW (1-based) of list LIST of PAGE, as the mouse gives it.
  static void ClickRow(int page, int list, int row) {
    auto* view = qobject_cast<QAbstractItemView*>(DialogTable[page].widget(list));
    ASSERT_NE(view, nullptr);
    const QRect r = view->visualRect(view->model()->index(row - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    apptest::Spin(20);
  }
  static void Press(int page, int button) {
    QWidget* w = DialogTable[page].widget(button);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << button;
    QTest::mouseClick(w, Qt::LeftButton);
    apptest::Spin(20);
  }
  // Add on the Concentrations page: the editor gets SPECIES and VALUE typed
  // and OK pressed; shown again after a refusal, it gets Escape.
  static void AddConcentration(const std::string& species, const std::string& value) {
    QTimer answer;
    answer.setInterval(50);
    int shown = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* editor = QApplication::activeModalWidget();
      if (!editor) return;
      if (shown++ > 0) return QTest::keyClick(editor, Qt::Key_Escape);
      DialogObject& d = DialogTable[115];
      QTest::keyClicks(d.widget(1083), QString::fromStdString(species));
      QTest::keyClicks(d.widget(1073), QString::fromStdString(value));
      QTest::mouseClick(d.widget(1), Qt::LeftButton);
    });
    answer.start();
    Press(109, 1042);
  }

  static inline fs::path dir_, case_;
  static inline SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

}  // namespace

// The ways to take RE2 out of the run: Remove (answered Yes) and Disable
// in its editor.
enum class Drop { Remove, Disable };

TEST_F(EditorSpecies, AConcentrationOfASpeciesOnlyADroppedReactionNamedIsRefused) {
  for (const Drop drop : {Drop::Remove, Drop::Disable}) {
    SCOPED_TRACE(drop == Drop::Remove ? "removed" : "disabled");
    Load();
    apptest::ShowTab(105);
    ClickRow(105, 1012, 2);  // RE2: C = D
    if (drop == Drop::Remove) {
      port_->answer = 'Y';
      Press(105, 1070);
      ASSERT_EQ(port_->asked.size(), 1u);
      port_->answer = 'N';
    } else {
      QTimer answer;
      answer.setInterval(50);
      QObject::connect(&answer, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget()) QTest::mouseClick(DialogTable[113].widget(4), Qt::LeftButton);
      });
      answer.start();
      Press(105, 1039);
    }
    for (const std::string& item : edtest::Items(105, 1012))
      ASSERT_TRUE(item.find('D') == std::string::npos || item[0] == '!') << item;

    apptest::ShowTab(109);
    AddConcentration("D", "1.0E-3");
    ASSERT_EQ(port_->shown.size(), 1u);
    EXPECT_EQ(port_->shown[0], "CON-VALUE ERROR: UNKNOWN SPECIES:\rCon(D)=1.0E-3");
    // C stands in the first reaction still.
    AddConcentration("C", "2.0E-3");
    EXPECT_EQ(port_->shown.size(), 1u);
    EXPECT_EQ(solvarion::CaseListLines(solvarion::CaseList::Concentrations),
              (std::vector<std::string>{"CON(A)=1.0E-3", "Con(C)=2.0E-3"}));
  }
}
