// Numbers typed into the item dialogs of the section editors: key by key
// the way people type them (an exponent arrives as "E", then "-", then its
// digits), and whole at OK, where every editor refuses what the run's
// number reader refuses.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <filesystem>
#include <fstream>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/isotope_section.h"
#include "case/named_lists.h"
#include "editor_test_support.h"
#include "editors/number_fields.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

const char* const NumberCase =
    "$IDENTIFICATION\n typed numbers\n"
    "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=3.6E9\nRE2: H + OH = H2O; A=7E9\n"
    "$CONCENTRATIONS\nCON(OH) = 1.0E-6\nCON(H2O) = 55.5\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$OUTPUTCONTROL\nPRINTS = 5\n"
    "$IRRADIATION\nG(OH) = 2.7\nRADTIME = 1.0E-3\nTOTALDOSE = 1\n"
    "$ISOTOPES\nNR1: Co60 = Ni60; K=4.17E-9 ! cobalt\nACTIVITY(Co60) = 1.0E3\n"
    "$MISCELLANEOUS\nHCV(H2O) = 75.3 ! water\n"
    "$ENDDATA\n";

// What every case list and store of the case holds, to see that a refused
// dialog changed nothing.
Lines Everything() {
  Lines all;
  for (sv::CaseList l : {sv::CaseList::Concentrations, sv::CaseList::GValues, sv::CaseList::Reactions, sv::CaseList::HCV}) {
    const Lines part = sv::CaseListLines(l);
    all.insert(all.end(), part.begin(), part.end());
  }
  const Lines nr = sv::NuclearReactionRows();
  all.insert(all.end(), nr.begin(), nr.end());
  for (const auto& e : sv::SymbolEntries()) all.push_back(e.name);
  for (int s = 1; s <= sv::RunParameters.ChemicalSpeciesCount; ++s)
    for (int t = 1; t <= 4; ++t) all.push_back(std::to_string(sv::IsotopeYield(t, s).Index));
  return all;
}

class TypedNumbers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("typed", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    edtest::WaitForRun();
    SetFileChooser({});
    CaseChanged = false;
  }
  fs::path Load() {
    const fs::path c = apptest::TempDir("typed") / "typed.slc";
    std::ofstream(c) << NumberCase;
    edtest::ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    EXPECT_EQ(sv::Trim(CaseName), c.string());
    return c;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

// An item dialog of an editor, opened by a click on a page button.
struct Opener {
  const char* name;
  int page, button;
};

// Opens the item dialog of button BUTTON of PAGE, types KEYS into its empty
// field FIELD, cancels, and returns what the field showed.
std::string TypedInto(int page, int button, int field, const std::string& keys) {
  std::string shown;
  edtest::ModalDriver d({[&](DialogObject& dlg) {
    DLGPUTTEXT(dlg, field, "");
    edtest::TypeKeys(dlg.widget(field), keys);
    shown = edtest::Text(dlg, field);
    DLGSENDEVENT(dlg, 2, dlg_click);
  }});
  DLGSENDEVENT(DialogTable[page], button, dlg_click);
  EXPECT_EQ(d.shown(), 1) << keys;
  return shown;
}

}  // namespace

// Each numeric field takes a number typed key by key: no warning on the
// way, and the field shows exactly what was typed.
TEST_F(TypedNumbers, KeyByKeyEveryNumberIsTakenAsTyped) {
  Load();
  const Opener isotopes{"Isotopes Editor", 137, 1174}, concentrations{"Concentrations Editor", 109, 1042},
      reactions{"Reactions Editor", 105, 1042};
  const struct {
    Opener opener;
    int field;
    std::string keys;
  } cases[] = {
      {isotopes, 1066, "4.17E-9"},      {isotopes, 1171, "1.0E6"},       {isotopes, 1167, "-1.5D-3"},
      {isotopes, 1168, ".5"},           {isotopes, 1169, "1.5-3"},       {isotopes, 1170, "+2.e+1"},
      {concentrations, 1073, "2.5E-4"}, {concentrations, 1073, "-1.0D+2"}, {reactions, 1075, "1.0E10"},
      {reactions, 1076, "-2.5E3"},      {reactions, 1077, "1.5-3"},
  };
  for (const auto& c : cases) {
    auto port = edtest::Script();
    const std::string shown = TypedInto(c.opener.page, c.opener.button, c.field, c.keys);
    EXPECT_EQ(shown, c.keys) << c.opener.name;
    EXPECT_EQ(port->shown, Lines{}) << c.opener.name << " " << c.keys;
  }
}

// Every number field of the editors' item dialogs, each text of the list
// typed key by key: the field holds exactly what was typed and nothing is
// said (no character is erased, nothing is put back). At OK the whole text
// is the value, stored as typed, or it is refused with a message naming it
// and nothing is stored: never a comma erased ("2,5E-3" as 25E-3), never a
// prefix ("1" of "1,5").
TEST_F(TypedNumbers, KeyByKeyATextStaysAsTypedAndOKTakesItWholeOrNamesIt) {
  using Fields = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* name;
    int page, button;
    Fields fields;  // the other fields
    int numberField;
  } editors[] = {
      {"concentration", 109, 1042, {{1083, "H2O2"}}, 1073},
      {"heat capacity", 118, 1404, {{1160, "OH"}}, 1096},
      {"primary yield", 106, 1042, {{1230, "H"}}, 1082},
      {"nuclear reaction k", 137, 1174, {{1181, "Co58"}, {1182, "Fe58"}, {1171, "1"}}, 1066},
      {"nuclear reaction activity", 137, 1174, {{1181, "Co58"}, {1182, "Fe58"}, {1066, "1"}}, 1171},
      {"symbolic constant", 141, 1042, {{1121, "kx"}}, 1185},
      {"reaction A", 105, 1042, {{1074, "OH=P"}}, 1075},
      {"reaction Ea", 105, 1042, {{1074, "OH=P"}, {1075, "1"}}, 1076},
  };
  // A blank inside a number is no number: the run would read the text
  // squeezed ("1.5 2" as 1.52).
  const std::vector<std::string> texts{"2,000", "1,5", "2,5E-3", "75,3", "25x",   "1.5-3",    "1.5D-3",
                                       "-0",    "1E309", ".",    "2.5x", "-75.3", "1.5 2", "55.56 E-3"};
  for (const auto& e : editors) {
    CaseChanged = false;
    Load();
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(e.name) + " \"" + text + "\"");
      const Lines before = Everything();
      auto port = edtest::Script({'Y'});
      std::string shown;
      Lines said;
      edtest::ModalDriver d({[&](DialogObject& dlg) {
                               for (const auto& [id, t] : e.fields) DLGPUTTEXT(dlg, id, t);
                               DLGPUTTEXT(dlg, e.numberField, "");
                               edtest::TypeKeys(dlg.widget(e.numberField), text);
                               shown = edtest::Text(dlg, e.numberField);
                               said = port->shown;
                               DLGSENDEVENT(dlg, 1, dlg_click);
                             },
                             [&](DialogObject& dlg) {
                               // Refused: the dialog is back with the text as typed.
                               EXPECT_EQ(sv::Trim(edtest::Text(dlg, e.numberField)), text);
                               DLGSENDEVENT(dlg, 2, dlg_click);
                             }});
      DLGSENDEVENT(DialogTable[e.page], e.button, dlg_click);
      EXPECT_EQ(shown, text);
      EXPECT_EQ(said, Lines{});
      if (Everything() != before || d.shown() == 1) {
        // Taken: stored as typed, and the run reads it whole.
        EXPECT_EQ(d.shown(), 1);
        double v = 0.0;
        EXPECT_TRUE(RunReadsNumber(text, v));
        CaseChanged = false;
        Load();
      } else {
        EXPECT_EQ(d.shown(), 2);
        bool named = false;
        for (const std::string& m : port->shown) named = named || m.find("\"" + text + "\"") != std::string::npos ||
                                                                  m.find(text) != std::string::npos;
        EXPECT_TRUE(named) << (port->shown.empty() ? "nothing said" : port->shown.back());
      }
    }
  }
}

// Values the run reads but cannot mean are refused where they are typed: a
// heat capacity of 0 or below (0 stops the run at its start, a negative one
// cools a solution that takes up heat) and a reaction without a rate
// constant (stored as "A=", the run takes k = 0).
TEST_F(TypedNumbers, ValuesTheRunCannotMeanAreRefusedWhereTyped) {
  using Fields = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* name;
    int page, button;
    Fields fields;
  } cases[] = {
      {"heat capacity 0", 118, 1404, {{1160, "OH"}, {1096, "0"}}},
      {"heat capacity 0.0E0", 118, 1404, {{1160, "OH"}, {1096, "0.0E0"}}},
      {"heat capacity -75.3", 118, 1404, {{1160, "OH"}, {1096, "-75.3"}}},
      {"reaction without A", 105, 1042, {{1074, "OH=P"}, {1075, ""}}},
      {"reaction with blanks for A", 105, 1042, {{1074, "OH=P"}, {1075, "   "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaseChanged = false;
    Load();
    const Lines before = Everything();
    auto port = edtest::Script();
    edtest::ModalDriver d({edtest::Fill(c.fields), edtest::Press(2)});
    DLGSENDEVENT(DialogTable[c.page], c.button, dlg_click);
    EXPECT_EQ(d.shown(), 2);
    ASSERT_EQ(port->shown.size(), 1u);
    EXPECT_EQ(Everything(), before);
  }
  // Above 0 it is taken.
  CaseChanged = false;
  Load();
  edtest::ModalDriver d({edtest::Fill({{1160, "OH"}, {1096, "75.3"}})});
  DLGSENDEVENT(DialogTable[118], 1404, dlg_click);
  EXPECT_TRUE(edtest::Has(sv::CaseListLines(sv::CaseList::HCV), "HCV(OH)=75.3"));
}

// The run's bad-number cases fed to the numeric fields of every editor: OK
// refuses each (the dialog comes back, with a warning) and nothing is
// stored.
TEST_F(TypedNumbers, AtOKEveryEditorRefusesWhatTheRunRefuses) {
  Load();
  using Fields = std::vector<std::pair<int, std::string>>;
  const struct {
    const char* name;
    int page, button;  // the page button that opens the item dialog
    bool doubleClick;  // Edit of the first line by a double click on list BUTTON
    Fields fields;     // the other fields
    int numberField;
  } editors[] = {
      {"concentration Add", 109, 1042, false, {{1083, "H2O2"}}, 1073},
      {"concentration Edit", 109, 1017, true, {}, 1073},
      {"heat capacity Add", 118, 1404, false, {{1160, "OH"}}, 1096},
      {"heat capacity Edit", 118, 1096, true, {}, 1096},
      {"primary yield Add", 106, 1042, false, {{1230, "H"}}, 1082},
      {"primary yield Edit", 106, 1018, true, {}, 1082},
      {"nuclear reaction k", 137, 1174, false, {{1181, "Co58"}, {1182, "Fe58"}, {1171, "1"}}, 1066},
      {"nuclear reaction activity", 137, 1174, false, {{1181, "Co58"}, {1182, "Fe58"}, {1066, "1"}}, 1171},
      {"nuclear reaction DB", 137, 1174, false, {{1181, "Co58"}, {1182, "Fe58"}, {1066, "1"}, {1171, "1"}}, 1168},
      {"isotope yield", 137, 1044, false, {{1230, "OH"}}, 1184},
      {"symbolic constant", 141, 1042, false, {{1121, "kx"}}, 1185},
      {"reaction A", 105, 1042, false, {{1074, "OH=P"}}, 1075},
      {"reaction Ea", 105, 1042, false, {{1074, "OH=P"}, {1075, "1"}}, 1076},
  };
  // A blank inside a number: the run would squeeze it out ("1.5 2" as 1.52).
  const char* const bad[] = {"2.5E", "1e+", "0.55 per100eV", "1,5", "E5",        "--1",      "1.2.3",
                             "1e999", "abc", "1.5-",          "1.5 2", "55.56 E-3", "1.5 D-3"};
  for (const auto& e : editors) {
    for (const char* value : bad) {
      if (e.doubleClick) edtest::Select(e.page, e.button, {1});
      const Lines before = Everything();
      auto port = edtest::Script();
      Fields fields = e.fields;
      fields.emplace_back(e.numberField, value);
      edtest::ModalDriver d({edtest::Fill(fields), edtest::Press(2)});
      DLGSENDEVENT(DialogTable[e.page], e.button, e.doubleClick ? dlg_doubleclick : dlg_click);
      EXPECT_EQ(d.shown(), 2) << e.name << ": " << value;
      EXPECT_FALSE(port->shown.empty()) << e.name << ": " << value;
      EXPECT_EQ(Everything(), before) << e.name << ": " << value;
    }
  }
}

// Values typed as people type them are stored as typed and the run takes
// them: saved, loaded again and run to the end.
TEST_F(TypedNumbers, TypedValuesAreSavedAndRun) {
  const fs::path c = Load();
  auto port = edtest::Script({'Y'});
  auto typed = [](std::vector<std::pair<int, std::string>> keys) {
    return [keys](DialogObject& dlg) {
      for (const auto& [id, text] : keys) {
        DLGPUTTEXT(dlg, id, "");
        edtest::TypeKeys(dlg.widget(id), text);
      }
      DLGSENDEVENT(dlg, 1, dlg_click);
    };
  };
  {
    edtest::ModalDriver d({typed({{1083, "H2O2"}, {1073, "1.5-3"}})});
    DLGSENDEVENT(DialogTable[109], 1042, dlg_click);
  }
  {
    edtest::ModalDriver d({typed({{1181, "Co57"}, {1182, "Fe57"}, {1066, "2.9E-8"}, {1171, "1.0E6"}})});
    DLGSENDEVENT(DialogTable[137], 1174, dlg_click);
  }
  EXPECT_TRUE(edtest::Has(sv::CaseListLines(sv::CaseList::Concentrations), "Con(H2O2)=1.5-3"));
  EXPECT_EQ(sv::NuclearReactionRows().back(), "NR2:Co57=Fe57;K=2.9E-8");
  const fs::path saved = c.parent_path() / "typed-saved.slc";
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  edtest::ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), saved.string());
  EXPECT_TRUE(edtest::Has(sv::CaseListLines(sv::CaseList::Concentrations), "Con(H2O2)=1.5-3"));
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(edtest::WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "typed-saved.res");
  EXPECT_NE(report.find("----------------- End of Chem ------------------------"), std::string::npos) << report;
  EXPECT_NE(report.find("1.5-3"), std::string::npos);
}
