// The plot expressions of the Graphics Setup page driven as a user would:
// Add under the lowest free number with the list doubling, Insert that moves
// expressions only once OK passed its checks, the number checks, Remove with
// its questions, Edit, and the formula of the selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../editors/editor_test_support.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "graphics/formula/formula_layout.h"
#include "graphics/setup/plot_expression_editor.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class PlotExpressions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("plotexpr", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    CaseChanged = false;
    sv::RunActive = false;
  }
  // Loads a case with the plot expressions LINES.
  void Load(const std::vector<std::string>& lines) {
    const fs::path c = apptest::TempDir("pecase") / "p.slc";
    std::ofstream out(c);
    // The species and the parameter the expressions name: the run takes them.
    out << "$IDENTIFICATION\n test\n$REFRESHABLE PARAMETERS\n<k1 = 1\n"
        << "$CHEMICAL REACTIONS\nRE1: OH + OH = H2O2; A=1\nRE2: H2 + O2 = HO2 + e; A=1\n"
        << "$CONCENTRATIONS\nCON(OH)=1\n$INTEGRATION\nTEND=1\n$GRAPHICS\n";
    for (const auto& l : lines) out << l << "\n";
    out << "$ENDDATA\n";
    out.close();
    CaseName = c.string();
    sv::LOADCASE(CaseName, false);
    SelectTab(TabOf(143));
    SHOW_PARAMETERS();
    CaseChanged = false;
  }
  // The list as stored, blank entries included.
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (int n = 1; n <= sv::PlotExpressionCount; ++n) out.push_back(sv::PlotExpressionList(n));
    return out;
  }
  static DialogObject& Page() { return DialogTable[143]; }
  static void Select(std::vector<int> positions) {
    for (int i = 1; i <= 50; ++i) DLGPUTLOGICAL(Page(), 1063, false, i);
    for (int n : positions) DLGPUTLOGICAL(Page(), 1063, true, n);
  }
  static void Click(int id) { PLOTEXPRESSION_EDITOR(Page(), id, dlg_click); }
  // A step that checks the proposed number, then fills the expression and presses OK.
  static edtest::Step Expect(const std::string& number, const std::string& expression, bool numberEnabled = true) {
    return [=](DialogObject& d) {
      std::string t;
      DLGREADTEXT(d, 1106, t);
      EXPECT_EQ(sv::Trim(t), number);
      bool enabled = false;
      DLGREADLOGICAL(d, 1106, enabled, dlg_enabled);
      EXPECT_EQ(enabled, numberEnabled);
      DLGPUTTEXT(d, 1063, expression);
      DLGSENDEVENT(d, 1, dlg_click);
    };
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(PlotExpressions, AddProposesTheLowestFreeNumberAndDoublesAFullList) {
  Load({});
  auto port = edtest::Script();
  {
    edtest::ModalDriver drv({Expect("1", "OH+H2O2")});
    Click(1042);
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"PE1:OH+H2O2"});
  EXPECT_TRUE(CaseChanged);
  {
    edtest::ModalDriver drv({Expect("2", "k1*OH")});
    Click(1042);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH+H2O2", "PE2:k1*OH"}));
  {
    // A full list of two doubles to four; the comment is stored after "!".
    edtest::ModalDriver drv({[](DialogObject& d) {
      DLGPUTTEXT(d, 1063, "  O2");
      DLGPUTTEXT(d, 1079, "  oxygen");
      DLGSENDEVENT(d, 1, dlg_click);
    }});
    Click(1042);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH+H2O2", "PE2:k1*OH", "PE3:O2!oxygen", ""}));
  // Remove PE1 (the first item): the next Add proposes 1 again.
  port = edtest::Script({'Y'});
  Select({1});
  Click(1070);
  EXPECT_EQ(port->asked, std::vector<std::string>{"Do you really want to remove the plot expression: PE1:\tOH+H2O2"});
  {
    edtest::ModalDriver drv({Expect("1", "H2")});
    Click(1042);
  }
  EXPECT_EQ(Entries()[0], "PE1:H2");
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(PlotExpressions, NumberChecksRepeatTheDialogAndBlankAddsNothing) {
  Load({"PE1: OH", "PE2: H2O2"});
  auto port = edtest::Script();
  edtest::ModalDriver drv({
      edtest::Fill({{1106, "0"}, {1063, "x"}}),
      edtest::Fill({{1106, "9"}}),
      edtest::Fill({{1106, "abc"}}),
      [](DialogObject& d) {
        DLGPUTTEXT(d, 1106, "2");
        DLGSENDEVENT(d, 1, dlg_click);
      },
      [](DialogObject& d) {
        std::string t;
        DLGREADTEXT(d, 1106, t);
        EXPECT_EQ(sv::Trim(t), "2");  // a used number stays as typed, for mending
        DLGPUTTEXT(d, 1106, "3");
        DLGPUTTEXT(d, 1063, "   ");
        DLGSENDEVENT(d, 1, dlg_click);
      },
  });
  Click(1042);
  EXPECT_EQ(drv.left(), 0u);
  EXPECT_EQ(port->shown, (std::vector<std::string>{"Enter a proper expressions number\r\"0\"",
                                                   "Enter a proper expressions number\r\"9\"",
                                                   "Enter a proper expressions number\r\"abc\"",
                                                   "You must choose an unused plotexpression-number", "Nothing added"}));
  // The list would have doubled for the new number; nothing was stored, so it did not.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH", "PE2:H2O2"}));
  EXPECT_FALSE(CaseChanged);
}

TEST_F(PlotExpressions, InsertMovesOnlyAfterOkAndCancelChangesNothing) {
  Load({"PE1: OH", "PE2: H2O2", "PE3: O2", "PE4: H2"});
  sv::EditCaseList(sv::CaseList::PlotExpressions, [](sv::CaseListEditor& l) { l.remove({4}); });
  CaseChanged = false;
  const std::vector<std::string> before = {"PE1:OH", "PE2:H2O2", "PE3:O2", ""};
  ASSERT_EQ(Entries(), before);
  auto port = edtest::Script();
  // Cancel: nothing moved, nothing changed (plot commands naming PE2 and PE3 stay right).
  {
    Select({2});
    edtest::ModalDriver drv({edtest::Press(2)});
    Click(1072);
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_FALSE(CaseChanged);
  // A refused OK (blank expression) moves nothing either.
  {
    Select({2});
    edtest::ModalDriver drv({Expect("2", " ", false)});
    Click(1072);
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Nothing added"});
  // OK: PE2 and PE3 become PE3 and PE4, the new one is PE2.
  {
    Select({2});
    edtest::ModalDriver drv({Expect("2", "HO2", false)});
    Click(1072);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH", "PE2:HO2", "PE3:H2O2", "PE4:O2"}));
  EXPECT_TRUE(CaseChanged);
}

TEST_F(PlotExpressions, InsertUsesAFreeNumberBeforeOrTheFirstFreeAbove) {
  auto port = edtest::Script();
  // PE3 free: only PE2 moves to PE3.
  Load({"PE1: OH", "PE2: H2O2", "PE4: H2"});
  {
    Select({2});
    edtest::ModalDriver drv({Expect("2", "HO2", false)});
    Click(1072);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH", "PE2:HO2", "PE3:H2O2", "PE4:H2"}));
  // PE1 free and PE2 selected: the new one is PE1, nothing moves.
  Load({"PE2: H2O2", "PE3: O2"});
  {
    Select({1});
    edtest::ModalDriver drv({Expect("1", "OH", false)});
    Click(1072);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH", "PE2:H2O2", "PE3:O2"}));
  // No free number above: the list doubles and the rest moves up; a disabled
  // line keeps its mark.
  Load({"PE1: OH", "PE2: H2O2"});
  {
    Select({1});
    edtest::ModalDriver drv({Expect("1", "e", false)});
    Click(1072);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:e", "PE2:OH", "PE3:H2O2", ""}));
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(PlotExpressions, RemoveAsksPerLineAndStopsAtCancel) {
  Load({"PE1: OH", "PE2: H2O2", "PE3: O2"});
  auto port = edtest::Script({'Y', 'N', 'C'});
  Select({1, 2, 3});
  Click(1070);
  EXPECT_EQ(port->asked.size(), 3u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"", "PE2:H2O2", "PE3:O2"}));
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(FormulaTexts.PlotExpression, "");
  // "Yes to all" removes the rest without asking again.
  port = edtest::Script({'A'});
  Select({1, 2});
  Click(1070);
  EXPECT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"", "", ""}));
}

TEST_F(PlotExpressions, EditAndTheFormulaOfTheSelection) {
  Load({"PE1: OH ! hydroxyl", "PE2: H2O2"});
  auto port = edtest::Script();
  // Selecting an expression shows its stored line as a formula and enables its buttons.
  Select({1});
  PLOTEXPRESSION_EDITOR(Page(), 1063, dlg_selchange);
  EXPECT_EQ(FormulaTexts.PlotExpression, "PE1:OH ! hydroxyl");  // the line as stored
  EXPECT_EQ(FormulaDrawState.LastExpressionText, "PE1:OH ! hydroxyl");
  for (int id : {1039, 1072, 1070, 1074}) EXPECT_TRUE(Page().control(id)->enabled) << id;
  Select({1, 2});
  PLOTEXPRESSION_EDITOR(Page(), 1063, dlg_selchange);
  EXPECT_FALSE(Page().control(1039)->enabled);
  EXPECT_FALSE(Page().control(1072)->enabled);
  // Edit: the fields hold the parts; the number is fixed.
  Select({1});
  edtest::ModalDriver drv({[](DialogObject& d) {
    std::string number, expression, comment;
    DLGREADTEXT(d, 1106, number);
    DLGREADTEXT(d, 1063, expression);
    DLGREADTEXT(d, 1079, comment);
    EXPECT_EQ(sv::Trim(number), "1");
    EXPECT_EQ(sv::Trim(expression), "OH");
    EXPECT_EQ(sv::Trim(comment), "hydroxyl");
    bool enabled = true;
    DLGREADLOGICAL(d, 1106, enabled, dlg_enabled);
    EXPECT_FALSE(enabled);
    DLGPUTTEXT(d, 1063, "OH+HO2");
    DLGPUTTEXT(d, 1079, "");
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  PLOTEXPRESSION_EDITOR(Page(), 1063, dlg_doubleclick);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"PE1:OH+HO2", "PE2:H2O2"}));
  EXPECT_EQ(FormulaTexts.PlotExpression, "PE1:OH+HO2");
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(port->shown.empty());
  // While a run is active nothing happens.
  sv::RunActive = true;
  Click(1042);
  sv::RunActive = false;
  EXPECT_EQ(Entries().size(), 2u);
}

TEST(PlotExpressionLines, NumberAndLineForms) {
  EXPECT_EQ(PlotExpressionNumber("PE12:c1+c2!total"), 12);
  EXPECT_EQ(PlotExpressionNumber("PE3:\tx"), 3);
  EXPECT_EQ(PlotExpressionNumber("!PE3:x"), 0);  // disabled: no readable number
  EXPECT_EQ(PlotExpressionNumber("PE:x"), 0);
  EXPECT_EQ(PlotExpressionNumber("PEx:x"), 0);
  EXPECT_EQ(PlotExpressionLine(12, "  c1+c2 ", " total "), "PE12:c1+c2!total");
  EXPECT_EQ(PlotExpressionLine(2, "x", "   "), "PE2:x");
}
