// The block readers of the integration, output and irradiation settings:
// accepted and refused lines with their exact messages and derived values.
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

// ---------------------------------------------------------------- $INTEGRA

TEST_F(BlockReaderTest, IntegrationSettings) {
  // Keywords are matched without regard to letter case ("eps=") and blanks around "=" are dropped
  // ("HMAX = 0.5"), so these spellings reach the same fields as the plain ones.
  RunBlock(DATAINTE, "$INTEGRATION",
           "eps=1.0E-6\nFSTSTP=1E-12\nHMAX = 0.5\nJT=3\nTEND=10\nTSTART=0\nTSTART=1\n");
  // TSTART is given twice, yet no duplicate is reported: a repeat is judged by whether the field
  // has left its default, and TSTART=0 leaves it there.
  EXPECT_FALSE(ErrorSet());
  const auto& rp = RunParameters;
  EXPECT_DOUBLE_EQ(rp.EPS, 1.0e-6);
  EXPECT_DOUBLE_EQ(rp.FSTSTP, 1.0e-12);
  EXPECT_DOUBLE_EQ(rp.HMAX, 0.5);
  EXPECT_EQ(rp.JT, 3);
  EXPECT_DOUBLE_EQ(rp.TEND, 10.0);
  EXPECT_DOUBLE_EQ(rp.TSTART, 1.0);  // TSTART=0 still holds the default
}

// Runs one small block per row. An empty text expects the block to be accepted. The column is the
// 1-based position of the value's first character, so "JT=4" gives 4 and "TSTART=-X" gives 8; 0
// stands for a message without a caret.
TEST_F(BlockReaderTest, IntegrationLines) {
  struct Case {
    std::string body, text, line;
    int column;
  };
  // The rows pin the order of the checks. A value must first be readable as a number of the
  // field's type, so JT=1.5 is an invalid number, while JT=0 is readable and fails on its sign,
  // and JT=4 passes both and fails as a code. FSTSTP=1E-400 underflows to zero and so fails the
  // sign check, whereas TEND=1E999 overflows and is no number. The last row compares two fields
  // after reading: TSTART is 10 and TEND still 0, so no single line is named.
  const std::vector<Case> cases = {
      {"EPS=1.0E-5\nEPS=1.0E-5\nTEND=1\n", "", "", 0},  // repeating the default passes
      {"JT=1\nJT=1\nTEND=1\n", "", "", 0},
      {"EPS=1.0E-6\nEPS=1.0E-6\n", "DUPLICATE COMMAND:", "EPS=1.0E-6", 0},
      {"JT=2\nJT=2\n", "DUPLICATE COMMAND:", "JT=2", 0},
      {"HMAX=1\nHMAX=2\n", "DUPLICATE COMMAND:", "HMAX=2", 0},
      {"JT=4\n", "INVALID JACOBIAN TYPE CODE:", "JT=4", 4},
      // A number of the wrong sign or size is named as such, not as no number.
      {"JT=0\n", "JT MUST BE POSITIVE:", "JT=0", 4},
      {"JT=1.5\n", "INVALID NUMBER:", "JT=1.5", 4},
      {"EPS=0\n", "EPS MUST BE POSITIVE:", "EPS=0", 5},  // the caret under the value
      {"EPS=-1\n", "EPS MUST BE POSITIVE:", "EPS=-1", 5},
      {"EPS=-1.0E-6\n", "EPS MUST BE POSITIVE:", "EPS=-1.0E-6", 5},
      {"EPS=1,0E-7\n", "INVALID NUMBER:", "EPS=1,0E-7", 5},
      {"HMAX=0\n", "HMAX MUST BE POSITIVE:", "HMAX=0", 6},
      {"FSTSTP=0\n", "FSTSTP MUST BE POSITIVE:", "FSTSTP=0", 8},
      {"FSTSTP=1E-400\n", "FSTSTP MUST BE POSITIVE:", "FSTSTP=1E-400", 8},
      {"TEND=-1\n", "TEND MUST NOT BE NEGATIVE:", "TEND=-1", 6},
      {"TSTART=-2.5E3\n", "TSTART MUST NOT BE NEGATIVE:", "TSTART=-2.5E3", 8},
      {"TSTART=-X\n", "INVALID NUMBER:", "TSTART=-X", 8},
      {"TEND=1E999\n", "INVALID NUMBER:", "TEND=1E999", 6},
      {"TEND=99999999999999999999999\n", "", "", 0},
      {"STEPS=3\n", "UNDEFINED OR MISPLACED COMMAND:", "STEPS=3", 0},
      {"TSTART=10\n", "TEND < TSTART: INTEGRATION MUST BE FORWARD", "", 0},
  };
  for (const Case& c : cases) {
    // GoogleTest calls SetUp and TearDown once around the whole test body, so the loop calls them
    // itself. Without fresh defaults, a value left by one row, such as EPS=1.0E-6, would make the
    // next row's line a duplicate.
    SetUp();
    RunBlock(DATAINTE, "$INTEGRA", c.body);
    ExpectError(c.text, c.line, c.column);
    TearDown();
  }
}

// ---------------------------------------------------------------- $OUTPUTC

TEST_F(BlockReaderTest, OutputSettings) {
  RunBlock(DATAOUTP, "$OUTPUT CONTROL",
           "DIFFEQ\nMATHINFO\nDIG=1\nLINELE=60\nPRINTS=10\nRADPRS=5\nPRINTONLY(A,B)\nPRINTONLY_RP()\n"
           "DERIVATIVE(OH,e[-],H)\n");
  EXPECT_FALSE(ErrorSet());
  const auto& rp = RunParameters;
  EXPECT_TRUE(rp.DIFFEQ);
  EXPECT_TRUE(rp.MATHINFO);
  // DIG=1 is below the smallest accepted digit count and is raised to 2 without a message.
  EXPECT_EQ(rp.DIG, 2);
  // LINELE=60 is raised to 72 in the same silent way.
  EXPECT_EQ(rp.LINELE, 72);
  EXPECT_EQ(rp.PRINTS, 10);
  EXPECT_EQ(rp.RADPRS, 5);
  // The assertion ends the test when the count is wrong, so the list element below is not read
  // from a list of another size.
  ASSERT_EQ(rp.PrintOnlyCount, 2);
  EXPECT_EQ(PrintOnlyList(2), "B");
  // Empty parentheses store a count of 0, an explicitly empty list, which differs from the -1 that
  // stays when the line is missing.
  EXPECT_EQ(rp.PrintOnlyRPCount, 0);
  ASSERT_EQ(rp.DerivativeCount, 3);
  EXPECT_EQ(DerivativeList(2), "e[-]");
}

TEST_F(BlockReaderTest, DigitsAreClampedAndTheLineLengthOnlyGrows) {
  // Neither second line counts as a duplicate. DIG=15 and DIG=20 both end at the upper bound 12,
  // and LINELE=100 is accepted but does not shrink the 132 set before it.
  RunBlock(DATAOUTP, "$OUTPUTC", "DIG=15\nDIG=20\nLINELE=132\nLINELE=100\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.DIG, 12);
  EXPECT_EQ(RunParameters.LINELE, 132);
}

TEST_F(BlockReaderTest, PrintListsStayAllWithoutTheirLine) {
  RunBlock(DATAOUTP, "$OUTPUTC", "DIFFEQ\n");
  EXPECT_EQ(RunParameters.PrintOnlyCount, -1);
  EXPECT_EQ(RunParameters.PrintOnlyRPCount, -1);
  // The record goes back to its defaults so that the next check does not rest on what the first
  // run left behind.
  RunParameters = RunParametersRecord{};
  // PRINTONLY() stands under another block's title here. Were it picked up, the count would become
  // 0 instead of staying at -1.
  RunAbsent(DATAOUTP, "$OUTPUTC", "$INTEGRA", "PRINTONLY()\n");  // no output block
  EXPECT_EQ(RunParameters.PrintOnlyCount, -1);
}

TEST_F(BlockReaderTest, OutputLines) {
  struct Case {
    std::string body, text, line;
    int column = 0;  // the caret under a value that is no number
  };
  // Duplicates again depend on the stored value. PRINTS=0 may be repeated and followed by
  // PRINTS=4, but PRINTS=5 then finds a value other than 0. PRINTONLY() already moves the count
  // from -1 to 0, so a second PRINTONLY is refused although the first list was empty. The reported
  // line is the one with its blanks removed, hence "SAVEx" for "SAVE x".
  const std::vector<Case> cases = {
      {"DIG=0\n", "DIG MUST BE POSITIVE:", "DIG=0", 5},
      {"LINELE=x\n", "INVALID NUMBER:", "LINELE=x", 8},
      {"LINELE=-72\n", "LINELE MUST BE POSITIVE:", "LINELE=-72", 8},
      {"PRINTS=-1\n", "PRINTS MUST NOT BE NEGATIVE:", "PRINTS=-1", 8},
      {"RADPRS=-1\n", "RADPRS MUST NOT BE NEGATIVE:", "RADPRS=-1", 8},
      {"PRINTS=0\nPRINTS=0\nPRINTS=4\nPRINTS=5\n", "DUPLICATE COMMAND:", "PRINTS=5"},
      {"DIFFEQ\nDIFFEQ\n", "DUPLICATE COMMAND:", "DIFFEQ"},
      {"SAVE\nSAVE x\n", "DUPLICATE COMMAND:", "SAVEx"},
      {"PRINTONLY()\nPRINTONLY(A)\n", "DUPLICATE COMMAND:", "PRINTONLY(A)"},
      {"DERIVATIVE(A)\nDERIVATIVE(B)\n", "DUPLICATE COMMAND:", "DERIVATIVE(B)"},
      {"PRINTONLY(A,A)\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:", "PRINTONLY(A,A)"},
      // "()" inside the list makes the count 0: refused instead of written past the list.
      {"PRINTONLY(A(),B)\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:", "PRINTONLY(A(),B)"},
      // A list message stands while the block reads on, a later one replaces it ...
      {"PRINTONLY(A,A)\nDIFFEQ\nPRINTONLY_RP(B)X\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:",
       "PRINTONLY_RP(B)X"},
      {"PRINTONLY(A,A)\nMATHINFO\nDIG=0\n", "DIG MUST BE POSITIVE:", "DIG=0", 5},
      // ... but DERIVATIVE's message ends the reader at once.
      {"DERIVATIVE(A,A)\nDIG=0\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:", "DERIVATIVE(A,A)"},
      {"XYPLOT(A)\n", "UNDEFINED OR MISPLACED COMMAND:", "XYPLOT(A)"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunBlock(DATAOUTP, "$OUTPUTC", c.body);
    ExpectError(c.text, c.line, c.column);
    TearDown();
  }
}

TEST_F(BlockReaderTest, ReadingGoesOnAfterAPrintListMessage) {
  // The flag must come after the faulty list: MATHINFO can be set only if the reader carries on
  // past the message.
  RunBlock(DATAOUTP, "$OUTPUTC", "PRINTONLY(A,A)\nMATHINFO\n");
  EXPECT_EQ(ErrorText, "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:");
  EXPECT_TRUE(RunParameters.MATHINFO);
}

TEST_F(BlockReaderTest, SaveFileNames) {
  InputFileName = "/data/run.slc";
  // The base is the first nine characters of the input path, "/data/run", to which ".sav" is
  // added.
  RunParameters.CaseBaseLength = 9;
  RunBlock(DATAOUTP, "$OUTPUTC", "SAVE\n");
  EXPECT_TRUE(RunParameters.SAVE);
  EXPECT_EQ(SaveFileName, "/data/run.sav");

  // SAVE is already on from the first run; without the reset the next SAVE line would be a
  // duplicate.
  RunParameters = RunParametersRecord{};
  // Blanks inside the file name are dropped and the text from "!" on is cut, while the name keeps
  // its letter case: "My file.sav ! restart" becomes "Myfile.sav".
  RunBlock(DATAOUTP, "$OUTPUTC", "save My file.sav ! restart\n");
  EXPECT_EQ(SaveFileName, "Myfile.sav");

  // The base ends at the first "." of the whole path.
  RunParameters = RunParametersRecord{};
  InputFileName = "/data/v1.2/run.slc";
  RunParameters.CaseBaseLength = 0;  // not set: taken from the path
  RunBlock(DATAOUTP, "$OUTPUTC", "SAVE\n");
  EXPECT_EQ(SaveFileName, "/data/v1.sav");
}

// ---------------------------------------------------------------- $IRRADIA

TEST_F(BlockReaderTest, IrradiationSchedule) {
  struct Case {
    std::string integration, irradiation, text;
    int nrr;
    double ttrain, dose;
    std::string line = "";  // only the overlap of the pulses names one: the pulse width's
  };
  // DosePerPulse is TOTALDOSE / NRR: 10 / 2 = 5 and 2 / 4 = 0.5. It stays 0 in the rows refused
  // before the division, such as NRR=2 without TTRAIN. RADTIME alone implies one pulse and gives
  // TTRAIN its own value. Pulses overlap when NRR times RADTIME exceeds TTRAIN: 3 * 0.75 = 2.25 is
  // more than 2, whereas 4 * 0.1 = 0.4 fits into 0.8. With no TEND line the end stays at 0, so
  // even a pulse of 1E-6 runs beyond it.
  const std::vector<Case> cases = {
      {"TEND=1\n", "RADTIME=1E-6\nTOTALDOSE=10\n", "", 1, 1e-6, 10.0},
      {"TEND=1\n", "TOTALDOSE=10\n", "IRRADIATION DATA FOUND BUT NO PULSES DEFINED", 0, 0.0, 0.0},
      {"TEND=1\n", "NRR=2\nTOTALDOSE=10\n", "TTRAIN MUST BE SPECIFIED WHEN NRR > 1 IS SET", 2, 0.0, 0.0},
      {"TEND=1\n", "NRR=2\nTOTALDOSE=10\nTTRAIN=1\n", "BOTH TOTALDOSE AND RADTIME MUST BE > 0", 2, 1.0, 5.0},
      // Overlapping pulses: the values that make them, and the pulse width's line.
      {"TEND=1\n", "NRR=3\nRADTIME=1\nTTRAIN=2\nTOTALDOSE=3\n",
       "RADTIME > TTRAIN / NRR: THE PULSES OVERLAP&RADTIME = 1.0000E+00, TTRAIN / NRR = 2.0000E+00 / 3", 3, 2.0, 1.0,
       "RADTIME=1"},
      {"TEND=100\n", "NRR=3\nradtime = 0.75\nTTRAIN=2\nTOTALDOSE=3\n",
       "RADTIME > TTRAIN / NRR: THE PULSES OVERLAP&RADTIME = 7.5000E-01, TTRAIN / NRR = 2.0000E+00 / 3", 3, 2.0, 1.0,
       "radtime=0.75"},
      {"", "RADTIME=1E-6\nTOTALDOSE=10\n", "END OF IRRADIATION IS BEYOND TEND", 1, 1e-6, 10.0},
      {"TEND=1\n", "NRR=1\nRADTIME=0.1\nTTRAIN=0.2\nTOTALDOSE=1\n", "NRR = 1 BUT TTRAIN DIFFERS FROM RADTIME", 1,
       0.2, 0.0},
      {"TEND=1\n", "NRR=4\nRADTIME=0.1\nTTRAIN=0.8\nTOTALDOSE=2\n", "", 4, 0.8, 0.5},
      {"TEND=1\n", "", "", 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SetUp();
    Open("$INTEGRA\n" + c.integration + "$IRRADIA\n" + c.irradiation + "$ENDDATA\n");
    // The integration block has to be read first, because the irradiation reader compares the end
    // of the pulses with TEND.
    Run(DATAINTE, "$INTEGRA");
    ASSERT_FALSE(ErrorSet()) << ErrorText;
    Run(DATAIRRA, "$IRRADIATION");
    EXPECT_EQ(ErrorText, c.text) << c.irradiation;
    EXPECT_EQ(ErrorLine, c.line);
    // The fields are compared for refused rows too, which fixes how far the reader gets before
    // each message.
    EXPECT_EQ(RunParameters.NRR, c.nrr) << c.irradiation;
    EXPECT_DOUBLE_EQ(RunParameters.TTRAIN, c.ttrain) << c.irradiation;
    EXPECT_DOUBLE_EQ(RunParameters.DosePerPulse, c.dose) << c.irradiation;
    TearDown();
  }
}

TEST_F(BlockReaderTest, IrradiationPrintChecks) {
  struct Case {
    std::string output, text;
  };
  // The pulse lasts 0.1 and TEND is 1, so prints are needed after the irradiation as well. With
  // PRINTS=2 and RADPRS=2 none would be left for the time from 0.1 to 1; PRINTS=3 leaves one.
  const std::vector<Case> cases = {
      {"PRINTS=2\nRADPRS=3\n", "RADPRS MUST NOT EXCEED PRINTS"},
      // With what to change, for a case with one pulse that never sets TTRAIN.
      {"PRINTS=2\nRADPRS=2\n",
       "PRINTS > RADPRS REQUIRED WHEN TEND > TSTART+TTRAIN&TTRAIN IS THE IRRADIATION PERIOD (RADTIME WHEN "
       "THERE IS ONE PULSE)&AND RADPRS OF THE PRINTS FALL INTO IT: SET PRINTS ABOVE RADPRS"},
      {"PRINTS=3\nRADPRS=2\n", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    Open("$INTEGRA\nTEND=1\n$OUTPUTC\n" + c.output + "$IRRADIA\nRADTIME=0.1\nTOTALDOSE=1\n$ENDDATA\n");
    // The irradiation reader comes last because its print checks use TEND, PRINTS and RADPRS as
    // the two other readers stored them.
    Run(DATAINTE, "$INTEGRA");
    Run(DATAOUTP, "$OUTPUTC");
    Run(DATAIRRA, "$IRRADIA");
    EXPECT_EQ(ErrorText, c.text) << c.output;
    TearDown();
  }
  // This last case has no TearDown of its own, since GoogleTest runs it after the test body.
  SetUp();
  Open("$OUTPUTC\nRADPRS=1\nPRINTS=2\n$ENDDATA\n");
  Run(DATAOUTP, "$OUTPUTC");
  // The reader is called although the file has no irradiation block: RADPRS=1 without irradiation
  // data must still be refused.
  Run(DATAIRRA, "$IRRADIA");
  EXPECT_EQ(ErrorText, "IRRADIATION PRINTS > 0 BUT NO IRRADIATION DATA");
}

TEST_F(BlockReaderTest, IrradiationLines) {
  struct Case {
    std::string body, text, line;
    int column = 0;  // the caret under a value that is no number
  };
  const std::vector<Case> cases = {
      {"G(A)=1\nG(A)=2\n", "DUPLICATE SPECIES IN:", "G(A)=2"},
      {"G(A)1\n", ")= EXPECTED IN:", "G(A)1"},
      {"NRR=1\nNRR=0\nNRR=3\nNRR=2\n", "DUPLICATE COMMAND:", "NRR=2"},
      {"RADTIME=1\nRADTIME=1\n", "DUPLICATE COMMAND:", "RADTIME=1"},
      {"TOTALDOSE=-1\n", "TOTALDOSE MUST NOT BE NEGATIVE:", "TOTALDOSE=-1", 11},
      {"TOTALDOSE=2,5\n", "INVALID NUMBER:", "TOTALDOSE=2,5", 11},
      {"NRR=-2\n", "NRR MUST NOT BE NEGATIVE:", "NRR=-2", 5},
      {"NRR=1.5\n", "INVALID NUMBER:", "NRR=1.5", 5},
      {"DOSE=1\n", "UNDEFINED OR MISPLACED COMMAND:", "DOSE=1"},
  };
  for (const Case& c : cases) {
    SetUp();
    // The reader is called directly here, so the number of "G(" lines that the pre-scan would
    // supply is set by hand, with room for both lines of the first row.
    RunParameters.GValueLineCount = 2;
    RunBlock(DATAIRRA, "$IRRADIA", c.body);
    ExpectError(c.text, c.line, c.column);
    TearDown();
  }
}

}  // namespace
}  // namespace solvarion
