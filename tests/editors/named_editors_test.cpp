// The Symbolic Constants, Refreshable Parameters and Exchange Equations
// pages driven as a user would: their item dialogs with the checks, Sort,
// Remove, the librarians, and an edited case saved, loaded and run.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/named_lists.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

using edtest::Has;

using edtest::ChooseFile;
using edtest::WaitForRun;
using edtest::Items;
using edtest::Select;

const char* const NamedCase =
    "$IDENTIFICATION\n named lists\n"
    "$CHEMICAL REACTIONS\nRE1: OH = P; A=<kr\n"
    "$CONCENTRATIONS\nCON(OH) = 1.0E-3\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$REFRESHABLE PARAMETERS\n<kr = 100\n"
    "$ENDDATA\n";

Lines SymbolNamesNow() {
  Lines out;
  for (const auto& e : sv::SymbolEntries()) out.push_back(e.name);
  return out;
}
Lines ParameterNames() {
  Lines out;
  for (const auto& e : sv::RefreshableEntries()) out.push_back(e.name);
  return out;
}

class NamedEditors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("named", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    WaitForRun();
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    for (int id : {166, 169, 170})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    CaseChanged = false;
  }
  fs::path Load(const std::string& text = NamedCase) {
    const fs::path c = apptest::TempDir("named") / "n.slc";
    std::ofstream(c) << text;
    ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    EXPECT_EQ(sv::Trim(CaseName), c.string());
    return c;
  }
  static Lines SavedLines(const fs::path& folder) {
    const fs::path p = folder / "saved.slc";
    EXPECT_TRUE(sv::SAVECASE(p.string()));
    return edtest::FileLines(p);
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(NamedEditors, SymbolicConstantsAddSortRemoveAndLibrarian) {
  const fs::path c = Load();
  auto port = edtest::Script();
  auto add = [](std::vector<edtest::Step> steps) {
    edtest::ModalDriver d(std::move(steps));
    SYMBCONST_EDITOR(DialogTable[141], 1042, dlg_click);
    return d.shown();
  };
  EXPECT_EQ(Items(141, 1121), Lines{"- no symbolic constants -"});
  add({edtest::Fill({{1121, "k1"}, {1185, "2.5e-3"}})});
  // The value in ES23.16 (0.0025 is not exact in binary: its 17th digit shows).
  const std::string es = sv::Fmt("(ES23.16)", {2.5e-3});
  EXPECT_EQ(Items(141, 1121), Lines{"#k1=\t" + es});
  // The case file holds the shortest text that reads back to the same value.
  EXPECT_TRUE(Has(SavedLines(c.parent_path()), "#k1 = 2.5E-03"));
  EXPECT_TRUE(CaseChanged);
  // The checks, each followed by the dialog again (or not).
  EXPECT_EQ(add({edtest::Fill({{1121, " "}, {1185, " "}})}), 1);
  EXPECT_EQ(add({edtest::Fill({{1121, " "}, {1185, "1"}}), edtest::Press(2)}), 2);
  EXPECT_EQ(add({edtest::Fill({{1121, "k1"}, {1185, "1"}}), edtest::Press(2)}), 2);
  EXPECT_EQ(add({edtest::Fill({{1121, "k 2"}, {1185, "1"}}), edtest::Press(2)}), 2);
  EXPECT_EQ(add({edtest::Fill({{1121, "k2"}, {1185, "abc"}}), edtest::Press(2)}), 2);
  EXPECT_EQ(port->shown, (Lines{"Nothing is added", "You must specify a symbolic constant",
                                "We already have a Symbolic Constant with this name\rDUPLICATE COMMAND:\r#k1=1",
                                "Illegal syntax for symbolic constant name: k 2\rBAD SYNTAX FOR SYMBOLIC CONSTANT:\r#k 2=1",
                                "You must specify a proper real value\r\"abc\""}));
  for (const char* n : {"b", "K1", "a1", "A"}) add({edtest::Fill({{1121, n}, {1185, "1"}, {1079, "note"}})});
  SYMBCONST_EDITOR(DialogTable[141], 1081, dlg_click);
  EXPECT_EQ(SymbolNamesNow(), (Lines{"A", "K1", "a1", "b", "k1"}));
  EXPECT_EQ(Items(141, 1121)[0], "#A=\t 1.0000000000000000E+00\t! note");

  // Edit shows the value in full and keeps the name.
  std::string shownValue;
  bool nameEnabled = true;
  Select(141, 1121, {5});
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      DLGREADTEXT(dlg, 1185, shownValue);
      DLGREADLOGICAL(dlg, 1121, nameEnabled, dlg_enabled);
      DLGPUTTEXT(dlg, 1185, "3");
      DLGSENDEVENT(dlg, 1, dlg_click);
    }});
    SYMBCONST_EDITOR(DialogTable[141], 1039, dlg_click);
  }
  EXPECT_EQ(shownValue, es.substr(1));
  EXPECT_FALSE(nameEnabled);
  EXPECT_EQ(sv::SymbolEntries()[4].value, 3.0);

  // Remove three answered No, All: the first stays.
  port->answers = {'N', 'A'};
  Select(141, 1121, {1, 2, 3});
  SYMBCONST_EDITOR(DialogTable[141], 1070, dlg_click);
  EXPECT_EQ(SymbolNamesNow(), (Lines{"A", "b", "k1"}));
  EXPECT_EQ(port->asked.size(), 2u);

  // The librarian: squeezed items, the mark for a known name, replacement.
  const fs::path lib = c.parent_path() / "lib.sta";
  std::ofstream(lib) << "$SYMBOLIC CONSTANTS\n#kw = 1.0E-14 ! water\n#k1 = 7 ! new\n#bad\n";
  ChooseFile(lib);
  SYMBCONST_EDITOR(DialogTable[141], 1071, dlg_click);
  EXPECT_EQ(Items(169, 1412), (Lines{"#kw=1.0E-14 ! water", std::string(1, '\xA4') + "#k1=7 ! new", "#bad"}));
  SYMBCONST_LIBRARIAN(DialogTable[169], 5, dlg_click);
  const auto e = sv::SymbolEntries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[2].name, "k1");
  EXPECT_EQ(e[2].value, 7.0);
  EXPECT_EQ(e[2].comment, "new");
  EXPECT_EQ(e[3].name, "kw");
  EXPECT_EQ(e[3].comment, "water");
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::Symbolic));
}

TEST_F(NamedEditors, RefreshableRenameIsCheckedAndLongLibraryItemsStayWhole) {
  const fs::path c = Load();
  auto port = edtest::Script();
  {
    edtest::ModalDriver d({edtest::Fill({{1083, "k2"}, {1186, "2*kr"}})});
    REFRESHABLE_EDITOR(DialogTable[138], 1042, dlg_click);
  }
  EXPECT_EQ(Items(138, 1113), (Lines{"<kr\t=   100", "<k2\t=   2*kr"}));
  EXPECT_EQ(solvarion::ui::FormulaTexts.Refreshable, "<k2=2*kr");
  EXPECT_TRUE(Has(SavedLines(c.parent_path()), "<k2 = 2*kr"));

  // A rename is checked like a new name: blank, illegal, taken; then accepted.
  Select(138, 1113, {2});
  {
    edtest::ModalDriver d({edtest::Fill({{1083, " "}}), edtest::Fill({{1083, "k 3"}}), edtest::Fill({{1083, "kr"}}),
                           edtest::Fill({{1083, "k3"}})});
    REFRESHABLE_EDITOR(DialogTable[138], 1039, dlg_click);
    EXPECT_EQ(d.shown(), 4);
  }
  EXPECT_EQ(port->shown, (Lines{"You must specify a Refreshable Parameter", 
                                "Illegal syntax for Refreshable Parameter name: k 3\rBAD SYNTAX FOR RP NAME:\r<k 3 = 2*kr",
                                "We already have a Refreshable Parameter with this name\rDUPLICATE COMMAND:\r<kr = 2*kr"}));
  EXPECT_EQ(ParameterNames(), (Lines{"kr", "k3"}));

  // Sort, then Remove answered Yes then Cancel.
  REFRESHABLE_EDITOR(DialogTable[138], 1081, dlg_click);
  EXPECT_EQ(ParameterNames(), (Lines{"k3", "kr"}));
  port->answers = {'Y', 'C'};
  Select(138, 1113, {1, 2});
  REFRESHABLE_EDITOR(DialogTable[138], 1070, dlg_click);
  EXPECT_EQ(ParameterNames(), Lines{"kr"});
  EXPECT_TRUE(solvarion::ui::FormulaTexts.Refreshable.empty());

  // A library line far longer than 256 characters reaches the case whole.
  std::string sum = "kr";
  while (sum.size() < 400) sum += "+kr";
  const fs::path lib = c.parent_path() / "rp.sta";
  std::ofstream(lib) << "<big = " << sum << " ! long\n<kr = 5\n";
  ChooseFile(lib);
  REFRESHABLE_EDITOR(DialogTable[138], 1071, dlg_click);
  const Lines items = Items(170, 1413);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], "<big=" + sum + " ! long");
  EXPECT_EQ(items[1], std::string(1, '\xA4') + "<kr=5");
  REFRESHABLE_LIBRARIAN(DialogTable[170], 5, dlg_click);
  const auto e = sv::RefreshableEntries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].expression, "5");
  EXPECT_EQ(e[1].name, "big");
  EXPECT_EQ(e[1].expression, sum + " ! long");
}

TEST_F(NamedEditors, ExchangeEditNeverRemovesAndLibraryReplaces) {
  const fs::path c = Load(std::string(NamedCase).insert(std::string(NamedCase).find("$ENDDATA"),
                                                        "$EXCHANGE EQUATIONS\nD(OH)/DT = -1.0*OH\n"));
  auto port = edtest::Script();
  // A line written by hand in capitals and with blanks.
  sv::ExchangeLines(1) = "D(OH) / DT = -1.0*OH";
  Select(142, 1120, {1});
  std::string species, expression;
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      DLGREADTEXT(dlg, 1083, species);
      DLGREADTEXT(dlg, 1186, expression);
      DLGSENDEVENT(dlg, 1, dlg_click);
    }});
    EXCHANGE_EDITOR(DialogTable[142], 1039, dlg_click);
  }
  EXPECT_EQ(species, "OH");
  EXPECT_EQ(expression, " -1.0*OH");
  // An unchanged OK leaves the line as written.
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Exchange), Lines{"D(OH) / DT = -1.0*OH"});
  EXPECT_TRUE(port->shown.empty());

  // Edit refuses a blank species.
  Select(142, 1120, {1});
  {
    edtest::ModalDriver d({edtest::Fill({{1083, " "}}), edtest::Press(2)});
    EXCHANGE_EDITOR(DialogTable[142], 1039, dlg_click);
  }
  EXPECT_EQ(port->shown, Lines{"You must specify a species"});
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Exchange), Lines{"D(OH) / DT = -1.0*OH"});

  // Add, then Sort: the lines as written, upper case before lower case.
  for (const char* s : {"e[-]", "H2O2"}) {
    edtest::ModalDriver d({edtest::Fill({{1083, s}, {1186, "0"}, {1079, "wall"}})});
    EXCHANGE_EDITOR(DialogTable[142], 1042, dlg_click);
  }
  EXCHANGE_EDITOR(DialogTable[142], 1081, dlg_click);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Exchange),
            (Lines{"D(OH) / DT = -1.0*OH", "d(H2O2)/dt=0   !   wall", "d(e[-])/dt=0   !   wall"}));

  // Replace puts the library line where the equation of its species stood,
  // however that equation is written.
  const fs::path lib = c.parent_path() / "ex.sta";
  std::ofstream(lib) << "d(OH)/dt = -2*OH ! lib\nd(HO2)/dt = 1\n";
  ChooseFile(lib);
  EXCHANGE_EDITOR(DialogTable[142], 1071, dlg_click);
  EXPECT_EQ(Items(166, 1285), (Lines{std::string(1, '\xA4') + " d(OH)/dt = -2*OH ! lib", "   d(HO2)/dt = 1"}));
  bool addAll = false, replaceAll = false, add = true;
  DLGREADLOGICAL(DialogTable[166], 7, addAll, dlg_enabled);
  DLGREADLOGICAL(DialogTable[166], 1288, replaceAll, dlg_enabled);
  DLGREADLOGICAL(DialogTable[166], 1042, add, dlg_enabled);
  EXPECT_TRUE(addAll);
  EXPECT_TRUE(replaceAll);
  EXPECT_FALSE(add);
  EXCHANGE_LIBRARIAN(DialogTable[166], 1288, dlg_click);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Exchange),
            (Lines{"d(OH)/dt = -2*OH ! lib", "d(H2O2)/dt=0   !   wall", "d(e[-])/dt=0   !   wall", "d(HO2)/dt = 1"}));
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::Exchange));
}

// An edited case is saved, loaded again and run; the report shows the
// edits. Circular definitions are refused by the run with the engine's message.
TEST_F(NamedEditors, EditedCaseSavedLoadedAndRun) {
  const fs::path c = Load();
  auto port = edtest::Script();
  {
    edtest::ModalDriver d({edtest::Fill({{1121, "c0"}, {1185, "2.0E-3"}})});
    SYMBCONST_EDITOR(DialogTable[141], 1042, dlg_click);
  }
  {
    edtest::ModalDriver d({edtest::Fill({{1083, "kx"}, {1186, "2*kr"}})});
    REFRESHABLE_EDITOR(DialogTable[138], 1042, dlg_click);
  }
  {
    edtest::ModalDriver d({edtest::Fill({{1083, "P"}, {1186, "-kx*P"}, {1079, "loss"}})});
    EXCHANGE_EDITOR(DialogTable[142], 1042, dlg_click);
  }
  const fs::path saved = c.parent_path() / "edited.slc";
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), saved.string());
  EXPECT_EQ(SymbolNamesNow(), Lines{"c0"});
  EXPECT_EQ(ParameterNames(), (Lines{"kr", "kx"}));
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Exchange), Lines{"d(P)/dt=-kx*P   !   loss"});
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "edited.res");
  EXPECT_NE(report.find("----------------- End of Chem ------------------------"), std::string::npos);
  EXPECT_NE(report.find("kx"), std::string::npos);
  EXPECT_NE(report.find("-kx*P"), std::string::npos);

  // kr and kx defined by each other: the run refuses it, so the editor does,
  // with the run's message, and the parameters stay as they were.
  Select(138, 1113, {1});
  port->shown.clear();
  {
    edtest::ModalDriver d({edtest::Fill({{1186, "kx/2"}}), edtest::Press(2)});
    REFRESHABLE_EDITOR(DialogTable[138], 1039, dlg_click);
  }
  ASSERT_FALSE(port->shown.empty());
  EXPECT_EQ(port->shown.back().rfind("RP ERROR: CIRCULAR DEFINITION DETECTED", 0), 0u) << port->shown.back();
  EXPECT_EQ(ParameterNames(), (Lines{"kr", "kx"}));
  EXPECT_FALSE(sv::RunActive);
}

// Remove of a symbolic constant a concentration uses: the line that would
// lose it is named and offered to go too; refused, nothing goes; taken, both
// go and no line of the saved case names the constant.
TEST_F(NamedEditors, RemoveOfAConstantOffersTheLinesThatUseIt) {
  std::string text = NamedCase;
  text.replace(text.find("CON(OH) = 1.0E-3"), 16, "CON(OH) = #A0");
  text.replace(text.find("$ENDDATA"), 0, "$SYMBOLIC CONSTANTS\n#A0 = 1.0E-3\n");
  Load(text);
  ASSERT_EQ(SymbolNamesNow(), Lines{"A0"});
  auto port = edtest::Script({'Y', 'N', 'N', 'N'});
  Select(141, 1121, {1});
  SYMBCONST_EDITOR(DialogTable[141], 1070, dlg_click);
  EXPECT_TRUE(std::any_of(port->asked.begin(), port->asked.end(),
                          [](const std::string& q) { return q.find("#A0") != std::string::npos; }))
      << ::testing::PrintToString(port->asked) << ::testing::PrintToString(port->shown);
  EXPECT_EQ(SymbolNamesNow(), Lines{"A0"});
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Concentrations).size(), 1u);
  port = edtest::Script({'Y', 'Y', 'Y', 'Y'});
  Select(141, 1121, {1});
  SYMBCONST_EDITOR(DialogTable[141], 1070, dlg_click);
  EXPECT_TRUE(SymbolNamesNow().empty()) << ::testing::PrintToString(port->asked);
  const fs::path folder = apptest::TempDir("named");
  const Lines saved = SavedLines(folder);
  EXPECT_TRUE(std::none_of(saved.begin(), saved.end(),
                           [](const std::string& l) { return l.find("#A0") != std::string::npos; }))
      << ::testing::PrintToString(saved);
  const fs::path file = folder / "saved.slc";
  const std::string run = std::string("'") + SOLVARION_RUNNER + "' '" + file.string() + "' >'" + file.string() + ".out' 2>&1 </dev/null";
  EXPECT_EQ(std::system(run.c_str()), 0) << "the saved case does not run: " << file;
}
