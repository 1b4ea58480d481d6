// The editing pages pressed as a user presses them. Their buttons follow the
// line the user selected, also after the editor or question a button opened
// is closed again, however it closed: with Escape, with OK, with No to a
// question, and when the still-highlighted line is clicked once more.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_edit.h"
#include "editor_test_support.h"
#include "editors/run_checks.h"
#include "tests/app/window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

// A case with lines on every editing page.
const char* const EveryPageCase =
    "$IDENTIFICATION\n every editing page\n"
    "$CHEMICAL REACTIONS\nRE1: A + B = C ; A = 1.5E3\nRE2: C = D ; A = 2.0E-2\n"
    "$CONCENTRATIONS\nCON(A) = 1.0E-3\nCON(B) = 2.0E-3\n"
    "$INTEGRATION\nTEND = 100\n"
    "$IRRADIATION\nG(A) = 2.7\nG(B) = 0.7\nRADTIME = 1\nTOTALDOSE = 1\n"
    "$OUTPUTCONTROL\nPRINTS = 10\nPRINTONLY(A, B, C)\nDERIVATIVE(C)\nPRINTONLY_RP(KX, KY)\n"
    "$SYMBOLIC CONSTANTS\n#K1 = 1.5E3\n#K2 = 2.5\n"
    "$REFRESHABLE PARAMETERS\n<KX = 2*A\n<KY = 3\n"
    "$EXCHANGE EQUATIONS\nD(X)/DT = -0.01*X\n"
    "$GRAPHICS\nPE1: A*1E3\nPE2: C*1E3\nDF1: \"everything.csv\"\nPLOT(TIME; PE1, PE2)\nSSD(DF1,PE1)\nSSD(DF1,PE2)\n"
    "$MISCELLANEOUS\nMAXCON(C, D)\nHCV(A)=4.0\n"
    "$ISOTOPES\nNR1: Co60 = Ni60; K=4.17E-9\nACTIVITY(Co60) = 1.0E3\nGB(A) = 1.0E-7\n"
    "$ENDDATA\n";

// A list of a page, the line clicked on it (1-based), the buttons that
// follow its selection, and the buttons that open an editor, a pick list or
// a question (answered No) about the selected line or a new one.
struct EditingList {
  const char* name;
  int page, list, row;
  std::vector<int> buttons, openers;
};

const EditingList Lists[] = {
    {"Reaction System", 105, 1012, 1, {1039, 1072, 1070, 1074}, {1039, 1042, 1072, 1070}},
    {"Concentrations", 109, 1017, 1, {1039, 1070}, {1039, 1042, 1070}},
    {"Primary Yields", 106, 1018, 1, {1039, 1070}, {1039, 1042, 1070}},
    {"Symbolic Constants", 141, 1121, 1, {1039, 1070}, {1039, 1042, 1070}},
    {"Exchange Equations", 142, 1120, 1, {1039, 1070}, {1039, 1042, 1070}},
    {"Refreshable Parameters", 138, 1113, 1, {1039, 1070}, {1039, 1042, 1070}},
    {"Graphics Setup: plot expressions", 143, 1063, 1, {1039, 1070, 1072}, {1039, 1042, 1072, 1070}},
    {"Graphics Setup: data files", 143, 1155, 1, {1041}, {1041}},
    {"Isotopes: nuclear reactions", 137, 1108, 1, {1171, 1172}, {1171, 1174}},
    {"Isotopes: yields", 137, 1109, 2, {1040, 1173}, {1040, 1044}},
    {"Miscellaneous: maxima", 118, 1095, 1, {1403}, {1402, 1403}},
    {"Miscellaneous: heat capacities", 118, 1096, 1, {1406, 1405}, {1406, 1404, 1405}},
    {"Output Control: derivatives", 117, 1073, 1, {1133}, {1131}},
    {"Output Control: printed species", 117, 1125, 1, {1135}, {1130}},
    {"Output Control: printed parameters", 117, 1126, 1, {1138}, {1136}},
};

class EditingPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("pagebuttons", saved_, dir_));
    case_ = dir_ / "every-page.slc";
    std::ofstream(case_, std::ios::binary) << EveryPageCase;
    fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.csv", dir_ / "everything.csv");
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
    port_ = apptest::Record();  // every question is answered No
    edtest::ChooseFile(case_);
    CaseChanged = false;
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    apptest::WaitForTabSwitch();
  }

  static QAbstractItemView* View(const EditingList& l) {
    return qobject_cast<QAbstractItemView*>(DialogTable[l.page].widget(l.list));
  }
  static void ClickRow(const EditingList& l) { edtest::ClickRow(l.page, l.list, l.row); }
  // Whether each of the list's buttons can be pressed now.
  static std::map<int, bool> Pressable(const EditingList& l) {
    std::map<int, bool> out;
    for (int id : l.buttons) out[id] = DialogTable[l.page].widget(id)->isEnabled();
    return out;
  }
  // The buttons the highlighted lines call for: those of the clicked line
  // while it alone is highlighted, none while nothing is.
  static std::map<int, bool> Called(const EditingList& l, const std::map<int, bool>& clicked) {
    const QModelIndexList shown = View(l)->selectionModel()->selectedIndexes();
    if (shown.empty()) {
      std::map<int, bool> none = clicked;
      for (auto& [id, on] : none) on = false;
      return none;
    }
    EXPECT_EQ(shown.size(), 1);
    return clicked;
  }
  // Presses BUTTON of the page with the mouse; the editor it opens gets KEY
  // (and Escape when it comes up again after a refusal).
  static void PressAndAnswer(const EditingList& l, int button, Qt::Key key) {
    QTimer answer;
    answer.setInterval(20);
    int answered = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (QWidget* editor = QApplication::activeModalWidget())
        QTest::keyClick(editor, answered++ == 0 ? key : Qt::Key_Escape);
    });
    answer.start();
    QWidget* w = DialogTable[l.page].widget(button);
    ASSERT_NE(w, nullptr);
    if (!w->isEnabled()) return;
    QTest::mouseClick(w, Qt::LeftButton);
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
    answer.setInterval(20);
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

TEST_F(EditingPages, ButtonsFollowTheSelectionAfterTheEditorCloses) {
  for (const EditingList& l : Lists) {
    SCOPED_TRACE(l.name);
    apptest::ShowTab(l.page);
    ClickRow(l);
    const std::map<int, bool> clicked = Pressable(l);
    ASSERT_TRUE(clicked.at(l.buttons.front())) << "after a click on the line";

    for (int opener : l.openers)
      for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE("button " + std::to_string(opener) + (key == Qt::Key_Escape ? ", Escape" : ", OK"));
        ClickRow(l);
        PressAndAnswer(l, opener, key);
        EXPECT_EQ(Pressable(l), Called(l, clicked)) << "as the editor closed";
        // The page's redraw selects the changed line again.
        apptest::SpinUntil([] { return !TimerPending(TimerProc::F); });
        EXPECT_EQ(Pressable(l), Called(l, clicked)) << "after the page's redraw";
        ClickRow(l);
        EXPECT_EQ(Pressable(l), clicked) << "after a click on the line";
      }
    CaseChanged = false;
  }
}

// A change on another page refreshes every page: a list that keeps its
// highlighted line keeps the buttons that go with it, one that drops it
// greys them.
TEST_F(EditingPages, ButtonsFollowTheSelectionAfterAChangeOnAnotherPage) {
  const EditingList& reactions = Lists[0];
  for (const EditingList& l : Lists) {
    SCOPED_TRACE(l.name);
    apptest::ShowTab(l.page);
    ClickRow(l);
    const std::map<int, bool> clicked = Pressable(l);
    if (l.page != reactions.page) {  // the first reaction edited and left as it was
      apptest::ShowTab(reactions.page);
      ClickRow(reactions);
      PressAndAnswer(reactions, 1039, Qt::Key_Return);
    } else {  // the symbolic constants sorted
      apptest::ShowTab(141);
      QTest::mouseClick(DialogTable[141].widget(1081), Qt::LeftButton);
    }
    apptest::ShowTab(l.page);
    apptest::SpinUntil([] { return !TimerPending(TimerProc::F); });
    EXPECT_EQ(Pressable(l), Called(l, clicked)) << "back on the page";
    ClickRow(l);
    EXPECT_EQ(Pressable(l), clicked) << "after a click on the line";
  }
}

// A run read the case again while the Reaction System page stays shown:
// its list is refilled with nothing selected, so the formula area marks no
// reaction either and the buttons wait for the next click.
TEST_F(EditingPages, ARunLeavesNoReactionMarkedOnThePageItStaysOn) {
  const EditingList& reactions = Lists[0];
  apptest::ShowTab(reactions.page);
  edtest::ClickRow(reactions.page, reactions.list, 2);
  ASSERT_EQ(ListSelections.ReactionDrawing, 2);
  QAction* analyze = DlgMenuAction(MainDialog(), 1013);
  ASSERT_NE(analyze, nullptr);
  ASSERT_TRUE(analyze->isEnabled());
  analyze->trigger();
  ASSERT_TRUE(apptest::SpinUntil([] { return !RunBusy(); }, 60000));
  apptest::SpinUntil([] { return !TimerPending(TimerProc::F); });
  EXPECT_EQ(ListSelections.ReactionDrawing, 0) << "the formula area still marks the reaction clicked before";
  EXPECT_TRUE(solvarion::FormulaTexts[1].empty());
  EXPECT_TRUE(View(reactions)->selectionModel()->selectedIndexes().empty());
  EXPECT_FALSE(DialogTable[105].widget(1039)->isEnabled());
}

// The placeholder of an empty reaction system is no reaction: a click on it
// leaves Edit and Remove greyed.
TEST_F(EditingPages, ThePlaceholderOfAnEmptyReactionSystemCannotBeRemoved) {
  QAction* newCase = DlgMenuAction(MainDialog(), 30022);
  ASSERT_NE(newCase, nullptr);
  newCase->trigger();
  apptest::Spin(30);
  ASSERT_EQ(solvarion::ReactionCount, 0);
  apptest::ShowTab(105);
  ASSERT_EQ(edtest::Items(105, 1012), (std::vector<std::string>{" - no reactions specified -"}));
  edtest::ClickRow(105, 1012, 1);
  EXPECT_FALSE(DialogTable[105].widget(1070)->isEnabled());
  EXPECT_FALSE(DialogTable[105].widget(1039)->isEnabled());
}

// Ctrl+A on the Reaction System page: the page follows the selection as
// after a click (the first reaction is the one marked and edited); on a
// list of only free numbers (every reaction removed) the placeholder is
// nothing to remove.
TEST_F(EditingPages, CtrlAOnTheReactionsSelectsAsAClickDoes) {
  const EditingList& reactions = Lists[0];
  press::Tab(reactions.page);
  edtest::ClickRow(reactions.page, reactions.list, 2);
  ASSERT_EQ(ListSelections.ReactionDrawing, 2);
  QAbstractItemView* view = View(reactions);
  const auto ctrlA = [&] {
    MainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow()));
    view->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    apptest::Spin(20);
  };
  ctrlA();
  EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 2);
  EXPECT_EQ(ListSelections.ReactionDrawing, 1);
  EXPECT_EQ(solvarion::FormulaTexts[1], solvarion::ReactionList(1));
  EXPECT_TRUE(DialogTable[105].widget(1039)->isEnabled());
  EXPECT_TRUE(DialogTable[105].widget(1070)->isEnabled());

  solvarion::EditCaseList(solvarion::CaseList::Reactions, [](solvarion::CaseListEditor& l) { l.remove({1, 2}); });
  ASSERT_EQ(edtest::Items(105, 1012), (std::vector<std::string>{" - no reactions specified -"}));
  ctrlA();
  EXPECT_FALSE(DialogTable[105].widget(1070)->isEnabled()) << "Remove offered for the placeholder";
  EXPECT_FALSE(DialogTable[105].widget(1039)->isEnabled());
  CaseChanged = false;
}

// The Compare set-up's Remove acts on the line the user sees selected: once
// the working list is refilled nothing is, and Remove waits for the next
// selection instead of taking another line.
TEST_F(EditingPages, CompareSetupRemovesOnlyTheSelectedLine) {
  apptest::ShowTab(143);
  bool done = false, removeAfter = true;
  std::vector<std::string> working;
  QTimer answer;
  answer.setInterval(20);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (done || !QApplication::activeModalWidget()) return;
    done = true;
    DialogObject& d = DialogTable[164];
    edtest::ClickRow(164, 1273, 1);
    QTest::mouseClick(d.widget(1070), Qt::LeftButton);
    removeAfter = d.widget(1070)->isEnabled();
    QTest::mouseClick(d.widget(1070), Qt::LeftButton);  // greyed: nothing
    working = edtest::Items(d, 1273);
    QTest::mouseClick(d.widget(1), Qt::LeftButton);
  });
  answer.start();
  QTest::mouseClick(DialogTable[143].widget(1272), Qt::LeftButton);
  apptest::Spin(20);
  ASSERT_TRUE(done);
  EXPECT_FALSE(removeAfter);
  EXPECT_EQ(working, std::vector<std::string>{"SSD(DF1,PE2)"});
  EXPECT_EQ(solvarion::CaseListLines(solvarion::CaseList::SSDCommands), std::vector<std::string>{"SSD(DF1,PE2)"});
}

// An editor knows the species of the case as it stands: a species that only
// a reaction removed or disabled since the case was read named is refused,
// as the run refuses it, while one an enabled reaction still names is taken.
// The ways to take RE2 (C = D, the only reaction with D) out of the run: Remove (answered Yes) and Disable
// in its editor.
enum class Drop { Remove, Disable };

TEST_F(EditingPages, AConcentrationOfASpeciesOnlyADroppedReactionNamedIsRefused) {
  for (const Drop drop : {Drop::Remove, Drop::Disable}) {
    SCOPED_TRACE(drop == Drop::Remove ? "removed" : "disabled");
    Load();
    apptest::ShowTab(105);
    edtest::ClickRow(105, 1012, 2);  // RE2: C = D
    if (drop == Drop::Remove) {
      port_->answer = 'Y';
      Press(105, 1070);
      // MAXCON(C, D) names D: it goes with the reaction.
      ASSERT_EQ(port_->asked.size(), 2u);
      EXPECT_EQ(port_->asked[1], "These lines name species no reaction has without the removed one(s):\rMAXCON(D)\r"
                                 "Remove them with the reaction(s)?");
      port_->answer = 'N';
    } else {
      QTimer answer;
      answer.setInterval(50);
      QObject::connect(&answer, &QTimer::timeout, [] {
        if (QApplication::activeModalWidget()) QTest::mouseClick(DialogTable[113].widget(4), Qt::LeftButton);
      });
      answer.start();
      // MAXCON(C, D) names D: it goes with the Disable.
      port_->answer = 'Y';
      Press(105, 1039);
      ASSERT_EQ(port_->asked.size(), 1u);
      EXPECT_EQ(port_->asked[0], "These lines name species no reaction has without the disabled one(s):\rMAXCON(D)\r"
                                 "Remove them and disable the reaction?");
      port_->answer = 'N';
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
              (std::vector<std::string>{"CON(A)=1.0E-3", "CON(B)=2.0E-3", "Con(C)=2.0E-3"}));
  }
}

// The Miscellaneous page offers Add while a species of the case as it stands
// has no line: once both reactions are removed only X (of the exchange
// equation) is left; the maxima (C, D) still have more lines than that, and
// the heat capacity of A went with A, so X may be given one.
TEST_F(EditingPages, MiscellaneousAddFollowsTheSpeciesOfTheCaseAsItStands) {
  apptest::ShowTab(118);
  EXPECT_TRUE(DialogTable[118].widget(1402)->isEnabled());
  EXPECT_TRUE(DialogTable[118].widget(1404)->isEnabled());
  apptest::ShowTab(105);
  port_->answer = 'Y';
  for (int reaction = 1; reaction <= 2; ++reaction) {
    edtest::ClickRow(105, 1012, 1);
    Press(105, 1070);
  }
  port_->answer = 'N';
  for (const std::string& item : edtest::Items(105, 1012)) ASSERT_EQ(item.find('C'), std::string::npos) << item;
  apptest::ShowTab(118);
  // The heat capacity of A left the case with A; X has none, so Add is
  // offered there; the maxima still hold a line for more species than X.
  EXPECT_TRUE(edtest::Items(118, 1096).empty());
  EXPECT_FALSE(DialogTable[118].widget(1402)->isEnabled());
  EXPECT_TRUE(DialogTable[118].widget(1404)->isEnabled());
}

namespace {

// Remove of a plot expression that plot and SSD commands name: the lines are
// named and go with it when the user says so; with No nothing goes. The
// saved case then reads without a refusal.
TEST_F(EditingPages, RemoveOfAPlotExpressionNamesTheCommandsThatNameIt) {
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    Load();
    apptest::ShowTab(143);
    edtest::ClickRow(143, 1063, 1);  // PE1: A*1E3
    auto script = edtest::Script({'Y', answer});
    solvarion::SetMessagePort(script);
    Press(143, 1070);
    ASSERT_EQ(script->asked.size(), 2u);
    EXPECT_EQ(script->asked[1].rfind("2 line(s) name what is removed:\r", 0), 0u) << script->asked[1];
    EXPECT_NE(script->asked[1].find("SSD(DF1,PE1)"), std::string::npos) << script->asked[1];
    const std::vector<std::string> ssd = solvarion::CaseListLines(solvarion::CaseList::SSDCommands);
    const std::vector<std::string> pe = solvarion::CaseListLines(solvarion::CaseList::PlotExpressions);
    if (answer == 'N') {
      EXPECT_EQ(ssd, (std::vector<std::string>{"SSD(DF1,PE1)", "SSD(DF1,PE2)"}));
      ASSERT_FALSE(pe.empty());
      EXPECT_EQ(pe[0].substr(0, 4), "PE1:");
    } else {
      EXPECT_EQ(ssd, std::vector<std::string>{"SSD(DF1,PE2)"});
      ASSERT_FALSE(pe.empty());
      EXPECT_TRUE(pe[0].empty()) << pe[0];
      EXPECT_TRUE(script->shown.empty()) << script->shown.front();
    }
  }
}

}  // namespace

// A number followed by "-" and digits is a subtraction in an expression:
// the editors warn of it, and of nothing else.
TEST(ExpressionNumbers, ANumberFollowedByMinusDigitsIsFound) {
  const std::vector<std::pair<std::string, std::string>> rows{
      {"2.5-4", "2.5-4"}, {"A*1.5-3", "1.5-3"}, {"K0*EXP(-TIME/TAU)", ""}, {"A*1E6", ""},
      {"1.5E-3*A", ""},   {"A2-3", ""},         {"OH*1E6 ! 2-3", ""},     {"(A+B)*.5-2", ".5-2"}};
  for (const auto& [expression, number] : rows) EXPECT_EQ(MinusDigitsNumber(expression), number) << expression;
}

// A number with blanks inside it is one number to the run, which squeezes
// every blank out of the line: it is found whole, exponent included.
TEST(ExpressionNumbers, ANumberWithABlankInsideIsFound) {
  const std::vector<std::pair<std::string, std::string>> rows{
      {"1.5 2*A", "1.5 2"},     {"A*1 .5", "1 .5"},         {"1.5E-3 2*A", "1.5E-3 2"}, {"2 * A", ""},
      {"A2 3", ""},             {"KT*A", ""},               {"1.5*A ! 2 3", ""},       {"(A+B)*.5  25", ".5  25"},
      {"1.5 E-3*A", ""},        {"K0*EXP(-TIME/TAU)", ""}};
  for (const auto& [expression, number] : rows) EXPECT_EQ(BlankSplitNumber(expression), number) << expression;
}
