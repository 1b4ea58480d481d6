// Primary yields, start concentrations and the data-file comparison set-up,
// driven through their pages and dialogs; their changes saved, loaded and run.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "../app/window_press.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "editor_test_support.h"
#include "editors/editor_frame.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using edtest::ChooseFile;
using edtest::Enabled;
using edtest::Items;
using edtest::Select;
using edtest::WaitForRun;

const char* const YieldCase =
    "$IDENTIFICATION\n yields and concentrations\n"
    "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=3.6E9\nRE2: H + OH = H2O; A=7E9\n"
    "$CONCENTRATIONS\nCON(H2O) = 55.5 ! water\nCON(OH) = 1.0E-6\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$OUTPUTCONTROL\nPRINTS = 5\nSAVE\n"
    "$IRRADIATION\nG(OH) = 2.7\nG(H2O2) = 0.7 ! molecular\nRADTIME = 1.0E-3\nTOTALDOSE = 1\n"
    "$REFRESHABLE PARAMETERS\n<k1 = 0.6\n"
    "$ENDDATA\n";

std::vector<std::string> Lines(sv::CaseList l) { return sv::CaseListLines(l); }

class SectionLists : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("lists", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    WaitForRun();
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    for (int id : {122, 123})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    CaseChanged = false;
  }
  fs::path LoadText(const std::string& text, const std::string& name = "y.slc") {
    const fs::path d = apptest::TempDir("lists");
    const fs::path c = d / name;
    std::ofstream(c) << text;
    ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    EXPECT_EQ(sv::Trim(CaseName), c.string());
    return c;
  }
  // The shipped comparison, with plot expressions added after its PE1.
  fs::path LoadExample(const std::string& addedExpressions = "") {
    const fs::path d = apptest::TempDir("ssd");
    for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
      fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/" + f, d / f);
    if (!addedExpressions.empty()) {
      std::string text = apptest::ReadAll(d / "ssd-comparison.slc");
      const std::string pe1 = "PE1: OH*1E6\n";
      const auto at = text.find(pe1);
      EXPECT_NE(at, std::string::npos);
      if (at != std::string::npos) text.insert(at + pe1.size(), addedExpressions);
      std::ofstream(d / "ssd-comparison.slc", std::ios::binary) << text;
    }
    ChooseFile(d / "ssd-comparison.slc");
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    return d / "ssd-comparison.slc";
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(SectionLists, PrimaryYieldsAddEditRemoveWithTheirChecks) {
  LoadText(YieldCase);
  ASSERT_EQ(Lines(sv::CaseList::GValues), (std::vector<std::string>{"G(OH)=2.7", "G(H2O2)=0.7 ! molecular"}));
  auto port = edtest::Script();
  std::vector<std::string> offered;
  std::string preselected;
  edtest::ModalDriver add({
      [&](DialogObject& d) {
        offered = Items(114, 1230);
        DLGREADTEXT(d, 1230, preselected);
        DLGPUTTEXT(d, 1082, "1,5");
        DLGSENDEVENT(d, 1, dlg_click);
      },
      edtest::Fill({{1082, "<k9"}}),
      edtest::Fill({{1230, "OH"}, {1082, "3"}}),
      edtest::Fill({{1230, "H"}, {1082, "<k1"}, {1079, "from k1"}}),
  });
  G_VALUES_EDITOR(DialogTable[106], 1042, dlg_click);
  EXPECT_EQ(offered, (std::vector<std::string>{"H", "H2O"}));
  EXPECT_EQ(preselected, "H");
  EXPECT_EQ(port->shown, (std::vector<std::string>{"You must fill in a proper value\r\"1,5\"",
                                                   "You must specify a known refreshable parameter",
                                                   "We already have a Primary Yield for this species"
                                                   "\rDUPLICATE SPECIES IN:\rG(OH)=3"}));
  EXPECT_EQ(Lines(sv::CaseList::GValues).back(), "G(H)=<k1!from k1");
  EXPECT_TRUE(Enabled(106, 1042));  // H2O has no yield yet

  // A blank species beside a value typed adds nothing; the dialog comes
  // again with the value (then Cancel). OK on nothing at all is left.
  port = edtest::Script();
  edtest::ModalDriver blank({edtest::Fill({{1230, ""}, {1082, "1"}})});
  G_VALUES_EDITOR(DialogTable[106], 1042, dlg_click);
  EXPECT_EQ(blank.shown(), 2);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Both specie and value must be specified"});
  EXPECT_EQ(Lines(sv::CaseList::GValues).size(), 3u);
  port = edtest::Script();
  edtest::ModalDriver nothing({edtest::Fill({{1230, ""}, {1082, ""}})});
  G_VALUES_EDITOR(DialogTable[106], 1042, dlg_click);
  EXPECT_EQ(nothing.shown(), 1);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Nothing is added\rBoth specie and value must be specified"});

  // Edit shows the stored value, a refreshable one too, and refuses a blank
  // value: the field stays blank as the user left it.
  std::string shownValue, shownComment;
  port = edtest::Script();
  Select(106, 1018, {3});
  edtest::ModalDriver edit({
      [&](DialogObject& d) {
        DLGREADTEXT(d, 1082, shownValue);
        DLGREADTEXT(d, 1079, shownComment);
        DLGPUTTEXT(d, 1082, "");
        DLGSENDEVENT(d, 1, dlg_click);
      },
      [&](DialogObject& d) {
        std::string again;
        DLGREADTEXT(d, 1082, again);
        EXPECT_EQ(again, "");
        DLGPUTTEXT(d, 1082, "0.55");
        DLGSENDEVENT(d, 1, dlg_click);
      },
  });
  G_VALUES_EDITOR(DialogTable[106], 1018, dlg_doubleclick);
  EXPECT_EQ(shownValue, "<k1");
  EXPECT_EQ(shownComment, "from k1");
  EXPECT_EQ(port->shown, std::vector<std::string>{"Both specie and value must be specified"});
  EXPECT_EQ(Lines(sv::CaseList::GValues)[2], "G(H)=0.55!from k1");

  // The last species gets its yield: Add is disabled.
  edtest::ModalDriver last({edtest::Fill({{1082, "0.1"}})});
  G_VALUES_EDITOR(DialogTable[106], 1042, dlg_click);
  EXPECT_EQ(Lines(sv::CaseList::GValues).back(), "G(H2O)=0.1");
  EXPECT_FALSE(Enabled(106, 1042));

  // Remove of two lines: "A" at the first question removes both.
  Select(106, 1018, {1, 2});
  port = edtest::Script({'A'});
  G_VALUES_EDITOR(DialogTable[106], 1070, dlg_click);
  EXPECT_EQ(port->asked, std::vector<std::string>{"Do you really want to remove the Primary Yield: G(OH)=2.7"});
  EXPECT_EQ(Lines(sv::CaseList::GValues), (std::vector<std::string>{"G(H)=0.55!from k1", "G(H2O)=0.1"}));
  EXPECT_TRUE(Enabled(106, 1042));
}

TEST_F(SectionLists, PrimaryYieldLibrarianReplacesTheWholeList) {
  LoadText(YieldCase);
  const fs::path lib = dir_ / "yields.sta";
  std::ofstream(lib) << "$IRRADIATION\nG(OH) = 3.0 ! library\nGA(OH)=1\n* G(H2)=9\nG(H)=0.5\n";
  ChooseFile(lib);
  G_VALUES_EDITOR(DialogTable[106], 1071, dlg_click);
  EXPECT_EQ(Items(123, 1102), (std::vector<std::string>{"*G(OH) = 3.0 ! library", "G(H)=0.5"}));
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::PrimaryYields));
  // The page is inert while its librarian is shown.
  edtest::ModalDriver none({edtest::Press(2)});
  G_VALUES_EDITOR(DialogTable[106], 1042, dlg_click);
  EXPECT_EQ(none.shown(), 0);
  G_VALUES_LIBRARIAN(DialogTable[123], 5, dlg_click);
  EXPECT_EQ(Lines(sv::CaseList::GValues), (std::vector<std::string>{"G(OH) = 3.0 ! library", "G(H)=0.5"}));
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::PrimaryYields));

  const fs::path empty = dir_ / "empty.sta";
  std::ofstream(empty) << "$CONCENTRATIONS\nCON(OH)=1\n";
  ChooseFile(empty);
  G_VALUES_EDITOR(DialogTable[106], 1071, dlg_click);
  EXPECT_EQ(Items(123, 1102), std::vector<std::string>{" - no Primary Yields specified -"});
  EXPECT_FALSE(Enabled(123, 5));
  G_VALUES_LIBRARIAN(DialogTable[123], 2, dlg_click);
  EXPECT_EQ(Lines(sv::CaseList::GValues).size(), 2u);
}

// What is typed key by key into the value field stays as typed and nothing
// is said while it is typed; OK reads it whole: a value the run cannot read
// is refused, named, and the dialog comes again with the text as typed,
// nothing stored (never "2,5E-3" as 25E-3).
TEST_F(SectionLists, ConcentrationValueKeepsWhatIsTyped) {
  LoadText(YieldCase);
  const std::vector<std::string> before = Lines(sv::CaseList::Concentrations);
  const struct {
    const char* typed;
    bool taken;
  } cases[] = {
      {"2,5E-3", false}, {"1,5", false}, {"2.5a", false}, {"2.5E", false}, {"2.5E-4", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto port = edtest::Script();
    std::string left = "?", again = "?";
    edtest::ModalDriver drv({[&](DialogObject& d) {
                               QTest::keyClicks(d.widget(1083), "H");
                               auto* edit = qobject_cast<QLineEdit*>(d.widget(1073));
                               ASSERT_NE(edit, nullptr);
                               QTest::keyClicks(edit, QString::fromLatin1(c.typed));
                               left = edit->text().toStdString();
                               EXPECT_TRUE(port->shown.empty()) << port->shown.front();
                               press::Click(115, 1);
                             },
                             [&](DialogObject& d) {
                               DLGREADTEXT(d, 1073, again);
                               DLGSENDEVENT(d, 2, dlg_click);
                             }});
    CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
    EXPECT_EQ(left, c.typed);
    std::vector<std::string> expected = before;
    if (c.taken) {
      EXPECT_TRUE(port->shown.empty()) << port->shown.front();
      expected.push_back(std::string("Con(H)=") + c.typed);
    } else {
      EXPECT_EQ(port->shown, std::vector<std::string>{std::string("You must enter a proper (real) value\r\"") + c.typed + "\""});
      EXPECT_EQ(again, c.typed);
    }
    EXPECT_EQ(Lines(sv::CaseList::Concentrations), expected);
  }
}

TEST_F(SectionLists, ConcentrationsAddEditRemoveAndLibrarian) {
  LoadText(YieldCase);
  ASSERT_EQ(Lines(sv::CaseList::Concentrations), (std::vector<std::string>{"CON(H2O)=55.5 ! water", "CON(OH)=1.0E-6"}));
  auto port = edtest::Script();
  edtest::ModalDriver add({
      edtest::Fill({{1083, "H2O"}, {1073, "50"}}),
      edtest::Fill({{1083, "H"}, {1073, "1.0E-9"}, {1079, "  trace"}}),
  });
  CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
  EXPECT_EQ(port->shown, std::vector<std::string>{"We already have a Concentration specified for this species"});
  EXPECT_EQ(Lines(sv::CaseList::Concentrations).back(), "Con(H)=1.0E-9!trace");
  // A blank species beside a value typed adds nothing; the dialog comes
  // again with the value (then Cancel). OK on nothing at all is left.
  port = edtest::Script();
  edtest::ModalDriver blank({edtest::Fill({{1083, ""}, {1073, "1"}})});
  CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
  EXPECT_EQ(blank.shown(), 2);
  EXPECT_EQ(port->shown, std::vector<std::string>{"You must specify a species"});
  EXPECT_EQ(Lines(sv::CaseList::Concentrations).size(), 3u);
  port = edtest::Script();
  edtest::ModalDriver nothing({edtest::Fill({{1083, ""}, {1073, ""}})});
  CONCENTRATIONS_EDITOR(DialogTable[109], 1042, dlg_click);
  EXPECT_EQ(nothing.shown(), 1);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Nothing is added"});

  // Edit keeps the species and the place of the line.
  std::string species, value, comment;
  Select(109, 1017, {1});
  edtest::ModalDriver edit({[&](DialogObject& d) {
    DLGREADTEXT(d, 1083, species);
    DLGREADTEXT(d, 1073, value);
    DLGREADTEXT(d, 1079, comment);
    DLGPUTTEXT(d, 1073, "#cw");
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  port = edtest::Script();
  CONCENTRATIONS_EDITOR(DialogTable[109], 1039, dlg_click);
  EXPECT_EQ(species + "|" + value + "|" + comment, "H2O|55.5|water");
  // A constant the case does not declare: the run would refuse it (the
  // dialog comes again and is cancelled).
  EXPECT_EQ(port->shown, std::vector<std::string>{"CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:\rCON(H2O)=#cw ! water"});
  EXPECT_EQ(Lines(sv::CaseList::Concentrations)[0], "CON(H2O)=55.5 ! water");

  // The librarian: squeezed items, marks for species already present.
  const fs::path lib = dir_ / "conc.sta";
  std::ofstream(lib) << "$CONCENTRATIONS\nCON( H2O ) = 50 ! lib water\nCON(H2)=1E-9\nCON(X)1=5\nG(OH)=1\n";
  ChooseFile(lib);
  CONCENTRATIONS_EDITOR(DialogTable[109], 1071, dlg_click);
  EXPECT_EQ(Items(122, 1101), (std::vector<std::string>{"\xA4" "CON(H2O)=50 ! lib water", "CON(H2)=1E-9", "CON(X)1=5"}));
  // A species no reaction uses and a line without ")=" are refused, as the run refuses them.
  port = edtest::Script();
  CONCENTRATIONS_LIBRARIAN(DialogTable[122], 5, dlg_click);
  // Every refused line is named at once; the good one was taken.
  EXPECT_EQ(port->shown, std::vector<std::string>{"2 lines the run would refuse:\rCON-VALUE ERROR: UNKNOWN SPECIES:\r"
                                                  "CON(H2)=1E-9\r)= EXPECTED IN:\rCON(X)1=5\rThe other lines are taken."});
  EXPECT_EQ(Lines(sv::CaseList::Concentrations),
            (std::vector<std::string>{"CON(H2O)=50 ! lib water", "CON(OH)=1.0E-6", "Con(H)=1.0E-9!trace"}));
  // Lines as a case file may hold them.
  sv::EditCaseList(sv::CaseList::Concentrations, [](sv::CaseListEditor& l) {
    l.append("CON(H2)=1E-9");
    l.append("CON(X)1=5");
  });

  // A line this editor cannot take apart is left as it stands.
  Select(109, 1017, {5});
  port = edtest::Script();
  edtest::ModalDriver none({edtest::Press(2)});
  CONCENTRATIONS_EDITOR(DialogTable[109], 1039, dlg_click);
  EXPECT_EQ(none.shown(), 0);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Illegal format - the line is left as it stands:\rCON(X)1=5"});
  EXPECT_EQ(Lines(sv::CaseList::Concentrations).size(), 5u);

  // Remove asks once.
  Select(109, 1017, {4, 5});
  port = edtest::Script({'N'});
  CONCENTRATIONS_EDITOR(DialogTable[109], 1070, dlg_click);
  EXPECT_EQ(Lines(sv::CaseList::Concentrations).size(), 5u);
  port = edtest::Script({'Y'});
  CONCENTRATIONS_EDITOR(DialogTable[109], 1070, dlg_click);
  EXPECT_EQ(port->asked, std::vector<std::string>{"Do you really want to remove the selected Concentration(s)"});
  EXPECT_EQ(Lines(sv::CaseList::Concentrations).size(), 3u);
}

// A heat-balance case: Last saved takes the temperature the run ended at
// with the concentrations, so that a restart does not start at the old TEMP.
TEST_F(SectionLists, LastSavedTakesTheTemperatureOfAHeatBalance) {
  // Read in the "C" convention whatever the locale the window set.
  const auto number = [](const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t\r");
    double value = 0.0;
    if (first != std::string::npos) std::from_chars(text.data() + first, text.data() + last + 1, value);
    return value;
  };
  LoadText("$CHEMICAL REACTIONS\nRE1: A + H2O = B + H2O; A=1.0E7, EA=5.0E4, Q=2.0E6\n$CONCENTRATIONS\n"
           "CON(A)=0.01\nCON(H2O)=55.56\n$INTEGRATION\nTEND=2\nEPS=1.0E-9\n$OUTPUTCONTROL\nSAVE\n"
           "$MISCELLANEOUS\nTEMP=298.15\nHCV(H2O)=75.3\nUNBAL\n$ENDDATA\n",
           "heat.slc");
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  ASSERT_TRUE(sv::RunParameters.ReactionHeatsGiven);
  double saved = 0.0;
  std::ifstream in(sv::Trim(LastSaveFileName));
  for (std::string l; std::getline(in, l);)
    if (l.rfind("TEMP", 0) == 0) saved = number(l.substr(l.find('=') + 1));
  ASSERT_GT(saved, 299.0);  // the run warmed the solution
  QWidget* lastSaved = DialogTable[109].widget(1072);
  ASSERT_NE(lastSaved, nullptr);
  ASSERT_TRUE(lastSaved->isEnabled());
  CaseChanged = false;
  QTest::mouseClick(lastSaved, Qt::LeftButton);
  apptest::Spin(20);
  EXPECT_EQ(sv::RunParameters.TEMP, saved);
  EXPECT_TRUE(CaseChanged);
  std::string shown;
  DLGREADTEXT(DialogTable[118], 1066, shown);
  EXPECT_NEAR(number(shown), saved, 1e-5) << shown;
}

TEST_F(SectionLists, LastSavedTakesTheEndConcentrationsOfTheRunAndTheCaseRunsAgain) {
  const fs::path c = LoadText(YieldCase);
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  ASSERT_FALSE(sv::Trim(LastSaveFileName).empty());
  // The save file's final concentrations, squeezed, by species.
  std::vector<std::string> saved;
  std::ifstream in(sv::Trim(LastSaveFileName));
  for (std::string l; std::getline(in, l);) {
    std::string s;
    for (char ch : l)
      if (ch != ' ' && ch != '\r') s += ch;
    if (s.rfind("CON(", 0) == 0) saved.push_back(s.substr(0, s.find('!')));
  }
  ASSERT_GE(saved.size(), 4u);
  CONCENTRATIONS_EDITOR(DialogTable[109], 1072, dlg_click);
  std::vector<std::string> now;
  for (const auto& l : Lines(sv::CaseList::Concentrations)) {
    std::string s;
    for (char ch : l)
      if (ch != ' ') s += ch;
    now.push_back(s);
  }
  std::sort(saved.begin(), saved.end());
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, saved);
  EXPECT_TRUE(CaseChanged);

  // The save file's lines stand as read ("CON(H2O)   = ..."): Edit takes
  // them apart as the simulation does instead of removing them.
  const std::string first = Lines(sv::CaseList::Concentrations)[0];
  ASSERT_NE(first.find(' '), std::string::npos) << first;
  Select(109, 1017, {1});
  std::string species, value;
  edtest::ModalDriver look({[&](DialogObject& d) {
    DLGREADTEXT(d, 1083, species);
    DLGREADTEXT(d, 1073, value);
    DLGSENDEVENT(d, 2, dlg_click);
  }});
  CONCENTRATIONS_EDITOR(DialogTable[109], 1039, dlg_click);
  EXPECT_EQ(look.shown(), 1);
  std::string squeezed;
  for (char ch : first)
    if (ch != ' ') squeezed += ch;
  EXPECT_EQ(squeezed, "CON(" + species + ")=" + value);
  EXPECT_FALSE(species.empty());
  EXPECT_FALSE(value.empty());
  EXPECT_EQ(Lines(sv::CaseList::Concentrations)[0], first);

  // Save as, load, Go: the run starts from the taken concentrations.
  const fs::path again = c.parent_path() / "again.slc";
  ChooseFile(again);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  ChooseFile(again);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), again.string());
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "again.res");
  EXPECT_NE(report.find("End of Chem"), std::string::npos);
  EXPECT_NE(report.find(saved.front().substr(0, 12)), std::string::npos) << saved.front();
}

TEST_F(SectionLists, ComparisonComposesCommandsAndKeepsThemOnlyOnOK) {
  // The run refuses a command that names no plot expression of the case, so
  // the second command names a PE7 the case has.
  const fs::path c = LoadExample("PE7: H2O2*1E6\n");
  ASSERT_EQ(Lines(sv::CaseList::SSDCommands).size(), 1u);
  const std::string before = Lines(sv::CaseList::SSDCommands)[0];
  std::vector<std::string> dataFiles, expressions;
  std::string composed;
  edtest::ModalDriver drv({[&](DialogObject& d) {
    dataFiles = Items(164, 1276);
    expressions = Items(164, 1275);
    DLGPUTTEXT(d, 1276, "df1");
    DLGSENDEVENT(d, 1276, dlg_selchange);
    DLGPUTTEXT(d, 1277, "run 3");
    DLGSENDEVENT(d, 1277, dlg_change);
    DLGREADTEXT(d, 1278, composed);
    DLGSENDEVENT(d, 4, dlg_click);    // Accept: a new command for DF1/PE1 unless one is there
    DLGPUTTEXT(d, 1275, "pe7");
    DLGSENDEVENT(d, 1275, dlg_selchange);
    DLGSENDEVENT(d, 4, dlg_click);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  SSD_EDITOR(DialogTable[143], 1272, dlg_click);
  ASSERT_EQ(dataFiles.size(), 1u);
  EXPECT_EQ(dataFiles[0].substr(0, 9), "DF1:     ");
  ASSERT_EQ(expressions.size(), 2u);
  EXPECT_EQ(expressions[0], "PE1:       OH*1E6");
  EXPECT_EQ(expressions[1].substr(0, 4), "PE7:");
  EXPECT_EQ(composed, "SSD (DF1,PE1)       ! run 3");
  const std::vector<std::string> after = Lines(sv::CaseList::SSDCommands);
  ASSERT_EQ(after.size(), before.rfind("SSD(DF1,PE1)", 0) == 0 ? 2u : 3u);
  EXPECT_EQ(after.back(), "SSD(DF1,PE7)       ! run 3");
  EXPECT_TRUE(CaseChanged);
  EXPECT_FALSE(sv::SSDValues.allocated());

  // Cancel after Accept and Remove leaves the commands as they were.
  edtest::ModalDriver cancel({[&](DialogObject& d) {
    DLGPUTINT(d, 1273, 1, dlg_current);
    DLGSENDEVENT(d, 1273, dlg_selchange);
    DLGSENDEVENT(d, 1070, dlg_click);
    DLGSENDEVENT(d, 2, dlg_click);
  }});
  SSD_EDITOR(DialogTable[143], 1272, dlg_click);
  EXPECT_EQ(Lines(sv::CaseList::SSDCommands), after);

  // Selecting the PE7 line shows its parts; Remove and OK keep the rest.
  std::string comment, shownCommand, dfBox, peBox;
  edtest::ModalDriver remove({[&](DialogObject& d) {
    DLGPUTINT(d, 1273, static_cast<int>(after.size()), dlg_current);
    DLGSENDEVENT(d, 1273, dlg_selchange);
    DLGREADTEXT(d, 1277, comment);
    DLGREADTEXT(d, 1278, shownCommand);
    DLGREADTEXT(d, 1276, dfBox);
    DLGREADTEXT(d, 1275, peBox);
    DLGSENDEVENT(d, 1070, dlg_click);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  SSD_EDITOR(DialogTable[143], 1272, dlg_click);
  EXPECT_EQ(comment, "run 3");
  EXPECT_EQ(shownCommand, "SSD (DF1,PE7)       ! run 3");
  EXPECT_EQ(dfBox.substr(0, 4), "DF1:");
  EXPECT_EQ(peBox.substr(0, 4), "PE7:");
  const std::vector<std::string> kept(after.begin(), after.end() - 1);
  EXPECT_EQ(Lines(sv::CaseList::SSDCommands), kept);

  // Save as, load and Go: the report lists the comparisons.
  const fs::path saved = c.parent_path() / "compare.slc";
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
  ChooseFile(saved);
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  ASSERT_EQ(sv::Trim(CaseName), saved.string());
  // The reader keeps one blank before the comment.
  EXPECT_EQ(Lines(sv::CaseList::SSDCommands), std::vector<std::string>{"SSD(DF1,PE1) ! run 3"});
  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "compare.res");
  EXPECT_NE(report.find("SSD COMMAND"), std::string::npos);
  EXPECT_NE(report.find("SSD(DF1,PE1)"), std::string::npos);
}

TEST_F(SectionLists, ComparisonWithoutDataFilesOffersNoCommand) {
  LoadText(
      "$CHEMICAL REACTIONS\nRE1: 2*OH = H2O2; A=3.6E9\n$CONCENTRATIONS\nCON(OH)=1E-5\n$INTEGRATION\nTEND=1E-5\n"
      "$GRAPHICS\nPE1: OH\n$ENDDATA\n");
  std::string composed;
  bool accept = true;
  edtest::ModalDriver drv({[&](DialogObject& d) {
    DLGPUTTEXT(d, 1277, "x");
    DLGSENDEVENT(d, 1277, dlg_change);
    DLGREADTEXT(d, 1278, composed);
    DLGREADLOGICAL(d, 4, accept, dlg_enabled);
    DLGSENDEVENT(d, 4, dlg_click);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  SSD_EDITOR(DialogTable[143], 1272, dlg_click);
  EXPECT_EQ(composed, "SSD (,PE1)       ! x");
  EXPECT_FALSE(accept);
  EXPECT_TRUE(Lines(sv::CaseList::SSDCommands).empty());

  // During a run the button does nothing: the worker reads the commands.
  sv::RunActive = true;
  edtest::ModalDriver idle({edtest::Press(1)});
  SSD_EDITOR(DialogTable[143], 1272, dlg_click);
  sv::RunActive = false;
  EXPECT_EQ(idle.shown(), 0);
}

// The list page routine of the editor frame: which command each button, the
// double click and a selection change reach, with the selection they see.
TEST_F(SectionLists, ListPageEventsReachTheirCommandsWithTheSelection) {
  LoadText(YieldCase);
  DialogObject& page = DialogTable[109];
  std::vector<std::string> calls;
  auto record = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };
  SectionListCommands commands{
      .listId = 1017,
      .count = [] { return 2; },
      .edit = [&](int first) { calls.push_back("edit " + std::to_string(first)); },
      .add = record("add"),
      .remove =
          [&](const std::vector<int>& sel, int first) {
            std::string t = "remove";
            for (int n : sel) t += " " + std::to_string(n);
            calls.push_back(t + " first " + std::to_string(first));
          },
      .addFromFile = record("file"),
      .buttons = {{1072, record("last saved")}}};
  struct Case {
    int id, kind;
    std::vector<int> selected;
    std::vector<std::string> calls, shown;
    bool edit;
  };
  const Case cases[] = {
      {1039, dlg_click, {2}, {"edit 2"}, {}, true},
      {1017, dlg_doubleclick, {1}, {"edit 1"}, {}, true},
      {1039, dlg_click, {}, {}, {}, true},  // nothing selected: no edit
      {1042, dlg_click, {1}, {"add"}, {}, false},
      {1070, dlg_click, {1, 2}, {"remove 1 2 first 1"}, {}, false},
      {1071, dlg_click, {}, {"file"}, {}, false},
      {1072, dlg_click, {}, {"last saved"}, {}, false},
      {1099, dlg_click, {}, {}, {"Not yet programmed"}, false},
      {1017, dlg_change, {}, {}, {"Unexpected action"}, false},
  };
  for (const Case& c : cases) {
    Select(109, 1017, c.selected);
    calls.clear();
    auto port = edtest::Script();
    EXPECT_EQ(SectionListEvent(page, c.id, c.kind, commands), c.edit) << c.id;
    EXPECT_EQ(calls, c.calls) << c.id;
    EXPECT_EQ(port->shown, c.shown) << c.id;
  }
  // A page without Add from file answers that button like any unknown one.
  SectionListCommands bare;
  bare.listId = 1017;
  bare.count = [] { return 2; };
  auto port = edtest::Script();
  SectionListEvent(page, 1071, dlg_click, bare);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Not yet programmed"});

  // Edit and Remove follow the selection; with only the placeholder shown both stay off.
  Select(109, 1017, {1, 2});
  SectionListEvent(page, 1017, dlg_selchange, commands);
  EXPECT_FALSE(Enabled(109, 1039));
  EXPECT_TRUE(Enabled(109, 1070));
  Select(109, 1017, {2});
  SectionListEvent(page, 1017, dlg_selchange, commands);
  EXPECT_TRUE(Enabled(109, 1039));
  bare.count = [] { return 0; };
  SectionListEvent(page, 1017, dlg_selchange, bare);
  EXPECT_FALSE(Enabled(109, 1039));
  EXPECT_FALSE(Enabled(109, 1070));
  EXPECT_TRUE(calls.empty());
}
