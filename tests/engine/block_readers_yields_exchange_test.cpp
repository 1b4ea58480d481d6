// The block readers of the start concentrations, the primary yields and the
// exchange equations: accepted and refused lines with their exact messages.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/run/initglob.h"
#include "tests/engine/block_reader_fixture.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

// ---------------------------------------------------------------- STORECON / STOREGVA

TEST_F(BlockReaderTest, StartConcentrations) {
  Species({"A", "B", "C"}, 1);
  SpeciesNames(4) = "X";  // exchange-only species
  // The count is raised along with the name written into place 4, so that X is found like the
  // species of the reactions.
  RunParameters.SpeciesCount = 4;
  RunParameters.SymbolCount = 1;
  RunParameters.ConcentrationLineCount = 4;
  Open("$SYMBOLI\n#C0=0.25\n$CONCENT\nCON(A)=1\nCON(B)=3\nCON(A)=2\nCON(X)=#C0\n$ENDDATA\n");
  // The constants must be stored before STORECON runs, because "#C0" is looked up there and gives
  // 0.25.
  Run(DATASYMB, "$SYMBOLI");
  Run(DATACONC, "$CONCENT");
  // DATACONC only keeps the lines as text; STORECON turns them into one number per species.
  STORECON();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(StartConcentrations.size(), 4);
  EXPECT_DOUBLE_EQ(StartConcentrations(1), 2.0);
  EXPECT_DOUBLE_EQ(StartConcentrations(2), 3.0);
  // C has no line, and a species without one starts at 0.
  EXPECT_DOUBLE_EQ(StartConcentrations(3), 0.0);
  EXPECT_DOUBLE_EQ(StartConcentrations(4), 0.25);
  // A key given again takes the first line's place; each other key its own.
  ASSERT_EQ(RunParameters.ConcentrationLineCount, 3);
  EXPECT_EQ(ConcentrationLines(1), "CON(A)=2");
  EXPECT_EQ(ConcentrationLines(2), "CON(B)=3");
  EXPECT_EQ(ConcentrationLines(3), "CON(X)=#C0");

  // More keys than the pre-scan counted: never stored past the list.
  RunParameters.ConcentrationLineCount = 2;
  // Room is used up by keys and not by lines. CON(A)=4 replaces the first entry, CON(B) takes the
  // second, and CON(C), the fourth line, is refused.
  Open("$CONCENT\nCON(A)=1\nCON(A)=4\nCON(B)=3\nCON(C)=2\n$ENDDATA\n");
  Run(DATACONC, "$CONCENT");
  EXPECT_EQ(ErrorText, "UNDEFINED OR MISPLACED COMMAND:");
  EXPECT_EQ(ErrorLine, "CON(C)=2");
  EXPECT_EQ(ConcentrationLines(1), "CON(A)=4");
}

TEST_F(BlockReaderTest, StartConcentrationRefusals) {
  struct Case {
    std::string line, text;
  };
  // TEMP and TIME are refused although such names stand in the species list, and "a" is not "A". A
  // lone "#" is looked up as a constant and not read as a number.
  const std::vector<Case> cases = {
      {"CON(A)=#XX", "CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:"},
      {"CON(A)=#", "CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:"},
      {"CON(TEMP)=1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {"CON(TIME)=1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {"CON(a)=1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      // A digit in a charge: the message says what to write.
      {"CON(Fe[2+])=1", "CON-VALUE ERROR: UNKNOWN SPECIES:&WRITE [++] FOR [2+]: A CHARGE IS WRITTEN AS SIGNS ONLY, "
                        "AS IN Fe[++] OR SO4[--]"},
      {"CON(SO4[-2])=1", "CON-VALUE ERROR: UNKNOWN SPECIES:&WRITE [--] FOR [-2]: A CHARGE IS WRITTEN AS SIGNS ONLY, "
                         "AS IN Fe[++] OR SO4[--]"},
      {"CON(A)=x1", "CON-VALUE ERROR: INVALID NUMBER IN:"},
  };
  for (const Case& c : cases) {
    SetUp();
    Species({"A"});
    RunParameters.ConcentrationLineCount = 1;
    RunBlock(DATACONC, "$CONCENT", c.line + "\n");
    // The block reader accepts these lines, since it checks their form and not the species or the
    // value. This ensures that the message below comes from STORECON.
    ASSERT_FALSE(ErrorSet());
    STORECON();
    ExpectError(c.text, c.line);
    TearDown();
  }
}

TEST_F(BlockReaderTest, PrimaryYields) {
  Species({"A", "B", "C"});
  RunParameters.RPCount = 2;
  RunParameters.GValueLineCount = 2;
  // C, the third species, is given before A, so that the order of the lines differs from the order
  // of the species.
  Open("$REFRESH\n<K0=1\n<K1=2\n$IRRADIA\nG(C)=<K1\nG(A)=2.7\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAIRRA, "$IRRADIA");
  ErrorText.clear();  // the schedule checks are not under test here
  STOREGVA();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(GValueSpecies.size(), 2);
  // GValueSpecies follows the lines, so the first entry is species 3. GValues is indexed by
  // species number instead.
  EXPECT_EQ(GValueSpecies(1), 3);
  EXPECT_EQ(GValueNames(1), "C");
  // Index points to the refreshable parameter that supplies the yield: K1 is the second one. An
  // Index of 0 marks a plain number, which is held in G.
  EXPECT_EQ(GValues(3).Index, 2);
  EXPECT_EQ(GValueSpecies(2), 1);
  EXPECT_EQ(GValues(1).Index, 0);
  EXPECT_DOUBLE_EQ(GValues(1).G, 2.7);
}

TEST_F(BlockReaderTest, PrimaryYieldRefusals) {
  struct Case {
    std::string line, text;
  };
  // A value starting with "<" is looked up among the parameters, where only K1 exists here; the
  // bare "<" has an empty name and is unknown too.
  const std::vector<Case> cases = {
      {"G(A)=<XX", "G-VALUE ERROR: UNKNOWN REFRESHABLE PARAMETER:"},
      {"G(A)=<", "G-VALUE ERROR: UNKNOWN REFRESHABLE PARAMETER:"},
      {"G(Z)=1", "G-VALUE ERROR: UNKNOWN SPECIES:"},
      {"G(A)=1.2.3", "G-VALUE ERROR: INVALID NUMBER IN:"},
  };
  for (const Case& c : cases) {
    SetUp();
    Species({"A"});
    RunParameters.RPCount = 1;
    RunParameters.GValueLineCount = 1;
    Open("$REFRESH\n<K1=1\n$IRRADIA\n" + c.line + "\n$ENDDATA\n");
    Run(DATAREFR, "$REFRESH");
    Run(DATAIRRA, "$IRRADIA");
    // The block holds no pulse data, so its schedule check may have left a message; clearing it
    // makes the text below STOREGVA's own.
    ClearError();
    STOREGVA();
    ExpectError(c.text, c.line);
    TearDown();
  }
}

TEST_F(BlockReaderTest, PrimaryYieldsOnlyFromTheIrradiationBlock) {
  // "G(" lines counted elsewhere (table rows here) but no $IRRADIA block:
  // no list, no yields, no false "UNKNOWN SPECIES", no crash.
  Species({"A"});
  RunParameters.GValueLineCount = 2;
  RunAbsent(DATAIRRA, "$IRRADIA", "$TABULAR", "TABLE TEMP RE1\nG(Q)=1\n");
  EXPECT_FALSE(ErrorSet());
  // A count of 0 is what keeps STOREGVA from looking for lines that were never stored.
  EXPECT_EQ(RunParameters.GValueLineCount, 0);
  STOREGVA();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(GValueSpecies.size(), 0);
  // With the block: only the lines it stored.
  RunParameters = RunParametersRecord{};
  Species({"A"});
  RunParameters.GValueLineCount = 3;
  // Three lines were announced but one is stored, so the count falls to 1 and the list gets one
  // entry.
  RunBlock(DATAIRRA, "$IRRADIA", "G(A)=1\n");
  ErrorText.clear();
  EXPECT_EQ(RunParameters.GValueLineCount, 1);
  STOREGVA();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(GValueSpecies.size(), 1);
}

// ---------------------------------------------------------------- $EXCHANG

TEST_F(BlockReaderTest, ExchangeEquations) {
  Species({"OH", "H"}, 3);
  RunParameters.ExchangeLineCount = 3;
  // The left-hand side may be in lower case, and the stored text keeps its letters while blanks
  // and comment are removed.
  RunBlock(DATAEXCH, "$EXCHANGE", "d(OH)/dt = -k1*OH ! loss\nD(X)/DT=1\nD(X)/DT=2*OH\n");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(ExchangeCode(1).Text, "d(OH)/dt=-k1*OH");
  EXPECT_EQ(ExchangeSpecies(1), 1);
  // X is unknown and is appended after OH and H as species 3; the third line finds it there.
  EXPECT_EQ(ExchangeSpecies(2), 3);
  EXPECT_EQ(ExchangeSpecies(3), 3);  // the new species is added once
  EXPECT_EQ(SpeciesNames(3), "X");
  EXPECT_EQ(SpeciesNames(4), "");
  EXPECT_EQ(RunParameters.SpeciesCount, 3);
  // X raises SpeciesCount to 3, while the count of species from the reactions stays at 2.
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 2);
  EXPECT_EQ(RunParameters.ExchangeLineCount, 3);
}

TEST_F(BlockReaderTest, ExchangeLines) {
  struct Case {
    std::string body, text, line;
    int column;
  };
  // The caret marks where a name goes wrong: at its first character for "2X" (column 3), at its
  // last for the reserved TEMP (3 + 3 = 6), and at the 25th letter of the overlong name (3 + 24 =
  // 27).
  const std::vector<Case> cases = {
      {"D(OH)=1\n", "BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:", "D(OH)=1", 0},
      {"D(OH)/D=1\n", "BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:", "D(OH)/D=1", 0},
      {"D(2X)/DT=1\n", "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX", "D(2X)/DT=1", 3},
      {"D(TEMP)/DT=1\n", "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX", "D(TEMP)/DT=1", 6},
      {"D(ABCDEFGHIJKLMNOPQRSTUVWXY)/DT=1\n", "ERROR IN EXCHANGE SPECIES NAME: NAME LONGER THAN 24 CHARACTERS",
       "D(ABCDEFGHIJKLMNOPQRSTUVWXY)/DT=1", 27},
      {"X(OH)/DT=1\n", "UNDEFINED OR MISPLACED COMMAND:", "X(OH)/DT=1", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Species({"OH"}, 2);
    RunParameters.ExchangeLineCount = 2;
    // The column starts with a stale 9, so the rows that expect 0 show that the reader resets it.
    RunParameters.ErrorColumn = 9;
    RunBlock(DATAEXCH, "$EXCHANG", c.body);
    ExpectError(c.text, c.line, c.column);
    TearDown();
  }
}

TEST_F(BlockReaderTest, ExchangeCountIsWhatTheBlockStored) {
  // "D(" lines counted elsewhere leave no entries pointing at species 0.
  Species({"OH"}, 3);
  RunParameters.ExchangeLineCount = 3;
  // Three equations were announced and one is stored, so the count must drop to 1.
  RunBlock(DATAEXCH, "$EXCHANG", "D(OH)/DT=1\n");
  EXPECT_EQ(RunParameters.ExchangeLineCount, 1);
  RunParameters.ExchangeLineCount = 2;
  RunAbsent(DATAEXCH, "$EXCHANG", "$MISCELL", "UNBAL\n");
  EXPECT_EQ(RunParameters.ExchangeLineCount, 0);
  // The absent block must leave the species alone: OH is still the only one.
  EXPECT_EQ(RunParameters.SpeciesCount, 1);
  EXPECT_FALSE(ErrorSet());
}

TEST_F(BlockReaderTest, ExchangeWithoutTranslationCreatesTheSpeciesList) {
  RunParameters.ExchangeLineCount = 1;
  // No species list is prepared here, so the reader has to create one, with TIME at index 0,
  // before it can add A.
  RunBlock(DATAEXCH, "$EXCHANG", "D(A)/DT=1\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(SpeciesNames(0), "TIME");
  EXPECT_EQ(SpeciesNames(1), "A");
  EXPECT_EQ(RunParameters.SpeciesCount, 1);
}

}  // namespace
}  // namespace solvarion
