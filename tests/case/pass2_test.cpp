// The second pass: the reaction system check, exchange equations and names,
// the working lists, plot and SSD commands, isotopes, and the settled units.
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using CasePass2 = CaseFixture;

// A and B are each consumed by one line and formed by the other, so a test that starts with this
// text has exactly two chemical species, and exchange species are numbered from 3. The text has no
// $ENDDATA: the caller adds its own sections and closes the case.
const std::string Balanced = "$CHEMICAL\nRE1: A = B ; A=1\nRE2: B = A ; A=1\n";

// A line starting with "!" is never translated, so the broken text of RE2 raises no error, yet it
// still counts as a reaction line and keeps its number. The species A, B and C come from RE1 and
// RE3 alone.
TEST_F(CasePass2, DisabledReactionsTakeNoPartButStayInTheCase) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: A = B ; A=1\n!RE2: A + + = ; broken\nRE3: B = C ; A=1\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.ReactionLineCount, 3);
  EXPECT_EQ(ReactionLines(2), "!RE2: A + + = ; broken");
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 3);
  EXPECT_FALSE(UnbalancedSystem);
  ASSERT_EQ(ReactionCount, 3);
  // An active line enters the working list without its blanks; a disabled one keeps them and only
  // has RE turned into Re.
  EXPECT_EQ(ReactionList(1), "Re1:A=B;A=1");
  EXPECT_EQ(ReactionList(2), "!Re2: A + + = ; broken");
}

// The block has at least three log lines: the reaction without blanks follows the first one, and
// the line after it ends in the caret that marks a place in it.
TEST_F(CasePass2, TranslationErrorBecomesAnErrorBlockInTheLog) {
  EXPECT_FALSE(Load("$CHEMICAL\nRE1: A = B ; A=1\nRE2: A + = B ; A=1\n$ENDDATA\n", false));
  ASSERT_GE(Log().size(), 3u);
  EXPECT_EQ(Log()[1], "RE2:A+=B;A=1");
  EXPECT_EQ(Log()[2].back(), '^');
  // A line that failed to translate also leaves the case marked as changed.
  EXPECT_TRUE(CaseChanged);
  EXPECT_GE(InputErrorCount, 1);
}

// RE1 makes A and B equal in mass, so B = A + C would leave nothing for C. The flag records this,
// but the load succeeds and the log stays empty.
TEST_F(CasePass2, UnbalancedSystemIsNotAnError) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: A = B ; A=1\nRE2: B = A + C ; A=1\n$ENDDATA\n"));
  EXPECT_TRUE(UnbalancedSystem);
  EXPECT_TRUE(Log().empty());
}

// X is named twice, once with a capital D and DT and once in small letters, and is added once. A
// is already a chemical species and adds nothing, so the count goes from 2 to 3.
TEST_F(CasePass2, ExchangeSpeciesAreAddedOnce) {
  ASSERT_TRUE(Load(Balanced + "$EXCHANGE\nD(X)/DT=-1\nd(X)/dt=-2\nD(A)/DT=0\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 2);
  EXPECT_EQ(RunParameters.SpeciesCount, 3);
  EXPECT_EQ(SpeciesNames(3), "X");
  EXPECT_EQ(RunParameters.UnknownCount, 3);
}

// Each finding takes two log lines, the message and then the text it concerns, so four lines stand
// for two errors. X occurs in no reaction: it clashes with the parameter <X only because the
// rejected equation still names it.
TEST_F(CasePass2, ExchangeAndParameterNameFindings) {
  Load(Balanced + "$EXCHANGE\nD(X)/DX=-1\n$REFRESHABLE\n<X=1\n$ENDDATA\n", false);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Bad syntax in left-hand side of exchange equation:", "D(X)/DX=-1",
                                             "A species name cannot occur as an RP name:", "X"}));
  EXPECT_EQ(InputErrorCount, 2);
}

// The reaction fails, so the exchange step starts from whatever species count the translation left
// and must still find room for 30 new names.
TEST_F(CasePass2, ExchangeSpeciesAfterAFailedTranslationNeverWritePastTheList) {
  std::string text = "$CHEMICAL\nRE1: A + = B ; A=1\n$EXCHANGE\n";
  for (int i = 1; i <= 30; ++i) text += "D(X" + std::to_string(i) + ")/DT=-1\n";
  EXPECT_FALSE(Load(text + "$ENDDATA\n", false));
  // The total is compared with the chemical count, not with a fixed number, because the test does
  // not settle how many species a failed translation leaves.
  EXPECT_EQ(RunParameters.SpeciesCount, RunParameters.ChemicalSpeciesCount + 30);
  EXPECT_EQ(Trim(SpeciesNames(RunParameters.SpeciesCount)), "X30");
}

// Each flag says that its value was not given: HMAX alone leaves the first step automatic and the
// largest step finite, and FSTSTP alone gives the reverse.
TEST_F(CasePass2, StepFlagsFollowTheCaseValues) {
  ASSERT_TRUE(Load("$INTEGRATION\nHMAX=1E-9\n$ENDDATA\n"));
  EXPECT_TRUE(FirstStepAuto);
  EXPECT_FALSE(MaxStepInfinite);
  // A first step of 0 is refused as the run refuses it: the step stays
  // automatic and the line is kept as written.
  EXPECT_FALSE(Load("$INTEGRATION\nFSTSTP=0\nHMAX=1E-9\n$ENDDATA\n", false));
  EXPECT_TRUE(FirstStepAuto);
  EXPECT_FALSE(MaxStepInfinite);
  const auto saved = Saved();
  EXPECT_NE(std::find(saved.begin(), saved.end(), "FSTSTP=0"), saved.end());
  ASSERT_TRUE(Load("$INTEGRATION\nFSTSTP=1E-9\n$ENDDATA\n"));
  EXPECT_FALSE(FirstStepAuto);
  EXPECT_TRUE(MaxStepInfinite);
}

// The number in a line is its position in the list, so RE2 and RE5 give a count of 5 with empty
// entries between them. When a number is repeated the later line stands: PE4 ends as B.
TEST_F(CasePass2, NumberedWorkingLists) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE2: A = B ; A=1\nRE5: B = A ; A=1\n"
                   "$GRAPHICS\nPE4: A\nPE4: B\nPLOT(TIME;PE4)\n$ENDDATA\n"));
  ASSERT_EQ(ReactionCount, 5);
  EXPECT_EQ(ReactionList(1), "");
  EXPECT_EQ(ReactionList(2), "Re2:A=B;A=1");
  EXPECT_EQ(ReactionList(5), "Re5:B=A;A=1");
  ASSERT_EQ(PlotExpressionCount, 4);
  EXPECT_EQ(PlotExpressionList(4), "PE4:B");
  // RE9x and RE have no usable number, so neither takes an entry and the count stays at 2 instead
  // of rising to 9.
  Load("$CHEMICAL\nRE2: A = B ; A=1\nRE9x: A = B ; A=1\nRE: B = A\n$ENDDATA\n", false);
  EXPECT_EQ(ReactionCount, 2);
}

// The lists are indexed from 1. Lines numbered 0 or -1 are left out of them, so all three counts
// stay 0.
TEST_F(CasePass2, NumbersBelowOneNeverIndexTheLists) {
  Load("$CHEMICAL\nRE0: A = B ; A=1\nRE-1: A = B ; A=1\n$GRAPHICS\nPE0: A\nDF0: \"x.csv\"\n$ENDDATA\n", false);
  EXPECT_EQ(ReactionCount, 0);
  EXPECT_EQ(PlotExpressionCount, 0);
  EXPECT_EQ(DataFileCount, 0);
}

TEST_F(CasePass2, DataFileList) {
  // The name holds a blank and a "!", so the reader must take everything between the quotes as the
  // name and look for the comment only after the closing quote.
  WriteText(dir_ / "my data!.csv", "t;c\n1;2\n2;3\n");
  WriteText(dir_ / "plain.csv", "t;c\n1;2\n");
  // With a heading line and no rows, this file has no data to plot and is the one the load
  // excludes.
  WriteText(dir_ / "empty.csv", "t;c\n");
  ASSERT_TRUE(Load("$GRAPHICS\nDF1: \"my data!.csv\" ! quoted\nDF3: \"plain.csv\" ! bare\nDF4: \"empty.csv\"\n"
                   "DF5: \"missing.csv\"\nPE1: A\nPLOT(TIME;PE1)\n$ENDDATA\n"));
  // The count is the highest DF number, not the number of files: DF2 is not given and DF4 is
  // excluded, and both leave an empty entry so that DF5 keeps its place.
  ASSERT_EQ(DataFileCount, 5);
  EXPECT_EQ(DataFileList.EntryLine(1), "DF1:.\\my data!.csv");
  // Files in the case's folder are named relative to it.
  EXPECT_EQ(DataFileList.FileName(1), ".\\my data!.csv");
  EXPECT_EQ(DataFileList.Comment(1), "quoted");
  // The heading line is not counted: three lines of text give two rows.
  EXPECT_EQ(DataFileList.RowCount(1), 2);
  EXPECT_EQ(DataFileList.EntryLine(2), "");
  EXPECT_EQ(DataFileList.FileName(3), ".\\plain.csv");
  EXPECT_EQ(DataFileList.Comment(3), "bare");
  EXPECT_EQ(DataFileList.EntryLine(4), "");
  // A file that cannot be opened is named by a message and keeps its entry
  // (the commands that use it stay), without rows until it is found again.
  EXPECT_EQ(DataFileList.EntryLine(5), "DF5:.\\missing.csv");
  EXPECT_EQ(DataFileList.RowCount(5), 0);
  // The message names the file by its real path, not the stored form.
  EXPECT_TRUE(Shown("Unable to open datafile: " + (dir_ / "missing.csv").string() + "\rCheck Graphics Setup"));
  EXPECT_TRUE(Shown("The datafile DF4: \"empty.csv\"\rcontains no useful data - it is excluded"));
  EXPECT_TRUE(CaseChanged);
  // Excluded files keep their lines for the next save.
  EXPECT_EQ(UnplacedGraphicsLines, (std::vector<std::string>{"DF4: \"empty.csv\""}));
}

// Without PLOT lines, PLONPA sets how many expressions share a plot: nine at 4 per plot give 4, 4
// and 1, so three commands. OUTTYPE=2 adds YLOG to each command. A case with neither line gets no
// default commands.
TEST_F(CasePass2, DefaultPlotCommands) {
  std::string pes;
  for (int i = 1; i <= 9; ++i) pes += "PE" + std::to_string(i) + ": A\n";
  ASSERT_TRUE(Load("$GRAPHICS\n" + pes + "PLONPA=4\nOUTTYPE=1\n$ENDDATA\n"));
  ASSERT_EQ(RunParameters.PlotCommandCount, 3);
  EXPECT_EQ(PlotCommandList(1), "PLOT (TIME;   PE1,   PE2,   PE3,   PE4)");
  EXPECT_EQ(PlotCommandList(3), "PLOT (TIME;   PE9)");
  EXPECT_EQ(PlonpaValue, 4);
  ASSERT_TRUE(Load("$GRAPHICS\nPE1: A\nPE2: B\nPE3: C\nPLONPA=2\nOUTTYPE=2\n$ENDDATA\n"));
  ASSERT_EQ(RunParameters.PlotCommandCount, 2);
  EXPECT_EQ(PlotCommandList(1), "PLOT (TIME;   PE1,   PE2:   YLOG)");
  EXPECT_EQ(PlotCommandList(2), "PLOT (TIME;   PE3:   YLOG)");
  ASSERT_TRUE(Load("$GRAPHICS\nPE1: A\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.PlotCommandCount, 0);
}

// An accepted command is stored in capitals and without blanks, but its comment stays as written.
// DF3 and PE9 are not defined, so their commands are named in a message and left out of the count.
TEST_F(CasePass2, SsdCommands) {
  WriteText(dir_ / "d.csv", "t;c\n1;2\n");
  ASSERT_TRUE(Load("$GRAPHICS\nPE2: A\nDF12: \"d.csv\"\nPLOT(TIME;PE2)\n"
                   "SSD(DF1,PE2) ! first\nssd( DF12 , PE2 )\nSSD(DF3,PE2)\nSSD(DF12,PE9)\n$ENDDATA\n"));
  ASSERT_EQ(RunParameters.SSDCommandCount, 2);
  EXPECT_EQ(SSDCommands(1), "SSD(DF1,PE2) ! first");
  EXPECT_EQ(SSDCommands(2), "SSD(DF12,PE2)");
  EXPECT_TRUE(Shown("Bad SSD command: SSD(DF3,PE2)"));
  EXPECT_TRUE(Shown("Bad SSD command: SSD(DF12,PE9)"));
}

TEST_F(CasePass2, IsotopeYields) {
  Load("$CHEMICAL\nRE1: OH = P ; A=1\n$REFRESHABLE\n<K1=1\n$EXCHANGE\nD(Y)/DT=0\n$ISOTOPES\n"
       "GA(OH)=2.7\nGB(OH)=<K1\nGG(OH)=-1.5\nga(P)=1\nGA(OH)=3.0\nGN(Y)=1\nGB(P)=<K9\nGG(P)=abc\n"
       "$ENDDATA\n",
       false);
  // The first index is the kind of yield (A, B, G, N as 1 to 4), the second the species number,
  // here OH 1, P 2 and Y 3. Index 0 means that G holds a number, a positive Index is the position
  // of a refreshable parameter, and -1 means that no yield is set.
  EXPECT_EQ(IsotopeGTable(1, 1).Index, 0);
  // The later GA(OH)=3.0 is refused as a repeat and does not overwrite the first value.
  EXPECT_EQ(IsotopeGTable(1, 1).G, 2.7);
  EXPECT_EQ(IsotopeGTable(2, 1).Index, 1);
  EXPECT_EQ(IsotopeGTable(3, 1).G, -1.5);
  EXPECT_EQ(IsotopeGTable(1, 2).G, 1.0);
  EXPECT_EQ(IsotopeGTable(3, 2).Index, -1);
  EXPECT_EQ(IsotopeGNames(1), "A(OH)");
  // The names keep their letter case. ga(P) is the fourth yield line but the third name, so not
  // every yield line takes a place in this list.
  EXPECT_EQ(IsotopeGNames(3), "a(P)");
  // A species of an exchange equation takes its yield, as the run gives it.
  EXPECT_EQ(IsotopeGTable(4, 3).Index, 0);
  EXPECT_EQ(IsotopeGTable(4, 3).G, 1.0);
  const std::vector<std::string> findings = {
      "ISOTOPE ERROR: REPEATED INPUT:", " - in line: GA(OH)=3.0",
      "ISOTOPE ERROR: G-VALUE SET EQUAL TO UNKNOWN RP:", " - in line: GB(P)=<K9",
      "ISOTOPE ERROR: INVALID NUMBER:", " - in line: GG(P)=abc"};
  EXPECT_EQ(Log(), findings);
  // ErrorText holds the message of the last finding only; the log holds all three.
  EXPECT_EQ(ErrorText, "ISOTOPE ERROR: INVALID NUMBER:");
}

// RADTIME without NRR means one pulse, and TTRAIN takes the value of RADTIME; with NRR=3 given,
// TTRAIN stays 0. Isotopes are numbered in the order they first appear, so Th234, a product in NR1
// and a reactant in NR2, is listed once.
TEST_F(CasePass2, PulsesNuclearReactionsAndIsotopeNames) {
  ASSERT_TRUE(Load("$IRRADIATION\nRADTIME=10\n$ISOTOPES\nNR1: U238 = Th234 ;K=1\nNR2: Th234 = Pa234 ;K=2\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.NRR, 1);
  EXPECT_EQ(RunParameters.TTRAIN, 10.0);
  ASSERT_EQ(RunParameters.IsotopeCount, 3);
  EXPECT_EQ(IsotopeNames(1), "U238");
  EXPECT_EQ(IsotopeNames(3), "Pa234");
  ASSERT_TRUE(Load("$IRRADIATION\nRADTIME=10\nNRR=3\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.NRR, 3);
  EXPECT_EQ(RunParameters.TTRAIN, 0.0);
  // NR1 lacks the ";" before K=1 and is logged without its blanks.
  EXPECT_FALSE(Load("$ISOTOPES\nNR1: U238 = Th234 K=1\nNR2: U=Th;K=1\nNR3: a=b:c;K=1\n$ENDDATA\n", false));
  EXPECT_EQ(Log(), (std::vector<std::string>{"Syntax error in Nuclear reaction:", "NR1:U238=Th234K=1"}));
}

// ADD_INA updates the capacity it is passed, so the same variable must go through every call.
// Starting from -1, twelve names end at room for 20. Leading blanks are dropped, and adding I3
// again changes neither count.
TEST_F(CasePass2, IsotopeNameListGrowsByTen) {
  RunParameters.IsotopeCount = 0;
  IsotopeNames.release();
  int capacity = -1;
  for (int i = 1; i <= 12; ++i) ADD_INA(capacity, "  I" + std::to_string(i));
  ADD_INA(capacity, "I3");
  EXPECT_EQ(RunParameters.IsotopeCount, 12);
  EXPECT_EQ(capacity, 20);
  EXPECT_EQ(IsotopeNames(1), "I1");
  EXPECT_EQ(IsotopeNames(12), "I12");
}

TEST_F(CasePass2, SettledOutputAndUnits) {
  // The format follows from DIG: DIG-1 decimals and a width of DIG+6, so 12 gives ES18.11 and 5
  // gives ES11.04. Names in PRINTONLY_RP are stored with a leading "<".
  ASSERT_TRUE(Load("$OUTPUTCONTROL\nDIG=12\nPRINTONLY_RP(K1,K2)\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.NumberFormat, "ES18.11");
  EXPECT_EQ(PrintOnlyRPList(1), "<K1");
  EXPECT_EQ(PrintOnlyRPList(2), "<K2");
  // A case in krad stays in krad: the run reads TOTALDOSE, the isotopes'
  // dose rates and C in that unit, and a CONVERT= value stands as given.
  ASSERT_TRUE(Load("$IRRADIATION\nTOTALDOSE=5\n$MISCELLANEOUS\nDOSEUNIT=k\nCONVERT=2.5\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.TOTALDOSE, 5.0);
  EXPECT_EQ(RunParameters.CONVERT, 2.5);
  // The letter is held as a capital, while the saved line keeps the small k of the input.
  EXPECT_EQ(DoseUnitLetter, 'K');
  EXPECT_TRUE(messages_->shown.empty()) << messages_->shown.front();
  EXPECT_FALSE(CaseChanged);
  EXPECT_FALSE(ConvertDefault);
  const auto saved = Saved();
  EXPECT_NE(std::find(saved.begin(), saved.end(), "DOSEUNIT=k"), saved.end());
  EXPECT_NE(std::find(saved.begin(), saved.end(), "TOTALDOSE=5"), saved.end());
  EXPECT_NE(std::find(saved.begin(), saved.end(), "CONVERT=2.5"), saved.end());
  ASSERT_TRUE(Load("$OUTPUTCONTROL\nDIG=5\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.NumberFormat, "ES11.04");
  EXPECT_EQ(RunParameters.R, WindowGasConstant);
  EXPECT_EQ(RunParameters.CONVERT, WindowConvertDefault);
  EXPECT_TRUE(ConvertDefault);
}

TEST_F(CasePass2, AGasConstantOf0AndTemperatureWithTable) {
  EXPECT_FALSE(Load("$MISCELLANEOUS\nR=0\nTEMP=300\nTABLE TIME TEMP\n$TABULAR\nTABLE TIME TEMP\n0 300\n1 301\n$ENDDATA\n", false));
  // A gas constant of 0 is refused as the run refuses it, and kept as
  // written: never taken for none given.
  EXPECT_TRUE(Logged("R MUST BE POSITIVE:"));
  EXPECT_FALSE(Logged("R = <value> is missing - R Units set to Joule * K-1 * mol-1"));
  const auto saved = Saved();
  EXPECT_NE(std::find(saved.begin(), saved.end(), "R=0"), saved.end());
  EXPECT_TRUE(Logged("With TIMETEMP specified, TEMP must be unspecified"));
  EXPECT_TRUE(Shown("TIMETEMP and TEMP may not both be specified - TEMP is removed"));
  // In memory the default gas constant stands in for the refused one; only the saved line still
  // shows R=0.
  EXPECT_EQ(RunParameters.R, WindowGasConstant);
  EXPECT_EQ(RunParameters.TEMP, 0.0);
  // Two findings are logged, but the count is 1.
  EXPECT_EQ(InputErrorCount, 1);
}

// The first index is the kind of dose rate (A is 1, B is 2), the second the isotope number, U238
// being 1 and Th234 being 2. With two isotopes, XX in the first line is the second name and is
// reported; in the second line XX and YY are third and fourth and are not.
TEST_F(CasePass2, DoseRateSelection) {
  Load("$ISOTOPES\nNR1: U238 = Th234 ;K=1\nDOSERATEA(U238,XX)\nDOSERATEB(U238,Th234,XX,YY)\n$ENDDATA\n", false);
  EXPECT_TRUE(DoseRateSelection(1, 1));
  EXPECT_FALSE(DoseRateSelection(1, 2));
  EXPECT_TRUE(DoseRateSelection(2, 1));
  EXPECT_TRUE(DoseRateSelection(2, 2));
  // Only as many names as there are isotopes are looked at.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Undefined Isotope in line:", "DOSERATEA(U238,XX)"}));
}

// The failed reaction and the unknown isotope XX are found at different stages. Both add to the
// same counter, so the summary gives their sum, 2.
TEST_F(CasePass2, TwoFindingsOfDifferentStagesGiveOneSummary) {
  EXPECT_FALSE(Load("$CHEMICAL\nRE1: A + = B ; A=1\n$ISOTOPES\nNR1: U = Th ;K=1\nDOSERATEA(XX)\n$ENDDATA\n"));
  EXPECT_EQ(InputErrorCount, 2);
  EXPECT_TRUE(InputErrorsFound);
  EXPECT_TRUE(Shown("2 error(s) found in input\rAll the useable data are loaded\r"
                    "Corrections may be needed before analysis\rSee the log-file"));
}

}  // namespace
}  // namespace solvarion::casetest
