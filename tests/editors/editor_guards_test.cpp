// What the section editors refuse or offer before the run would: huge
// reaction numbers, over-long library lines, nameless library items, a
// chain whose middle isotope starts at nothing, a species no reaction uses;
// and the page behaviour around them: one stored form of a reaction, the
// buttons that follow the selection, the field's own keys, the typed boxes
// of the data-file comparison.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "app/commands/accelerators.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app/services/timers.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/isotope_section.h"
#include "case/named_lists.h"
#include "editor_test_support.h"
#include "editors/reaction_list.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

const char* const GuardCase =
    "$IDENTIFICATION\n editor guards\n"
    "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=3.6E9\nRE2: H + OH = H2O; A=7E9\n"
    "$CONCENTRATIONS\nCON(OH) = 1.0E-6\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$OUTPUTCONTROL\nPRINTS = 5\n"
    "$IRRADIATION\nG(OH) = 2.7\nRADTIME = 1.0E-3\nTOTALDOSE = 1\n"
    "$REFRESHABLE PARAMETERS\n<kr = 100\n"
    "$EXCHANGE EQUATIONS\nd(H)/dt = -1.0E-3*H\n"
    "$ENDDATA\n";

std::vector<int> SelectedOf(int page, int list) {
  std::vector<int> out;
  for (int n = 1;; ++n) {
    int item = 0;
    if (!DLGREADINT(DialogTable[page], list, item, n) || item <= 0) break;
    out.push_back(item);
  }
  return out;
}

bool EnabledIn(DialogObject& d, int id) {
  bool on = false;
  DLGREADLOGICAL(d, id, on, dlg_enabled);
  return on;
}

Lines Reactions() {
  Lines out;
  for (const std::string& l : sv::CaseListLines(sv::CaseList::Reactions))
    if (!l.empty()) out.push_back(l);
  return out;
}

class EditorGuards : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("guards", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    edtest::WaitForRun();
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    for (int id : {121, 122, 169, 170})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    CaseChanged = false;
  }
  fs::path Load(const std::string& text = GuardCase, const std::string& name = "g.slc") {
    const fs::path c = apptest::TempDir("guards") / name;
    std::ofstream(c) << text;
    edtest::ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    EXPECT_EQ(sv::Trim(CaseName), c.string());
    return c;
  }
  static fs::path Library(const std::string& text) {
    const fs::path p = apptest::TempDir("guards") / "lib.sta";
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

// A typed reaction number far beyond the list is refused with a message;
// no list grows to it.
TEST_F(EditorGuards, AHugeReactionNumberIsRefusedInAdd) {
  Load();
  const int count = sv::ReactionCount;
  auto port = edtest::Script();
  edtest::ModalDriver d({edtest::Fill({{1080, "1000000000"}, {1074, "OH=P"}, {1075, "1"}}), edtest::Press(2)});
  REACTIONS_EDITOR(DialogTable[105], 1042, dlg_click);
  EXPECT_EQ(d.shown(), 2);
  EXPECT_EQ(port->shown, Lines{"A reaction-number may be at most " + std::to_string(sv::MaxReactionNumber) +
                               "\rIDENT-NO. ABOVE 999999 IN RE....:\rRe1000000000:OH=P"});
  EXPECT_EQ(sv::ReactionCount, count);
  EXPECT_EQ(Reactions().size(), 2u);
}

// Library lines with a huge reaction number, or longer than a case line, are
// left out with a message naming them; the other lines are listed and taken.
TEST_F(EditorGuards, LibraryLinesTheCaseCannotHoldAreLeftOutAndNamed) {
  Load();
  const std::string longLine = "RE4: A = B; A=1 !" + std::string(1100, 'x');
  edtest::ChooseFile(Library("RE1000000000: X = Y; A=1\nRE3: Y = Z; A=6\n" + longLine + "\n"));
  auto port = edtest::Script();
  REACTIONS_EDITOR(DialogTable[105], 1071, dlg_click);
  EXPECT_EQ(edtest::Items(121, 1097), Lines{"RE3: Y = Z; A=6"});
  ASSERT_EQ(port->shown.size(), 2u);
  EXPECT_EQ(port->shown[0].rfind("Line 3 of the library file ", 0), 0u) << port->shown[0];
  EXPECT_NE(port->shown[0].find("is longer than 1023 characters - it is not taken"), std::string::npos);
  EXPECT_NE(port->shown[1].find("RE1000000000:X=Y"), std::string::npos) << port->shown[1];
  REACTIONS_LIBRARIAN(DialogTable[121], 5, dlg_click);
  EXPECT_EQ(Reactions(), (Lines{"Re1:2*OH=H2O2;A=3.6E9", "Re2:H+OH=H2O;A=7E9", "Re3:Y=Z;A=6"}));
}

// Nameless items of the symbolic-constant and refreshable-parameter
// librarians are refused at Accept with the run's message; the others are
// taken and everything taken survives Save as.
TEST_F(EditorGuards, NamelessLibraryItemsAreRefusedAtAccept) {
  const fs::path c = Load();
  const fs::path lib = Library("# = 5\n#k2 = 2.5\n< = 7\n<k3 = 2*kr\n");
  edtest::ChooseFile(lib);
  auto port = edtest::Script();
  SYMBCONST_EDITOR(DialogTable[141], 1071, dlg_click);
  SYMBCONST_LIBRARIAN(DialogTable[169], 5, dlg_click);
  edtest::ChooseFile(lib);
  REFRESHABLE_EDITOR(DialogTable[138], 1071, dlg_click);
  REFRESHABLE_LIBRARIAN(DialogTable[170], 5, dlg_click);
  // One message per Accept; the named items beside the refused one are taken.
  EXPECT_EQ(port->shown, (Lines{"BAD SYNTAX FOR SYMBOLIC CONSTANT:\r#=5\rThe other lines are taken.",
                                "BAD SYNTAX FOR RP NAME:\r<=7\rThe other lines are taken."}));
  Lines symbols, parameters;
  for (const auto& e : sv::SymbolEntries()) symbols.push_back(e.name);
  for (const auto& e : sv::RefreshableEntries()) parameters.push_back(e.name);
  EXPECT_EQ(symbols, Lines{"k2"});
  EXPECT_EQ(parameters, (Lines{"kr", "k3"}));
  const fs::path saved = c.parent_path() / "named-saved.slc";
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  symbols.clear();
  parameters.clear();
  for (const auto& e : sv::SymbolEntries()) symbols.push_back(e.name);
  for (const auto& e : sv::RefreshableEntries()) parameters.push_back(e.name);
  EXPECT_EQ(symbols, Lines{"k2"});
  EXPECT_EQ(parameters, (Lines{"kr", "k3"}));
}

// Mo-99 decays into Tc-99m, which starts at nothing (its activity left
// blank): stored, saved, loaded again and run to the end.
TEST_F(EditorGuards, AChainWhoseMiddleIsotopeStartsAtZeroRuns) {
  const fs::path c = Load(GuardCase, "chain.slc");
  auto port = edtest::Script();
  {
    edtest::ModalDriver d({edtest::Fill({{1181, "Mo99"}, {1182, "Tc99m"}, {1066, "1.0E-3"}, {1171, "1.0E6"}})});
    ISOTOPES_EDITOR(DialogTable[137], 1174, dlg_click);
  }
  {
    edtest::ModalDriver d({edtest::Fill({{1181, "Tc99m"}, {1182, "Tc99"}, {1066, "5.0E-3"}})});
    ISOTOPES_EDITOR(DialogTable[137], 1174, dlg_click);
  }
  EXPECT_EQ(sv::NuclearReactionRows(), (Lines{"NR1:Mo99=Tc99m;K=1.0E-3", "NR2:Tc99m=Tc99;K=5.0E-3"}));
  const fs::path saved = c.parent_path() / "chain-saved.slc";
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), saved.string());
  EXPECT_TRUE(edtest::Has(edtest::FileLines(saved), "ACTIVITY(Tc99m)=0.0"));
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(edtest::WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "chain-saved.res");
  EXPECT_NE(report.find("----------------- End of Chem ------------------------"), std::string::npos) << report;
  EXPECT_EQ(report.find("INVALID ACTIVITY DATA"), std::string::npos);

  // The top of a chain, and an isotope whose decay gives a dose rate, need
  // a start activity: the editor refuses them as the run would.
  Load(GuardCase, "chain-top.slc");
  for (const auto& fields : {edtest::Fill({{1181, "Co60"}, {1182, "Ni60"}, {1066, "4.17E-9"}}),
                             edtest::Fill({{1181, "Co60"}, {1182, "Ni60"}, {1066, "4.17E-9"}, {1169, "2.5"}})}) {
    auto refusal = edtest::Script();
    edtest::ModalDriver d({fields, edtest::Press(2)});
    ISOTOPES_EDITOR(DialogTable[137], 1174, dlg_click);
    EXPECT_EQ(d.shown(), 2);
    EXPECT_EQ(refusal->shown.size(), 1u);
    EXPECT_TRUE(sv::NuclearReactionRows().empty());
  }
}

// A start concentration of a species that no reaction uses is refused with
// the run's message; species of the reactions, also of one added since the
// case was read, are taken.
TEST_F(EditorGuards, AConcentrationOfAnUnusedSpeciesIsRefused) {
  Load();
  const Lines before = sv::CaseListLines(sv::CaseList::Concentrations);
  {
    auto port = edtest::Script();
    edtest::ModalDriver d({edtest::Fill({{1083, "XYZ"}, {1073, "1"}}), edtest::Press(2)});
    CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
    EXPECT_EQ(d.shown(), 2);
    EXPECT_EQ(port->shown, Lines{"CON-VALUE ERROR: UNKNOWN SPECIES:\rCon(XYZ)=1"});
    EXPECT_EQ(sv::CaseListLines(sv::CaseList::Concentrations), before);
  }
  {
    // Species of the reactions, also one added since the case was read, ask nothing.
    edtest::ModalDriver r({edtest::Fill({{1074, "H2O2 = Q"}, {1075, "1"}})});
    REACTIONS_EDITOR(DialogTable[105], 1042, dlg_click);
    auto port = edtest::Script();
    edtest::ModalDriver d1({edtest::Fill({{1083, "H2O2"}, {1073, "1"}})});
    CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
    edtest::ModalDriver d2({edtest::Fill({{1083, "Q"}, {1073, "2"}})});
    CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
    EXPECT_EQ(port->shown, Lines{});
    EXPECT_TRUE(edtest::Has(sv::CaseListLines(sv::CaseList::Concentrations), "Con(Q)=2"));
  }
}

// Add and the librarian store a reaction in the form Edit reads: an
// unchanged Edit then OK warns nothing and changes nothing.
TEST_F(EditorGuards, AddedReactionsAreStoredInTheFormEditReads) {
  Load();
  auto port = edtest::Script();
  {
    edtest::ModalDriver d({edtest::Fill({{1074, "C + B = E"}, {1075, "1.0E10"}})});
    REACTIONS_EDITOR(DialogTable[105], 1042, dlg_click);
  }
  edtest::ChooseFile(Library("RE9: C + E = F ; A = 2 ! from the library\n"));
  REACTIONS_EDITOR(DialogTable[105], 1071, dlg_click);
  REACTIONS_LIBRARIAN(DialogTable[121], 5, dlg_click);
  const Lines added = {"Re3:C+B=E;A=1.0E10", "Re9:C+E=F;A=2 ! from the library"};
  Lines now = Reactions();
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(Lines(now.begin() + 2, now.end()), added);
  for (int position : {3, 4}) {
    edtest::Select(105, 1012, {position});
    edtest::ModalDriver d({edtest::Press(1)});
    REACTIONS_EDITOR(DialogTable[105], 1039, dlg_click);
    EXPECT_EQ(d.shown(), 1) << position;
  }
  EXPECT_EQ(port->shown, Lines{});
  now = Reactions();
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(Lines(now.begin() + 2, now.end()), added);
}

// A reaction just added is shown selected, and Edit, Insert and Remove
// follow that selection.
TEST_F(EditorGuards, ANewlyAddedReactionIsSelectedWithItsButtons) {
  Load();
  ASSERT_TRUE(apptest::WaitForTabSwitch());  // the load's own choice of tab is made
  SelectTab(2);
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);
  auto port = edtest::Script();
  edtest::ModalDriver d({edtest::Fill({{1074, "H2O2=P"}, {1075, "1"}})});
  REACTIONS_EDITOR(DialogTable[105], 1042, dlg_click);
  const bool sel = apptest::SpinUntil([] { return !SelectedOf(105, 1012).empty(); });
  ASSERT_TRUE(sel);
  EXPECT_EQ(SelectedOf(105, 1012), std::vector<int>{3});
  for (int button : {1039, 1072, 1070}) EXPECT_TRUE(edtest::Enabled(105, button)) << button;
}

// Ctrl+A in a field of an item dialog selects the field's text, not the
// page list behind it.
TEST_F(EditorGuards, CtrlAInAFieldIsTheFields) {
  Load();
  ASSERT_TRUE(apptest::WaitForTabSwitch());  // the load's own choice of tab is made
  SelectTab(2);
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);
  edtest::Select(105, 1012, {});
  bool consumed = true;
  edtest::ModalDriver d({[&](DialogObject& dlg) {
    consumed = AccelCharPressed(1, dlg.widget(1074));
    DLGSENDEVENT(dlg, 2, dlg_click);
  }});
  REACTIONS_EDITOR(DialogTable[105], 1042, dlg_click);
  EXPECT_FALSE(consumed);
  EXPECT_TRUE(SelectedOf(105, 1012).empty());
  // On the page itself Ctrl+A still selects every line.
  EXPECT_TRUE(AccelCharPressed(1, DialogTable[105].widget(1012)));
  EXPECT_EQ(SelectedOf(105, 1012), (std::vector<int>{1, 2}));
}

// A data file typed into its box counts: "df2" becomes DF2 in the command,
// Accept is enabled, and a comment typed afterwards keeps it.
TEST_F(EditorGuards, ATypedDataFileTokenMakesTheCommand) {
  const fs::path d0 = apptest::TempDir("ssdtyped");
  for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
    fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, d0 / f);
  edtest::ChooseFile(d0 / "ssd-comparison.slc");
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  std::string command, withComment, typed7;
  bool accept = false;
  edtest::ModalDriver d({[&](DialogObject& dlg) {
    auto* box = qobject_cast<QComboBox*>(dlg.widget(1276));
    ASSERT_NE(box, nullptr);
    edtest::TypeKeys(box->lineEdit(), "df2");
    command = edtest::Text(dlg, 1278);
    accept = EnabledIn(dlg, 4);
    edtest::TypeKeys(dlg.widget(1277), "fit");
    withComment = edtest::Text(dlg, 1278);
    box->lineEdit()->clear();
    edtest::TypeKeys(box->lineEdit(), "df7");
    typed7 = edtest::Text(dlg, 1278);
    DLGSENDEVENT(dlg, 2, dlg_click);
  }});
  SSD_EDITOR(DialogTable[143], 1272, dlg_click);
  EXPECT_EQ(command, "SSD (DF2,PE1)");
  EXPECT_TRUE(accept);
  EXPECT_EQ(withComment, "SSD (DF2,PE1)       ! fit");
  EXPECT_EQ(typed7, "SSD (DF7,PE1)       ! fit");
}

// After a load nothing is selected: the buttons that act on a selected line
// (or its formula) are off, and so is "Last saved" before any run.
TEST_F(EditorGuards, ButtonsWaitForSomethingToActOn) {
  LastSaveFileName.clear();
  Load();
  const std::vector<std::pair<int, int>> off = {
      {106, 1039}, {106, 1070}, {109, 1039}, {109, 1070}, {109, 1072}, {109, 1074}, {137, 1171}, {137, 1172},
      {137, 1040}, {137, 1173}, {138, 1039}, {138, 1070}, {138, 1074}, {141, 1039}, {141, 1070}, {142, 1039},
      {142, 1070}, {142, 1074}, {105, 1039}, {105, 1070}, {105, 1072}, {105, 1074}};
  for (auto [page, button] : off) EXPECT_FALSE(edtest::Enabled(page, button)) << page << "/" << button;
  auto port = edtest::Script();
  edtest::Select(138, 1113, {1});
  REFRESHABLE_EDITOR(DialogTable[138], 1113, dlg_selchange);
  EXPECT_TRUE(edtest::Enabled(138, 1039));
  EXPECT_TRUE(edtest::Enabled(138, 1070));
}

// The page list numbers the non-blank reaction lines: position k is the k-th
// of them, found for a whole selection in one walk.
TEST(ReactionPositions, ASelectionIsMappedToItsReactionsPastTheFreeNumbers) {
  solvarion::ReactionList.allocate(1, 7);
  const char* lines[] = {"Re1:A=B;A=1", "", "Re3:B=C;A=1", "", "", "!Re6:C=D;A=1", "Re7:D=E;A=1"};
  for (int i = 0; i < 7; ++i) solvarion::ReactionList(i + 1) = lines[i];
  solvarion::ReactionCount = 7;
  EXPECT_EQ(solvarion::ui::ReactionsAtPositions({1, 2, 3, 4}), (std::vector<int>{1, 3, 6, 7}));
  EXPECT_EQ(solvarion::ui::ReactionsAtPositions({2, 4, 5, 9}), (std::vector<int>{3, 7, 0, 0}));
  EXPECT_EQ(solvarion::ui::ReactionsAtPositions({}), std::vector<int>{});
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(solvarion::ui::ReactionsAtPositions({k}).front(), solvarion::ui::ReactionAtPosition(k)) << k;
  solvarion::ReactionList.release();
  solvarion::ReactionCount = 0;
}
