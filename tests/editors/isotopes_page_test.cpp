// The Isotopes page driven as a user would: nuclear reactions and isotope
// primary yields through their item dialogs with the checks, the two
// librarians, yields that follow their refreshable parameter, and an
// isotope case edited on the page, saved, loaded and run, its activity table
// checked against the decay law of a mother and daughter.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../app/window_press.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/isotope_section.h"
#include "case/named_lists.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;
using Fields = std::vector<std::pair<int, std::string>>;

namespace {

using edtest::Checked;
using edtest::ChooseFile;
using edtest::ChooseFiles;
using edtest::Enabled;
using edtest::Has;
using edtest::Items;
using edtest::Select;
using edtest::Text;
using edtest::WaitForRun;

const char* const IsotopeCase =
    "$IDENTIFICATION\n isotopes on the page\n"
    "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=1E9\nRE2: H + OH = H2O; A=7E9\n"
    "$CONCENTRATIONS\nCON(OH) = 1.0E-6\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$REFRESHABLE PARAMETERS\n<ka = 0.5\n<hydroxylyieldfromgamma = 2.7\n"
    "$ISOTOPES\nNR1: Co60 = Ni60; K=4.17E-9, DG=2.5 ! cobalt\nNR2: Cs137 = Ba137; K=7.3E-10\n"
    "ACTIVITY(Co60) = 1.0E3\nACTIVITY(Cs137)=5.0E2\nGB(OH) = 1.0E-7\nGG(H2O2)=<hydroxylyieldfromgamma\n"
    "DOSERATEG(Co60)\n"
    "$ENDDATA\n";

Lines Activities() {
  Lines out;
  for (int i = 1; i <= sv::RunParameters.ActivityLineCount; ++i) out.push_back(sv::ActivityLines(i));
  return out;
}
Lines IsotopeNamesNow() {
  Lines out;
  for (int i = 1; i <= sv::RunParameters.IsotopeCount; ++i) out.push_back(sv::IsotopeNames(i));
  return out;
}

// Collects the lines the case document writes to the log.
struct LogCapture : sv::CaseLog {
  Lines lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
};

void Page(int id, int kind) { ISOTOPES_EDITOR(DialogTable[137], id, kind); }

class IsotopesPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("isotopes", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    WaitForRun();
    sv::RunActive = false;
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    for (int id : {145, 147})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    sv::SetCaseLog(nullptr);
    CaseChanged = false;
  }
  fs::path Load(const std::string& text = IsotopeCase, const std::string& name = "iso.slc") {
    const fs::path c = apptest::TempDir("isotopes") / name;
    std::ofstream(c) << text;
    ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    EXPECT_EQ(sv::Trim(CaseName), c.string());
    CaseChanged = false;
    return c;
  }
  std::shared_ptr<LogCapture> CaptureLog() {
    auto log = std::make_shared<LogCapture>();
    sv::SetCaseLog(log);
    return log;
  }
  static Lines SavedLines(const fs::path& p) {
    EXPECT_TRUE(sv::SAVECASE(p.string()));
    return edtest::FileLines(p);
  }
  static int Species(const std::string& name) { return sv::ChemicalSpecies(name); }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

// Every refusal of OK in the Isotopes Editor, with its message; nothing is
// stored by a refused dialog that is then cancelled.
TEST_F(IsotopesPage, NuclearReactionChecksOnOK) {
  Load();
  const Lines before = sv::NuclearReactionRows();
  const Fields good = {{1181, "Co58"}, {1182, "Fe58"}, {1066, "1.13E-7"}, {1171, "2.0E3"}};
  auto with = [&](Fields extra) {
    Fields f = good;
    for (auto& e : extra) {
      auto it = std::find_if(f.begin(), f.end(), [&](const auto& g) { return g.first == e.first; });
      if (it != f.end()) *it = e;
      else f.push_back(e);
    }
    return f;
  };
  struct Refusal {
    Fields fields;
    std::string message;
  };
  // A refused number is named in the message.
  const auto Named = [](const std::string& message, const std::string& text) { return message + "\r\"" + text + "\""; };
  const std::string Co58AtZero =
      "The Initial activity of Co58 must be greater than 0: only the daughter of another nuclear reaction may start "
      "at 0";
  const std::vector<Refusal> refusals = {
      {{}, "Missing Mother-isotope"},
      {{{1181, "Co58"}}, "Missing Daughter-isotope"},
      {{{1181, "Co58"}, {1182, "Fe58"}}, "You must enter a proper value for k"},
      // The run takes no start at nothing for the top of a chain.
      {with({{1171, ""}}), Co58AtZero},
      {with({{1171, "0"}}), Named(Co58AtZero, "0")},
      {with({{1171, "2.5E"}}), Named("You must enter a proper number", "2.5E")},
      {with({{1066, "4.17E-"}}), Named("You must enter a proper value for k", "4.17E-")},
      {with({{1169, "1e+"}}), Named("You must enter a proper number", "1e+")},
      {with({{1066, "0"}}), Named("You must enter a proper value for k", "0")},
      {with({{1066, "-2"}}), Named("You must enter a proper value for k", "-2")},
      {with({{1066, "1,5"}}), Named("You must enter a proper value for k", "1,5")},
      {with({{1066, "k"}}), Named("You must enter a proper value for k", "k")},
      {with({{1171, "-1"}}), Named("Negative Initial activity is not allowed", "-1")},
      {with({{1171, "lots"}}), Named("You must enter a proper number", "lots")},
      {with({{1168, "0.3x"}}), Named("You must enter a proper number", "0.3x")},
      {with({{1181, "2Co"}}), "The first character must be a letter"},
      {with({{1182, "Fe-58"}}), "Illegal character - only letters and digits are legal"},
      {with({{1054, "1"}}), "Nuclear Reaction number 1 is already in use"},
      {with({{1054, "x"}}), Named("The Nuclear Reaction number must be a positive whole number", "x")},
      {with({{1054, "3Ab1"}}), Named("The Nuclear Reaction number must be a positive whole number", "3Ab1")},
  };
  for (const Refusal& r : refusals) {
    auto port = edtest::Script();
    edtest::ModalDriver d({edtest::Fill(r.fields), edtest::Press(2)});
    Page(1174, dlg_click);
    EXPECT_EQ(d.shown(), 2) << r.message;
    EXPECT_EQ(port->shown, Lines{r.message});
    EXPECT_EQ(sv::NuclearReactionRows(), before) << r.message;
    EXPECT_FALSE(CaseChanged) << r.message;
  }
  // A reaction the run's reader refuses: its refusal alone is told, never a
  // new isotope that was not entered.
  {
    auto port = edtest::Script();
    edtest::ModalDriver d({edtest::Fill(with({{1066, "1E-300"}, {1171, "1E300"}})), edtest::Press(2)});
    Page(1174, dlg_click);
    EXPECT_EQ(d.shown(), 2);
    ASSERT_EQ(port->shown.size(), 1u) << ::testing::PrintToString(port->shown);
    EXPECT_NE(port->shown[0].find("NO FINITE AMOUNT"), std::string::npos) << port->shown[0];
    EXPECT_EQ(sv::NuclearReactionRows(), before);
    EXPECT_FALSE(CaseChanged);
  }
}

// Lines built from the fields: the first free number is offered, the
// spinner steps through free numbers, decay terms in A B G N order, a long
// line is stored whole, and an unchanged Edit keeps it as written.
TEST_F(IsotopesPage, NuclearReactionLinesAreBuiltWhole) {
  const fs::path c = Load();
  auto port = edtest::Script();
  std::string offered;
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      offered = Text(dlg, 1054);
      edtest::Fill({{1181, "Co58"}, {1182, "Fe58"}, {1066, "1.13E-7"}, {1168, "0.31"}, {1169, "2.5"}, {1171, "3.5E2"}})(dlg);
    }});
    Page(1174, dlg_click);
  }
  EXPECT_EQ(offered, "3");
  EXPECT_EQ(sv::NuclearReactionRows().back(), "NR3:Co58=Fe58;K=1.13E-7,DB=0.31,DG=2.5");
  EXPECT_EQ(port->shown, (Lines{"New Mother-isotope entered", "New Daughter-isotope entered"}));
  EXPECT_EQ(Activities().back(), "ACTIVITY(Co58)=3.5E2");
  EXPECT_TRUE(CaseChanged);

  // Four decay terms and a comment: far beyond 80 characters, no number cut.
  const Fields full = {{1181, "Sr90"}, {1182, "Y90"}, {1066, "7.629200000000001E-10"},
                       {1167, "1.234567890123E-4"}, {1168, "2.345678901234E-5"}, {1169, "3.456789012345E-6"},
                       {1170, "4.567890123456E-7"}, {1171, "1.0E6"}, {1079, "strontium feeds yttrium"}};
  const std::string line = "NR4:Sr90=Y90;K=7.629200000000001E-10,DA=1.234567890123E-4,DB=2.345678901234E-5,"
                           "DG=3.456789012345E-6,DN=4.567890123456E-7!strontium feeds yttrium";
  {
    edtest::ModalDriver d({edtest::Fill(full)});
    Page(1174, dlg_click);
  }
  ASSERT_EQ(sv::NuclearReactionRows().back(), line);
  // The spinner offers the free numbers in turn: 5, 6, ...
  {
    edtest::ModalDriver d({[](DialogObject& dlg) {
      DLGPUTINT(dlg, 1176, 2, dlg_position);
      REN_SETUP(dlg, 1176, dlg_change);
      edtest::Fill({{1181, "Ni60"}, {1182, "Zn60"}, {1066, "1"}})(dlg);
    }});
    Page(1174, dlg_click);
  }
  EXPECT_EQ(sv::NuclearReactionRows().back(), "NR6:Ni60=Zn60;K=1");

  // Edit loads the long line back field by field; an unchanged OK leaves it
  // as written.
  Select(137, 1108, {4});
  std::map<int, std::string> loaded;
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      for (int id : {1054, 1181, 1182, 1066, 1167, 1168, 1169, 1170, 1171, 1079}) loaded[id] = Text(dlg, id);
      dlg.window()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/dialog_isotopes_editor.png");
      DLGSENDEVENT(dlg, 1, dlg_click);
    }});
    Page(1171, dlg_click);
  }
  for (const auto& [id, text] : full) EXPECT_EQ(loaded[id], text) << id;
  EXPECT_EQ(loaded[1054], "4");
  const std::string edited = line;
  EXPECT_EQ(sv::NuclearReactionRows()[3], edited);

  // Saved and loaded again, every reaction is read whole.
  const fs::path saved = c.parent_path() / "long.slc";
  const Lines file = SavedLines(saved);
  EXPECT_TRUE(Has(file, edited));
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(sv::NuclearReactionRows()[3], edited);
  EXPECT_EQ(sv::InputErrorCount, 0);
}

// The field checks while typing, and what each field holds afterwards: a
// name is checked key by key; a number stays as typed, nothing said, and is
// judged whole at OK (NuclearReactionChecksOnOK).
TEST_F(IsotopesPage, FieldChecksWhileTyping) {
  Load();
  struct Typing {
    int id;
    std::string typed, message, after;
  };
  const std::vector<Typing> typing = {
      {1181, "2", "The first character must be a letter", ""},
      {1181, "Co-", "Illegal character - only letters and digits are legal", "Co"},
      {1182, "Ni 6", "Illegal character - only letters and digits are legal", "Ni"},
      {1182, "Ni60", "", "Ni60"},
      {1066, "-1", "", "-1"},
      {1066, "4.1E-9", "", "4.1E-9"},
      {1066, "4.1E-9x", "", "4.1E-9x"},
      {1167, "0.5", "", "0.5"},
      {1167, "1,2", "", "1,2"},
      {1168, "0.25", "", "0.25"},
      {1168, "0.25.", "", "0.25."},
  };
  std::vector<std::pair<Lines, std::string>> seen;
  auto port = edtest::Script();
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      for (const Typing& t : typing) {
        port->shown.clear();
        DLGPUTTEXT(dlg, t.id, t.typed);
        REN_SETUP(dlg, t.id, dlg_change);
        seen.emplace_back(port->shown, Text(dlg, t.id));
      }
      DLGSENDEVENT(dlg, 2, dlg_click);
    }});
    Page(1174, dlg_click);
  }
  ASSERT_EQ(seen.size(), typing.size());
  for (std::size_t i = 0; i < typing.size(); ++i) {
    EXPECT_EQ(seen[i].first, typing[i].message.empty() ? Lines{} : Lines{typing[i].message}) << typing[i].typed;
    EXPECT_EQ(seen[i].second, typing[i].after) << typing[i].typed;
  }
}

// Edit with the spinner, a renamed mother, the dose-rate boxes, and Remove of
// two adjacent reactions: names, flags and activities follow the reactions.
TEST_F(IsotopesPage, EditRemoveAndDoseRateSelection) {
  const fs::path c = Load();
  EXPECT_EQ(Items(137, 1110), Lines{"DOSERATEG(Co60)"});
  Select(137, 1108, {1});
  Page(1108, dlg_selchange);
  EXPECT_TRUE(Enabled(137, 1171));
  EXPECT_TRUE(Enabled(137, 1172));
  EXPECT_FALSE(Enabled(137, 1040));

  auto port = edtest::Script();
  std::map<int, std::string> first, second;
  bool motherG = false;
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      for (int id : {1054, 1181, 1182, 1066, 1169, 1171, 1079}) first[id] = Text(dlg, id);
      motherG = Checked(dlg, 1174);
      // The spinner moves on to reaction 2, which is then edited.
      DLGPUTINT(dlg, 1176, 2, dlg_position);
      REN_SETUP(dlg, 1176, dlg_change);
      for (int id : {1054, 1181, 1182, 1066, 1171}) second[id] = Text(dlg, id);
      DLGPUTTEXT(dlg, 1181, "Cs134");
      DLGPUTTEXT(dlg, 1171, "7.5E2");
      DLGPUTLOGICAL(dlg, 1173, true);  // B of the mother
      DLGPUTLOGICAL(dlg, 1180, true);  // N of the daughter
      DLGSENDEVENT(dlg, 1, dlg_click);
    }});
    Page(1171, dlg_click);
  }
  EXPECT_EQ(first, (std::map<int, std::string>{{1054, "1"}, {1181, "Co60"}, {1182, "Ni60"}, {1066, "4.17E-9"},
                                                {1169, "2.5"}, {1171, "1.0E3"}, {1079, "cobalt"}}));
  EXPECT_TRUE(motherG);
  EXPECT_EQ(second, (std::map<int, std::string>{{1054, "2"}, {1181, "Cs137"}, {1182, "Ba137"}, {1066, "7.3E-10"},
                                                 {1171, "5.0E2"}}));
  EXPECT_EQ(port->shown, Lines{"New Mother-isotope entered"});
  // The mother changed, the rest of the line as written.
  EXPECT_EQ(sv::NuclearReactionRows(), (Lines{"NR1:Co60=Ni60;K=4.17E-9,DG=2.5 ! cobalt", "NR2:Cs134=Ba137;K=7.3E-10"}));
  // Cs137 is named by no reaction any more: its name and activity go.
  EXPECT_EQ(IsotopeNamesNow(), (Lines{"Co60", "Ni60", "Cs134", "Ba137"}));
  EXPECT_EQ(Activities(), (Lines{"ACTIVITY(Co60)=1.0E3", "ACTIVITY(Cs134)=7.5E2"}));
  EXPECT_EQ(Items(137, 1110), (Lines{"DOSERATEB(Cs134)", "DOSERATEG(Co60)", "DOSERATEN(Ba137)"}));
  EXPECT_FALSE(Enabled(137, 1171));

  // Edit answered Cancel changes nothing.
  CaseChanged = false;
  Select(137, 1108, {1});
  {
    edtest::ModalDriver d({edtest::Fill({{1181, "Xx"}}, 2)});
    Page(1108, dlg_doubleclick);
    EXPECT_EQ(d.shown(), 1);
  }
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(sv::NuclearReactionRows()[0], "NR1:Co60=Ni60;K=4.17E-9,DG=2.5 ! cobalt");

  // A third reaction, then the first two (adjacent) removed: the activities
  // and dose-rate entries of their isotopes are named first and go with them.
  {
    edtest::ModalDriver d({edtest::Fill({{1181, "Ni60"}, {1182, "Cu60"}, {1066, "1.0E-3"}, {1171, "3"}})});
    Page(1174, dlg_click);
  }
  port->shown.clear();
  port->answers = {'Y'};
  Select(137, 1108, {1, 2});
  Page(1172, dlg_click);
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(port->asked, Lines{"5 line(s) go with the nuclear reaction(s):\rACTIVITY(Co60) = 1.0E3\r"
                               "ACTIVITY(Cs134) = 7.5E2\rDOSERATEG(Co60)\rDOSERATEB(Cs134)\rDOSERATEN(Ba137)\r"
                               "Remove them with the reaction(s)?"});
  EXPECT_EQ(sv::NuclearReactionRows(), Lines{"NR3:Ni60=Cu60;K=1.0E-3"});
  EXPECT_EQ(Items(137, 1108).size(), 1u);
  EXPECT_EQ(Activities(), Lines{"ACTIVITY(Ni60)=3"});
  EXPECT_TRUE(Items(137, 1110).empty());
  EXPECT_FALSE(Enabled(137, 1172));

  // What was saved loads again without a finding.
  const fs::path saved = c.parent_path() / "removed.slc";
  SavedLines(saved);
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(sv::InputErrorCount, 0);
  EXPECT_EQ(IsotopeNamesNow(), (Lines{"Ni60", "Cu60"}));
}

// Yields are shown and edited so that they read back exactly; parameter
// names are shown whole; the checks of the Primary Yields Editor.
TEST_F(IsotopesPage, YieldsEditedAndShownExactly) {
  const fs::path c = Load();
  const int oh = Species("OH"), h = Species("H"), h2o2 = Species("H2O2");
  ASSERT_GT(oh, 0);
  Lines rows = Items(137, 1109);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "Species\t    A\t    B\t    G\t    N");
  EXPECT_TRUE(Has(rows, "OH\t    -\t1E-07\t    -\t    -"));
  EXPECT_TRUE(Has(rows, "H2O2\t    -\t    -\t<hydroxylyieldfromgamma\t    -"));

  // The header row is never selected.
  Select(137, 1109, {1});
  Page(1109, dlg_selchange);
  EXPECT_FALSE(Enabled(137, 1040));
  EXPECT_FALSE(Enabled(137, 1173));

  // Edit and OK without a change: 1.0E-7 stays 1.0E-7, the name stays whole.
  const int ohRow = static_cast<int>(std::find(rows.begin(), rows.end(), "OH\t    -\t1E-07\t    -\t    -") - rows.begin()) + 1;
  const int h2o2Row = ohRow == 2 ? 3 : 2;
  std::map<int, std::string> shown;
  for (int row : {ohRow, h2o2Row}) {
    Select(137, 1109, {row});
    Page(1109, dlg_selchange);
    EXPECT_TRUE(Enabled(137, 1040));
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      for (int id : {1230, 1183, 1184, 1185, 1186}) shown[id * 10 + row] = Text(dlg, id);
      dlg.window()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/dialog_isotope_yields.png");
      DLGSENDEVENT(dlg, 1, dlg_click);
    }});
    Page(1040, dlg_click);
  }
  EXPECT_EQ(shown[12300 + ohRow], "OH");
  EXPECT_EQ(shown[11840 + ohRow], "1E-07");
  EXPECT_EQ(shown[11830 + ohRow], "");
  EXPECT_EQ(shown[11850 + h2o2Row], "<hydroxylyieldfromgamma");
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(sv::IsotopeYield(2, oh).G, 1.0e-7);
  EXPECT_EQ(sv::IsotopeYield(3, h2o2).Index, 2);

  // Add: offered species, then each refusal; types before a refusal keep
  // what they were given.
  auto port = edtest::Script();
  Lines offered;
  {
    edtest::ModalDriver d({
        [&](DialogObject& dlg) {
          offered = Items(148, 1230);
          edtest::Fill({{1230, "XYZ"}, {1183, "1"}})(dlg);
        },
        edtest::Fill({{1230, "H"}, {1183, "<nope"}}),
        edtest::Fill({{1230, "H"}, {1183, "0.5"}, {1185, "abc"}}),
        edtest::Fill({{1230, "H"}, {1183, "-"}, {1184, "1.0E-7"}, {1185, "<ka"}, {1186, "2.5-3"}}),
    });
    Page(1044, dlg_click);
    EXPECT_EQ(d.shown(), 4);
  }
  EXPECT_EQ(offered, (Lines{"H", "H2O"}));
  EXPECT_EQ(port->shown, (Lines{"Unknown Species", "Unknown refreshable: <nope\rIt must be defined before it can be used",
                                "G = abc is not a proper value"}));
  EXPECT_EQ(sv::IsotopeYield(1, h).Index, -1);
  EXPECT_EQ(sv::IsotopeYield(2, h).G, 1.0e-7);
  EXPECT_EQ(sv::IsotopeYield(3, h).Index, 1);
  EXPECT_EQ(sv::IsotopeYield(4, h).G, 2.5e-3);
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(Has(Items(137, 1109), "H\t    -\t1E-07\t<ka\t0.002500"));

  // Remove the OH row (no question); the rest is saved and read back exactly.
  rows = Items(137, 1109);
  const int row = static_cast<int>(std::find(rows.begin(), rows.end(), "OH\t    -\t1E-07\t    -\t    -") - rows.begin()) + 1;
  Select(137, 1109, {row});
  Page(1109, dlg_selchange);
  Page(1173, dlg_click);
  EXPECT_EQ(Items(137, 1109).size(), 3u);
  EXPECT_EQ(sv::IsotopeYield(2, oh).Index, -1);
  const fs::path saved = c.parent_path() / "yields.slc";
  const Lines file = SavedLines(saved);
  EXPECT_TRUE(Has(file, "GB(H)=1E-07"));
  EXPECT_TRUE(Has(file, "GN(H)=0.002500"));
  EXPECT_FALSE(Has(file, "GB(OH)=1E-07"));
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(sv::InputErrorCount, 0);
  EXPECT_EQ(sv::IsotopeYield(2, Species("H")).G, 1.0e-7);
}

// Yields given by a refreshable parameter follow it through rename, sort
// and removal on the Refreshable Parameters page; a yield whose parameter
// goes is dropped with a warning, also one added on this page.
TEST_F(IsotopesPage, YieldReferencesFollowTheirParameter) {
  const fs::path c = Load();
  auto port = edtest::Script();
  // H gets a yield from ka on this page.
  {
    edtest::ModalDriver d({edtest::Fill({{1230, "H"}, {1186, "<ka"}})});
    Page(1044, dlg_click);
  }
  Select(138, 1113, {2});
  {
    edtest::ModalDriver d({edtest::Fill({{1083, "gyield"}})});
    REFRESHABLE_EDITOR(DialogTable[138], 1039, dlg_click);
  }
  EXPECT_TRUE(Has(Items(137, 1109), "H2O2\t    -\t    -\t<gyield\t    -"));
  REFRESHABLE_EDITOR(DialogTable[138], 1081, dlg_click);  // Sort: gyield before ka
  ASSERT_EQ(sv::RefreshableEntries()[0].name, "gyield");
  EXPECT_TRUE(Has(Items(137, 1109), "H2O2\t    -\t    -\t<gyield\t    -"));
  EXPECT_TRUE(Has(Items(137, 1109), "H\t    -\t    -\t    -\t<ka"));
  Lines file = SavedLines(c.parent_path() / "refs.slc");
  EXPECT_TRUE(Has(file, "GG(H2O2)=<gyield"));
  EXPECT_TRUE(Has(file, "GN(H)=<ka"));

  // ka removed: the yield added on this page goes, with a warning.
  port->shown.clear();
  port->answers = {'Y'};
  Select(138, 1113, {2});
  REFRESHABLE_EDITOR(DialogTable[138], 1070, dlg_click);
  EXPECT_EQ(port->shown, Lines{"Isotope primary yield removed with its Refreshable Parameter: GN(H)=<ka"});
  EXPECT_FALSE(Has(Items(137, 1109), "H\t    -\t    -\t    -\t<ka"));
  EXPECT_TRUE(Has(Items(137, 1109), "H2O2\t    -\t    -\t<gyield\t    -"));
  file = SavedLines(c.parent_path() / "refs2.slc");
  EXPECT_TRUE(Has(file, "GG(H2O2)=<gyield"));
  ChooseFile(c.parent_path() / "refs2.slc");
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(sv::InputErrorCount, 0);
}

// Replace from file: the block found by its title, its lines as the reader
// takes them from a case (squeezed before their comments, which stay; a
// dose-rate command as written), a line the run refuses named and left
// out, dose-rate items checked.
TEST_F(IsotopesPage, NuclearReactionLibrarianReplacesAll) {
  const fs::path c = Load();
  const fs::path none = c.parent_path() / "none.sta";
  std::ofstream(none) << "$CHEMICAL REACTIONS\nNR1: A1 = B1; K=1\n$ENDDATA\n";
  std::string longList = "DOSERATEG(";
  for (int i = 1; i <= 60; ++i) longList += "Iso" + std::to_string(i) + ",";
  longList += "Zr90)";
  ASSERT_GT(longList.size(), 256u);
  const fs::path lib = c.parent_path() / "chain.sta";
  std::ofstream(lib) << "$IDENTIFICATION\n NR9: Aa = Bb; K=1\n"
                     << "$Isotopes   ! a library\n"
                     << "NR1 : Sr90 = Y90 ; K = 7.6292E-10 , DB = 1.0E-4   ! strontium\n"
                     << "NR2: Y90 = Zr90; K=3.0085E-6\n"
                     << "NR3: Bad = Line K=1\n"
                     << "ACTIVITY(Sr90) = 1.0E6\n"
                     << "DOSERATEB(Sr90, Y90, Xx1)\n"
                     << "DOSERATEQ(Sr90)\n"
                     << longList << "\n"
                     << "GA(OH)=2.7\n$ENDDATA\nNR7: Late = Line; K=1\n";
  auto port = edtest::Script();
  ChooseFiles({none, lib});
  ISOTOPES_LIBRARIAN(DialogTable[137], 1170, dlg_click);
  EXPECT_EQ(port->shown, Lines{"This file contains no $Isotopes block - select another"});
  EXPECT_EQ(Items(145, 1108),
            (Lines{"NR1:Sr90=Y90;K=7.6292E-10,DB=1.0E-4   ! strontium", "NR2:Y90=Zr90;K=3.0085E-6", "NR3:Bad=LineK=1"}));
  EXPECT_EQ(Items(145, 1110), (Lines{"DOSERATEB(Sr90, Y90, Xx1)", "DOSERATEQ(Sr90)", longList}));
  EXPECT_EQ(Text(DialogTable[145], 1161), lib.string());
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::IsotopesNuclear));
  EXPECT_TRUE(sv::RunBlockingLibrarianShown());
  {
    // The page is inert while this librarian is shown.
    edtest::ModalDriver d({});
    Page(1174, dlg_click);
    apptest::Spin(20);
    EXPECT_EQ(d.shown(), 0);
  }

  auto log = CaptureLog();
  port->shown.clear();
  ISOTOPES_LIBRARIAN(DialogTable[145], 1157, dlg_click);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::IsotopesNuclear));
  // The run refuses the malformed line: it is named, and a replacement is
  // whole or nothing, so the case keeps its own reactions, isotopes and
  // dose rates.
  EXPECT_EQ(port->shown, (Lines{"The run would refuse the case:\rINVALID ISOTOPE NAME:\rLineK=1\r"
                                "Nothing is replaced: the case keeps its own reactions."}));
  EXPECT_EQ(sv::NuclearReactionRows(), (Lines{"NR1:Co60=Ni60;K=4.17E-9,DG=2.5 ! cobalt", "NR2:Cs137=Ba137;K=7.3E-10"}));
  EXPECT_EQ(IsotopeNamesNow(), (Lines{"Co60", "Ni60", "Cs137", "Ba137"}));
  EXPECT_EQ(Items(137, 1110), (Lines{"DOSERATEG(Co60)"}));
  EXPECT_EQ(Text(DialogTable[137], 1170), "Replace from file");

  // A block without reactions removes every reaction.
  const fs::path empty = c.parent_path() / "empty.sta";
  std::ofstream(empty) << "$ISOTOPES\nGA(OH)=1\n";
  ChooseFile(empty);
  ISOTOPES_LIBRARIAN(DialogTable[137], 1170, dlg_click);
  EXPECT_TRUE(Items(145, 1108).empty());
  ISOTOPES_LIBRARIAN(DialogTable[145], 1157, dlg_click);
  EXPECT_TRUE(sv::NuclearReactionRows().empty());
  EXPECT_TRUE(IsotopeNamesNow().empty());
  EXPECT_EQ(Text(DialogTable[137], 1170), "Add from file");
  EXPECT_EQ(Text(DialogTable[145], 1157), "Add all");
}

// A library value with a blank inside (which the run would read squeezed
// as another number) is named and not listed, by either librarian; the
// other lines are.
TEST_F(IsotopesPage, ALibraryValueWithABlankInsideIsNotListed) {
  const fs::path c = Load();
  const fs::path lib = c.parent_path() / "split.sta";
  std::ofstream(lib) << "$ISOTOPES\nNR1: Sr90 = Y90; K=7.6 292E-10\nNR2: Y90 = Zr90; K=3.0085E-6\n"
                        "GA(OH)=2.7\nGA(H)=0.5 5\n$ENDDATA\n";
  const struct {
    int button, librarian, list;
    Lines listed;
    std::string named;
  } cases[] = {{1170, 145, 1108, {"NR2:Y90=Zr90;K=3.0085E-6"}, "\"7.6 292E-10\""},
               {1043, 147, 1109, {"GA(OH)=2.7"}, "\"0.5 5\""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.button);
    auto port = edtest::Script();
    ChooseFile(lib);
    apptest::ShowTab(137);
    press::Click(137, k.button);
    EXPECT_EQ(Items(k.librarian, k.list), k.listed);
    ASSERT_EQ(port->shown.size(), 1u);
    EXPECT_NE(port->shown[0].find("You must enter a proper (real) value\r" + k.named), std::string::npos) << port->shown[0];
    press::Click(k.librarian, 2);  // Close
    apptest::SpinUntil([&] { return !sv::LibrarianShown(k.librarian == 145 ? sv::Librarian::IsotopesNuclear
                                                                            : sv::Librarian::IsotopesYields); });
  }
}

// Add from file of the yields: Accept all, Accept of the selection by a
// double click, the errors logged and counted, Close.
TEST_F(IsotopesPage, YieldLibrarianAcceptsWithItsChecks) {
  const fs::path c = Load();
  const fs::path noYields = c.parent_path() / "noyields.sta";
  std::ofstream(noYields) << "$ISOTOPES\nNR1: A1 = B1; K=1\n";
  const fs::path lib = c.parent_path() / "yields.sta";
  std::ofstream(lib) << "GA(H)=9\n$isotopes\nGA(OH)=2.7\nGG(XYZ)=1.0\nGN( OH ) = abc\nGB(H)=<ka ! param\n"
                        "GX(OH)=1\nGA(OH)2\nNR1: A1 = B1; K=1\n";
  auto port = edtest::Script();
  ChooseFiles({noYields, lib});
  ISOTOPES_LIBRARIAN(DialogTable[137], 1043, dlg_click);
  EXPECT_EQ(port->shown, Lines{"This file contains no primary yields - select another"});
  EXPECT_EQ(Items(147, 1109),
            (Lines{"GA(OH)=2.7", "GG(XYZ)=1.0", "GN(OH)=abc", "GB(H)=<ka ! param", "GX(OH)=1", "GA(OH)2"}));
  EXPECT_TRUE(Enabled(147, 5));
  EXPECT_FALSE(Enabled(147, 4));
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::IsotopesYields));
  // The page still works while the yield librarian is shown.
  {
    edtest::ModalDriver d({edtest::Press(2)});
    Page(1174, dlg_click);
    EXPECT_EQ(d.shown(), 1);
  }

  auto log = CaptureLog();
  port->shown.clear();
  ISOTOPES_LIBRARIAN(DialogTable[147], 5, dlg_click);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::IsotopesYields));
  const int oh = Species("OH"), h = Species("H");
  EXPECT_EQ(sv::IsotopeYield(1, oh).Index, 0);
  EXPECT_EQ(sv::IsotopeYield(1, oh).G, 2.7);
  EXPECT_EQ(sv::IsotopeYield(4, oh).Index, -1);  // the unreadable value is not stored
  EXPECT_EQ(sv::IsotopeYield(2, h).Index, 1);
  EXPECT_EQ(port->shown, Lines{"4 error(s) occurred - see the log-file"});
  EXPECT_EQ(log->lines, (Lines{"ISOTOPE ERROR: G-VALUE FOR UNKNOWN SPECIES:", " - in line: GG(XYZ)=1.0",
                               "ISOTOPE ERROR: INVALID NUMBER:", " - in line: GN(OH)=abc",
                               "ISOTOPE ERROR: IMPROPER COMMAND:", " - in line: GX(OH)=1",
                               "ISOTOPE ERROR: )= EXPECTED IN:", " - in line: GA(OH)2"}));
  EXPECT_TRUE(CaseChanged);

  // Reopened: a double click takes the selected items only.
  ChooseFile(lib);
  ISOTOPES_LIBRARIAN(DialogTable[137], 1043, dlg_click);
  CaseChanged = false;
  Select(147, 1109, {1});
  REACTIONS_LIBRARIAN(DialogTable[147], 1109, dlg_selchange);
  EXPECT_TRUE(Enabled(147, 4));
  sv::SetIsotopeYield(1, oh, {0, 1.0});
  ISOTOPES_LIBRARIAN(DialogTable[147], 1109, dlg_doubleclick);
  EXPECT_EQ(sv::IsotopeYield(1, oh).G, 2.7);
  EXPECT_TRUE(CaseChanged);

  // Accept with nothing selected changes no yield but marks the case changed;
  // Close copies nothing.
  ChooseFile(lib);
  ISOTOPES_LIBRARIAN(DialogTable[137], 1043, dlg_click);
  CaseChanged = false;
  Select(147, 1109, {});
  ISOTOPES_LIBRARIAN(DialogTable[147], 4, dlg_click);
  EXPECT_TRUE(CaseChanged);
  ChooseFile(lib);
  ISOTOPES_LIBRARIAN(DialogTable[137], 1043, dlg_click);
  ISOTOPES_LIBRARIAN(DialogTable[147], 2, dlg_click);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::IsotopesYields));
}

// While a run is active nothing on the page or in its librarians acts.
TEST_F(IsotopesPage, NothingActsDuringARun) {
  Load();
  const Lines rows = sv::NuclearReactionRows();
  bool asked = false;
  SetFileChooser([&](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    asked = true;
    return std::string();
  });
  auto port = edtest::Script();
  sv::RunActive = true;
  {
    edtest::ModalDriver d({});
    for (int id : {1174, 1171, 1172, 1044, 1040, 1173, 1112, 9999}) Page(id, dlg_click);
    ISOTOPES_LIBRARIAN(DialogTable[137], 1170, dlg_click);
    ISOTOPES_LIBRARIAN(DialogTable[137], 1043, dlg_click);
    apptest::Spin(20);
    EXPECT_EQ(d.shown(), 0);
  }
  EXPECT_FALSE(sv::StoreNuclearReaction(0, {}, false));
  EXPECT_FALSE(sv::TakeIsotopeYieldItems({"GA(OH)=1"}));
  sv::RunActive = false;
  EXPECT_FALSE(asked);
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(sv::NuclearReactionRows(), rows);
  EXPECT_FALSE(CaseChanged);
  Page(9999, dlg_click);
  Page(1108, dlg_change);
  EXPECT_EQ(port->shown, (Lines{"Not yet programmed", "Unexpected action"}));
}

// A mother and daughter with their activities, a dose-rate selection, a
// yield and Decayprint, all entered on the page; saved, loaded and run. The
// activity table follows A1 = A10 e^(-l1 t) and
// A2 = A20 e^(-l2 t) + A10 l2 / (l2 - l1) (e^(-l1 t) - e^(-l2 t)).
TEST_F(IsotopesPage, EditedOnThePageSavedLoadedAndRun) {
  const fs::path c = Load("$IDENTIFICATION\n decay chain\n"
                          "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=1E9\n"
                          "$CONCENTRATIONS\nCON(OH) = 1.0E-6\n"
                          "$INTEGRATION\nTEND = 1000\n"
                          "$OUTPUTCONTROL\nPRINTS = 10\n"
                          "$ENDDATA\n",
                          "chain.slc");
  const double l1 = 1.0e-3, l2 = 5.0e-3, a10 = 1.0e6, a20 = 2.0e5;
  auto port = edtest::Script();
  {
    edtest::ModalDriver d({[](DialogObject& dlg) {
      DLGPUTLOGICAL(dlg, 1173, true);  // dose rate B of the mother
      edtest::Fill({{1181, "Mo99"}, {1182, "Tc99m"}, {1066, "1.0E-3"}, {1168, "1.0E-4"}, {1171, "1.0E6"}})(dlg);
    }});
    Page(1174, dlg_click);
  }
  {
    edtest::ModalDriver d({edtest::Fill({{1181, "Tc99m"}, {1182, "Tc99"}, {1066, "5.0E-3"}, {1169, "2.0E-5"},
                                         {1171, "2.0E5"}})});
    Page(1174, dlg_click);
  }
  {
    edtest::ModalDriver d({edtest::Fill({{1230, "OH"}, {1184, "2.6"}})});
    Page(1044, dlg_click);
  }
  DLGPUTLOGICAL(DialogTable[137], 1112, true);
  Page(1112, dlg_click);
  EXPECT_TRUE(sv::RunParameters.DECAYPRINT);

  const fs::path saved = c.parent_path() / "chain-edited.slc";
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), saved.string());
  EXPECT_EQ(sv::NuclearReactionRows(),
            (Lines{"NR1:Mo99=Tc99m;K=1.0E-3,DB=1.0E-4", "NR2:Tc99m=Tc99;K=5.0E-3,DG=2.0E-5"}));
  EXPECT_EQ(Items(137, 1110), Lines{"DOSERATEB(Mo99)"});

  // A picture of the page as the user sees it.
  apptest::WaitForTabSwitch();
  SelectTab(15);
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);
  apptest::WaitForRedraw();
  EXPECT_EQ(CurrentTab, 15);
  const std::string png = std::string(SOLVARION_APP_TEST_OUTPUT) + "/page_isotopes.png";
  EXPECT_TRUE(MainWindow()->grab().save(QString::fromStdString(png)));
  // The whole page shows: the tab control ends at the client's bottom, above
  // the status bar, so the lowest button is on screen.
  EXPECT_EQ(MainDialog().widget(1011)->geometry().bottom(), DlgClient(MainDialog())->height() - 1);
  EXPECT_LE(DialogTable[137].widget(1075)->geometry().bottom(), DialogTable[137].window()->height());

  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "chain-edited.res");
  ASSERT_NE(report.find("----------------- End of Chem ------------------------"), std::string::npos) << report;
  EXPECT_NE(report.find("DB(Mo99)"), std::string::npos);
  // The rows of the table under TITLE (title, rule and heading skipped).
  auto table = [&report](const std::string& title) {
    std::vector<std::vector<double>> rows;
    const std::size_t at = report.find(title);
    if (at == std::string::npos) return rows;
    std::istringstream in(report.substr(at));
    std::string line;
    for (int skip = 0; skip < 3; ++skip) std::getline(in, line);
    for (int r = 0; r <= 10 && std::getline(in, line); ++r) {
      std::istringstream row(line);
      std::vector<double> values;
      for (double v; row >> v;) values.push_back(v);
      rows.push_back(values);
    }
    return rows;
  };
  const auto activities = table("TABLE OF CURRENT ISOTOPIC ACTIVITIES");
  const auto doseRates = table("DOSE RATES FROM ISOTOPES");
  const auto doses = table("ACCUMULATED DOSES FROM ISOTOPES");
  ASSERT_EQ(activities.size(), 11u);
  ASSERT_EQ(doseRates.size(), 11u);
  ASSERT_EQ(doses.size(), 11u);
  for (std::size_t r = 0; r <= 10; ++r) {
    ASSERT_EQ(activities[r].size(), 4u) << r;
    ASSERT_EQ(doseRates[r].size(), 6u) << r;
    ASSERT_EQ(doses[r].size(), 6u) << r;
    const double t = 100.0 * static_cast<double>(r);
    EXPECT_DOUBLE_EQ(activities[r][0], t);
    const double e1 = std::exp(-l1 * t), e2 = std::exp(-l2 * t);
    const double a1 = a10 * e1;
    const double a2 = a20 * e2 + a10 * l2 / (l2 - l1) * (e1 - e2);
    EXPECT_NEAR(activities[r][1], a1, 1e-4 * a1) << r;
    EXPECT_NEAR(activities[r][2], a2, 1e-4 * a2) << r;
    EXPECT_EQ(activities[r][3], 0.0) << r;  // Tc99 does not decay
    // Dose rates scale with the activity of the isotope that gives them:
    // DB of Mo99 (1.0E-4 at the start), DG of Tc99m (2.0E-5).
    EXPECT_NEAR(doseRates[r][2], 1.0e-4 * e1, 1e-4 * 1.0e-4 * e1) << r;
    EXPECT_NEAR(doseRates[r][3], 2.0e-5 * a2 / a20, 1e-4 * 2.0e-5 * a2 / a20) << r;
    EXPECT_EQ(doseRates[r][1], 0.0) << r;
    // The accumulated B dose: the integral 1.0E-4 (1 - e^(-l1 t)) / l1.
    const double dose = 1.0e-4 * (1.0 - e1) / l1;
    EXPECT_NEAR(doses[r][2], dose, 1e-4 * dose + 1e-12) << r;
  }
}

// A species of a reaction put in since the case was read is offered for a
// yield and takes one; the saved case holds it and reads back.
TEST_F(IsotopesPage, YieldForASpeciesOfAReactionJustAdded) {
  const fs::path c = Load("$IDENTIFICATION\n new species\n"
                          "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=1E9\n"
                          "$CONCENTRATIONS\nCON(OH) = 1.0E-6\n"
                          "$INTEGRATION\nTEND = 1000\n"
                          "$ENDDATA\n",
                          "added.slc");
  sv::EditCaseList(sv::CaseList::Reactions, [](sv::CaseListEditor& e) { e.set(2, "RE2: H2O2 = HO2 + H; A=1"); });
  ASSERT_EQ(Species("HO2"), 0);
  auto port = edtest::Script();
  Lines offered;
  {
    edtest::ModalDriver d({[&](DialogObject& dlg) {
      offered = Items(148, 1230);
      edtest::Fill({{1230, "HO2"}, {1184, "0.5"}})(dlg);
    }});
    Page(1044, dlg_click);
    EXPECT_EQ(d.shown(), 1);
  }
  EXPECT_TRUE(Has(offered, "HO2"));
  EXPECT_TRUE(Has(offered, "H"));
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  const int ho2 = Species("HO2");
  ASSERT_GT(ho2, 0);
  EXPECT_EQ(sv::IsotopeYield(2, ho2).G, 0.5);
  EXPECT_TRUE(Has(Items(137, 1109), "HO2\t    -\t0.500000\t    -\t    -"));
  const Lines saved = SavedLines(c.parent_path() / "added-saved.slc");
  EXPECT_TRUE(Has(saved, "GB(HO2)=0.500000")) << ::testing::PrintToString(saved);
  ASSERT_TRUE(sv::LOADCASE((c.parent_path() / "added-saved.slc").string(), false));
  ASSERT_GT(Species("HO2"), 0);
  EXPECT_EQ(sv::IsotopeYield(2, Species("HO2")).G, 0.5);
}
