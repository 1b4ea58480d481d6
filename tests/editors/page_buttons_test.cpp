// The buttons of an editing page follow the line the user selected, also
// after the item editor they opened is closed again: with Escape, with OK,
// and when the still-highlighted line is clicked once more.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "editor_test_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

// A page, its list and the buttons that follow the list's selection; the
// pages marked keep them after an OK too (the others grey them then).
struct EditingPage {
  int page, list;
  std::vector<int> buttons;
  bool afterOk;
};

const EditingPage Pages[] = {
    {105, 1012, {1039, 1072, 1070, 1074}, true},  // Reaction System
    {109, 1017, {1039, 1070}, false},             // Concentrations
    {141, 1121, {1039, 1070}, false},             // Symbolic Constants
    {142, 1120, {1039, 1070}, true},              // Exchange Equations
    {138, 1113, {1039, 1070}, false},             // Refreshable Parameters
    {143, 1063, {1039, 1070, 1072}, false},       // Graphics Setup: plot expressions
};

class PageButtons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("pagebuttons", saved_, dir_));
    case_ = dir_ / "everything.slc";
    fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.slc", case_);
    fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.csv", dir_ / "everything.csv");
  }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    edtest::ChooseFile(case_);
    CaseChanged = false;
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    apptest::Spin(30);
  }
  void TearDown() override { CaseChanged = false; }

  // A click on row ROW (1-based) of the page's list, as the mouse gives it.
  static void ClickRow(const EditingPage& p, int row) {
    auto* view = qobject_cast<QAbstractItemView*>(DialogTable[p.page].widget(p.list));
    ASSERT_NE(view, nullptr);
    const QRect r = view->visualRect(view->model()->index(row - 1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    apptest::Spin(20);
  }
  // Whether each of the page's buttons can be pressed now.
  static std::map<int, bool> Pressable(const EditingPage& p) {
    std::map<int, bool> out;
    for (int id : p.buttons) out[id] = DialogTable[p.page].widget(id)->isEnabled();
    return out;
  }
  // Presses BUTTON of the page with the mouse; the editor it opens gets KEY
  // (and Escape when it comes up again after a refusal).
  static void PressAndAnswer(const EditingPage& p, int button, Qt::Key key) {
    QTimer answer;
    answer.setInterval(50);
    int answered = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (QWidget* editor = QApplication::activeModalWidget())
        QTest::keyClick(editor, answered++ == 0 ? key : Qt::Key_Escape);
    });
    answer.start();
    QTest::mouseClick(DialogTable[p.page].widget(button), Qt::LeftButton);
    apptest::Spin(20);
  }

  static inline fs::path dir_, case_;
  static inline SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

}  // namespace

TEST_F(PageButtons, FollowTheSelectionAfterTheEditorCloses) {
  for (const EditingPage& p : Pages) {
    SCOPED_TRACE("page " + std::to_string(p.page));
    apptest::ShowTab(p.page);
    ClickRow(p, 1);
    const std::map<int, bool> selected = Pressable(p);
    ASSERT_TRUE(selected.at(1039)) << "Edit after a click on the first line";

    PressAndAnswer(p, 1039, Qt::Key_Escape);
    EXPECT_EQ(Pressable(p), selected) << "after Escape";
    ClickRow(p, 1);
    EXPECT_EQ(Pressable(p), selected) << "after Escape and a click on the same line";

    if (!p.afterOk) continue;
    PressAndAnswer(p, 1039, Qt::Key_Return);
    ClickRow(p, 1);
    EXPECT_EQ(Pressable(p), selected) << "after OK and a click on the line";
  }
}
