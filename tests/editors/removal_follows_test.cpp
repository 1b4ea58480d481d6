// A removal pressed on an editing page takes what the lines of the case
// name, or asks first: every line that would lose what it names is offered
// (a name list loses just those names), and the case the user keeps runs.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/tables/table_store.h"
#include "tests/app/window_press.h"
#include "editor_test_support.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

class RemovalFollows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("removalfollows", saved_, dir_)); }
  static void TearDownTestSuite() {
    SetFileChooser({});
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override { CaseChanged = false; }

  // Loads TEXT through the file dialog, as the user opens a case.
  void Load(const std::string& name, const std::string& text) {
    const fs::path c = dir_ / name;
    std::ofstream(c, std::ios::binary) << text;
    port_ = apptest::Record();  // every question is answered No
    edtest::ChooseFile(c);
    CaseChanged = false;
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    apptest::WaitForTabSwitch();
  }
  static void Press(int page, int button) {
    QWidget* w = DialogTable[page].widget(button);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << button;
    QTest::mouseClick(w, Qt::LeftButton);
    apptest::Spin(20);
  }
  // The case as the window would save it, given to the runner: its exit code.
  static int SavedCaseRuns(const std::string& name) {
    const fs::path saved = dir_ / name;
    if (!sv::SAVECASE(saved.string())) return -1;
    const std::string command = std::string("cd '") + dir_.string() + "' && '" + SOLVARION_RUNNER + "' '" +
                                saved.string() + "' >'" + saved.string() + ".out' 2>&1";
    return std::system(command.c_str());
  }
  // Remove of the first reaction, every question answered Yes: the second
  // question, the one that names the lines going with it.
  std::string RemoveFirstReaction() {
    apptest::ShowTab(105);
    edtest::ClickRow(105, 1012, 1);
    port_->answer = 'Y';
    Press(105, 1070);
    EXPECT_EQ(port_->asked.size(), 2u);
    return port_->asked.size() == 2 ? port_->asked[1] : std::string();
  }
  static Lines FileLines(const std::string& name) { return edtest::FileLines(dir_ / name); }
  // Whether a line of the saved case NAME holds TEXT.
  static bool SavedHolds(const std::string& name, const std::string& text) {
    const Lines saved = FileLines(name);
    return std::any_of(saved.begin(), saved.end(), [&text](const std::string& l) { return l.find(text) != std::string::npos; });
  }

  static inline fs::path dir_;
  static inline SettingsRecord saved_;
  std::shared_ptr<apptest::RecordingPort> port_;
};

}  // namespace

// Removing a reaction offers every line that names a species only it had: a
// name list loses just those names, a plot expression goes with the plot
// command naming it; after Yes the case runs.
TEST_F(RemovalFollows, ReactionRemoveTakesEveryLineOfItsSpecies) {
  Load("two-species.slc",
       "$IDENTIFICATION\n two species of one line\n"
       "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\nRE2: C = D; A = 2\n"
       "$CONCENTRATIONS\nCON(A) = 1.0E-3\nCON(C) = 1.0E-3\n"
       "$INTEGRATION\nTEND = 1\n"
       "$OUTPUTCONTROL\nPRINTONLY(A, B, C)\n"
       "$GRAPHICS\nPE1: A\nPE2: C\nPLOT(TIME; PE1, PE2)\n"
       "$ENDDATA\n");
  const std::string q = RemoveFirstReaction();
  ASSERT_FALSE(q.empty());
  for (const char* line : {"CON(A)", "PRINTONLY(A)", "PRINTONLY(B)", "PE1:A", "PLOT(TIME;PE1,PE2)"})
    EXPECT_NE(q.find(line), std::string::npos) << line << " not in\n" << q;
  EXPECT_EQ(q.find("PE2:C"), std::string::npos) << q;
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::PrintOnly), Lines{"C"});
  EXPECT_EQ(SavedCaseRuns("two-species-saved.slc"), 0);
  EXPECT_FALSE(SavedHolds("two-species-saved.slc", "PE1"));
  EXPECT_TRUE(SavedHolds("two-species-saved.slc", "PE2"));
}

// A case read with errors, a reaction removed and the case saved under
// another name: the lines the reader could not take stay as written where
// they stood (never dropped, never moved into their own section), and the
// runner refuses the saved case as it refuses the case.
TEST_F(RemovalFollows, LinesTheReaderRefusedStayThroughARemoveAndSaveAs) {
  const std::string text =
      "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\nRE2: A = B; A = 2\n"
      "$CONCENTRATIONS\nCON(A) = 1.0E-3\n$INTEGRATION\nTEND = 1\nHURRY ! now\n"
      "$OUTPUTCONTROL\nTEND = 7\n$FOOBAR\nX = 1\n$ENDDATA\n";
  Load("refused.slc", text);
  apptest::ShowTab(105);
  edtest::ClickRow(105, 1012, 2);
  port_->answer = 'Y';
  Press(105, 1070);
  const fs::path saved = dir_ / "refused-saved.slc";
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  apptest::Spin(20);
  const Lines lines = FileLines("refused-saved.slc");
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(SavedHolds("refused-saved.slc", "a=2"));
  // The section a line of the saved case stands in.
  auto sectionOf = [&lines](const std::string& line) {
    std::string title;
    for (const std::string& l : lines) {
      if (!l.empty() && l[0] == '$') title = l;
      if (l == line) return title;
    }
    return std::string("(missing)");
  };
  EXPECT_EQ(sectionOf("HURRY ! now"), "$INTEGRATION");
  EXPECT_EQ(sectionOf("TEND = 7"), "$OUTPUTCONTROL");
  EXPECT_EQ(sectionOf("X = 1"), "$FOOBAR");
  EXPECT_FALSE(SavedHolds("refused-saved.slc", "TEND=7"));
  auto runnerSays = [](const fs::path& file) {
    const std::string out = file.string() + ".out";
    const std::string command = std::string("cd '") + dir_.string() + "' && '" + SOLVARION_RUNNER + "' '" +
                                file.string() + "' >'" + out + "' 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << file;
    return apptest::ReadAll(out);
  };
  const std::string refused = runnerSays(dir_ / "refused.slc");
  EXPECT_NE(refused.find("SOLVARION ERROR STOP"), std::string::npos) << refused;
  EXPECT_EQ(runnerSays(saved), refused);
}

// Removing a reaction whose species has isotope yields (GB, GA) offers them
// with the other lines; after Yes they are gone with it and the saved case
// runs; the yields of the other species stay.
TEST_F(RemovalFollows, ReactionRemoveTakesTheIsotopeYieldsOfItsSpecies) {
  Load("isotope-yields.slc",
       "$CHEMICAL REACTIONS\nRE1: X = Y; A=1.0E-3\nRE2: Z = W; A=2.0E-3\n$CONCENTRATIONS\nCON(Z) = 1.0E-6\n"
       "$INTEGRATION\nTEND = 2000\n$ISOTOPES\nNR1: I1 = I2; K=1.0E-3, DB=1.0E-2, DA=1.0E-3\nACTIVITY(I1) = 1.0E6\n"
       "GB(X) = 2.0\nGA(X) = 0.5\nGB(Z) = 1.0\nDOSERATEB(I1)\n$MISCELLANEOUS\nCONVERT = 1.0E-7\nMAXCON(X, Z)\n"
       "$GRAPHICS\nPE1: X\nPE2: Z\nPLOT (TIME; PE1, PE2)\n$ENDDATA\n");
  const std::string q = RemoveFirstReaction();
  ASSERT_FALSE(q.empty());
  for (const char* line : {"MAXCON(X)", "PE1:X", "GB(X)", "GA(X)"})
    EXPECT_NE(q.find(line), std::string::npos) << line << " not in\n" << q;
  EXPECT_EQ(q.find("refuses"), std::string::npos) << q;
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(SavedCaseRuns("isotope-yields-saved.slc"), 0);
  EXPECT_FALSE(SavedHolds("isotope-yields-saved.slc", "(X)"));
  EXPECT_TRUE(SavedHolds("isotope-yields-saved.slc", "GB(Z)"));
}

// In a case the run already refuses for a reaction (its charge), removing
// another reaction keeps the isotope yield of a species the refused one still
// makes, as it keeps that species' other lines: only the species the removal
// takes lose their lines. The question shows a yield as the case holds it.
TEST_F(RemovalFollows, ReactionRemoveInARefusedCaseKeepsTheYieldOfASpeciesARefusedReactionMakes) {
  Load("refused-yields.slc",
       "$CHEMICAL REACTIONS\nRE1: X = Y; A=1.0E-3\nRE2: Y = Q + T[+]; A=2.0E-3\nRE3: Q + X = R; A=3.0E-3\n"
       "$CONCENTRATIONS\nCON(X) = 1.0E-6\n$INTEGRATION\nTEND = 2000\n"
       "$ISOTOPES\nNR1: I1 = I2; K=1.0E-3, DB=1.0E-2, DA=1.0E-3\nACTIVITY(I1) = 1.0E6\n"
       "GB(Q) = 2.0\nGB(R) = 2.6 ! from the source\nGB(X) = 0.5\nDOSERATEB(I1)\n$MISCELLANEOUS\nUNBAL\nCONVERT = 1.0E-7\nMAXCON(R, Q)\n"
       "$ENDDATA\n");
  apptest::ShowTab(105);
  edtest::ClickRow(105, 1012, 3);
  port_->answer = 'Y';
  Press(105, 1070);
  ASSERT_EQ(port_->asked.size(), 2u);
  const std::string& q = port_->asked[1];
  for (const char* line : {"MAXCON(R)", "GB(R)=2.6"}) EXPECT_NE(q.find(line), std::string::npos) << line << " not in\n" << q;
  EXPECT_EQ(q.find("2.600000"), std::string::npos) << q;
  for (const char* line : {"MAXCON(Q)", "GB(Q)"}) EXPECT_EQ(q.find(line), std::string::npos) << line << " in\n" << q;
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Maxcon), Lines{"Q"});
  ASSERT_TRUE(sv::SAVECASE((dir_ / "refused-yields-saved.slc").string()));
  EXPECT_TRUE(SavedHolds("refused-yields-saved.slc", "GB(Q)"));
  EXPECT_TRUE(SavedHolds("refused-yields-saved.slc", "GB(X)"));
  EXPECT_FALSE(SavedHolds("refused-yields-saved.slc", "GB(R)"));
  EXPECT_FALSE(SavedHolds("refused-yields-saved.slc", "RE3"));
}

// Remove of an exchange equation whose species a plot expression plots:
// the expression and the plot command naming it go after one question, with
// no warning of a plot command naming a gone expression; the other plot
// command and the SSD keep what they named.
TEST_F(RemovalFollows, ExchangeRemoveTakesThePlotWithoutAWarning) {
  Load("exchange-plot.slc",
       "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\n$CONCENTRATIONS\nCON(A) = 1.0E-3\n$INTEGRATION\nTEND = 1\n"
       "$EXCHANGE EQUATIONS\nD(X)/DT = 0.5*A\nD(Y)/DT = 0.1*B\n"
       "$GRAPHICS\nPE1: A*1E3\nPE2: X*1E3\nPE3: B*1E3\nPE4: Y*1E3\nPLOT (TIME; PE1, PE2, PE3) ! A and X\n"
       "PLOT (TIME; PE4)\n$ENDDATA\n");
  apptest::ShowTab(142);
  edtest::ClickRow(142, 1120, 1);
  EXPECT_GT(apptest::InkOf(DialogTable[142].widget(1016)), 0) << "the selected equation's formula";
  port_->answer = 'Y';
  Press(142, 1070);
  ASSERT_FALSE(port_->asked.empty());
  EXPECT_NE(port_->asked.back().find("PE2:X*1E3"), std::string::npos) << port_->asked.back();
  ASSERT_TRUE(apptest::WaitForRedraw());
  EXPECT_EQ(apptest::InkOf(DialogTable[142].widget(1016)), 0) << "the removed equation's formula is still shown";
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  // The expressions keep their numbers: the gone one leaves its place empty.
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::PlotExpressions), (Lines{"PE1:A*1E3", "", "PE3:B*1E3", "PE4:Y*1E3"}));
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::PlotCommands), Lines{"PLOT(TIME;PE4)"});
  EXPECT_EQ(SavedCaseRuns("exchange-plot-saved.slc"), 0);
}

// The line highlighted again after a redraw is one the user changed on the
// page shown: a reaction edited just before another case is opened, or just
// before the Exchange Equations page is entered, selects no exchange
// equation there, and the Remove pressed next takes the one clicked.
TEST_F(RemovalFollows, AnEditedReactionsLineIsNotSelectedAmongTheExchangeEquations) {
  const std::string reactions = "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\nRE2: B = C; A = 1\nRE3: C = D; A = 1\n"
                                "$CONCENTRATIONS\nCON(A) = 1.0E-3\n$INTEGRATION\nTEND = 1\n";
  const std::string exchange = "$EXCHANGE EQUATIONS\nD(X)/DT = 0.5*A\nD(Y)/DT = 0.1*B\n";
  auto editSecondReaction = [] {
    apptest::ShowTab(105);
    edtest::ClickRow(105, 1012, 2);
    edtest::ModalDriver ok({edtest::Press(1)});
    QWidget* edit = DialogTable[105].widget(1039);
    ASSERT_TRUE(edit && edit->isEnabled());
    // No wait after the edit: the page's redraw is still pending.
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_EQ(ok.left(), 0u);
  };
  auto selectedExchangeRows = [] {
    apptest::WaitForRedraw();  // the pending redraw has fired
    auto* view = qobject_cast<QAbstractItemView*>(DialogTable[142].widget(1120));
    std::vector<int> rows;
    for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) rows.push_back(i.row() + 1);
    return rows;
  };
  for (const bool otherCase : {true, false}) {
    SCOPED_TRACE(otherCase ? "another case opened" : "the page entered");
    Load("highlight.slc", reactions + (otherCase ? "" : exchange) + "$ENDDATA\n");
    editSecondReaction();
    if (otherCase) Load("highlight-exchange.slc", reactions + exchange + "$ENDDATA\n");
    press::Tab(142);
    edtest::ClickRow(142, 1120, 1);
    EXPECT_EQ(selectedExchangeRows(), std::vector<int>{1});
    port_->answer = 'Y';
    Press(142, 1070);
    EXPECT_EQ(sv::CaseListLines(sv::CaseList::Exchange).size(), 1u);
    EXPECT_NE(sv::CaseListLines(sv::CaseList::Exchange).front().find("D(Y)"), std::string::npos);
  }
}

// A name list whose every name goes is taken out whole: "PRINTONLY()" would
// print nothing, which the user never asked for.
TEST_F(RemovalFollows, ANameListEmptiedByARemoveGoesWhole) {
  Load("emptied.slc",
       "$IDENTIFICATION\n emptied list\n"
       "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\nRE2: C = D; A = 2\n"
       "$CONCENTRATIONS\nCON(C) = 1.0E-3\n"
       "$INTEGRATION\nTEND = 1\n"
       "$OUTPUTCONTROL\nPRINTONLY(A, B)\n"
       "$ENDDATA\n");
  apptest::ShowTab(105);
  edtest::ClickRow(105, 1012, 1);
  port_->answer = 'Y';
  Press(105, 1070);
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(SavedCaseRuns("emptied-saved.slc"), 0);
  for (const std::string& l : FileLines("emptied-saved.slc")) EXPECT_EQ(l.find("PRINTONLY"), std::string::npos) << l;
}

// Drop of a data file that SSD commands name: they are named and go with
// it, or nothing goes.
TEST_F(RemovalFollows, DataFileDropOffersTheSSDCommandsNamingIt) {
  fs::copy_file(std::string(SOLVARION_TEST_DATA) + "/case/everything.csv", dir_ / "everything.csv",
                fs::copy_options::overwrite_existing);
  const std::string text =
      "$IDENTIFICATION\n data file named\n"
      "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\n"
      "$CONCENTRATIONS\nCON(A) = 1.0E-3\n"
      "$INTEGRATION\nTEND = 100\n"
      "$GRAPHICS\nPE1: A*1E3\nDF1: \"everything.csv\"\nPLOT(TIME; PE1)\nSSD(DF1,PE1)\n"
      "$ENDDATA\n";
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    Load("data-file.slc", text);
    apptest::ShowTab(143);
    edtest::ClickRow(143, 1155, 1);
    auto port = edtest::Script({'Y', answer});
    Press(143, 1041);
    ASSERT_EQ(port->asked.size(), 2u);
    EXPECT_EQ(port->asked[1], "1 line(s) name what is removed:\rSSD(DF1,PE1)\rRemove them too?");
    EXPECT_TRUE(port->shown.empty()) << port->shown.front();
    const Lines ssd = sv::CaseListLines(sv::CaseList::SSDCommands);
    EXPECT_EQ(ssd.empty(), answer == 'Y');
    EXPECT_EQ(CaseChanged, answer == 'Y');
    if (answer == 'Y') {
      EXPECT_EQ(SavedCaseRuns("data-file-saved.slc"), 0);
      for (const std::string& l : FileLines("data-file-saved.slc")) EXPECT_EQ(l.find("DF1"), std::string::npos) << l;
    }
  }
}

// Remove of a rate table a reaction reads, or of the temperature table
// TABLETIMETEMP reads, is refused with the run's message; the table stays.
TEST_F(RemovalFollows, TableRemoveOfATableTheCaseReadsIsRefused) {
  Load("tables.slc",
       "$IDENTIFICATION\n tables read\n"
       "$TABULAR DATA\nTABLE TEMP RE1\n290 1.0E3\n310 3.0E3\nTABLE TIME TEMP\n0 290\n1 310\n"
       "$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\n"
       "$CONCENTRATIONS\nCON(A) = 1.0E-3\n"
       "$INTEGRATION\nTEND = 1.0E-3\n"
       "$MISCELLANEOUS\nTABLETIMETEMP\n"
       "$ENDDATA\n");
  ASSERT_EQ(sv::TableCount, 2);
  apptest::ShowTab(140);
  auto* selector = qobject_cast<QComboBox*>(DialogTable[140].widget(1499));
  ASSERT_NE(selector, nullptr);
  for (int table : {1, 2}) {
    SCOPED_TRACE(table);
    const std::string header = sv::Trim(sv::TableHeader(table));
    // Chosen with the keyboard, as a user picks it.
    selector->setFocus();
    QTest::keyClick(selector, Qt::Key_Home);
    for (int i = 0; i < table; ++i) QTest::keyClick(selector, Qt::Key_Down);
    apptest::Spin(20);
    ASSERT_EQ(selector->currentIndex(), table);
    port_ = apptest::Record();
    port_->answer = 'Y';
    Press(140, 1259);
    EXPECT_EQ(port_->asked.back(), "Do you really want to remove the " + header);
    ASSERT_EQ(port_->shown.size(), 1u);
    EXPECT_NE(port_->shown[0].find("The table is not removed."), std::string::npos) << port_->shown[0];
    EXPECT_EQ(sv::TableCount, 2);
    EXPECT_EQ(sv::Trim(sv::TableHeader(table)), header);
    EXPECT_FALSE(CaseChanged);
  }
}

// An Insert is not blamed for a refusal the case had before, now naming the
// renumbered line: a disabled reaction's table (accepted by the user when
// disabling it) moves with the reaction, and the insert is taken.
TEST_F(RemovalFollows, InsertIsTakenBesideAnOlderRefusalItRenumbers) {
  Load("renumbered.slc",
       "$IDENTIFICATION\n renumbered refusal\n"
       "$TABULAR DATA\nTABLE TEMP RE1\n290 1.0E3\n310 3.0E3\nTABLE TEMP RE3\n290 5.0E2\n310 5.0E2\n"
       "$CHEMICAL REACTIONS\nRE1: A = B; A=TABLE\nRE2: X = Y; A=1\nRE3: B = C; A=TABLE\n"
       "$CONCENTRATIONS\nCON(A) = 1.0E-3\n"
       "$INTEGRATION\nTEND = 1.0E-3\n"
       "$MISCELLANEOUS\nTEMP = 300\n"
       "$ENDDATA\n");
  apptest::ShowTab(105);
  port_->answer = 'Y';
  int step = 0;
  QTimer answer;
  answer.setInterval(20);
  // Each step waits for the state the one before made, never for a time:
  // the editor stays shown while its change is checked.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* const modal = QApplication::activeModalWidget();
    if (!modal) return;
    DialogObject& d = DialogTable[113];
    if (step == 0) {
      ++step;
      QTest::mouseClick(d.widget(4), Qt::LeftButton);  // Disable
      return;
    }
    if (step == 1) {
      // The Insert's editor, once the Edit's disabling is taken.
      const Lines now = sv::CaseListLines(sv::CaseList::Reactions);
      if (now.size() < 3 || now[2].substr(0, 1) != "!" || !d.widget(1074) || modal != d.widget(1074)->window())
        return;
      ++step;
      QTest::keyClicks(d.widget(1074), "Q = R");
      QTest::keyClicks(d.widget(1075), "1");
      QTest::mouseClick(d.widget(1), Qt::LeftButton);
      return;
    }
    // After the Insert's OK only a refusal (said through the port) or a
    // dialog of another kind is closed; the editor still shown while its
    // change is checked is left alone.
    if (port_->shown.empty() && d.widget(1) && modal == d.widget(1)->window()) return;
    ++step;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  answer.start();
  edtest::ClickRow(105, 1012, 3);
  Press(105, 1039);  // Edit, then Disable: the run's refusal of TABLE TEMP Re3 is accepted
  ASSERT_EQ(sv::CaseListLines(sv::CaseList::Reactions).at(2).substr(0, 1), "!");
  port_->shown.clear();
  edtest::ClickRow(105, 1012, 1);
  Press(105, 1072);  // Insert above Re1
  EXPECT_TRUE(port_->shown.empty()) << port_->shown.front();
  EXPECT_EQ(step, 2);
  const Lines reactions = sv::CaseListLines(sv::CaseList::Reactions);
  ASSERT_EQ(reactions.size(), 4u);
  EXPECT_EQ(reactions[0], "Re1:Q=R;A=1");
  EXPECT_EQ(reactions[3].substr(0, 5), "!Re4:");
  Lines headers;
  for (int k = 1; k <= sv::TableCount; ++k) headers.push_back(sv::Trim(sv::TableHeader(k)));
  EXPECT_EQ(headers, (Lines{"TABLE TEMP Re2", "TABLE TEMP Re4"}));
}

// Remove of a nuclear reaction names the activity and dose-rate entries of
// its isotopes that go with it; No keeps everything.
TEST_F(RemovalFollows, NuclearReactionRemoveNamesTheActivityAndDoseRates) {
  const std::string text =
      "$IDENTIFICATION\n isotopes\n"
      "$CHEMICAL REACTIONS\nRE1: A = B; A = 1\n"
      "$CONCENTRATIONS\nCON(A) = 1.0E-3\n"
      "$INTEGRATION\nTEND = 1\n"
      "$ISOTOPES\nNR1: Sr90 = Y90; K=7.6292E-10\nNR2: Co60 = Ni60; K=4.17E-9\n"
      "ACTIVITY(Sr90) = 1.0E3\nACTIVITY(Co60) = 2.0E3\nDOSERATEB(Sr90, Co60)\n"
      "$ENDDATA\n";
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    Load("isotopes.slc", text);
    apptest::ShowTab(137);
    edtest::ClickRow(137, 1108, 1);
    port_->answer = answer;
    Press(137, 1172);
    ASSERT_EQ(port_->asked.size(), 1u);
    EXPECT_EQ(port_->asked[0],
              "2 line(s) go with the nuclear reaction(s):\rACTIVITY(Sr90) = 1.0E3\rDOSERATEB(Sr90)\r"
              "Remove them with the reaction(s)?");
    EXPECT_EQ(edtest::Items(137, 1108).size(), answer == 'Y' ? 1u : 2u);
    EXPECT_EQ(CaseChanged, answer == 'Y');
  }
  EXPECT_EQ(SavedCaseRuns("isotopes-saved.slc"), 0);
  const Lines saved = FileLines("isotopes-saved.slc");
  EXPECT_FALSE(std::any_of(saved.begin(), saved.end(), [](const std::string& l) { return l.find("Sr90") != std::string::npos; }));
}
