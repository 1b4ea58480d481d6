// The Output Control and Miscellaneous pages driven as a user would: the
// name sets with their states and the pick dialog, the maxima and the heat
// capacities with their questions, checks and dialog, everything saved,
// loaded and run, and nothing done while a run is active.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../app/window_press.h"
#include "../support/c_numbers.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;

namespace {

using edtest::ChooseFile;
using edtest::Enabled;
using edtest::FileLines;
using edtest::Has;
using edtest::Items;
using edtest::Select;
using edtest::Text;
using edtest::WaitForRun;

// A -> B -> C with a reaction heat on the first step: with equal heat
// capacities c and A0 = 2 the temperature is T0 + Q/c (1 - A/A0).
const char* const HeatCase =
    "$IDENTIFICATION\n output and miscellaneous\n"
    "$CHEMICAL REACTIONS\nRE1: A = B; A=0.2, Q=50\nRE2: B = C; A=0.1\n"
    "$CONCENTRATIONS\nCON(A) = 2.0\n"
    "$INTEGRATION\nTEND = 10\nEPS = 1.0E-8\n"
    "$OUTPUTCONTROL\nPRINTS = 2\n"
    "$REFRESHABLE PARAMETERS\n<kx = 2*TIME\n<ky = 3\n"
    "$MISCELLANEOUS\nHCV(A)=4.0\nTEMP=300\n"
    "$ENDDATA\n";

constexpr int OutputPage = 117, MiscPage = 118, PickDialog = 132, HeatDialog = 155;

bool Visible(int page, int id) {
  bool v = false;
  DLGREADLOGICAL(DialogTable[page], id, v, dlg_visible);
  return v;
}

// What one showing of the pick dialog offered.
struct Offer {
  std::string caption;
  Lines items;
};

// Picks NAMES in the "List of species" and leaves it with BUTTON; what was
// offered goes to SEEN.
edtest::Step Pick(Lines names, Offer* seen = nullptr, int button = 1) {
  return [names, seen, button](DialogObject& d) {
    const Lines items = Items(d, 1160);
    if (seen) *seen = {d.caption, items};
    for (const auto& n : names)
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == n) DLGPUTLOGICAL(d, 1160, true, static_cast<int>(i) + 1);
    DLGSENDEVENT(d, button, dlg_click);
  };
}

void Output(int id, std::vector<edtest::Step> steps = {}) {
  edtest::ModalDriver drv(std::move(steps));
  OUTPUTCONTROL(DialogTable[OutputPage], id, dlg_click);
}
void Misc(int id, std::vector<edtest::Step> steps = {}) {
  edtest::ModalDriver drv(std::move(steps));
  MISC_EDITOR(DialogTable[MiscPage], id, dlg_click);
}

// The heat capacity dialog as it came up.
struct HeatView {
  std::string caption, species, value;
  bool speciesEnabled = true;
  Lines offered;
};
edtest::Step Heat(std::string species, std::string value, HeatView* seen = nullptr, int button = 1) {
  return [=](DialogObject& d) {
    if (seen) {
      seen->caption = d.caption;
      DLGREADTEXT(d, 1160, seen->species);
      DLGREADTEXT(d, 1096, seen->value);
      DLGREADLOGICAL(d, 1160, seen->speciesEnabled, dlg_enabled);
      seen->offered = Items(d, 1160);
    }
    if (!species.empty()) DLGPUTTEXT(d, 1160, species);
    if (!value.empty()) DLGPUTTEXT(d, 1096, value);
    DLGSENDEVENT(d, button, dlg_click);
  };
}

class OutputMiscPages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("outmisc", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    sv::RunActive = false;
    WaitForRun();
    SetFileChooser({});
    CaseChanged = false;
  }
  fs::path Load(const std::string& text = HeatCase, const std::string& name = "om.slc") {
    const fs::path c = apptest::TempDir("outmisc") / name;
    std::ofstream(c) << text;
    CaseChanged = false;  // no question about saving the case before
    ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    EXPECT_EQ(sv::Trim(CaseName), c.string());
    CaseChanged = false;
    return c;
  }
  // Save as PATH, then load it again.
  static void SaveAndLoad(const fs::path& path) {
    ChooseFile(path);
    SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click);
    ChooseFile(path);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    ASSERT_EQ(sv::Trim(CaseName), path.string());
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(OutputMiscPages, PrintListsGoBetweenAllNoneAndOnlyThese) {
  Load();
  auto port = edtest::Script();
  // A case without the sets: all species, all parameters, no derivatives.
  EXPECT_EQ(Text(OutputPage, 1158), "Show no derivative tables");
  EXPECT_FALSE(Visible(OutputPage, 1132));
  EXPECT_EQ(Text(OutputPage, 1131), "Select");

  struct PrintList {
    int list, select, remove, toggle, label;
    sv::CaseList which;
    int* count;
    const char *all, *none, *some, *caption;
    Lines offered;
  };
  auto& p = sv::RunParameters;
  const PrintList lists[] = {
      {1125, 1130, 1135, 1134, 1159, sv::CaseList::PrintOnly, &p.PrintOnlyCount, "Print all species",
       "Print no species", "Print only these species", "Select species to print", {"A", "B", "C", "TEMP"}},
      {1126, 1136, 1138, 1137, 1160, sv::CaseList::PrintOnlyRP, &p.PrintOnlyRPCount,
       "Print all refreshable parameters", "Print no refreshable parameters",
       "Print only these refreshable parameters", "Select refreshable parameters to print", {"<kx", "<ky"}},
  };
  for (const PrintList& l : lists) {
    SCOPED_TRACE(l.all);
    const Lines first = l.offered.size() == 4 ? Lines{"B", "TEMP"} : Lines{"<ky"};
    const Lines second = l.offered.size() == 4 ? Lines{"TEMP", "A"} : Lines{"<ky", "<kx"};
    EXPECT_EQ(Text(OutputPage, l.label), l.all);
    EXPECT_EQ(Text(OutputPage, l.toggle), "Print none");
    EXPECT_EQ(*l.count, -1);

    // all -> none -> all; nothing else changes.
    Output(l.toggle);
    EXPECT_EQ(*l.count, 0);
    EXPECT_EQ(Text(OutputPage, l.label), l.none);
    EXPECT_EQ(Text(OutputPage, l.toggle), "Print all");
    EXPECT_TRUE(CaseChanged);
    Output(l.toggle);
    EXPECT_EQ(*l.count, -1);
    EXPECT_EQ(Text(OutputPage, l.label), l.all);

    // A cancelled pick changes nothing; the offer is every name, with the
    // temperature last (reaction heats) or every parameter with its "<".
    CaseChanged = false;
    Offer seen;
    Output(l.select, {Pick(first, &seen, 2)});
    EXPECT_EQ(seen.caption, l.caption);
    EXPECT_EQ(seen.items, l.offered);
    EXPECT_EQ(*l.count, -1);
    EXPECT_FALSE(CaseChanged);

    // all -> only these; a name chosen again or already listed is listed once.
    Output(l.select, {Pick(first)});
    EXPECT_EQ(Items(OutputPage, l.list), first);
    EXPECT_EQ(Text(OutputPage, l.label), l.some);
    EXPECT_EQ(Text(OutputPage, l.toggle), "Print none");
    Output(l.select, {Pick(second)});
    Lines both = first;
    for (const auto& n : second)
      if (std::find(both.begin(), both.end(), n) == both.end()) both.push_back(n);
    EXPECT_EQ(Items(OutputPage, l.list), both);
    EXPECT_EQ(sv::CaseListLines(l.which), both);

    // A selection enables Remove; Remove takes the selected names without a question.
    Select(OutputPage, l.list, {1});
    OUTPUTCONTROL(DialogTable[OutputPage], l.list, dlg_selchange);
    EXPECT_TRUE(Enabled(OutputPage, l.remove));
    Output(l.remove);
    EXPECT_EQ(Items(OutputPage, l.list), Lines(both.begin() + 1, both.end()));
    EXPECT_FALSE(Enabled(OutputPage, l.remove));
    EXPECT_TRUE(port->asked.empty());

    // Print none, then Print all: the old entries are not shown.
    Output(l.toggle);
    EXPECT_EQ(Text(OutputPage, l.label), l.none);
    EXPECT_TRUE(Items(OutputPage, l.list).empty());
    Output(l.toggle);
    EXPECT_EQ(Text(OutputPage, l.label), l.all);
    EXPECT_TRUE(Items(OutputPage, l.list).empty());

    // Removing every listed name gives none, not all.
    Output(l.select, {Pick({first[0]})});
    Select(OutputPage, l.list, {1});
    Output(l.remove);
    EXPECT_EQ(*l.count, 0);
    EXPECT_EQ(Text(OutputPage, l.label), l.none);
    Output(l.toggle);  // back to all for the next case
  }

  // Confirmed with nothing chosen: the species stay "all", the parameters
  // go to none.
  Output(1130, {Pick({})});
  EXPECT_EQ(Text(OutputPage, 1159), "Print all species");
  Output(1136, {Pick({})});
  EXPECT_EQ(Text(OutputPage, 1160), "Print no refreshable parameters");
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(OutputMiscPages, DerivativesShowNoneAndUnservedButtons) {
  Load();
  auto port = edtest::Script();
  Offer seen;
  Output(1131, {Pick({"C", "TEMP"}, &seen)});
  EXPECT_EQ(seen.caption, "Select species for derivatives to show");
  EXPECT_EQ(seen.items, (Lines{"A", "B", "C", "TEMP"}));
  EXPECT_EQ(Items(OutputPage, 1073), (Lines{"C", "TEMP"}));
  EXPECT_EQ(Text(OutputPage, 1158), "Show derivatives of");
  EXPECT_TRUE(Visible(OutputPage, 1132));
  Output(1132);
  EXPECT_EQ(sv::RunParameters.DerivativeCount, 0);
  EXPECT_EQ(Text(OutputPage, 1158), "Show no derivative tables");
  EXPECT_FALSE(Visible(OutputPage, 1132));
  EXPECT_TRUE(Items(OutputPage, 1073).empty());

  // A case without reaction heats offers no temperature.
  Load("$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=1\n$ENDDATA\n", "cold.slc");
  Output(1131, {Pick({}, &seen, 2)});
  EXPECT_EQ(seen.items, (Lines{"A", "B"}));

  // The comment button belongs to another handler; an unknown one is told.
  Output(1075);
  EXPECT_EQ(port->shown, Lines{"Not yet programmed"});
}

// A set that would no longer fit into one case line is refused whole: the
// names past the cut would be lost on the next load.
TEST_F(OutputMiscPages, SetsStayWithinOneCaseLine) {
  std::string reactions;
  Lines all;
  for (int i = 1; i <= 60; ++i) {
    all.push_back("Species" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "longname");
    reactions += "RE" + std::to_string(i) + ": " + all.back() + " = P; A=1\n";
  }
  Load("$CHEMICAL REACTIONS\n" + reactions + "$CONCENTRATIONS\nCON(Species01longname)=1\n$INTEGRATION\nTEND=1\n"
       "$MISCELLANEOUS\nUNBAL\n$ENDDATA\n", "many.slc");
  auto port = edtest::Script();
  const Lines half(all.begin(), all.begin() + 30);
  struct Case {
    void (*press)(int, std::vector<edtest::Step>);
    int id;
    sv::CaseList which;
  };
  for (const Case& c : {Case{Output, 1130, sv::CaseList::PrintOnly}, Case{Misc, 1402, sv::CaseList::Maxcon}}) {
    port->shown.clear();
    c.press(c.id, {Pick(half)});
    EXPECT_EQ(sv::CaseListLines(c.which), half);
    c.press(c.id, {Pick(all)});
    EXPECT_EQ(sv::CaseListLines(c.which), half);
    ASSERT_EQ(port->shown.size(), 1u);
    EXPECT_EQ(port->shown[0].rfind(sv::LineTooLongText, 0), 0u) << port->shown[0];
  }
}

TEST_F(OutputMiscPages, MaximaOfferOnlyUnlistedSpeciesAndAskBeforeRemoving) {
  Load();
  auto port = edtest::Script({'N', 'Y', 'Y'});
  EXPECT_TRUE(Enabled(MiscPage, 1402));
  Offer seen;
  Misc(1402, {Pick({"B"}, &seen)});
  EXPECT_EQ(seen.caption, "Select species for concentrations maxima in output");
  EXPECT_EQ(seen.items, (Lines{"A", "B", "C"}));
  EXPECT_EQ(Items(MiscPage, 1095), Lines{"B"});
  EXPECT_TRUE(CaseChanged);
  Misc(1402, {Pick({"C", "A"}, &seen)});
  EXPECT_EQ(seen.items, (Lines{"A", "C"}));
  EXPECT_EQ(Items(MiscPage, 1095), (Lines{"B", "A", "C"}));
  // Every species listed: Add is off.
  EXPECT_FALSE(Enabled(MiscPage, 1402));

  // The questions: the one species named, or the number of them.
  Select(MiscPage, 1095, {2});
  MISC_EDITOR(DialogTable[MiscPage], 1095, dlg_selchange);
  EXPECT_TRUE(Enabled(MiscPage, 1403));
  Misc(1403);  // No
  EXPECT_EQ(Items(MiscPage, 1095), (Lines{"B", "A", "C"}));
  Misc(1403);  // Yes
  EXPECT_EQ(Items(MiscPage, 1095), (Lines{"B", "C"}));
  Select(MiscPage, 1095, {1, 2});
  Misc(1403);  // Yes
  EXPECT_TRUE(Items(MiscPage, 1095).empty());
  EXPECT_EQ(sv::RunParameters.MaxconCount, 0);
  EXPECT_EQ(port->asked, (Lines{"Do you really want to remove A from the list", "Do you really want to remove A from the list",
                                "Do you really want to remove the 2 species from the list"}));
  EXPECT_TRUE(Enabled(MiscPage, 1402));
  // A cancelled pick adds nothing.
  CaseChanged = false;
  Misc(1402, {Pick({"A"}, nullptr, 2)});
  EXPECT_TRUE(Items(MiscPage, 1095).empty());
  EXPECT_FALSE(CaseChanged);
}

TEST_F(OutputMiscPages, HeatCapacitiesAddedEditedAndRemoved) {
  Load();
  auto port = edtest::Script({'N', 'Y'});
  EXPECT_EQ(Items(MiscPage, 1096), Lines{"HCV(A)=4.0"});

  // The dialog as Add shows it: the species without a heat capacity.
  HeatView view;
  Misc(1404, {Heat("", "", &view)});
  EXPECT_EQ(view.caption, "Select new species for setting heat capacity");
  EXPECT_EQ(view.species, " - select -");
  EXPECT_EQ(view.value, "");
  EXPECT_TRUE(view.speciesEnabled);
  EXPECT_EQ(view.offered, (Lines{"B", "C"}));

  // Refused additions: no species chosen, no value; what was typed or
  // chosen stays (the dialog comes again, then Cancel).
  struct Refusal {
    std::string species, value, message;
  };
  const Refusal refusals[] = {
      {"", "29.4", "Nothing added\rPlease choose the species of the heat capacity"},
      {"B", " ", "Please enter a proper value"},
  };
  for (const auto& r : refusals) {
    port->shown.clear();
    Misc(1404, {Heat(r.species, r.value)});
    EXPECT_EQ(port->shown, Lines{r.message}) << r.species << "/" << r.value;
    EXPECT_EQ(Items(MiscPage, 1096), Lines{"HCV(A)=4.0"});
  }
  // A typed species that has a line, or a value the run cannot read, is
  // told and the dialog comes again with what was typed.
  port->shown.clear();
  HeatView again;
  Misc(1404, {Heat("A", "5"), Heat("", "", &again, 2)});
  EXPECT_EQ(port->shown, Lines{"The heat capacity of A is already in the list\rDUPLICATE SPECIES IN:\rHCV(A)=5"});
  EXPECT_EQ(again.species, "A");
  EXPECT_EQ(again.value, "5");
  port->shown.clear();
  Misc(1404, {Heat("B", "4.0 x"), Heat("", "", &again, 2)});
  EXPECT_EQ(port->shown, Lines{"Please enter a proper value\r\"4.0 x\""});
  EXPECT_EQ(again.value, "4.0 x");
  EXPECT_EQ(Items(MiscPage, 1096), Lines{"HCV(A)=4.0"});
  EXPECT_FALSE(CaseChanged);

  Misc(1404, {Heat("B", " 29.4")});
  Misc(1404, {Heat("C", "4.0")});
  EXPECT_EQ(Items(MiscPage, 1096), (Lines{"HCV(A)=4.0", "HCV(B)=29.4", "HCV(C)=4.0"}));
  EXPECT_TRUE(CaseChanged);
  EXPECT_FALSE(Enabled(MiscPage, 1404));

  // Edit: the species shown and fixed, the value, the caption.
  Select(MiscPage, 1096, {2});
  MISC_EDITOR(DialogTable[MiscPage], 1096, dlg_selchange);
  EXPECT_TRUE(Enabled(MiscPage, 1406));
  EXPECT_TRUE(Enabled(MiscPage, 1405));
  Misc(1406, {Heat("", "30.1", &view)});
  EXPECT_EQ(view.caption, "Change heat capacity for B");
  EXPECT_EQ(view.species, "B");
  EXPECT_FALSE(view.speciesEnabled);
  EXPECT_EQ(view.value, "29.4");
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::HCV), (Lines{"HCV(A)=4.0", "HCV(B)=30.1", "HCV(C)=4.0"}));
  port->shown.clear();
  Select(MiscPage, 1096, {2});
  {
    edtest::ModalDriver d({Heat("", " ")});
    MISC_EDITOR(DialogTable[MiscPage], 1096, dlg_doubleclick);
  }
  EXPECT_EQ(port->shown, Lines{"Nothing changed"});
  Select(MiscPage, 1096, {2});
  Misc(1406, {Heat("", "5", nullptr, 2)});  // Cancel
  EXPECT_EQ(Items(MiscPage, 1096)[1], "HCV(B)=30.1");
  Select(MiscPage, 1096, {1, 2});
  MISC_EDITOR(DialogTable[MiscPage], 1096, dlg_selchange);
  EXPECT_FALSE(Enabled(MiscPage, 1406));

  // Remove: one line named, several counted.
  Select(MiscPage, 1096, {2});
  Misc(1405);  // No
  // Without A's heat capacity only species absent at the start (B, C)
  // have one: the run's first step would find none, so it is refused.
  Select(MiscPage, 1096, {1, 3});
  port->shown.clear();
  Misc(1405);  // Yes
  EXPECT_EQ(Items(MiscPage, 1096), (Lines{"HCV(A)=4.0", "HCV(B)=30.1", "HCV(C)=4.0"}));
  ASSERT_FALSE(port->shown.empty());
  EXPECT_NE(port->shown.back().find("HEAT PRODUCTION BUT ZERO HEAT CAPACITY"), std::string::npos)
      << port->shown.back();
  port->answers = {'Y'};
  Select(MiscPage, 1096, {2, 3});
  Misc(1405);  // Yes
  EXPECT_EQ(Items(MiscPage, 1096), Lines{"HCV(A)=4.0"});
  EXPECT_EQ(port->asked, (Lines{"Do you really want to remove HCV(B)=30.1 from the list",
                                "Do you really want to remove the 2 values from the list",
                                "Do you really want to remove the 2 values from the list"}));
}

// A line without a species does nothing on Edit; a species whose name holds
// ")" keeps its line whole and is not offered again.
TEST_F(OutputMiscPages, HeatCapacityLinesAreReadAsTheRunReadsThem) {
  Load("$CHEMICAL REACTIONS\nRE1: Fe(OH)2 = X; A=1\n$CONCENTRATIONS\nCON(Fe(OH)2)=1\n$INTEGRATION\nTEND=1\n"
       "$MISCELLANEOUS\nHCV(Fe(OH)2)=5   ! measured\nUNBAL\n$ENDDATA\n", "iron.slc");
  auto port = edtest::Script();
  HeatView view;
  Misc(1404, {Heat("", "", &view, 2)});
  EXPECT_EQ(view.offered, Lines{"X"});
  // The comment is part of the value as shown, and a value with a comment is a value.
  Select(MiscPage, 1096, {1});
  Misc(1406, {Heat("", "6   ! measured", &view)});
  EXPECT_EQ(view.species, "Fe(OH)2");
  EXPECT_EQ(view.value, "5   ! measured");
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::HCV), Lines{"HCV(Fe(OH)2)=6   ! measured"});
  Select(MiscPage, 1096, {1});
  Misc(1406, {Heat("", "! none", nullptr), Heat("", "", nullptr, 2)});
  EXPECT_EQ(port->shown, Lines{"Please enter a proper value\r\"! none\""});
  port->shown.clear();

  sv::EditCaseList(sv::CaseList::HCV, [](sv::CaseListEditor& l) { l.set(1, "HCV()=5"); });
  Select(MiscPage, 1096, {1});
  edtest::ModalDriver none({edtest::Press(2)});
  MISC_EDITOR(DialogTable[MiscPage], 1406, dlg_click);
  EXPECT_EQ(none.shown(), 0);
  EXPECT_TRUE(port->shown.empty());
}

// What is typed key by key into the value field stays as typed, a comma
// of the value or of its comment too, and nothing is said while it is
// typed; OK judges it whole: a value the run cannot read is named and the
// dialog comes again with the text as typed, a good one is stored whole.
// A heat capacity of 0 or below is refused as well, named.
TEST_F(OutputMiscPages, ValueFieldKeepsWhatIsTyped) {
  Load();
  auto port = edtest::Script();
  struct Typed {
    std::string typed;
    const char* refusal;  // nullptr: taken
  };
  constexpr const char* proper = "Please enter a proper value";
  constexpr const char* aboveZero = "Please enter a heat capacity above 0";
  const Typed table[] = {
      {"29,4", proper},     {"12345678901234567890,5", proper}, {"abc", proper},           {"1,5E1 ! a, b", proper},
      {"0", aboveZero},     {"-75.3", aboveZero},               {"-0 ! none", aboveZero}, {"29.4 ! water, pure", nullptr},
  };
  for (const auto& t : table) {
    SCOPED_TRACE(t.typed);
    port->shown.clear();
    std::string left = "?", again = "?";
    Misc(1404, {[&](DialogObject& d) {
                  DLGPUTTEXT(d, 1160, "B");
                  DLGSENDEVENT(d, 1160, dlg_selchange);
                  auto* edit = qobject_cast<QLineEdit*>(d.widget(1096));
                  ASSERT_NE(edit, nullptr);
                  edit->setFocus();
                  edit->selectAll();
                  QTest::keyClicks(edit, QString::fromLatin1(t.typed.c_str()));
                  left = edit->text().toStdString();
                  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
                  press::Click(155, 1);
                },
                [&](DialogObject& d) {
                  DLGREADTEXT(d, 1096, again);
                  DLGSENDEVENT(d, 2, dlg_click);
                }});
    EXPECT_EQ(left, t.typed);
    if (!t.refusal) {
      EXPECT_TRUE(port->shown.empty()) << port->shown.front();
      EXPECT_EQ(sv::CaseListLines(sv::CaseList::HCV), (Lines{"HCV(A)=4.0", "HCV(B)=" + t.typed}));
    } else {
      EXPECT_EQ(port->shown, Lines{std::string(t.refusal) + "\r\"" + t.typed + "\""});
      EXPECT_EQ(again, t.typed);
      EXPECT_EQ(sv::CaseListLines(sv::CaseList::HCV), Lines{"HCV(A)=4.0"});
    }
  }
  // A species chosen names itself in the caption.
  std::string caption;
  Misc(1404, {[&](DialogObject& d) {
    DLGPUTTEXT(d, 1160, "B");
    DLGSENDEVENT(d, 1160, dlg_selchange);
    caption = d.caption;
    DLGSENDEVENT(d, 2, dlg_click);
  }});
  EXPECT_EQ(caption, "Specify heat capacity for B");
}

// Every selection written, read back and run: the report prints what was chosen.
TEST_F(OutputMiscPages, SelectionsSavedLoadedAndRun) {
  const fs::path c = Load();
  auto port = edtest::Script();
  Output(1131, {Pick({"B", "TEMP"})});
  Output(1130, {Pick({"A", "TEMP"})});
  Output(1136, {Pick({"<ky"})});
  Misc(1402, {Pick({"B"})});
  Misc(1404, {Heat("B", "4.0")});
  Misc(1404, {Heat("C", "4.0")});

  const fs::path saved = c.parent_path() / "selected.slc";
  SaveAndLoad(saved);
  const Lines file = FileLines(saved);
  for (const char* l : {"DERIVATIVE(B,TEMP)", "PRINTONLY(A,TEMP)", "PRINTONLY_RP(ky)", "MAXCON(B)", "HCV(A)=4.0",
                        "HCV(B)=4.0", "HCV(C)=4.0"})
    EXPECT_TRUE(Has(file, l)) << l;
  EXPECT_EQ(Items(OutputPage, 1073), (Lines{"B", "TEMP"}));
  EXPECT_EQ(Items(OutputPage, 1125), (Lines{"A", "TEMP"}));
  EXPECT_EQ(Items(OutputPage, 1126), Lines{"<ky"});
  EXPECT_EQ(Items(MiscPage, 1095), Lines{"B"});
  EXPECT_EQ(Items(MiscPage, 1096), (Lines{"HCV(A)=4.0", "HCV(B)=4.0", "HCV(C)=4.0"}));
  EXPECT_FALSE(CaseChanged);

  SOLVARIONGO(MainDialog(), 1013, dlg_click);
  ASSERT_TRUE(WaitForRun());
  const std::string report = apptest::ReadAll(c.parent_path() / "selected.res");
  ASSERT_NE(report.find("----------------- End of Chem ------------------------"), std::string::npos) << report;
  for (const char* l : {" RESULT TABLE\n ------------\n     TIME         A          TEMP\n",
                        " DERIVATIVE TABLE\n ----------------\n     TIME         B          TEMP\n",
                        " RP TABLE\n --------\n     TIME         ky\n", " HCV(B)=4.0\n", " MAXCON(B)\n",
                        " MAXIMUM FOR B"})
    EXPECT_NE(report.find(l), std::string::npos) << l;
  // With equal heat capacities the temperature at t = 5 is
  // 300 + 50/4 (1 - exp(-1)) = 307.90 (A = 2 exp(-0.2 t)).
  const auto row = report.find("  5.0000E+00  7.3576E-01  ");
  ASSERT_NE(row, std::string::npos);
  const double temp = ctest::CNumber(report.substr(row + 26, 10));
  EXPECT_NEAR(temp, 300.0 + 12.5 * (1.0 - std::exp(-1.0)), 0.01);
}

// The states "none" of the print lists survive a save and a load as well.
TEST_F(OutputMiscPages, NoneStatesReadBack) {
  const fs::path c = Load();
  Output(1134);
  Output(1137);
  SaveAndLoad(c.parent_path() / "none.slc");
  EXPECT_EQ(sv::RunParameters.PrintOnlyCount, 0);
  EXPECT_EQ(sv::RunParameters.PrintOnlyRPCount, 0);
  EXPECT_EQ(Text(OutputPage, 1159), "Print no species");
  EXPECT_EQ(Text(OutputPage, 1160), "Print no refreshable parameters");
}

// While a run is active neither page touches the lists the worker reads,
// nor opens a dialog; nor does the comparison button of Graphics Setup.
TEST_F(OutputMiscPages, NothingHappensDuringARun) {
  Load();
  auto port = edtest::Script({'Y', 'Y', 'Y'});
  Misc(1402, {Pick({"B"})});
  Output(1130, {Pick({"A"})});
  Select(MiscPage, 1095, {1});
  Select(MiscPage, 1096, {1});
  Select(OutputPage, 1125, {1});
  const Lines before[] = {sv::CaseListLines(sv::CaseList::Maxcon), sv::CaseListLines(sv::CaseList::HCV),
                          sv::CaseListLines(sv::CaseList::PrintOnly)};
  const int counts[] = {sv::RunParameters.PrintOnlyCount, sv::RunParameters.PrintOnlyRPCount,
                        sv::RunParameters.DerivativeCount};
  CaseChanged = false;
  sv::RunActive = true;
  struct Press {
    DialogHandler handler;
    int page, id, kind;
  };
  const Press presses[] = {
      {OUTPUTCONTROL, OutputPage, 1130, dlg_click}, {OUTPUTCONTROL, OutputPage, 1131, dlg_click},
      {OUTPUTCONTROL, OutputPage, 1136, dlg_click}, {OUTPUTCONTROL, OutputPage, 1135, dlg_click},
      {OUTPUTCONTROL, OutputPage, 1132, dlg_click}, {OUTPUTCONTROL, OutputPage, 1134, dlg_click},
      {OUTPUTCONTROL, OutputPage, 1137, dlg_click}, {MISC_EDITOR, MiscPage, 1402, dlg_click},
      {MISC_EDITOR, MiscPage, 1403, dlg_click},     {MISC_EDITOR, MiscPage, 1404, dlg_click},
      {MISC_EDITOR, MiscPage, 1406, dlg_click},     {MISC_EDITOR, MiscPage, 1405, dlg_click},
      {MISC_EDITOR, MiscPage, 1096, dlg_doubleclick}, {SSD_EDITOR, 143, 1272, dlg_click},
  };
  for (const Press& p : presses) {
    edtest::ModalDriver idle({edtest::Press(1)});
    p.handler(DialogTable[p.page], p.id, p.kind);
    EXPECT_EQ(idle.shown(), 0) << p.id;
  }
  sv::RunActive = false;
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Maxcon), before[0]);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::HCV), before[1]);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::PrintOnly), before[2]);
  EXPECT_EQ(sv::RunParameters.PrintOnlyCount, counts[0]);
  EXPECT_EQ(sv::RunParameters.PrintOnlyRPCount, counts[1]);
  EXPECT_EQ(sv::RunParameters.DerivativeCount, counts[2]);
  EXPECT_TRUE(port->asked.empty());
  EXPECT_TRUE(port->shown.empty());
  EXPECT_FALSE(CaseChanged);
}

// Both pages at the smallest window with every font: the lists, their
// buttons and labels side by side; pictures for a person to look at.
TEST_F(OutputMiscPages, PagesFitTheSmallestWindow) {
  Load();
  auto port = edtest::Script();
  Output(1131, {Pick({"B", "TEMP"})});
  Output(1130, {Pick({"A", "B", "C"})});
  Misc(1402, {Pick({"B"})});
  Misc(1404, {Heat("B", "4.0")});
  auto geometry = [](int page, int id) {
    QWidget* w = DialogTable[page].widget(id);
    return w && w->isVisible() ? w->geometry() : QRect();
  };
  for (int size : {12, 10, 8}) {
    Settings.WindowFontSize = size;
    MainWindow()->resize(100, 100);
    RESIZE_SOLVARION();
    apptest::WaitForRedraw();
    for (const auto& [page, ids] : {std::pair<int, std::vector<int>>{OutputPage, {1087, 1028, 1090, 1158, 1159, 1160, 1073, 1125,
                                                                               1126, 1131, 1133, 1132, 1130, 1135, 1134,
                                                                               1136, 1138, 1137, 1075}},
                                    {MiscPage, {1188, 1095, 1402, 1403, 1144, 1096, 1404, 1406, 1405, 1075}}}) {
      SelectTab(TabOf(page));
      CHANGETABSUB(MainDialog(), 1011, dlg_click);
      apptest::WaitForRedraw();
      QWidget* area = DialogTable[page].window();
      ASSERT_NE(area, nullptr);
      const QRect all(0, 0, area->width(), area->height());
      for (std::size_t i = 0; i < ids.size(); ++i) {
        const QRect a = geometry(page, ids[i]);
        ASSERT_TRUE(a.isValid()) << page << " " << ids[i];
        EXPECT_TRUE(all.contains(a)) << "S=" << size << " " << ids[i] << " leaves the page";
        for (std::size_t j = i + 1; j < ids.size(); ++j)
          EXPECT_FALSE(a.intersects(geometry(page, ids[j]))) << "S=" << size << " " << ids[i] << " and " << ids[j];
      }
      MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/page_" + QString::number(page) + "_font" +
                                QString::number(size) + ".png");
    }
  }
  SelectTab(1);
  // The two dialogs as they come up: the label's text is not cut.
  for (int id : {1404, 1402}) {
    Misc(id, {[](DialogObject& d) {
      if (QWidget* label = d.widget(1300)) {
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance("Heat Capacity - HCV ( "));
        EXPECT_LE(label->geometry().right(), d.widget(1160)->geometry().left());
      }
      d.window()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/dialog_" + QString::number(d.templateId) + ".png");
      DLGSENDEVENT(d, 2, dlg_click);
    }});
  }
}
