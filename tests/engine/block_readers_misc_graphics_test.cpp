// The block readers of the miscellaneous and graphics blocks: settings,
// conversions, ionic strength, heat capacities and plot commands.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/run_warnings.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/run/initglob.h"
#include "tests/engine/block_reader_fixture.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

// ---------------------------------------------------------------- $MISCELL

TEST_F(BlockReaderTest, MiscellaneousDefaultsAndReportLines) {
  // The fixture starts from a fresh record, so each test sets the balance flag it needs; when it
  // is false and the block has no UNBAL, DATAMISC ends in an error, as UnbalancedSystem shows.
  RunParameters.SystemBalanced = true;
  RunAbsent(DATAMISC, "$MISCELL", "$GRAPHIC", "PE1:A\n");  // no $MISCELL block
  EXPECT_FALSE(ErrorSet());
  // With no block at all the reader still sets the defaults: CONVERT gets the value that
  // DOSEUNIT=Gy also gives, and R stays 0 because nothing in this test calls for a gas constant.
  EXPECT_DOUBLE_EQ(RunParameters.CONVERT, 1.0364268652044064e-7);
  EXPECT_DOUBLE_EQ(RunParameters.R, 0.0);
  const auto report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0], "");
  EXPECT_EQ(report[1], " UNBALANCED REACTION SYSTEM NOT ALLOWED");
  EXPECT_EQ(report[2], " STATUS OF REACTION SYSTEM: BALANCED");
}

// The title is longer than the block's name on purpose: Run cuts it to its first 8 characters,
// "$MISCELL", before it becomes CurrentBlock.
TEST_F(BlockReaderTest, MiscellaneousSettings) {
  RunParameters.SystemBalanced = true;
  // The count must be set before the reader runs, since it is the room for HCV lines; with 2, a
  // third line would be refused.
  RunParameters.HCVLineCount = 2;
  // No R= line is given below, yet R is expected to be 8.314472, whereas the first test, without
  // activation energies, expects 0.
  ActivationEnergies.allocate(2);
  ActivationEnergies(2) = 12.5;
  Species({"A", "B"});
  RunBlock(DATAMISC, "$MISCELLANEOUS",
           "DOSEUNIT=krad\nNEGTEST\nTEMP=300\nHCV(A)=4.2\nHCV(B)=-1\nMAXCON(A,B)\nUNBAL\n");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const auto& rp = RunParameters;
  EXPECT_FALSE(rp.DOSEUNIT);
  // One krad is 10 Gy, so the factor is ten times the default: 1.0364e-7 becomes 1.0364e-6.
  // DOSEUNIT is false for krad and true for Gy.
  EXPECT_DOUBLE_EQ(rp.CONVERT, 1.0364268652044063e-6);
  EXPECT_DOUBLE_EQ(rp.R, 8.314472);
  EXPECT_TRUE(rp.NEGTEST);
  EXPECT_DOUBLE_EQ(rp.TEMP, 300.0);
  EXPECT_TRUE(rp.UNBAL);
  ASSERT_EQ(rp.MaxconCount, 2);
  EXPECT_EQ(MaxconList(2), "B");
  ASSERT_EQ(rp.HCVLineCount, 2);
  // DATAMISC only keeps the HCV lines; STOREHCV turns them into numbers placed by species index,
  // so it must run after the reader and needs the names set by Species.
  STOREHCV();
  EXPECT_FALSE(ErrorSet());
  EXPECT_DOUBLE_EQ(HeatCapacities(1), 4.2);
  EXPECT_DOUBLE_EQ(HeatCapacities(2), -1.0);
  const auto report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1], " UNBALANCED REACTION SYSTEM ALLOWED");
}

TEST_F(BlockReaderTest, ConvertByParameterAndExplicitValues) {
  RunParameters.SystemBalanced = true;
  RunBlock(DATAMISC, "$MISCELL", "CONVERT=<DOSEF\nR=1.987\nDOSEUNIT=Gy\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(ConvertUnitText, "DOSEF");
  EXPECT_DOUBLE_EQ(RunParameters.CONVERT, 1.0364268652044064e-7);
  EXPECT_DOUBLE_EQ(RunParameters.R, 1.987);
  EXPECT_TRUE(RunParameters.DOSEUNIT);

  // Only the record is renewed here. The report, the lists and ConvertUnitText carry over from the
  // first half, so nothing below checks them.
  RunParameters = RunParametersRecord{};
  RunParameters.SystemBalanced = true;
  ActivationEnergies.allocate(1);
  ActivationEnergies(1) = 1.0;
  RunBlock(DATAMISC, "$MISCELL", "CONVERT=2\nR=1.987\nDOSEUNIT=K\n");
  EXPECT_DOUBLE_EQ(RunParameters.CONVERT, 2.0);  // given: kept whatever the dose unit
  EXPECT_DOUBLE_EQ(RunParameters.R, 1.987);
}

// A CONVERT= beside a DOSEUNIT= is used as it stands: the report and the
// run's warnings (the log) say so; either alone says nothing.
TEST_F(BlockReaderTest, ConvertBesideDoseUnitIsReported) {
  struct Case {
    std::string body;
    bool warned;
    double convert;
  };
  // The two lines are given in either order and CONVERT is given once as a number and once as a
  // parameter, to show that neither affects the warning. With DOSEUNIT=K alone the factor follows
  // the unit.
  const std::vector<Case> cases = {
      {"CONVERT=2\nDOSEUNIT=K\n", true, 2.0},
      {"DOSEUNIT=G\nCONVERT=<DOSEF\n", true, 1.0364268652044064e-7},
      {"CONVERT=2\n", false, 2.0},
      {"DOSEUNIT=K\n", false, 1.0364268652044063e-6},
  };
  for (const Case& c : cases) {
    // GoogleTest has already run SetUp once for this test and runs TearDown once more at its end,
    // so both must bear being called twice in a row.
    SetUp();
    (void)TakeRunWarnings();
    RunParameters.SystemBalanced = true;
    RunBlock(DATAMISC, "$MISCELL", c.body);
    EXPECT_FALSE(ErrorSet()) << ErrorText;
    EXPECT_DOUBLE_EQ(RunParameters.CONVERT, c.convert) << c.body;
    const auto report = Report();
    const auto warnings = TakeRunWarnings();
    if (c.warned) {
      ASSERT_EQ(report.size(), 5u) << c.body;
      // The report splits the message over two lines, each with a leading blank, while the log
      // holds it as one string; a change of wording has to be made in both.
      EXPECT_EQ(report[3], " WARNING: CONVERT= AND DOSEUNIT= ARE BOTH GIVEN: THE CONVERSION FACTOR");
      EXPECT_EQ(report[4], " C IS THE ONE OF CONVERT=; DOSEUNIT= DOES NOT CHANGE IT");
      EXPECT_EQ(warnings, std::vector<std::string>{"WARNING: CONVERT= AND DOSEUNIT= ARE BOTH GIVEN: THE CONVERSION "
                                                   "FACTOR C IS THE ONE OF CONVERT=; DOSEUNIT= DOES NOT CHANGE IT"});
    } else {
      EXPECT_EQ(report.size(), 3u) << c.body;
      EXPECT_TRUE(warnings.empty()) << c.body;
    }
    TearDown();
  }
}

TEST_F(BlockReaderTest, MiscellaneousLines) {
  struct Case {
    std::string body, text, line;
  };
  // For duplicates and conflicts the line reported is the later one, as TEMP=310 after TEMP=300. A
  // refused MAXCON does not end the reading: in the case with R=0 after it, the later error
  // replaces the first.
  const std::vector<Case> cases = {
      {"CONVERT=<\n", "RP CONVERT NAME CANNOT BE BLANK:", "CONVERT=<"},
      {"CONVERT=2\nCONVERT=2\n", "DUPLICATE COMMAND:", "CONVERT=2"},
      {"CONVERT=0\n", "CONVERT MUST BE POSITIVE:", "CONVERT=0"},
      {"CONVERT=1,0364E-7\n", "INVALID NUMBER:", "CONVERT=1,0364E-7"},
      {"DOSEUNIT=X\n", "UNDEFINED OR MISPLACED COMMAND:", "DOSEUNIT=X"},
      {"DOSEUNIT=\n", "UNDEFINED OR MISPLACED COMMAND:", "DOSEUNIT="},
      {"DOSEUNIT=G\nDOSEUNIT=G\n", "DUPLICATE COMMAND:", "DOSEUNIT=G"},
      {"TEMP=300\nTABLETIMETEMP\n", "TEMP SETTING CONFLICTS WITH TABLE TIME TEMP", "TABLETIMETEMP"},
      {"TABLE TIME TEMP\nTEMP=300\n", "TEMP SETTING CONFLICTS WITH TABLE TIME TEMP", "TEMP=300"},
      {"TEMP=300\nTEMP=310\n", "DUPLICATE COMMAND:", "TEMP=310"},
      {"R=0\n", "R MUST BE POSITIVE:", "R=0"},
      {"R=-8.3\n", "R MUST BE POSITIVE:", "R=-8.3"},
      {"R=x\n", "INVALID NUMBER:", "R=x"},
      {"TEMP=0\n", "TEMP MUST BE POSITIVE:", "TEMP=0"},
      {"TEMP=-273\n", "TEMP MUST BE POSITIVE:", "TEMP=-273"},
      {"TEMP=3OO\n", "INVALID NUMBER:", "TEMP=3OO"},
      {"HCV(A)4\n", ")= EXPECTED IN:", "HCV(A)4"},
      {"HCV(A)=4\nHCV(A)=5\n", "DUPLICATE SPECIES IN:", "HCV(A)=5"},
      {"HCV(A)=4\nHCV(B)=5\nHCV(C)=6\n", "UNDEFINED OR MISPLACED COMMAND:", "HCV(C)=6"},
      {"NEGTEST\nNEGTEST\n", "DUPLICATE COMMAND:", "NEGTEST"},
      {"MAXCON(A)\nMAXCON(B)\n", "DUPLICATE COMMAND:", "MAXCON(B)"},
      {"MAXCON(A,A)\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:", "MAXCON(A,A)"},
      {"MAXCON(A,A)\nNEGTEST\nR=0\n", "R MUST BE POSITIVE:", "R=0"},
      {"PRESSURE=1\n", "UNDEFINED OR MISPLACED COMMAND:", "PRESSURE=1"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunParameters.SystemBalanced = true;
    // Room for two HCV lines: the repeated HCV(A) is refused as a duplicate, but HCV(C), the third
    // line, no longer fits and falls through to the undefined command.
    RunParameters.HCVLineCount = 2;
    RunParameters.ErrorColumn = 7;  // left as it is
    RunBlock(DATAMISC, "$MISCELL", c.body);
    ExpectError(c.text, c.line, 7);
    TearDown();
  }
}

// The balance is judged even when every line of the block is good, and the status line reaches the
// report although the run is refused. ErrorLine then holds the rest of the message, not a line of
// the case.
TEST_F(BlockReaderTest, UnbalancedSystem) {
  RunParameters.SystemBalanced = false;
  RunBlock(DATAMISC, "$MISCELL", "NEGTEST\n");
  ExpectError("STOICHIOMETRIC BALANCE FAILURE", " - CONTINUATION IS NOT ALLOWED");
  auto report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[2], " STATUS OF REACTION SYSTEM: UNBALANCED");

  // A new SetUp is needed because the error of the first half would otherwise fail the check
  // below, and its three report lines would be counted again.
  SetUp();
  RunParameters.SystemBalanced = false;
  RunBlock(DATAMISC, "$MISCELL", "UNBAL\n");
  EXPECT_FALSE(ErrorSet());
  report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1], " UNBALANCED REACTION SYSTEM ALLOWED");
  EXPECT_EQ(report[2], " STATUS OF REACTION SYSTEM: UNBALANCED");
}

// The molar masses of the ions, as symbolic constants #MM<species>.
void MolarMasses(const std::vector<std::string>& names) {
  // The names are stored without their leading "#", and the lists count from 1 while the vector
  // counts from 0. The values are not set, as these tests check just the names and the formula
  // texts.
  SymbolNames.allocate(static_cast<int>(names.size()));
  SymbolValues.allocate(static_cast<int>(names.size()));
  for (std::size_t k = 0; k < names.size(); ++k) SymbolNames(static_cast<int>(k) + 1) = names[k];
  RunParameters.SymbolCount = static_cast<int>(names.size());
}

TEST_F(BlockReaderTest, IonicStrengthParameters) {
  Species({"Na[+]", "SO4[--]", "H2O", "e[-]", "N2"});
  // Without the molar mass of every ion, the missing constants are named.
  MolarMasses({"MMSO4[--]"});
  // Two "<" lines plus the three parameters that IONIC adds make 5. DATAREFR runs first, so K1 and
  // K2 take places 1 and 2 and the ionic ones follow from 3.
  RunParameters.RPCount = 5;
  RunParameters.SystemBalanced = true;
  Open("$REFRESH\n<K1=1\n<K2=K1\n$MISCELL\nIONIC\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAMISC, "$MISCELL");
  EXPECT_EQ(ErrorText, "IONIC STRENGTH NEEDS THE MOLAR MASS OF EVERY ION AS A SYMBOLIC CONSTANT, MISSING:");
  // The missing constants are listed in species order with the "#" put back; H2O and N2 carry no
  // charge and are not asked for.
  EXPECT_EQ(ErrorLine, "#MMNa[+], #MMe[-]");

  SetUp();
  Species({"Na[+]", "SO4[--]", "H2O", "e[-]", "N2"});
  MolarMasses({"MMNa[+]", "MMSO4[--]", "MMe[-]"});
  RunParameters.RPCount = 5;  // two "<" lines and one IONIC line
  RunParameters.SystemBalanced = true;
  Open("$REFRESH\n<K1=1\n<K2=K1\n$MISCELL\nIONIC\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAMISC, "$MISCELL");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_TRUE(RunParameters.IONIC);
  ASSERT_EQ(RunParameters.RPCount, 5);
  EXPECT_EQ(RPNames(3), "ION");
  EXPECT_EQ(RPNames(4), "SIGMACi");
  EXPECT_EQ(RPNames(5), "SIGMAMiCi");
  // Ionic strength is half the sum of concentration times charge squared. The signs in the
  // brackets give the charge: SO4[--] has 2, hence the factor 4, while Na[+] and e[-] have 1 and
  // get none.
  EXPECT_EQ(RPCode(3).Text, "(Na[+]+4*SO4[--]+e[-])/2");
  EXPECT_EQ(RPCode(4).Text, "Na[+]+SO4[--]+e[-]");
  EXPECT_EQ(RPCode(5).Text, "MMNa[+]*Na[+]+MMSO4[--]*SO4[--]+MMe[-]*e[-]");
}

TEST_F(BlockReaderTest, IonicWithoutChargedSpecies) {
  Species({"A", "H2O"});
  RunParameters.RPCount = 3;
  RunParameters.SystemBalanced = true;
  Open("$REFRESH\n$MISCELL\nIONIC\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAMISC, "$MISCELL");
  EXPECT_EQ(ErrorText, "NO CHARGED SPECIES FOUND");
  // This comes to 5: the length is set even though the block is refused.
  EXPECT_EQ(RunParameters.IonicTextLength, -1 + 2 * 1 + 4);
}

TEST_F(BlockReaderTest, ParameterCountIsWhatWasStored) {
  // Pre-scan counted a "<" line and an IONIC line outside their blocks.
  RunParameters.RPCount = 6;
  RunParameters.SystemBalanced = true;
  Species({"OH[-]"});
  MolarMasses({"MMOH[-]"});
  // The rows "<Z=1" and IONIC under $TABULAR must not be taken, as each reader keeps to its own
  // block. That leaves K and the three ionic parameters, 4 instead of the 6 counted.
  Open("$TABULAR\nTABLE TEMP RE1\n<Z=1\nIONIC\n$REFRESH\n<K=1\n$MISCELL\nIONIC\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAMISC, "$MISCELL");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(RunParameters.RPCount, 4);
  EXPECT_EQ(RPNames(1), "K");
  EXPECT_EQ(RPNames(2), "ION");
  EXPECT_EQ(RPNames(4), "SIGMAMiCi");
  // Without IONIC in $MISCELL only the definitions remain.
  RunParameters.RPCount = 4;
  // There is no SetUp in between, so the record, species and constants of the first half are still
  // in place; the count must fall from 4 to 1 all the same.
  Open("$REFRESH\n<K=1\n$MISCELL\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAMISC, "$MISCELL");
  EXPECT_EQ(RunParameters.RPCount, 1);
}

TEST_F(BlockReaderTest, HeatCapacities) {
  // The extra place makes room for "X" at index 3. SpeciesCount is raised to 3 below while
  // ChemicalSpeciesCount stays 2, and that difference marks X as exchange-only.
  Species({"A", "B"}, 1);
  SpeciesNames(3) = "X";  // exchange-only species have no heat capacity
  RunParameters.SpeciesCount = 3;
  RunParameters.SystemBalanced = true;
  struct Case {
    std::string line, text;
  };
  // The heat capacity of an exchange-only species is refused as what it is,
  // not as a species unknown.
  for (const Case& c : {Case{"HCV(X)=1", "HCV-ERROR: NO REACTION NAMES THE SPECIES:"},
                        Case{"HCV(Y)=1", "HCV-ERROR: UNKNOWN SPECIES:"},
                        Case{"HCV(A)=1,5", "HCV-ERROR: INVALID NUMBER IN:"}, Case{"HCV(B)=2", ""}}) {
    // The cases share one SetUp, so the error of the case before must be cleared, and the line
    // count set again, by hand.
    ClearError();
    RunParameters.HCVLineCount = 1;
    RunBlock(DATAMISC, "$MISCELL", c.line + "\n");
    // The reader accepts even HCV(Y)=1 and HCV(A)=1,5: the species and the number are not judged
    // until STOREHCV.
    ASSERT_FALSE(ErrorSet());
    STOREHCV();
    EXPECT_EQ(ErrorText, c.text);
    EXPECT_EQ(ErrorLine, c.text.empty() ? "" : c.line);
  }
  EXPECT_DOUBLE_EQ(HeatCapacities(2), 2.0);
  // HCV lines counted outside the block: nothing to convert without it.
  RunParameters.HCVLineCount = 2;
  RunAbsent(DATAMISC, "$MISCELL", "$GRAPHIC", "PE1:A\n");
  EXPECT_EQ(RunParameters.HCVLineCount, 0);
  STOREHCV();
  EXPECT_FALSE(ErrorSet());
  // The array still has one entry for each chemical species, A and B, and none for X, even with no
  // HCV line to convert.
  EXPECT_EQ(HeatCapacities.size(), 2);
}

// ---------------------------------------------------------------- $GRAPHIC

TEST_F(BlockReaderTest, GraphicsLines) {
  // These counts are the room for each kind of line and must be set before the reader runs.
  RunParameters.PELineCount = 2;
  RunParameters.DFLineCount = 2;
  RunParameters.PlotCommandCount = 1;
  RunParameters.SSDCommandCount = 1;
  RunBlock(DATAGRAP, "$GRAPHICS",
           "PE3: A\nPE1:B ! first\nDF2 : \"  C:\\my data\\run 1.csv\" ! measured\nDF1:\"x.csv\"\n"
           "PLOT(PE1,PE3)\nSSD(PE1,DF1)\nMAXPLOTSTEPS=500\nMAXPLOTSTEPS=100\n");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const auto& rp = RunParameters;
  // Entries are stored in order of their ID, not of the lines: PE3 is read first but ends up
  // second. Blanks and the text after "!" are gone.
  EXPECT_EQ(PECode(1).Text, "PE1:B");
  EXPECT_EQ(PECode(2).Text, "PE3:A");
  EXPECT_EQ(DFLines(1), "DF1:x.csv");
  // The quotes and the blanks just inside them are dropped, but blanks within the path are kept.
  EXPECT_EQ(DFLines(2), "DF2:C:\\my data\\run 1.csv");
  EXPECT_EQ(PlotCommandList(1), "PLOT(PE1,PE3)");
  EXPECT_EQ(SSDCommands(1), "SSD(PE1,DF1)");
  EXPECT_EQ(SSDValues.size(), 1);
  // A repeated MAXPLOTSTEPS is no error, unlike repeated settings in $MISCELL: the last value,
  // 100, replaces 500.
  EXPECT_EQ(rp.MAXPLOTSTEPS, 100);
  EXPECT_EQ(rp.PELineCount, 2);
  EXPECT_EQ(rp.DFLineCount, 2);
}

TEST_F(BlockReaderTest, GraphicsRefusals) {
  struct Case {
    std::string body, text, line;
    int column;
  };
  // Column 3 is set by the reader for a bad PE or DF number; 7 is the value put in before the run,
  // so it shows that the other refusals leave the column alone.
  const std::vector<Case> cases = {
      {"PE1:A\nPE1:B\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE1:B", 3},
      {"PE0:A\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE0:A", 3},
      {"PE1A\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE1A", 3},
      {"DFx:\"a\"\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "DFx:\"a\"", 3},
      {"DF1: C:\\data.csv\n", "ILLEGAL SPECIFICATION OF DATA FILE NAME:", "DF1: C:\\data.csv", 7},
      {"DF1: \"a.csv\" extra\n", "ILLEGAL SPECIFICATION OF DATA FILE NAME:", "DF1: \"a.csv\" extra", 7},
      {"DF1: \"a.csv\n", "ILLEGAL SPECIFICATION OF DATA FILE NAME:", "DF1: \"a.csv", 7},
      {"MAXPLOTSTEPS=0\n", "MAXPLOTSTEPS MUST BE POSITIVE:", "MAXPLOTSTEPS=0", 7},
      {"MAXPLOTSTEPS=2,000\n", "INVALID NUMBER:", "MAXPLOTSTEPS=2,000", 7},
      {"XYPLOT(PE1)\n", "ILLEGAL COMMAND OR GUI EXTENSION:", "XYPLOT(PE1)", 7},
      // More lines of a kind than counted: refused, never stored past the list.
      {"PLOT(A)\nPLOT(B)\nPLOT(C)\n", "ILLEGAL COMMAND OR GUI EXTENSION:", "PLOT(C)", 7},
      {"PE1:A\nPE2:A\nPE3:A\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE3:A", 3},
  };
  for (const Case& c : cases) {
    SetUp();
    // PE3 is refused in the last case because it is the third line where two fit, not because of
    // its number: GraphicsLines accepts PE3 with the same count.
    RunParameters.PELineCount = 2;
    RunParameters.DFLineCount = 2;
    RunParameters.PlotCommandCount = 2;
    RunParameters.ErrorColumn = 7;
    RunBlock(DATAGRAP, "$GRAPHIC", c.body);
    ExpectError(c.text, c.line, c.column);
    TearDown();
  }
}

TEST_F(BlockReaderTest, UnfilledPlotEntriesAreNotCaseData) {
  // PE and DF lines counted outside the block (table rows): the block's own
  // entries come first and the counts say how many there are.
  RunParameters.PELineCount = 3;
  RunParameters.DFLineCount = 2;
  RunParameters.SSDCommandCount = 2;
  RunBlock(DATAGRAP, "$GRAPHIC", "PE2:B\nPE1:A\n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.PELineCount, 2);
  EXPECT_EQ(PECode(1).Text, "PE1:A");
  EXPECT_EQ(PECode(2).Text, "PE2:B");
  EXPECT_EQ(RunParameters.DFLineCount, 0);
  EXPECT_EQ(RunParameters.SSDCommandCount, 0);
  // The count of 2 from the first run is still in the record here, and must drop to 0 when the
  // case has no $GRAPHIC block.
  RunAbsent(DATAGRAP, "$GRAPHIC", "$MISCELL", "UNBAL\n");
  EXPECT_EQ(RunParameters.PELineCount, 0);
}

}  // namespace
}  // namespace solvarion
