// The transfer between the case document and the tab pages: item forms,
// the refresh of every page from a loaded case, the read-back and the page
// checks with their messages, and a save/load round trip of page values.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_layer.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/case_files.h"
#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"

using namespace solvarion::ui;
namespace sv = solvarion;

namespace {

DialogObject& Loaded(int id) {
  DialogObject& d = DialogTable[id];
  if (!d.loaded()) DLGLOAD(id, d);
  return d;
}

const ControlRecord& Ctl(int page, int id) {
  const ControlRecord* c = Loaded(page).control(id);
  if (!c) throw std::runtime_error("no control " + std::to_string(id) + " on " + std::to_string(page));
  return *c;
}
std::string Text(int page, int id) { return Ctl(page, id).text; }
std::vector<std::string> Items(int page, int id) { return Ctl(page, id).items; }
bool Visible(int page, int id) { return Ctl(page, id).visible; }
bool Enabled(int page, int id) { return Ctl(page, id).enabled; }
int Current(int page, int id) { return Ctl(page, id).current; }
void Type(int page, int id, const std::string& text) { DLGPUTTEXT(Loaded(page), id, text); }
void Tick(int page, int id, bool on) { DLGPUTLOGICAL(Loaded(page), id, on, dlg_current); }

std::string Example(const std::string& name) { return std::string(SOLVARION_EXAMPLES) + "/" + name; }

// The pages with what start-up puts into them.
class PageTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    for (int t : {101, 105, 106, 107, 109, 111, 112, 117, 118, 137, 138, 140, 141, 142, 143, 144, 145, 147, 154})
      Loaded(t);
    DialogObject& main = Loaded(101);
    DLGPUTINT(main, 1011, 15, dlg_itemcount);
    for (int i = 0; i < 15; ++i) DLGPUTTEXT(main, 1011, TabTexts[i], i + 1);
    for (int i = 0; i < 15; ++i) TabIndex[i] = i + 1;
    DLGPUTINT(Loaded(111), 1119, 3, dlg_itemcount);
    DLGPUTTEXT(Loaded(111), 1119, "Standard", 1);
    DLGPUTTEXT(Loaded(111), 1119, "Numerical", 2);
    DLGPUTTEXT(Loaded(111), 1119, "Ignore exchange equations", 3);
    DLGPUTINT(Loaded(118), 1513, 3, dlg_itemcount);
    DLGPUTTEXT(Loaded(118), 1513, "J / (K x mol)", 1);
    DLGPUTTEXT(Loaded(118), 1513, "kcal / (K x mol)", 2);
    DLGPUTTEXT(Loaded(118), 1513, "User defined", 3);
    CurrentTab = 0;
    solvarion::ClearJob();
    CurrentTable = 0;
    DLGPUTINT(Loaded(143), 1218, 0, dlg_position);
    Tick(140, 1502, false);
    Tick(140, 1501, true);
    EmptyCase();
  }

  // A new empty case on the pages.
  void EmptyCase() {
    sv::CLEANUP();
    sv::ReleaseWindowCaseLists();
    sv::INITGLOB();
    sv::DEFAULT_VALUES();
    SHOW_PARAMETERS();
    port->shown.clear();
  }

  std::vector<std::string> Messages() {
    std::vector<std::string> m;
    for (auto& s : port->shown) m.push_back(sv::Trim(s));
    port->shown.clear();
    return m;
  }

  std::shared_ptr<apptest::RecordingPort> port;
};

}  // namespace

// ---- Item forms ----

TEST(PageItemForms, CommentsParametersAndColumns) {
  struct Row {
    std::string got, want;
  };
  std::string exchange1 = "D(A)/DT = K1*A";
  std::string exchange2 = "D(X)/DT=A*B ! c";
  const std::string item1 = ExchangeItem(exchange1);
  const std::string item2 = ExchangeItem(exchange2);
  const Row rows[] = {
      {TabbedCommentForm("CON(A)=1.0E-3 ! start"), "CON(A)=1.0E-3 \t! start"},
      {TabbedCommentForm("!CON(A)=1"), "!CON(A)=1"},
      {TabbedCommentForm("CON(B)=2"), "CON(B)=2"},
      {ReactionItem("RE1: A + B = C ! note"), "RE1: A + B = C ! note"},
      {ReactionItem("RE1: A = B ! x; y"), "RE1: A = B ! x\t y"},
      {ReactionItem("RE2: A = B; k=1 ! fast"), "RE2: A = B\t k=1 \t!  fast"},
      {ReactionItem(";k=1"), ";k=1"},
      // "=" at position 9: first character and the two before "=" lower-cased.
      {exchange1, "d(A)/Dt = K1*A"},
      {item1, "d(A)/Dt \t=  K1*A"},
      {exchange2, "d(X)/dt=A*B ! c"},
      {item2, "d(X)/dt\t= A*B \t! c"},
      {TABSPLIT("TABLE TIME TEMP", " ", 3), "TABLE\tTIME\tTEMP"},
      {TABSPLIT("TABLE TIME TEMP TEMP2", " ", 3), "TABLE\tTIME\tTEMP\tTEMP2"},
      {TABSPLIT("0.0    300.0", " ", 2), "0.0\t300.0"},
      {TABSPLIT("1 2 3 4 5", " ", 2), "1\t2\t"},
      {TABSPLIT("  a\tb;c ; d", ";", 2), "a b\tc\td"},
      {TABSPLIT("no delimiter", ";", 2), ""},
      {TABSPLIT("   ", " ", 2), ""},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

TEST(PageItemForms, SymbolsRefreshablesAndNuclearReactions) {
  sv::SymbolNames.allocate(2);
  sv::SymbolValues.allocate(2);
  sv::SymbolComments.allocate(2);
  sv::SymbolNames(1) = "NAME";
  sv::SymbolValues(1) = 1.0;
  sv::SymbolNames(2) = "K2";
  sv::SymbolValues(2) = -2.5;
  sv::SymbolComments(2) = "rate";
  EXPECT_EQ(SymbolItem(1), "#NAME=\t 1.0000000000000000E+00");
  EXPECT_EQ(SymbolItem(2), "#K2=\t-2.5000000000000000E+00\t! rate");

  sv::RPNames.allocate(1);
  sv::RPLines.allocate(1);
  sv::RPNames(1) = "DR";
  sv::RPLines(1) = "2*A ! twice   ";
  EXPECT_EQ(RefreshableItem(1), "<DR\t=   2*A ! twice");

  sv::ActivityLines.allocate(1);
  sv::RunParameters.ActivityCount = sv::RunParameters.ActivityLineCount = 1;
  sv::ActivityLines(1) = "ACTIVITY(Sr90)=1.0E6 ! start";
  EXPECT_EQ(NuclearReactionItem("NR1:Sr90=Y90;K=7.6E-10;DB=1E-4"),
            "NR1:Sr90=Y90\tK=7.6E-10\tDB=1E-4\tInitial activity= 1.0E6");
  EXPECT_EQ(NuclearReactionItem("NR2:Y90=Zr90;K=3E-6"), "NR2:Y90=Zr90\tK=3E-6\tInitial activity= mother isotope not ide");
  sv::CLEANUP();
  sv::ReleaseWindowCaseLists();
}

// ---- A case shown on the pages ----

TEST_F(PageTransfer, ExampleCaseIsShownOnEveryPage) {
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));

  // Integration Parameters.
  EXPECT_EQ(Text(111, 1024), "1.00000E-06");
  EXPECT_EQ(Text(111, 1035), "0.0000000E+00");
  EXPECT_EQ(Text(111, 1027), "3.0000000E+02");
  EXPECT_EQ(Current(111, 1119), 1);
  EXPECT_FALSE(Visible(111, 1025));  // the first step is left to the solver
  EXPECT_TRUE(Visible(111, 1044));
  EXPECT_TRUE(Visible(111, 1323));   // no maximum step

  // Irradiation: one pulse enables the duration, not the pulse width.
  EXPECT_EQ(Text(106, 1053), "3.00000E+02");
  EXPECT_EQ(Text(106, 1054), "1");
  EXPECT_TRUE(Enabled(106, 1034));
  EXPECT_FALSE(Enabled(106, 1028));
  const auto yields = Items(106, 1018);
  ASSERT_EQ(yields.size(), 6u);
  EXPECT_EQ(yields[0], "G(e[-])=2.6");
  EXPECT_EQ(yields[5], "G(H[+])=2.6");

  // Concentrations and reactions.
  EXPECT_EQ(Items(109, 1017), (std::vector<std::string>{"CON(H2O)=55.56", "CON(H[+])=1.0E-7", "CON(OH[-])=1.0E-7"}));
  const auto reactions = Items(105, 1012);
  ASSERT_EQ(reactions.size(), 73u);
  EXPECT_EQ(reactions[0], "Re1:H[+]+OH[-]=H2O\tA=1.4E11");
  EXPECT_EQ(reactions[6], "Re7:e[-]+H2O=H+OH[-]\tA=19  \t!  water in the rate law");
  EXPECT_EQ(reactions[72], "Re73:HO3=O2+OH\tA=1.1E5");

  // Output Control.
  EXPECT_EQ(Text(117, 1067), "30");
  EXPECT_EQ(Text(117, 1064), "30");
  EXPECT_EQ(Text(117, 1071), "5");
  EXPECT_EQ(Items(117, 1125).size(), 10u);
  EXPECT_EQ(Items(117, 1125)[0], "e[-]");
  EXPECT_EQ(Text(117, 1159), "Print only these species");
  EXPECT_EQ(Text(117, 1134), "Print none");
  EXPECT_EQ(Text(117, 1158), "Show no derivative tables");
  EXPECT_FALSE(Visible(117, 1132));

  // Miscellaneous.
  EXPECT_EQ(Current(118, 1091), 1);
  EXPECT_EQ(Current(118, 1513), 1);
  EXPECT_FALSE(Enabled(118, 1068));
  EXPECT_EQ(Text(118, 1511), "1.036427E-07 Gy");
  EXPECT_EQ(Current(118, 1507), 1);
  EXPECT_FALSE(Visible(118, 1069));
  EXPECT_FALSE(Visible(118, 1070));
  EXPECT_EQ(Items(118, 1095), (std::vector<std::string>{"e[-]", "OH", "H"}));
  EXPECT_EQ(Text(118, 1066), "298.15");

  // Graphics Setup: plot expressions, no plot command.
  EXPECT_EQ(Items(143, 1063), (std::vector<std::string>{"PE1:\tH2", "PE2:\tH2O2", "PE3:\te[-]", "PE4:\tO2"}));
  EXPECT_TRUE(Enabled(143, 1043));
  EXPECT_FALSE(Enabled(143, 1044));
  EXPECT_FALSE(Enabled(143, 1220));
  EXPECT_EQ(CurrentPlot, 0);

  // Identification and the main window's labels.
  EXPECT_EQ(Text(101, 1038), " Deaerated pure water under a steady gamma dose rate of 1 Gy/s for 300 s:");
  EXPECT_EQ(Text(154, 1048).rfind(" Deaerated pure water", 0), 0u);
  EXPECT_NE(Text(154, 1048).find("hence UNBAL below.\r\n"), std::string::npos);
  EXPECT_EQ(Text(101, 1099), "Case file");
  EXPECT_EQ(Text(101, 1052), "Dated");
  EXPECT_EQ(Text(101, 1007), sv::CaseFileDate);
  EXPECT_EQ(Text(101, 1154), "Case");
  EXPECT_EQ(Text(140, 1165), " No tables available");

  // The empty pages say so.
  EXPECT_EQ(Items(142, 1120), std::vector<std::string>{"- no exchange equations -"});
  EXPECT_EQ(Items(141, 1121), std::vector<std::string>{"- no symbolic constants -"});
  EXPECT_EQ(Items(138, 1113), std::vector<std::string>{"- no refreshable parameters -"});
  EXPECT_EQ(Items(137, 1109), std::vector<std::string>{"Species\t    A\t    B\t    G\t    N"});
  EXPECT_EQ(Text(137, 1170), "Add from file");
  EXPECT_EQ(Text(145, 1157), "Add all");
}

TEST_F(PageTransfer, IsotopeCaseFillsTheIsotopesPage) {
  ASSERT_TRUE(sv::LOADCASE(Example("isotope-decay-chain.slc"), true));
  EXPECT_EQ(Current(137, 1112), 1);  // DECAYPRINT
  const auto reactions = Items(137, 1108);
  ASSERT_EQ(reactions.size(), 2u);
  EXPECT_NE(reactions[0].find("\tInitial activity= 1.0E6"), std::string::npos) << reactions[0];
  EXPECT_NE(reactions[1].find("\tInitial activity= 2.0E5"), std::string::npos) << reactions[1];
  EXPECT_EQ(Items(137, 1110), std::vector<std::string>{"DOSERATEB(Sr90, Y90)"});
  const auto yields = Items(137, 1109);
  ASSERT_EQ(yields.size(), 7u);  // header and the six species with a B yield
  EXPECT_EQ(yields[0], "Species\t    A\t    B\t    G\t    N");
  bool found = false;
  for (const auto& y : yields) found = found || y == "e[-]\t    -\t2.600000\t    -\t    -";
  EXPECT_TRUE(found);
  EXPECT_EQ(Text(137, 1170), "Replace from file");
  EXPECT_EQ(Text(145, 1157), "Replace all");
  EXPECT_FALSE(Enabled(147, 4));
  EXPECT_FALSE(Enabled(147, 5));
  // A user conversion factor is shown in its field.
  EXPECT_EQ(Current(118, 1509), 1);
  EXPECT_EQ(Text(118, 1069), "1.036000E-07");
  EXPECT_TRUE(Visible(118, 1069));
  EXPECT_FALSE(Visible(118, 1511));
}

// ---- Page values back into the case, and through a save and a load ----

TEST_F(PageTransfer, ChangedPageValuesSurviveSaveAndLoad) {
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));
  // Prints after the irradiation too: a final time beyond it still runs.
  sv::RunParameters.RADPRS = 20;
  Type(111, 1027, "600");
  Type(111, 1024, "1e-7");
  Type(111, 1035, "1.5");
  DLGPUTINT(Loaded(111), 1119, 2, dlg_current);
  int refused = 0;
  SAVEPARAM(4, refused);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(sv::RunParameters.TEND, 600.0);
  EXPECT_EQ(sv::RunParameters.EPS, 1e-7);
  EXPECT_EQ(sv::RunParameters.TSTART, 1.5);
  EXPECT_EQ(sv::RunParameters.JT, 2);

  Type(106, 1053, "450");
  Type(106, 1034, "400");
  Type(106, 1028, "400");
  SAVEPARAM(14, refused);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(sv::RunParameters.TOTALDOSE, 450.0);
  EXPECT_EQ(sv::RunParameters.TTRAIN, 400.0);

  Type(118, 1066, "310.5");
  SAVEPARAM(12, refused);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(sv::RunParameters.TEMP, 310.5);

  // Plain values that only the save takes back.
  Type(117, 1067, "60");
  Type(117, 1071, "7");
  Tick(117, 1087, true);
  Tick(118, 1089, true);
  Tick(118, 1091, false);
  EXPECT_TRUE(Messages().empty());

  auto dir = apptest::TempDir("pages");
  const std::string saved = (dir / "changed.slc").string();
  ASSERT_TRUE(sv::SAVECASE(saved));
  EXPECT_EQ(sv::RunParameters.PRINTS, 60);
  EXPECT_EQ(sv::RunParameters.DIG, 7);
  EXPECT_TRUE(sv::RunParameters.DIFFEQ);
  EXPECT_TRUE(sv::RunParameters.NEGTEST);
  EXPECT_FALSE(sv::RunParameters.UNBAL);

  // A fresh document from the file shows the changed values.
  EmptyCase();
  EXPECT_EQ(Text(111, 1027), "0.0000000E+00");
  ASSERT_TRUE(sv::LOADCASE(saved, true)) << (Messages().empty() ? "" : port->shown.front());
  EXPECT_EQ(Text(111, 1027), "6.0000000E+02");
  EXPECT_EQ(Text(111, 1024), "1.00000E-07");
  EXPECT_EQ(Text(111, 1035), "1.5000000E+00");
  EXPECT_EQ(Current(111, 1119), 2);
  EXPECT_EQ(Text(106, 1053), "4.50000E+02");
  EXPECT_EQ(Text(106, 1034), "4.00000E+02");
  EXPECT_EQ(Text(106, 1028), "4.00000E+02");
  EXPECT_EQ(Text(117, 1067), "60");
  EXPECT_EQ(Text(117, 1071), "7");
  EXPECT_EQ(Current(117, 1087), 1);
  EXPECT_EQ(Current(118, 1089), 1);
  EXPECT_EQ(Current(118, 1091), 0);
  EXPECT_EQ(Text(118, 1066), "310.50000");
  // The case lists came through unchanged.
  EXPECT_EQ(Items(105, 1012).size(), 73u);
  EXPECT_EQ(Items(109, 1017).size(), 3u);
  EXPECT_EQ(Items(106, 1018).size(), 6u);
  EXPECT_EQ(Items(117, 1125).size(), 10u);
  EXPECT_EQ(Items(118, 1095).size(), 3u);
}

// ---- The page checks ----

TEST_F(PageTransfer, IntegrationPageChecks) {
  int refused = 0;
  auto leave = [&] {
    refused = 0;
    SAVEPARAM(4, refused);
    return refused == 4;
  };
  auto tab = [] {
    int t = 0;
    DLGREADINT(MainDialog(), 1011, t, dlg_current);
    return t;
  };

  SelectTab(1);
  Type(111, 1024, "0");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Relative Accuracy is set to default"});
  EXPECT_EQ(Text(111, 1024), "1.00000E-05");
  EXPECT_EQ(sv::RunParameters.EPS, 1e-5);
  EXPECT_EQ(tab(), 4);
  EXPECT_FALSE(leave());  // the repaired value passes

  Type(111, 1024, "1.0e-5x");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Relative Accuracy"});
  Type(111, 1024, "1e-6");

  // A negative first step of the user's: field and document emptied.
  sv::FirstStepAuto = false;
  Type(111, 1025, "-1");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"First Step changed"});
  EXPECT_EQ(Text(111, 1025), "");
  EXPECT_EQ(sv::RunParameters.FSTSTP, 0.0);
  EXPECT_FALSE(leave());
  // Left to the solver, the hidden field is not read.
  sv::FirstStepAuto = true;
  Type(111, 1025, "-1");
  EXPECT_FALSE(leave());
  EXPECT_TRUE(Messages().empty());

  sv::MaxStepInfinite = false;
  sv::CaseChanged = false;
  Type(111, 1026, "-2");
  EXPECT_FALSE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Maximum Integration Step set to Infinite"});
  EXPECT_EQ(sv::RunParameters.HMAX, 0.0);
  EXPECT_TRUE(sv::CaseChanged);
  sv::MaxStepInfinite = true;

  // Times.
  Type(111, 1035, "0");
  Type(111, 1027, "10");
  EXPECT_FALSE(leave());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(sv::RunParameters.TEND, 10.0);

  Type(111, 1035, "100");
  Type(111, 1027, "50");
  EXPECT_FALSE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been adjusted to fit Start time"});
  EXPECT_DOUBLE_EQ(sv::RunParameters.TEND, 100.0 + 1e-6);
  EXPECT_EQ(Text(111, 1027), "1.0000000E+02");

  sv::RunParameters.TTRAIN = 10.0;
  Type(111, 1035, "0");
  Type(111, 1027, "5");
  SelectTab(2);
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  EXPECT_EQ(sv::RunParameters.TEND, 10.0);
  EXPECT_EQ(Text(111, 1027), "1.0000000E+01");  // the pages were refreshed
  EXPECT_EQ(tab(), 4);

  Type(111, 1027, "ten");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Final Time"});
  Type(111, 1027, "20");
  Type(111, 1035, "?");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Initial Time"});

  // Prints only during an irradiation that ends before the final time: the
  // run would refuse this, so the page does, in the run's words.
  auto& p = sv::RunParameters;
  p.PRINTS = p.RADPRS = 30;
  p.TTRAIN = 300.0;
  Type(111, 1035, "0");
  Type(111, 1027, "400");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"PRINTS > RADPRS REQUIRED WHEN TEND > TSTART+TTRAIN"});
  // Lowered below the irradiation, the final time is raised to its end and passes the next time.
  Type(111, 1027, "250");
  EXPECT_TRUE(leave());
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  EXPECT_EQ(p.TEND, 300.0);
  EXPECT_FALSE(leave());
  EXPECT_TRUE(Messages().empty());
  p.PRINTS = p.RADPRS = 0;
  p.TTRAIN = 0.0;

  // Pages without plain values are accepted untouched.
  for (int page : {1, 2, 3, 5, 7, 13, 15}) {
    refused = 0;
    SAVEPARAM(page, refused);
    EXPECT_EQ(refused, 0);
  }
}

TEST_F(PageTransfer, MiscellaneousAndIrradiationPageChecks) {
  int refused = 0;
  auto leave = [&](int page) {
    refused = 0;
    SAVEPARAM(page, refused);
    return refused == page;
  };

  // Temperature: the shown defaults mean "no temperature".
  for (const char* none : {"", " [298.15]", "298.15"}) {
    Type(118, 1066, none);
    Tick(118, 1088, true);
    EXPECT_FALSE(leave(12)) << none;
    EXPECT_EQ(sv::RunParameters.TEMP, 0.0);
    EXPECT_TRUE(sv::RunParameters.TABLETIMETEMP);
  }
  Type(118, 1066, "300");
  EXPECT_TRUE(leave(12));
  EXPECT_EQ(Messages(), std::vector<std::string>{"You may not use a table, when a temperature is specified"});
  EXPECT_EQ(sv::RunParameters.TEMP, 300.0);
  Tick(118, 1088, false);
  EXPECT_FALSE(leave(12));
  Type(118, 1066, "warm");
  EXPECT_TRUE(leave(12));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Syntax error in Temperature"});

  // Irradiation.
  struct Case {
    const char *nrr, *dose, *width, *duration;
    bool refused;
    std::string message;
  };
  const Case cases[] = {
      {"-1", "0", "0", "0", false, "Negative pulse count set to 0"},
      {"3", "10", "2", "5", true, "Radiation finished before end of the last pulse"},
      {"3", "10", "2", "0", true, "Time of final Radiation must be > 0.0"},
      {"3", "10", "1", "5", false, ""},
      {"1", "dose", "1", "5", true, "Syntax error in Total Dose"},
      {"1", "1", "w", "5", true, "Syntax error in Pulse Width"},
      {"1", "1", "1", "x", true, "Syntax error in Total Duration"},
  };
  Type(111, 1035, "0");
  Type(111, 1027, "100");
  for (const auto& c : cases) {
    Type(106, 1054, c.nrr);
    Type(106, 1053, c.dose);
    Type(106, 1028, c.width);
    Type(106, 1034, c.duration);
    EXPECT_EQ(leave(14), c.refused) << c.message;
    const auto m = Messages();
    if (c.message.empty()) EXPECT_TRUE(m.empty());
    else EXPECT_EQ(m, std::vector<std::string>{c.message});
  }
  Type(106, 1054, "-1");
  Type(106, 1053, "0");
  Type(106, 1028, "0");
  Type(106, 1034, "0");
  leave(14);
  EXPECT_EQ(Text(106, 1054), "0");
  EXPECT_EQ(sv::RunParameters.NRR, 0);
  Messages();
  ASSERT_EQ(sv::RunParameters.EPS, 1e-5);

  // The irradiation stretching past the final time raises it.
  Type(111, 1027, "5");
  Type(106, 1054, "1");
  Type(106, 1028, "10");
  Type(106, 1034, "10");
  EXPECT_FALSE(leave(14));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  EXPECT_EQ(Text(111, 1027), "1.0000000E+01");
}

TEST(PageChecks, CheckTimeAndCheckDose) {
  auto& p = sv::RunParameters;
  apptest::App();
  auto port = apptest::Record();
  p.EPS = 1e-5;
  p.TSTART = 0;
  p.TEND = 10;
  p.TTRAIN = 0;
  EXPECT_FALSE(CHECK_TIME());
  EXPECT_EQ(p.TEND, 10.0);
  p.TEND = 5;
  p.TTRAIN = 10;
  EXPECT_TRUE(CHECK_TIME());
  EXPECT_EQ(p.TEND, 10.0);  // exactly the end of the irradiation
  EXPECT_EQ(port->shown, std::vector<std::string>{"Final time has been increased to fit Radiation time"});
  p.NRR = 3;
  p.RADTIME = 2;
  p.TTRAIN = 5;
  EXPECT_TRUE(CHECK_DOSE());
  p.TTRAIN = 6;
  EXPECT_FALSE(CHECK_DOSE());
}

// ---- What the refresh and the read-back normalise ----

TEST_F(PageTransfer, RefreshAndReadBackNormaliseValues) {
  auto& p = sv::RunParameters;
  // No pulses: shown as 0 and kept; duration and width fields disabled.
  EXPECT_EQ(p.NRR, 0);
  EXPECT_EQ(Text(106, 1054), "0");
  EXPECT_FALSE(Enabled(106, 1034));
  EXPECT_FALSE(Enabled(106, 1028));
  p.TTRAIN = 5;
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(106, 1034));
  p.NRR = 2;
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(106, 1028));

  // Prints: no time span, no prints.
  p.TSTART = p.TEND = 10;
  p.PRINTS = 20;
  p.RADPRS = 30;
  SHOW_PARAMETERS();
  EXPECT_EQ(p.PRINTS, 0);
  EXPECT_EQ(p.RADPRS, 0);
  Type(117, 1067, "20");
  Type(117, 1064, "25");
  GET_PARAMETERS();
  EXPECT_EQ(p.PRINTS, 20);  // only a TEND of 0 clears them here
  EXPECT_EQ(p.RADPRS, 20);
  EXPECT_EQ(Text(117, 1064), "20");
  Type(111, 1027, "0");
  GET_PARAMETERS();
  EXPECT_EQ(p.PRINTS, 0);
  EXPECT_EQ(Text(117, 1067), "0");

  // Digits.
  Type(117, 1071, "99");
  GET_PARAMETERS();
  EXPECT_EQ(p.DIG, 99);
  EXPECT_TRUE(Messages().empty());
  Type(117, 1071, "150");
  GET_PARAMETERS();
  EXPECT_EQ(p.DIG, 99);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Number of digits limited to 99"});

  // Unreadable fields: reals kept, first and maximum step 0.
  p.FSTSTP = 1e-9;
  p.EPS = 1e-4;
  SHOW_PARAMETERS();
  Type(111, 1024, "x");
  Type(111, 1025, "y");
  Type(111, 1026, "-3");
  GET_PARAMETERS();
  EXPECT_EQ(p.EPS, 1e-4);
  EXPECT_EQ(p.FSTSTP, 0.0);
  EXPECT_EQ(p.HMAX, 0.0);

  // The gas constant.
  p.R = 8.314472;
  SHOW_PARAMETERS();
  EXPECT_EQ(p.R, 8.314472198486328);
  EXPECT_EQ(Current(118, 1513), 1);
  EXPECT_FALSE(Enabled(118, 1068));
  p.R = 0.0019872021;
  SHOW_PARAMETERS();
  EXPECT_EQ(p.R, 0.0019872020930051804);
  EXPECT_EQ(Current(118, 1513), 2);
  p.R = 8.3;
  SHOW_PARAMETERS();
  EXPECT_EQ(Current(118, 1513), 3);
  EXPECT_TRUE(Enabled(118, 1068));
  EXPECT_EQ(Text(118, 1068), "8.3000000E+00");
  Type(118, 1068, "8.2");
  GET_PARAMETERS();
  EXPECT_EQ(p.R, 8.2);

  // A conversion factor given by a refreshable parameter's name.
  sv::ConvertDefault = false;
  sv::ConvertByUnit = true;
  sv::ConvertUnitText = "<DRATE ! per pulse";
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(118, 1070), "<DRATE");
  EXPECT_EQ(Current(118, 1510), 1);
  EXPECT_TRUE(Visible(118, 1070));
  EXPECT_FALSE(Visible(118, 1511));

  // Print-only lists: all, none.
  EXPECT_EQ(Text(117, 1159), "Print all species");
  EXPECT_EQ(Text(117, 1134), "Print none");
  p.PrintOnlyRPCount = 0;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(117, 1160), "Print no refreshable parameters");
  EXPECT_EQ(Text(117, 1137), "Print all");
  EXPECT_FALSE(Enabled(117, 1138));

  // An empty identification becomes one blank line.
  EXPECT_EQ(p.IdentificationLineCount, 1);
  EXPECT_EQ(Text(154, 1048), "");
  EXPECT_EQ(Items(109, 1017), std::vector<std::string>{" - no concentrations specified -"});
  EXPECT_EQ(Items(106, 1018), (std::vector<std::string>{"", "", "", "         - no Primary Yields specified -"}));
  EXPECT_EQ(Items(105, 1012), std::vector<std::string>{" - no reactions specified -"});

  // The changed mark of the main window.
  sv::CaseChanged = true;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(101, 1099), "Case file   *");
  sv::CaseChanged = false;
}

TEST_F(PageTransfer, DefaultsResetTheGraphRangesAndLoadingTheTableView) {
  DLGPUTINT(Loaded(112), 1263, 7, dlg_position);
  DLGPUTINT(Loaded(140), 1262, 300, dlg_position);
  sv::DEFAULT_VALUES();
  for (int page : {112, 140}) {
    EXPECT_EQ(Ctl(page, 1262).position, 0);
    EXPECT_EQ(Ctl(page, 1262).maximum, 1000);
    EXPECT_EQ(Ctl(page, 1262).pagestep, 1000);
    EXPECT_EQ(Ctl(page, 1263).position, 0);
    EXPECT_EQ(Ctl(page, 1263).linestep, 1);
  }
  EXPECT_EQ(Ctl(112, 1263).maximum, 16);
  EXPECT_EQ(Ctl(140, 1263).maximum, 20);

  Tick(140, 1502, true);
  Tick(144, 1151, true);
  Tick(144, 1150, true);
  CurrentTable = 2;
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));
  EXPECT_EQ(Current(140, 1501), 1);
  EXPECT_EQ(Current(140, 1502), 0);
  EXPECT_EQ(Current(144, 1151), 0);
  EXPECT_EQ(Current(144, 1150), 0);
  EXPECT_EQ(CurrentTable, 0);
  EXPECT_FALSE(TableGraphView);

  // A file that cannot be opened: the warning, an empty document.
  EXPECT_FALSE(sv::LOADCASE("/nonexistent/folder/none.slc", true));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error opening input file :/nonexistent/folder/none.slc"});
}

// ---- Graphics Setup and Tabular Data ----

TEST_F(PageTransfer, GraphicsSetupFollowsThePlotCommands) {
  auto& p = sv::RunParameters;
  // No plot command.
  EXPECT_EQ(Ctl(143, 1218).maximum, 0);
  EXPECT_EQ(Text(143, 1217), "");
  for (int id : {1220, 1219, 1151, 1150, 1239}) {
    EXPECT_FALSE(Enabled(143, id));
    EXPECT_EQ(Current(143, id), 0);
  }
  for (int id : {1044, 1045, 30023, 1043, 1272}) EXPECT_FALSE(Enabled(143, id)) << id;

  sv::PlotExpressionList.allocate(2);
  sv::PlotExpressionList(1) = "PE1: A+B ! total";
  sv::PlotExpressionList(2) = "PE2: C";
  sv::PlotExpressionCount = 2;
  sv::PlotCommandList.allocate(3);
  sv::PlotCommandList(1) = "PLOT (TIME; PE1: XLOG)";
  sv::PlotCommandList(2) = "PLOT (PE2; PE1)";
  sv::PlotCommandList(3) = "PLOT (TIME; PE1, PE2: YLOG, GRID)";
  p.PlotCommandCount = 3;

  DLGPUTINT(Loaded(143), 1218, 5, dlg_position);
  SHOW_PARAMETERS();
  EXPECT_EQ(CurrentPlot, 3);
  EXPECT_EQ(Ctl(143, 1218).position, 3);
  EXPECT_EQ(Ctl(143, 1218).minimum, 1);
  EXPECT_EQ(Ctl(143, 1218).maximum, 3);
  EXPECT_EQ(Text(143, 1156), "PLOT (TIME; PE1, PE2: YLOG, GRID)");
  EXPECT_EQ(Current(143, 1219), 1);
  EXPECT_EQ(Current(143, 1151), 1);
  EXPECT_EQ(Current(143, 1220), 0);
  EXPECT_FALSE(Enabled(143, 1239));
  EXPECT_TRUE(Visible(112, 1262));  // linear x axis
  for (int id : {1044, 1045, 30023, 1043}) EXPECT_TRUE(Enabled(143, id)) << id;
  EXPECT_FALSE(Enabled(143, 1272));  // no data file
  EXPECT_EQ(Items(143, 1063), (std::vector<std::string>{"PE1:\t A+B \t! total", "PE2:\t C"}));

  DLGPUTINT(Loaded(143), 1218, 0, dlg_position);
  SHOW_PARAMETERS();
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_EQ(Current(143, 1220), 1);
  EXPECT_FALSE(Visible(112, 1262));  // logarithmic x axis
  EXPECT_FALSE(Visible(112, 1410));
  EXPECT_FALSE(Enabled(143, 1239));

  DLGPUTINT(Loaded(143), 1218, 2, dlg_position);
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(143, 1239));  // X is a plot expression, both axes linear

  // The plot spin is read back.
  DLGPUTINT(Loaded(143), 1218, 1, dlg_position);
  GET_PARAMETERS();
  EXPECT_EQ(CurrentPlot, 1);

  // A data file with an expression enables the comparison.
  sv::DataFileList.allocate(1);
  sv::DataFileList.EntryLine(1) = "DF1: data.csv";
  sv::DataFileList.FileName(1) = "data.csv";
  sv::DataFileList.Comment(1) = "  measured";
  sv::DataFileCount = 1;
  SHOW_PARAMETERS();
  EXPECT_TRUE(Enabled(143, 1272));
  EXPECT_EQ(Items(143, 1155), std::vector<std::string>{"DF1:\tdata.csv\t! measured"});
  sv::DataFileList.release();
  sv::DataFileCount = 0;
  sv::PlotExpressionCount = 0;
  sv::PlotExpressionList.release();
}

TEST_F(PageTransfer, TabularDataShowsTheCurrentTable) {
  auto& p = sv::RunParameters;
  const std::vector<std::string> lines = {
      "TABLE TIME TEMP", "0.0   300.0", "10.0  310.0", "20.0  320.0",
      "TABLE TEMP Re12", "300 1E5", "310 2E5",
      "TABLE FOO BAR", "1 2 3 4 5"};
  sv::TableLines.allocate(static_cast<int>(lines.size()));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) sv::TableLines(i + 1) = lines[i];
  p.TableLineCount = static_cast<int>(lines.size());
  sv::TableStore.TableFirstLine.allocate(3);
  sv::TableStore.TableRowCount.allocate(3);
  sv::TableStore.TableFirstLine(1) = 1;
  sv::TableStore.TableRowCount(1) = 3;
  sv::TableStore.TableFirstLine(2) = 5;
  sv::TableStore.TableRowCount(2) = 2;
  sv::TableStore.TableFirstLine(3) = 8;
  sv::TableStore.TableRowCount(3) = 1;
  sv::TableCount = 3;

  // None chosen.
  SHOW_PARAMETERS();
  EXPECT_EQ(Items(140, 1499),
            (std::vector<std::string>{" Select a table to view", "TABLE TIME TEMP", "TABLE TEMP Re12", "TABLE FOO BAR"}));
  EXPECT_EQ(Text(140, 1165), "The present case contains 3 table(s)");
  for (int id : {1419, 1259, 1260, 1501, 1502}) EXPECT_FALSE(Enabled(140, id));

  CurrentTable = 1;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1165), "Showing table number 1 out of 3 table(s)");
  EXPECT_EQ(Current(140, 1499), 2);
  EXPECT_EQ(Text(140, 1164), "TABLE\tTIME\tTEMP");
  EXPECT_EQ(TableHeadText, "time");
  EXPECT_EQ(Text(140, 1268), "Temperature table");
  EXPECT_EQ(Text(140, 1261), "with 3 entries");
  EXPECT_FALSE(Visible(140, 1274));
  EXPECT_EQ(Items(140, 1117), (std::vector<std::string>{"0.0\t300.0", "10.0\t310.0", "20.0\t320.0"}));
  EXPECT_TRUE(Enabled(140, 1502));
  EXPECT_TRUE(Visible(140, 1117));
  EXPECT_FALSE(Visible(140, 1023));

  CurrentTable = 2;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1165), "Showing table number 2 out of 3 table(s)");
  EXPECT_EQ(Current(140, 1499), 3);
  EXPECT_EQ(TableHeadText, "temp");
  EXPECT_EQ(Text(140, 1268), "Reaction table");

  CurrentTable = 3;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1268), "Unknown table type");
  EXPECT_TRUE(Visible(140, 1274));
  EXPECT_EQ(Items(140, 1117), std::vector<std::string>{"1\t2\t3\t"});  // three gaps used

  // Graph view.
  Tick(140, 1502, true);
  SHOW_PARAMETERS();
  EXPECT_TRUE(TableGraphView);
  EXPECT_FALSE(Visible(140, 1117));
  EXPECT_TRUE(Visible(140, 1023));
  EXPECT_TRUE(Visible(140, 1262));
  EXPECT_FALSE(Visible(140, 1422));
  Tick(140, 1501, true);

  // A table number past the end shows the last table.
  sv::TableCount = 2;
  CurrentTable = 4;
  SHOW_PARAMETERS();
  EXPECT_EQ(CurrentTable, 2);
  EXPECT_EQ(Text(140, 1165), "Showing table number 2 out of 2 table(s)");
}

// ---- Identification with the job controls ----

TEST_F(PageTransfer, JobListRecomputesStartTimes) {
  JobState.JobMode = true;
  JobState.JobOpen = true;
  JobState.JobCycles = 3;
  solvarion::ENSURE_JOBS(2);
  JobState.StepCount = 2;
  JobSteps.StepStartTimes(1) = 0.0;
  JobSteps.StepDurations(1) = 10.0;
  JobSteps.StepCaseFiles(1) = "case1.slc";
  JobSteps.StepStartTimes(2) = 5.0;
  JobSteps.StepDurations(2) = 20.0;
  JobSteps.StepCaseFiles(2) = "case2.slc";
  JobName = "/jobs/demo.slj";
  JobState.JobChanged = false;
  SHOW_PARAMETERS();
  EXPECT_TRUE(JobState.JobChanged);
  EXPECT_EQ(JobSteps.StepStartTimes(2), 10.0);
  EXPECT_EQ(Text(154, 1482), "Job file   *");
  EXPECT_EQ(Text(154, 1483), "/jobs/demo.slj");
  EXPECT_EQ(Items(154, 1479), (std::vector<std::string>{"Step\tT_start (sec)\tDuration (sec)\tCase file",
                                                         "  1\t0.0000000E+00\t1.0000000E+01\tcase1.slc",
                                                         "  2\t1.0000000E+01\t2.0000000E+01\tcase2.slc"}));
  EXPECT_EQ(Ctl(154, 1485).position, 3);
  EXPECT_TRUE(Visible(154, 1479));
  EXPECT_EQ(Text(101, 1154), "Job");
  EXPECT_EQ(Ctl(101, 1011).items[0], "Identification and Job Control");

  solvarion::ClearJob();
  SHOW_PARAMETERS();
  EXPECT_FALSE(Visible(154, 1479));
  EXPECT_EQ(Text(101, 1154), "Case");
  EXPECT_EQ(Ctl(101, 1011).items[0], "Identification");
}

// ---- Pictures of filled pages ----

TEST_F(PageTransfer, FilledPagesArePictured) {
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));
  const std::string folder = SOLVARION_APP_TEST_OUTPUT;
  for (auto [page, name] : {std::pair{105, "reaction_system"}, std::pair{109, "concentrations"},
                            std::pair{111, "integration_parameters"}, std::pair{118, "miscellaneous"},
                            std::pair{106, "irradiation"}, std::pair{143, "graphics_setup"}}) {
    DialogObject& d = Loaded(page);
    ASSERT_TRUE(DLGMODELESS(d, 5));
    SHOW_PARAMETERS();  // column stops need the window
    QWidget* w = d.window();
    ASSERT_NE(w, nullptr);
    w->resize(d.width, d.height);
    apptest::Spin(30);
    if (page == 105) {
      auto* list = qobject_cast<QListWidget*>(d.widget(1012));
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->count(), 73);
      EXPECT_EQ(ListColumnStops(d, 1012).size(), 2u);
    }
    const std::string png = folder + "/page_" + name + ".png";
    EXPECT_TRUE(w->grab().save(QString::fromStdString(png)));
    EXPECT_TRUE(std::filesystem::exists(png));
    DLGEXIT(d);
    apptest::Spin(5);
  }
}

TEST_F(PageTransfer, EveryListPageOfAFullCase) {
  ASSERT_TRUE(sv::LOADCASE(std::string(SOLVARION_TEST_DATA) + "/case/everything.slc", true));
  EXPECT_FALSE(sv::CaseChanged);  // the refresh changes nothing the user has to save
  EXPECT_EQ(Items(142, 1120), std::vector<std::string>{"d(X)/dt\t= -0.01*X+KX*1E-6"});
  EXPECT_EQ(Items(141, 1121), (std::vector<std::string>{"#K1=\t 1.5000000000000000E+03\t! rate constant",
                                                         "#K2=\t 2.5000000000000000E+00"}));
  EXPECT_EQ(Items(138, 1113), std::vector<std::string>{"<KX\t=   2*A ! twice A"});
  EXPECT_EQ(Items(105, 1012).front(), "Re1:A+B=C\tA=1.5E3   \t!  second order");
  // A maximum step of the case's own.
  EXPECT_EQ(Text(111, 1026), "5.00000E+00");
  EXPECT_TRUE(Visible(111, 1026));
  EXPECT_TRUE(Visible(111, 1043));
  EXPECT_FALSE(Visible(111, 1323));
  EXPECT_EQ(Items(117, 1073), std::vector<std::string>{"C"});
  EXPECT_EQ(Text(117, 1158), "Show derivatives of");
  EXPECT_TRUE(Visible(117, 1132));
  EXPECT_FALSE(Enabled(117, 1133));
  // A data file in the case's own folder is named relative to it.
  EXPECT_EQ(Items(143, 1155), std::vector<std::string>{"DF1:\t.\\everything.csv\t! measured C"});
  EXPECT_EQ(Items(143, 1063), (std::vector<std::string>{"PE1:\tA*1E3", "PE2:\tC*1E3  \t! product"}));
  EXPECT_EQ(CurrentPlot, 1);
  EXPECT_FALSE(Enabled(143, 1239));  // X is TIME
  for (int id : {1043, 1272, 1044, 30023}) EXPECT_TRUE(Enabled(143, id)) << id;
  EXPECT_FALSE(Enabled(143, 1045));  // only one plot command
  // The time-temperature table: no temperature field, the table listed.
  EXPECT_EQ(Current(118, 1088), 1);
  EXPECT_EQ(Text(118, 1066), "");
  EXPECT_EQ(Items(140, 1499), (std::vector<std::string>{" Select a table to view", "TABLE TIME TEMP"}));
  EXPECT_EQ(Text(140, 1165), "The present case contains 1 table(s)");
  CurrentTable = 1;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(140, 1165), "Showing the only table");
  EXPECT_EQ(Text(140, 1261), "with 3 entries");
  EXPECT_EQ(Items(140, 1117), (std::vector<std::string>{"0\t298", "50\t300", "100\t302"}));

  // The page shows "d(X)/dt"; the line is written back as the case wrote it
  // (a run echoes it, and a save must not change the report).
  EXPECT_EQ(Items(142, 1120)[0].rfind("d(X)/dt\t=", 0), 0u) << Items(142, 1120)[0];
  EXPECT_EQ(sv::ExchangeLines(1).rfind("D(X)/DT=", 0), 0u);
  auto dir = apptest::TempDir("pages_full");
  const auto saved = dir / "everything.slc";
  ASSERT_TRUE(sv::SAVECASE(saved.string()));
  std::ifstream in(saved);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("D(X)/DT="), std::string::npos) << text;
  EXPECT_NE(text.find("HMAX"), std::string::npos);
}

// ---- Saving through the pages ----

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FileLines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

// The report without the lines that name the file, the date or the time used.
std::vector<std::string> ComparableReport(const std::string& report) {
  std::vector<std::string> out;
  for (const auto& l : FileLines(report))
    if (l.find("INPUT DATA FILE") == std::string::npos && l.find("DATE OF COMPUTATION") == std::string::npos &&
        l.find("CPU TIME") == std::string::npos && l.find("TIME USED") == std::string::npos)
      out.push_back(l);
  return out;
}

std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "line " + std::to_string(i + 1) + ": [" + a[i] + "] [" + b[i] + "]";
  return a.size() == b.size() ? "" : "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

}  // namespace

// Loading a case shows it on the pages; leaving the value pages and saving
// reads them back. Untouched pages must give the same case: the saved file
// runs to the same report, and a second load and save reproduce the file.
TEST_F(PageTransfer, UntouchedPagesSaveTheSameCase) {
  const fs::path cwd = fs::current_path();
  std::vector<fs::path> cases;
  for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA})
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".slc") cases.push_back(e.path());
  ASSERT_FALSE(cases.empty());
  int checked = 0;
  for (const auto& source : cases) {
    SCOPED_TRACE(source.string());
    const fs::path dir = apptest::TempDir("pages-roundtrip");
    for (const auto& e : fs::directory_iterator(source.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    const fs::path original = dir / source.filename();
    if (!sv::LOADCASE(original.string(), false)) continue;
    ++checked;
    for (int tab : {4, 12, 14}) {
      int refused = 0;
      SAVEPARAM(tab, refused);
    }
    Messages();
    const fs::path saved1 = dir / "saved1.slc", saved2 = dir / "saved2.slc";
    ASSERT_TRUE(sv::SAVECASE(saved1.string()));
    const sv::RunOutcome a = sv::RunCaseOnWorker(original.string());
    const sv::RunOutcome b = sv::RunCaseOnWorker(saved1.string());
    EXPECT_EQ(a.completed, b.completed);
    EXPECT_EQ(FirstDifference(ComparableReport(a.reportPath), ComparableReport(b.reportPath)), "");
    ASSERT_TRUE(sv::LOADCASE(saved1.string(), false));
    ASSERT_TRUE(sv::SAVECASE(saved2.string()));
    EXPECT_EQ(FirstDifference(FileLines(saved1), FileLines(saved2)), "");
  }
  EXPECT_GT(checked, 0);
  fs::current_path(cwd);
}

// A value with more digits than its field shows keeps them when the page is
// left and the case saved without the field being changed; a typed value
// replaces it.
TEST_F(PageTransfer, UntouchedFieldsKeepEveryDigit) {
  const fs::path dir = apptest::TempDir("pages-digits");
  const fs::path path = dir / "digits.slc";
  std::ofstream(path) << "$INTEGRATION\nTSTART=1.23456789012\nTEND=987.654321012\nEPS=1.23456789E-7\n"
                         "FSTSTP=1.1111111111E-9\nHMAX=2.2222222222\n"
                         "$IRRADIATION\nTOTALDOSE=12.3456789\nNRR=2\nTTRAIN=33.3333333333\nRADTIME=4.44444444444\n"
                         "$MISCELL\nR=8.31446261815324\nTEMP=300.12\n$ENDDATA\n";
  const fs::path cwd = fs::current_path();
  ASSERT_TRUE(sv::LOADCASE(path.string(), false));
  auto& p = sv::RunParameters;
  const sv::RunParametersRecord before = p;
  for (int tab : {4, 12, 14}) {
    int refused = 0;
    SAVEPARAM(tab, refused);
    EXPECT_EQ(refused, 0) << tab;
  }
  GET_PARAMETERS();
  struct Value {
    const char* name;
    double now, then;
  };
  for (const Value& v : {Value{"TSTART", p.TSTART, before.TSTART}, {"TEND", p.TEND, before.TEND},
                         {"EPS", p.EPS, before.EPS}, {"FSTSTP", p.FSTSTP, before.FSTSTP},
                         {"HMAX", p.HMAX, before.HMAX}, {"TOTALDOSE", p.TOTALDOSE, before.TOTALDOSE},
                         {"TTRAIN", p.TTRAIN, before.TTRAIN}, {"RADTIME", p.RADTIME, before.RADTIME},
                         {"R", p.R, before.R}, {"TEMP", p.TEMP, before.TEMP}})
    EXPECT_EQ(v.now, v.then) << v.name;
  // A typed value is taken as typed; refreshing shows it and keeps it.
  Type(111, 1027, "5.0E+02");
  Type(106, 1053, "1.5");
  int refused = 0;
  SAVEPARAM(4, refused);
  SAVEPARAM(14, refused);
  EXPECT_EQ(p.TEND, 500.0);
  EXPECT_EQ(p.TOTALDOSE, 1.5);
  EXPECT_EQ(p.TSTART, before.TSTART);
  p.TEND = 1.0 / 3.0;
  SHOW_PARAMETERS();
  EXPECT_EQ(Text(111, 1027), "3.3333333E-01");
  GET_PARAMETERS();
  EXPECT_EQ(p.TEND, 1.0 / 3.0);
  fs::current_path(cwd);
}
