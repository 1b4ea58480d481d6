// The transfer between the case document and the tab pages: item forms, the
// refresh of every page from a loaded case, and page values back into the
// case through a save and a load.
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
#include "tests/app/page_transfer_fixture.h"

using namespace pagetest;

// ---- Item forms ----

TEST(PageItemForms, CommentsParametersAndColumns) {
  struct Row {
    std::string got, want;
  };
  std::string exchange1 = "D(A)/DT = K1*A";
  // Without a blank before it, "=" stands at position 8, and the two characters ahead of it are D
  // and T, giving "dt". In exchange1 they are T and the blank, so only the T changes and "Dt"
  // remains.
  std::string exchange2 = "D(X)/DT=A*B ! c";
  // ExchangeItem also changes its argument, so the strings cannot be const, and both calls must
  // run before the table copies exchange1 and exchange2 to check the changed text.
  const std::string item1 = ExchangeItem(exchange1);
  const std::string item2 = ExchangeItem(exchange2);
  // Tabs mark the columns of an item. A "!" or ";" at the very start gets none, since nothing
  // stands before it. In ReactionItem a ";" becomes a tab even inside the comment, but a line
  // without ";" stays whole. For TABSPLIT a run of blanks counts as one delimiter, a tab in the
  // input turns into a blank when splitting at ";", and text without the delimiter gives an empty
  // string.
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
  // EXPECT rather than ASSERT, so one wrong form does not hide the rows after it.
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
}

// This test uses no fixture: it fills the program's shared lists by hand, with entries counted
// from 1, and has to release them itself at the end.
TEST(PageItemForms, SymbolsRefreshablesAndNuclearReactions) {
  sv::SymbolNames.allocate(2);
  sv::SymbolValues.allocate(2);
  sv::SymbolComments.allocate(2);
  sv::SymbolNames(1) = "NAME";
  sv::SymbolValues(1) = 1.0;
  sv::SymbolNames(2) = "K2";
  sv::SymbolValues(2) = -2.5;
  // Only the second symbol gets a comment, so the first item must end right after its value,
  // without a tab or "!".
  sv::SymbolComments(2) = "rate";
  // A positive value keeps a blank where the minus sign would stand, so both numbers have the same
  // width.
  EXPECT_EQ(SymbolItem(1), "#NAME=\t 1.0000000000000000E+00");
  EXPECT_EQ(SymbolItem(2), "#K2=\t-2.5000000000000000E+00\t! rate");

  sv::RPNames.allocate(1);
  sv::RPLines.allocate(1);
  sv::RPNames(1) = "DR";
  // The trailing blanks must not reach the item, while the comment stays in it.
  sv::RPLines(1) = "2*A ! twice   ";
  EXPECT_EQ(RefreshableItem(1), "<DR\t=   2*A ! twice");

  sv::ActivityLines.allocate(1);
  sv::RunParameters.ActivityCount = sv::RunParameters.ActivityLineCount = 1;
  // The initial activity is found through the isotope left of "=". NR1 starts from Sr90, which has
  // this line, and gets 1.0E6 without the comment; NR2 starts from Y90, which has none, and gets
  // the message text in place of a number.
  sv::ActivityLines(1) = "ACTIVITY(Sr90)=1.0E6 ! start";
  EXPECT_EQ(NuclearReactionItem("NR1:Sr90=Y90;K=7.6E-10;DB=1E-4"),
            "NR1:Sr90=Y90\tK=7.6E-10\tDB=1E-4\tInitial activity= 1.0E6");
  EXPECT_EQ(NuclearReactionItem("NR2:Y90=Zr90;K=3E-6"), "NR2:Y90=Zr90\tK=3E-6\tInitial activity= mother isotope not ide");
  // Without this the symbols and activities set above would still be there for the next test in
  // the same process.
  sv::CLEANUP();
  sv::ReleaseWindowCaseLists();
}

// ---- A case shown on the pages ----

TEST_F(PageTransfer, ExampleCaseIsShownOnEveryPage) {
  // LOADCASE itself refreshes the pages: no SHOW_PARAMETERS call stands between it and the checks.
  // ASSERT, because every check below needs the loaded case.
  ASSERT_TRUE(sv::LOADCASE(Example("water-gamma-steady.slc"), true));

  // Integration Parameters.
  EXPECT_EQ(Text(111, 1024), "1.00000E-06");
  // Values are compared as shown text, so the number format is tested too: a 300 s end time reads
  // 3.0000000E+02 here, but the total dose on page 106 has five decimals, 3.00000E+02.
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
  // ASSERT guards the indexing below: with fewer entries yields[5] would read past the end.
  ASSERT_EQ(yields.size(), 6u);
  EXPECT_EQ(yields[0], "G(e[-])=2.6");
  EXPECT_EQ(yields[5], "G(H[+])=2.6");

  // Concentrations and reactions.
  EXPECT_EQ(Items(109, 1017), (std::vector<std::string>{"CON(H2O)=55.56", "CON(H[+])=1.0E-7", "CON(OH[-])=1.0E-7"}));
  const auto reactions = Items(105, 1012);
  ASSERT_EQ(reactions.size(), 73u);
  EXPECT_EQ(reactions[0], "Re1:H[+]+OH[-]=H2O\tA=1.4E11");
  // Reaction n stands at index n - 1. This one has both separators: the ";" became the tab before
  // "A=19", and another tab was put before the "!".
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
  // Without a user conversion factor the value stands in the text 1511 and the field 1069 is
  // hidden; the isotope case below shows the reverse.
  EXPECT_EQ(Text(118, 1511), "1.036427E-07 Gy");
  EXPECT_EQ(Current(118, 1507), 1);
  EXPECT_FALSE(Visible(118, 1069));
  EXPECT_FALSE(Visible(118, 1070));
  EXPECT_EQ(Items(118, 1095), (std::vector<std::string>{"e[-]", "OH", "H"}));
  EXPECT_EQ(Text(118, 1066), "298.15");

  // Graphics Setup: plot expressions and two plot commands, the first shown.
  EXPECT_EQ(Items(143, 1063), (std::vector<std::string>{"PE1:\tH2", "PE2:\tH2O2", "PE3:\te[-]", "PE4:\tO2"}));
  EXPECT_TRUE(Enabled(143, 1043));
  EXPECT_TRUE(Enabled(143, 1044));
  EXPECT_TRUE(Enabled(143, 1045));
  EXPECT_TRUE(Enabled(143, 1220));
  EXPECT_EQ(CurrentPlot, 1);

  // Identification and the main window's labels.
  EXPECT_EQ(Text(101, 1038), " Deaerated pure water under a steady gamma dose rate of 1 Gy/s for 300 s:");
  // A search with rfind from position 0 can only match at the very start, so this tests that the
  // text begins with the title. Page 154 holds the whole identification with CR LF between its
  // lines, the main window one line of it.
  EXPECT_EQ(Text(154, 1048).rfind(" Deaerated pure water", 0), 0u);
  EXPECT_NE(Text(154, 1048).find("hence UNBAL below.\r\n"), std::string::npos);
  EXPECT_EQ(Text(101, 1099), "Case file");
  EXPECT_EQ(Text(101, 1052), "Dated");
  // Compared with the program's own value, since the date depends on the file on the machine
  // running the test.
  EXPECT_EQ(Text(101, 1007), sv::CaseFileDate);
  EXPECT_EQ(Text(101, 1154), "Case");
  EXPECT_EQ(Text(140, 1165), " No tables available");

  // The empty pages say so.
  EXPECT_EQ(Items(142, 1120), std::vector<std::string>{"- no exchange equations -"});
  EXPECT_EQ(Items(141, 1121), std::vector<std::string>{"- no symbolic constants -"});
  EXPECT_EQ(Items(138, 1113), std::vector<std::string>{"- no refreshable parameters -"});
  // The yield table keeps its header line even without isotope yields, so its size is the number
  // of species plus one.
  EXPECT_EQ(Items(137, 1109), std::vector<std::string>{"Species\t    A\t    B\t    G\t    N"});
  EXPECT_EQ(Text(137, 1170), "Add from file");
  EXPECT_EQ(Text(145, 1157), "Add all");
}

TEST_F(PageTransfer, IsotopeCaseFillsTheIsotopesPage) {
  ASSERT_TRUE(sv::LOADCASE(Example("isotope-decay-chain.slc"), true));
  EXPECT_EQ(Current(137, 1112), 1);  // DECAYPRINT
  const auto reactions = Items(137, 1108);
  ASSERT_EQ(reactions.size(), 2u);
  // Only the activity column is tested; the whole item is printed when the check fails.
  EXPECT_NE(reactions[0].find("\tInitial activity= 1.0E6"), std::string::npos) << reactions[0];
  EXPECT_NE(reactions[1].find("\tInitial activity= 2.0E5"), std::string::npos) << reactions[1];
  EXPECT_EQ(Items(137, 1110), std::vector<std::string>{"DOSERATEB(Sr90, Y90)"});
  const auto yields = Items(137, 1109);
  ASSERT_EQ(yields.size(), 7u);  // header and the six species with a B yield
  EXPECT_EQ(yields[0], "Species\t    A\t    B\t    G\t    N");
  bool found = false;
  // The species may stand in any row, so the loop looks for the full line. A dash fills each
  // column without a yield; here only B has one, 2.6.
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
  // Item 2 is "Numerical" in the list filled by SetUp, and the same number must arrive in JT.
  DLGPUTINT(Loaded(111), 1119, 2, dlg_current);
  int refused = 0;
  // The first argument picks the page that is read: 4 takes the fields of page 111, 14 those of
  // page 106 and 12 those of page 118. The refused count stays 0 when the values are accepted.
  SAVEPARAM(4, refused);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(sv::RunParameters.TEND, 600.0);
  EXPECT_EQ(sv::RunParameters.EPS, 1e-7);
  EXPECT_EQ(sv::RunParameters.TSTART, 1.5);
  EXPECT_EQ(sv::RunParameters.JT, 2);

  Type(106, 1053, "450");
  Type(106, 1034, "400");
  // With one pulse this field is disabled for the user, but the dialog layer still writes to it;
  // it gets the same 400 as the duration.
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
  // The example has this box ticked, so clearing it tests the way from on to off, while the two
  // ticks above test off to on.
  Tick(118, 1091, false);
  // Nothing typed so far may have raised a message; the call also empties the port before the
  // save.
  EXPECT_TRUE(Messages().empty());

  // The changed case goes into a temporary folder, so the example file stays as the other tests
  // expect it.
  auto dir = apptest::TempDir("pages");
  const std::string saved = (dir / "changed.slc").string();
  ASSERT_TRUE(sv::SAVECASE(saved));
  // These fields can be checked only now, because SAVECASE is what moves them from the pages into
  // RunParameters.
  EXPECT_EQ(sv::RunParameters.PRINTS, 60);
  EXPECT_EQ(sv::RunParameters.DIG, 7);
  EXPECT_TRUE(sv::RunParameters.DIFFEQ);
  EXPECT_TRUE(sv::RunParameters.NEGTEST);
  EXPECT_FALSE(sv::RunParameters.UNBAL);

  // A fresh document from the file shows the changed values.
  EmptyCase();
  // Proves that the pages were really reset: the 600 found after the load can then come only from
  // the file, not from the text typed earlier.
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
  // The typed 310.5 comes back with five decimals, so the comparison is with the shown form and
  // not the typed one.
  EXPECT_EQ(Text(118, 1066), "310.50000");
  // The case lists came through unchanged.
  EXPECT_EQ(Items(105, 1012).size(), 73u);
  // The counts are the ones ExampleCaseIsShownOnEveryPage finds for the same example; the item
  // texts are not compared again.
  EXPECT_EQ(Items(109, 1017).size(), 3u);
  EXPECT_EQ(Items(106, 1018).size(), 6u);
  EXPECT_EQ(Items(117, 1125).size(), 10u);
  EXPECT_EQ(Items(118, 1095).size(), 3u);
}

