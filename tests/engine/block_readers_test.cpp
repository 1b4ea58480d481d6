// The block readers of the case file and the converters of their lists:
// accepted and refused lines with their exact messages, the values derived
// from them, and robustness against malformed input.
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
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

using Reader = void (*)();

class BlockReaderTest : public testing::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    RunParameters = RunParametersRecord{};
    ConvertUnitText.clear();
    SaveFileName.clear();
    InputFileName.clear();
    for (auto* list : {&IdentificationLines, &SymbolNames, &TableLines, &RPNames, &ConcentrationLines,
                       &GValueLines, &HCVLines, &MaxconList, &DerivativeList, &PrintOnlyList,
                       &PrintOnlyRPList, &DFLines, &PlotCommandList, &SSDCommands, &SpeciesNames, &GValueNames})
      list->release();
    SymbolValues.release();
    RPValues.release();
    ExchangeSpecies.release();
    SSDValues.release();
    ActivationEnergies.release();
    RPCode.release();
    ExchangeCode.release();
    PECode.release();
    report_ = (dir_ / "report.out").string();
    CH(OUTPUT).open(report_, false);
  }
  void TearDown() override {
    CH(INPUT).close();
    CH(OUTPUT).close();
    DriverFixture::TearDown();
  }

  // Opens CONTENT as the case file on INPUT.
  void Open(const std::string& content) {
    CH(INPUT).close();
    ASSERT_TRUE(CH(INPUT).open(Write("case.dat", content), true));
  }
  // A case holding one block TITLE with BODY, then "$ENDDATA".
  void OpenBlock(const std::string& title, const std::string& body) {
    Open("* test case\n" + title + "\n" + body + "$ENDDATA\n");
  }
  // Runs READER on the block TITLE (whose first 8 characters are the block's title).
  void Run(Reader reader, const std::string& title) {
    std::string key = title.substr(0, 8);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    RunParameters.CurrentBlock = key;
    reader();
  }
  // Runs READER (whose block is OWN) on a case that holds only the block OTHER.
  void RunAbsent(Reader reader, const std::string& own, const std::string& other, const std::string& body) {
    OpenBlock(other, body);
    Run(reader, own);
  }
  void RunBlock(Reader reader, const std::string& title, const std::string& body) {
    OpenBlock(title, body);
    Run(reader, title);
  }
  std::vector<std::string> Report() {
    CH(OUTPUT).close();
    auto lines = Lines(report_);
    CH(OUTPUT).openAppend(report_);
    return lines;
  }
  // Species 1..n as the translation leaves them (room for EXCHANGE more and TEMP, TEMP2).
  static void Species(const std::vector<std::string>& names, int exchange = 0) {
    const int n = static_cast<int>(names.size());
    SpeciesNames.allocate(0, n + exchange + 2);
    SpeciesNames(0) = "TIME";
    for (int i = 1; i <= n; ++i) SpeciesNames(i) = names[static_cast<std::size_t>(i - 1)];
    RunParameters.ChemicalSpeciesCount = n;
    RunParameters.SpeciesCount = n;
  }
  void ExpectError(const std::string& text, const std::string& line, int column = 0) {
    EXPECT_EQ(ErrorText, text);
    EXPECT_EQ(ErrorLine, line);
    EXPECT_EQ(RunParameters.ErrorColumn, column);
  }
  void ClearError() {
    ErrorText.clear();
    ErrorLine.clear();
    RunParameters.ErrorColumn = 0;
  }

  std::string report_;
};

// ---------------------------------------------------------------- title search

// Title searches in any order and repeated find each block's first line,
// never a title after "$ENDDATA", and follow a file reopened with other
// contents; a title without "$" is searched line by line.
TEST_F(BlockReaderTest, TitleSearchFindsEachBlockWhateverWasSearchedBefore) {
  struct Search {
    const char* title;
    bool found;
    const char* next;  // the line read after the search ("" at the end)
  };
  const auto check = [&](const std::vector<Search>& searches) {
    for (const Search& s : searches) {
      RunParameters.CurrentBlock = s.title;
      EXPECT_EQ(blocks::FindBlock(), s.found) << s.title;
      std::string line;
      if (!blocks::ReadInputLine(line)) line.clear();
      EXPECT_EQ(line, s.next) << s.title;
    }
  };
  Open("\xEF\xBB\xBF$IDENTIFICATION\r\n text\r\n  $ CONCENTRATIONS\nCON(A)=1\n\t$chemical reactions\nRE1: A = B\n"
       "$ENDDATA\n$OUTPUTCONTROL\nPRINTS=3\n");
  const std::vector<Search> first = {
      {"$CHEMICA", true, "RE1: A = B"}, {"$IDENTIF", true, " text"},  {"$CONCENT", true, "CON(A)=1"},
      {"$OUTPUTC", false, "$OUTPUTCONTROL"},  // the line after "$ENDDATA"
      {"$CHEMICA", true, "RE1: A = B"}, {"$MISCELL", false, "$OUTPUTCONTROL"},
  };
  check(first);
  check(first);
  Open("$OUTPUTCONTROL\nPRINTS=3\n$ENDDATA\n");
  check({{"$OUTPUTC", true, "PRINTS=3"}, {"$CHEMICA", false, ""}});
  // No "$ENDDATA": an absent block leaves the channel at the end of the file.
  Open("$CHEMICAL REACTIONS\nRE1: A = B\n");
  check({{"$OUTPUTC", false, ""}, {"$CHEMICA", true, "RE1: A = B"}});
  // A title without "$" is looked for in every line.
  Open("$CHEMICAL REACTIONS\nMARK HERE\nRE1: A = B\n$ENDDATA\n");
  check({{"MARK", true, "RE1: A = B"}, {"$CHEMICA", true, "MARK HERE"}});
}

// ---------------------------------------------------------------- $IDENTIF

TEST_F(BlockReaderTest, IdentificationKeepsEveryLineAndEchoesIt) {
  RunBlock(DATAIDEN, "$Identification", "Water radiolysis\n\n! not a comment here\n  indented  \n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.IdentificationLineCount, 4);
  EXPECT_EQ(IdentificationLines(1), "Water radiolysis");
  EXPECT_EQ(IdentificationLines(2), "");
  EXPECT_EQ(IdentificationLines(3), "! not a comment here");
  EXPECT_EQ(IdentificationLines(4), "  indented");
  const auto report = Report();
  ASSERT_EQ(report.size(), 4u);
  EXPECT_EQ(report[0], " Water radiolysis");
  EXPECT_EQ(report[1], " ");
  EXPECT_EQ(report[2], " ! not a comment here");
  EXPECT_EQ(report[3], "   indented");
}

TEST_F(BlockReaderTest, IdentificationEndsAtAnyDollarLine) {
  RunBlock(DATAIDEN, "$IDENTIF", "first\n  $ remark\nsecond\n");
  EXPECT_EQ(RunParameters.IdentificationLineCount, 1);
}

TEST_F(BlockReaderTest, IdentificationCountIsZeroWithoutTheBlock) {
  RunParameters.IdentificationLineCount = 7;  // left over from an earlier case
  RunAbsent(DATAIDEN, "$IDENTIF", "$SYMBOLI", "#A=1\n");
  EXPECT_EQ(RunParameters.IdentificationLineCount, 0);
  EXPECT_TRUE(Report().empty());
}

// ---------------------------------------------------------------- $SYMBOLI

TEST_F(BlockReaderTest, SymbolicConstants) {
  RunParameters.SymbolCount = 2;
  RunBlock(DATASYMB, "$SYMBOLIC CONSTANTS", "#K1 = 1.5E-3 ! note\n* comment\n\n#k1=-2.5-3\n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.SymbolCount, 2);
  EXPECT_EQ(SymbolNames(1), "K1");
  EXPECT_DOUBLE_EQ(SymbolValues(1), 1.5e-3);
  EXPECT_EQ(SymbolNames(2), "k1");  // names keep their letter case
  EXPECT_DOUBLE_EQ(SymbolValues(2), -2.5e-3);
}

TEST_F(BlockReaderTest, SymbolicConstantRefusals) {
  struct Case {
    std::string body, text, line;
  };
  const std::vector<Case> cases = {
      {"#K1=2\n#K1=3\n", "DUPLICATE COMMAND:", "#K1=3"},
      {"#1K=2\n", "BAD SYNTAX FOR SYMBOLIC CONSTANT:", "#1K=2"},
      {"#K1\n", "BAD SYNTAX FOR SYMBOLIC CONSTANT:", "#K1"},
      {"#TIME=1\n", "BAD SYNTAX FOR SYMBOLIC CONSTANT:", "#TIME=1"},
      {"K1=2\n", "UNDEFINED OR MISPLACED COMMAND:", "K1=2"},
      {"#K1=abc\n", "INVALID NUMBER:", "#K1=abc"},
      {"#K1=1,5\n", "INVALID NUMBER:", "#K1=1,5"},
      {"#K1=1E999\n", "INVALID NUMBER:", "#K1=1E999"},  // overflow is no number
  };
  for (const Case& c : cases) {
    SetUp();
    RunParameters.SymbolCount = 2;
    RunBlock(DATASYMB, "$SYMBOLI", c.body);
    ExpectError(c.text, c.line);
    TearDown();
  }
}

TEST_F(BlockReaderTest, SymbolCountIsWhatTheBlockStored) {
  // The pre-scan also counted "#" lines standing elsewhere (a table row here).
  RunParameters.SymbolCount = 3;
  RunBlock(DATASYMB, "$SYMBOLI", "#A=1\n");
  EXPECT_EQ(RunParameters.SymbolCount, 1);
  RunParameters.SymbolCount = 2;
  RunAbsent(DATASYMB, "$SYMBOLI", "$TABULAR", "#A=1\n");  // no constants block at all
  EXPECT_EQ(RunParameters.SymbolCount, 0);
  EXPECT_FALSE(ErrorSet());
}

// ---------------------------------------------------------------- $TABULAR

TEST_F(BlockReaderTest, TableLinesAsWritten) {
  RunBlock(DATATABU, "$TABULAR",
           "table temp re 1\n 280  1.0E9\n\n  300 2.0E9 ! x\ntable time temp temp2\n0 300 310\n"
           "  $ indented dollar\n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.TableLineCount, 6);  // blank line passed over; indented "$" kept
  EXPECT_EQ(TableLines(1), "table temp re 1");
  EXPECT_EQ(TableLines(3), "  300 2.0E9 ! x");
  EXPECT_EQ(TableLines(6), "  $ indented dollar");
}

TEST_F(BlockReaderTest, TableRefusals) {
  for (const std::string& body : {std::string("1 2\nTABLE TEMP RE1\n"), std::string("! comment\n"),
                                  std::string("TABLE TEMP RE1\n1 2\nTABLE PRESSURE\n")}) {
    SetUp();
    RunBlock(DATATABU, "$TABULAR", body);
    EXPECT_EQ(ErrorText, "BAD OR MISPLACED RECORD IN TABULAR DATA BLOCK") << body;
    EXPECT_TRUE(ErrorLine == "1 2" || ErrorLine == "! comment" || ErrorLine == "TABLE PRESSURE") << ErrorLine;
    TearDown();
  }
}

TEST_F(BlockReaderTest, TableBlockAlwaysEnds) {
  // No "$" line in column 1 after the block: the count pass stops at the end
  // of the file, and at an indented "$ENDDATA" (nothing after it is read).
  Open("$TABULAR\nTABLE TEMP RE1\n1 2\n");
  Run(DATATABU, "$TABULAR");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.TableLineCount, 2);
  Open("$TABULAR\nTABLE TEMP RE1\n1 2\n  $ENDDATA\nrubbish after the data\n");
  Run(DATATABU, "$TABULAR");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.TableLineCount, 2);
}

// ---------------------------------------------------------------- $REFRESH

TEST_F(BlockReaderTest, RefreshableParameters) {
  RunParameters.RPCount = 2;
  RunBlock(DATAREFR, "$REFRESHABLE", "<K=2*A ! rate\n< k2 = K + {TEND}\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RPNames(1), "K");
  EXPECT_EQ(RPCode(1).Text, "2*A");
  EXPECT_EQ(RPNames(2), "k2");
  EXPECT_EQ(RPCode(2).Text, "K+{TEND}");
  EXPECT_EQ(RPValues.size(), 2);
}

TEST_F(BlockReaderTest, RefreshableParameterRefusals) {
  struct Case {
    std::string body, text, line;
  };
  const std::vector<Case> cases = {
      {"<K=1\n<K=1\n", "DUPLICATE COMMAND:", "<K=1"},
      {"<2K=1\n", "BAD SYNTAX FOR RP NAME:", "<2K=1"},
      {"<K\n", "BAD SYNTAX FOR RP NAME:", "<K"},
      // Only "<" lines were counted: another line is refused, never stored past the list.
      {"<K=1\nX=2\n", "UNDEFINED OR MISPLACED COMMAND:", "X=2"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunParameters.RPCount = 2;
    RunParameters.ErrorColumn = 9;
    RunBlock(DATAREFR, "$REFRESH", c.body);
    ExpectError(c.text, c.line, 0);
    TearDown();
  }
}

TEST_F(BlockReaderTest, RefreshArraysExistWithoutTheBlock) {
  RunParameters.RPCount = 3;  // one IONIC line
  RunAbsent(DATAREFR, "$REFRESH", "$MISCELL", "IONIC\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RPNames.size(), 3);
  EXPECT_EQ(RPCode.size(), 3);
  EXPECT_EQ(RPValues.size(), 3);
}

// ---------------------------------------------------------------- $CONCENT

TEST_F(BlockReaderTest, ConcentrationLinesReplaceInPlace) {
  RunParameters.ConcentrationLineCount = 3;
  RunBlock(DATACONC, "$CONCENTRATIONS", "con(A) = 1\nCON(B)=3 ! b\nCON(A)=2\n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.ConcentrationLineCount, 2);
  EXPECT_EQ(ConcentrationLines(1), "CON(A)=2");
  EXPECT_EQ(ConcentrationLines(2), "CON(B)=3");
}

TEST_F(BlockReaderTest, ConcentrationRefusals) {
  struct Case {
    std::string body, text, line;
  };
  const std::vector<Case> cases = {
      {"CON(A)1\n", ")= EXPECTED IN:", "CON(A)1"},
      {"C(A)=1\n", "UNDEFINED OR MISPLACED COMMAND:", "C(A)=1"},
      // More lines than the pre-scan counted: refused, never stored past the list.
      {"CON(A)=1\nCON(B)=1\nCON(C)=1\n", "UNDEFINED OR MISPLACED COMMAND:", "CON(C)=1"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunParameters.ConcentrationLineCount = 2;
    RunBlock(DATACONC, "$CONCENT", c.body);
    ExpectError(c.text, c.line);
    TearDown();
  }
}

TEST_F(BlockReaderTest, ConcentrationListExistsWithoutTheBlock) {
  RunParameters.ConcentrationLineCount = 2;
  RunAbsent(DATACONC, "$CONCENT", "$INTEGRA", "TEND=1\n");
  EXPECT_TRUE(ConcentrationLines.allocated());
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 0);
}

// ---------------------------------------------------------------- $INTEGRA

TEST_F(BlockReaderTest, IntegrationSettings) {
  RunBlock(DATAINTE, "$INTEGRATION",
           "eps=1.0E-6\nFSTSTP=1E-12\nHMAX = 0.5\nJT=3\nTEND=10\nTSTART=0\nTSTART=1\n");
  EXPECT_FALSE(ErrorSet());
  const auto& rp = RunParameters;
  EXPECT_DOUBLE_EQ(rp.EPS, 1.0e-6);
  EXPECT_DOUBLE_EQ(rp.FSTSTP, 1.0e-12);
  EXPECT_DOUBLE_EQ(rp.HMAX, 0.5);
  EXPECT_EQ(rp.JT, 3);
  EXPECT_DOUBLE_EQ(rp.TEND, 10.0);
  EXPECT_DOUBLE_EQ(rp.TSTART, 1.0);  // TSTART=0 still holds the default
}

TEST_F(BlockReaderTest, IntegrationLines) {
  struct Case {
    std::string body, text, line;
    int column;
  };
  const std::vector<Case> cases = {
      {"EPS=1.0E-5\nEPS=1.0E-5\nTEND=1\n", "", "", 0},  // repeating the default passes
      {"JT=1\nJT=1\nTEND=1\n", "", "", 0},
      {"EPS=1.0E-6\nEPS=1.0E-6\n", "DUPLICATE COMMAND:", "EPS=1.0E-6", 0},
      {"JT=2\nJT=2\n", "DUPLICATE COMMAND:", "JT=2", 0},
      {"HMAX=1\nHMAX=2\n", "DUPLICATE COMMAND:", "HMAX=2", 0},
      {"JT=4\n", "INVALID JACOBIAN TYPE CODE:", "JT=4", 4},
      {"JT=0\n", "INVALID NUMBER:", "JT=0", 0},
      {"JT=1.5\n", "INVALID NUMBER:", "JT=1.5", 0},
      {"EPS=0\n", "INVALID NUMBER:", "EPS=0", 0},
      {"EPS=-1\n", "INVALID NUMBER:", "EPS=-1", 0},
      {"TEND=-1\n", "INVALID NUMBER:", "TEND=-1", 0},
      {"TEND=1E999\n", "INVALID NUMBER:", "TEND=1E999", 0},
      {"TEND=99999999999999999999999\n", "", "", 0},
      {"STEPS=3\n", "UNDEFINED OR MISPLACED COMMAND:", "STEPS=3", 0},
      {"TSTART=10\n", "TEND < TSTART: INTEGRATION MUST BE FORWARD", "", 0},
  };
  for (const Case& c : cases) {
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
  EXPECT_EQ(rp.DIG, 2);
  EXPECT_EQ(rp.LINELE, 72);
  EXPECT_EQ(rp.PRINTS, 10);
  EXPECT_EQ(rp.RADPRS, 5);
  ASSERT_EQ(rp.PrintOnlyCount, 2);
  EXPECT_EQ(PrintOnlyList(2), "B");
  EXPECT_EQ(rp.PrintOnlyRPCount, 0);
  ASSERT_EQ(rp.DerivativeCount, 3);
  EXPECT_EQ(DerivativeList(2), "e[-]");
}

TEST_F(BlockReaderTest, DigitsAreClampedAndTheLineLengthOnlyGrows) {
  RunBlock(DATAOUTP, "$OUTPUTC", "DIG=15\nDIG=20\nLINELE=132\nLINELE=100\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.DIG, 12);
  EXPECT_EQ(RunParameters.LINELE, 132);
}

TEST_F(BlockReaderTest, PrintListsStayAllWithoutTheirLine) {
  RunBlock(DATAOUTP, "$OUTPUTC", "DIFFEQ\n");
  EXPECT_EQ(RunParameters.PrintOnlyCount, -1);
  EXPECT_EQ(RunParameters.PrintOnlyRPCount, -1);
  RunParameters = RunParametersRecord{};
  RunAbsent(DATAOUTP, "$OUTPUTC", "$INTEGRA", "PRINTONLY()\n");  // no output block
  EXPECT_EQ(RunParameters.PrintOnlyCount, -1);
}

TEST_F(BlockReaderTest, OutputLines) {
  struct Case {
    std::string body, text, line;
  };
  const std::vector<Case> cases = {
      {"DIG=0\n", "INVALID NUMBER:", "DIG=0"},
      {"LINELE=x\n", "INVALID NUMBER:", "LINELE=x"},
      {"PRINTS=-1\n", "INVALID NUMBER:", "PRINTS=-1"},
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
      {"PRINTONLY(A,A)\nMATHINFO\nDIG=0\n", "INVALID NUMBER:", "DIG=0"},
      // ... but DERIVATIVE's message ends the reader at once.
      {"DERIVATIVE(A,A)\nDIG=0\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:", "DERIVATIVE(A,A)"},
      {"XYPLOT(A)\n", "UNDEFINED OR MISPLACED COMMAND:", "XYPLOT(A)"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunBlock(DATAOUTP, "$OUTPUTC", c.body);
    ExpectError(c.text, c.line);
    TearDown();
  }
}

TEST_F(BlockReaderTest, ReadingGoesOnAfterAPrintListMessage) {
  RunBlock(DATAOUTP, "$OUTPUTC", "PRINTONLY(A,A)\nMATHINFO\n");
  EXPECT_EQ(ErrorText, "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:");
  EXPECT_TRUE(RunParameters.MATHINFO);
}

TEST_F(BlockReaderTest, SaveFileNames) {
  InputFileName = "/data/run.slc";
  RunParameters.CaseBaseLength = 9;
  RunBlock(DATAOUTP, "$OUTPUTC", "SAVE\n");
  EXPECT_TRUE(RunParameters.SAVE);
  EXPECT_EQ(SaveFileName, "/data/run.sav");

  RunParameters = RunParametersRecord{};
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
  };
  const std::vector<Case> cases = {
      {"TEND=1\n", "RADTIME=1E-6\nTOTALDOSE=10\n", "", 1, 1e-6, 10.0},
      {"TEND=1\n", "TOTALDOSE=10\n", "IRRADIATION DATA FOUND BUT NO PULSES DEFINED", 0, 0.0, 0.0},
      {"TEND=1\n", "NRR=2\nTOTALDOSE=10\n", "TTRAIN MUST BE SPECIFIED WHEN NRR > 1 IS SET", 2, 0.0, 0.0},
      {"TEND=1\n", "NRR=2\nTOTALDOSE=10\nTTRAIN=1\n", "BOTH TOTALDOSE AND RADTIME MUST BE > 0", 2, 1.0, 5.0},
      {"TEND=1\n", "NRR=3\nRADTIME=1\nTTRAIN=2\nTOTALDOSE=3\n", "RADTIME > TTRAIN / NRR", 3, 2.0, 1.0},
      {"TEND=100\n", "NRR=3\nRADTIME=1\nTTRAIN=2\nTOTALDOSE=3\n", "RADTIME > TTRAIN / NRR", 3, 2.0, 1.0},
      {"", "RADTIME=1E-6\nTOTALDOSE=10\n", "END OF IRRADIATION IS BEYOND TEND", 1, 1e-6, 10.0},
      {"TEND=1\n", "NRR=1\nRADTIME=0.1\nTTRAIN=0.2\nTOTALDOSE=1\n", "NRR = 1 BUT TTRAIN DIFFERS FROM RADTIME", 1,
       0.2, 0.0},
      {"TEND=1\n", "NRR=4\nRADTIME=0.1\nTTRAIN=0.8\nTOTALDOSE=2\n", "", 4, 0.8, 0.5},
      {"TEND=1\n", "", "", 0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SetUp();
    Open("$INTEGRA\n" + c.integration + "$IRRADIA\n" + c.irradiation + "$ENDDATA\n");
    Run(DATAINTE, "$INTEGRA");
    ASSERT_FALSE(ErrorSet()) << ErrorText;
    Run(DATAIRRA, "$IRRADIATION");
    EXPECT_EQ(ErrorText, c.text) << c.irradiation;
    EXPECT_EQ(ErrorLine, "");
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
  const std::vector<Case> cases = {
      {"PRINTS=2\nRADPRS=3\n", "RADPRS MUST NOT EXCEED PRINTS"},
      {"PRINTS=2\nRADPRS=2\n", "PRINTS > RADPRS REQUIRED WHEN TEND > TSTART+TTRAIN"},
      {"PRINTS=3\nRADPRS=2\n", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    Open("$INTEGRA\nTEND=1\n$OUTPUTC\n" + c.output + "$IRRADIA\nRADTIME=0.1\nTOTALDOSE=1\n$ENDDATA\n");
    Run(DATAINTE, "$INTEGRA");
    Run(DATAOUTP, "$OUTPUTC");
    Run(DATAIRRA, "$IRRADIA");
    EXPECT_EQ(ErrorText, c.text) << c.output;
    TearDown();
  }
  SetUp();
  Open("$OUTPUTC\nRADPRS=1\nPRINTS=2\n$ENDDATA\n");
  Run(DATAOUTP, "$OUTPUTC");
  Run(DATAIRRA, "$IRRADIA");
  EXPECT_EQ(ErrorText, "IRRADIATION PRINTS > 0 BUT NO IRRADIATION DATA");
}

TEST_F(BlockReaderTest, IrradiationLines) {
  struct Case {
    std::string body, text, line;
  };
  const std::vector<Case> cases = {
      {"G(A)=1\nG(A)=2\n", "DUPLICATE SPECIES IN:", "G(A)=2"},
      {"G(A)1\n", ")= EXPECTED IN:", "G(A)1"},
      {"NRR=1\nNRR=0\nNRR=3\nNRR=2\n", "DUPLICATE COMMAND:", "NRR=2"},
      {"RADTIME=1\nRADTIME=1\n", "DUPLICATE COMMAND:", "RADTIME=1"},
      {"TOTALDOSE=-1\n", "INVALID NUMBER:", "TOTALDOSE=-1"},
      {"NRR=1.5\n", "INVALID NUMBER:", "NRR=1.5"},
      {"DOSE=1\n", "UNDEFINED OR MISPLACED COMMAND:", "DOSE=1"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunParameters.GValueLineCount = 2;
    RunBlock(DATAIRRA, "$IRRADIA", c.body);
    ExpectError(c.text, c.line);
    TearDown();
  }
}

// ---------------------------------------------------------------- STORECON / STOREGVA

TEST_F(BlockReaderTest, StartConcentrations) {
  Species({"A", "B", "C"}, 1);
  SpeciesNames(4) = "X";  // exchange-only species
  RunParameters.SpeciesCount = 4;
  RunParameters.SymbolCount = 1;
  RunParameters.ConcentrationLineCount = 4;
  Open("$SYMBOLI\n#C0=0.25\n$CONCENT\nCON(A)=1\nCON(B)=3\nCON(A)=2\nCON(X)=#C0\n$ENDDATA\n");
  Run(DATASYMB, "$SYMBOLI");
  Run(DATACONC, "$CONCENT");
  STORECON();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(StartConcentrations.size(), 4);
  EXPECT_DOUBLE_EQ(StartConcentrations(1), 2.0);
  EXPECT_DOUBLE_EQ(StartConcentrations(2), 3.0);
  EXPECT_DOUBLE_EQ(StartConcentrations(3), 0.0);
  EXPECT_DOUBLE_EQ(StartConcentrations(4), 0.25);
}

TEST_F(BlockReaderTest, StartConcentrationRefusals) {
  struct Case {
    std::string line, text;
  };
  const std::vector<Case> cases = {
      {"CON(A)=#XX", "CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:"},
      {"CON(A)=#", "CON-VALUE ERROR: UNKNOWN SYMBOLIC CONSTANT IN:"},
      {"CON(TEMP)=1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {"CON(TIME)=1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {"CON(a)=1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {"CON(A)=x1", "CON-VALUE ERROR: INVALID NUMBER IN:"},
  };
  for (const Case& c : cases) {
    SetUp();
    Species({"A"});
    RunParameters.ConcentrationLineCount = 1;
    RunBlock(DATACONC, "$CONCENT", c.line + "\n");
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
  Open("$REFRESH\n<K0=1\n<K1=2\n$IRRADIA\nG(C)=<K1\nG(A)=2.7\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAIRRA, "$IRRADIA");
  ErrorText.clear();  // the schedule checks are not under test here
  STOREGVA();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(GValueSpecies.size(), 2);
  EXPECT_EQ(GValueSpecies(1), 3);
  EXPECT_EQ(GValueNames(1), "C");
  EXPECT_EQ(GValues(3).Index, 2);
  EXPECT_EQ(GValueSpecies(2), 1);
  EXPECT_EQ(GValues(1).Index, 0);
  EXPECT_DOUBLE_EQ(GValues(1).G, 2.7);
}

TEST_F(BlockReaderTest, PrimaryYieldRefusals) {
  struct Case {
    std::string line, text;
  };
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
  EXPECT_EQ(RunParameters.GValueLineCount, 0);
  STOREGVA();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(GValueSpecies.size(), 0);
  // With the block: only the lines it stored.
  RunParameters = RunParametersRecord{};
  Species({"A"});
  RunParameters.GValueLineCount = 3;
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
  RunBlock(DATAEXCH, "$EXCHANGE", "d(OH)/dt = -k1*OH ! loss\nD(X)/DT=1\nD(X)/DT=2*OH\n");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(ExchangeCode(1).Text, "d(OH)/dt=-k1*OH");
  EXPECT_EQ(ExchangeSpecies(1), 1);
  EXPECT_EQ(ExchangeSpecies(2), 3);
  EXPECT_EQ(ExchangeSpecies(3), 3);  // the new species is added once
  EXPECT_EQ(SpeciesNames(3), "X");
  EXPECT_EQ(SpeciesNames(4), "");
  EXPECT_EQ(RunParameters.SpeciesCount, 3);
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 2);
  EXPECT_EQ(RunParameters.ExchangeLineCount, 3);
}

TEST_F(BlockReaderTest, ExchangeLines) {
  struct Case {
    std::string body, text, line;
    int column;
  };
  const std::vector<Case> cases = {
      {"D(OH)=1\n", "BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:", "D(OH)=1", 0},
      {"D(OH)/D=1\n", "BAD SYNTAX IN LEFT-HAND SIDE OF EXCHANGE EQUATION:", "D(OH)/D=1", 0},
      {"D(2X)/DT=1\n", "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX", "D(2X)/DT=1", 3},
      {"D(TEMP)/DT=1\n", "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX", "D(TEMP)/DT=1", 6},
      {"X(OH)/DT=1\n", "UNDEFINED OR MISPLACED COMMAND:", "X(OH)/DT=1", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    Species({"OH"}, 2);
    RunParameters.ExchangeLineCount = 2;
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
  RunBlock(DATAEXCH, "$EXCHANG", "D(OH)/DT=1\n");
  EXPECT_EQ(RunParameters.ExchangeLineCount, 1);
  RunParameters.ExchangeLineCount = 2;
  RunAbsent(DATAEXCH, "$EXCHANG", "$MISCELL", "UNBAL\n");
  EXPECT_EQ(RunParameters.ExchangeLineCount, 0);
  EXPECT_EQ(RunParameters.SpeciesCount, 1);
  EXPECT_FALSE(ErrorSet());
}

TEST_F(BlockReaderTest, ExchangeWithoutTranslationCreatesTheSpeciesList) {
  RunParameters.ExchangeLineCount = 1;
  RunBlock(DATAEXCH, "$EXCHANG", "D(A)/DT=1\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(SpeciesNames(0), "TIME");
  EXPECT_EQ(SpeciesNames(1), "A");
  EXPECT_EQ(RunParameters.SpeciesCount, 1);
}

// ---------------------------------------------------------------- $MISCELL

TEST_F(BlockReaderTest, MiscellaneousDefaultsAndReportLines) {
  RunParameters.SystemBalanced = true;
  RunAbsent(DATAMISC, "$MISCELL", "$GRAPHIC", "PE1:A\n");  // no $MISCELL block
  EXPECT_FALSE(ErrorSet());
  EXPECT_DOUBLE_EQ(RunParameters.CONVERT, 1.0364268652044064e-7);
  EXPECT_DOUBLE_EQ(RunParameters.R, 0.0);
  const auto report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0], "");
  EXPECT_EQ(report[1], " UNBALANCED REACTION SYSTEM NOT ALLOWED");
  EXPECT_EQ(report[2], " STATUS OF REACTION SYSTEM: BALANCED");
}

TEST_F(BlockReaderTest, MiscellaneousSettings) {
  RunParameters.SystemBalanced = true;
  RunParameters.HCVLineCount = 2;
  ActivationEnergies.allocate(2);
  ActivationEnergies(2) = 12.5;
  Species({"A", "B"});
  RunBlock(DATAMISC, "$MISCELLANEOUS",
           "DOSEUNIT=krad\nNEGTEST\nTEMP=300\nHCV(A)=4.2\nHCV(B)=-1\nMAXCON(A,B)\nUNBAL\n");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const auto& rp = RunParameters;
  EXPECT_FALSE(rp.DOSEUNIT);
  EXPECT_DOUBLE_EQ(rp.CONVERT, 1.0364268652044063e-6);
  EXPECT_DOUBLE_EQ(rp.R, 8.314472);
  EXPECT_TRUE(rp.NEGTEST);
  EXPECT_DOUBLE_EQ(rp.TEMP, 300.0);
  EXPECT_TRUE(rp.UNBAL);
  ASSERT_EQ(rp.MaxconCount, 2);
  EXPECT_EQ(MaxconList(2), "B");
  ASSERT_EQ(rp.HCVLineCount, 2);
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

  RunParameters = RunParametersRecord{};
  RunParameters.SystemBalanced = true;
  ActivationEnergies.allocate(1);
  ActivationEnergies(1) = 1.0;
  RunBlock(DATAMISC, "$MISCELL", "CONVERT=2\nR=1.987\nDOSEUNIT=K\n");
  EXPECT_DOUBLE_EQ(RunParameters.CONVERT, 2.0);  // given: kept whatever the dose unit
  EXPECT_DOUBLE_EQ(RunParameters.R, 1.987);
}

TEST_F(BlockReaderTest, MiscellaneousLines) {
  struct Case {
    std::string body, text, line;
  };
  const std::vector<Case> cases = {
      {"CONVERT=<\n", "RP CONVERT NAME CANNOT BE BLANK:", "CONVERT=<"},
      {"CONVERT=2\nCONVERT=2\n", "DUPLICATE COMMAND:", "CONVERT=2"},
      {"CONVERT=0\n", "INVALID NUMBER:", "CONVERT=0"},
      {"DOSEUNIT=X\n", "UNDEFINED OR MISPLACED COMMAND:", "DOSEUNIT=X"},
      {"DOSEUNIT=\n", "UNDEFINED OR MISPLACED COMMAND:", "DOSEUNIT="},
      {"DOSEUNIT=G\nDOSEUNIT=G\n", "DUPLICATE COMMAND:", "DOSEUNIT=G"},
      {"TEMP=300\nTABLETIMETEMP\n", "TEMP SETTING CONFLICTS WITH TABLE TIME TEMP", "TABLETIMETEMP"},
      {"TABLE TIME TEMP\nTEMP=300\n", "TEMP SETTING CONFLICTS WITH TABLE TIME TEMP", "TEMP=300"},
      {"TEMP=300\nTEMP=310\n", "DUPLICATE COMMAND:", "TEMP=310"},
      {"R=0\n", "INVALID NUMBER:", "R=0"},
      {"HCV(A)4\n", ")= EXPECTED IN:", "HCV(A)4"},
      {"HCV(A)=4\nHCV(A)=5\n", "DUPLICATE SPECIES IN:", "HCV(A)=5"},
      {"HCV(A)=4\nHCV(B)=5\nHCV(C)=6\n", "UNDEFINED OR MISPLACED COMMAND:", "HCV(C)=6"},
      {"NEGTEST\nNEGTEST\n", "DUPLICATE COMMAND:", "NEGTEST"},
      {"MAXCON(A)\nMAXCON(B)\n", "DUPLICATE COMMAND:", "MAXCON(B)"},
      {"MAXCON(A,A)\n", "ILLEGAL COMMAND SYNTAX OR DUPLICATE ITEM:", "MAXCON(A,A)"},
      {"MAXCON(A,A)\nNEGTEST\nR=0\n", "INVALID NUMBER:", "R=0"},
      {"PRESSURE=1\n", "UNDEFINED OR MISPLACED COMMAND:", "PRESSURE=1"},
  };
  for (const Case& c : cases) {
    SetUp();
    RunParameters.SystemBalanced = true;
    RunParameters.HCVLineCount = 2;
    RunParameters.ErrorColumn = 7;  // left as it is
    RunBlock(DATAMISC, "$MISCELL", c.body);
    ExpectError(c.text, c.line, 7);
    TearDown();
  }
}

TEST_F(BlockReaderTest, UnbalancedSystem) {
  RunParameters.SystemBalanced = false;
  RunBlock(DATAMISC, "$MISCELL", "NEGTEST\n");
  ExpectError("STOICHIOMETRIC BALANCE FAILURE", " - CONTINUATION IS NOT ALLOWED");
  auto report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[2], " STATUS OF REACTION SYSTEM: UNBALANCED");

  SetUp();
  RunParameters.SystemBalanced = false;
  RunBlock(DATAMISC, "$MISCELL", "UNBAL\n");
  EXPECT_FALSE(ErrorSet());
  report = Report();
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1], " UNBALANCED REACTION SYSTEM ALLOWED");
  EXPECT_EQ(report[2], " STATUS OF REACTION SYSTEM: UNBALANCED");
}

TEST_F(BlockReaderTest, IonicStrengthParameters) {
  Species({"Na[+]", "SO4[--]", "H2O", "e[-]", "N2"});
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
  EXPECT_EQ(RunParameters.IonicTextLength, -1 + 2 * 1 + 4);
}

TEST_F(BlockReaderTest, ParameterCountIsWhatWasStored) {
  // Pre-scan counted a "<" line and an IONIC line outside their blocks.
  RunParameters.RPCount = 6;
  RunParameters.SystemBalanced = true;
  Species({"OH[-]"});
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
  Open("$REFRESH\n<K=1\n$MISCELL\n$ENDDATA\n");
  Run(DATAREFR, "$REFRESH");
  Run(DATAMISC, "$MISCELL");
  EXPECT_EQ(RunParameters.RPCount, 1);
}

TEST_F(BlockReaderTest, HeatCapacities) {
  Species({"A", "B"}, 1);
  SpeciesNames(3) = "X";  // exchange-only species have no heat capacity
  RunParameters.SpeciesCount = 3;
  RunParameters.SystemBalanced = true;
  struct Case {
    std::string line, text;
  };
  for (const Case& c : {Case{"HCV(X)=1", "HCV-ERROR: UNKNOWN SPECIES:"},
                        Case{"HCV(A)=1,5", "HCV-ERROR: INVALID NUMBER IN:"}, Case{"HCV(B)=2", ""}}) {
    ClearError();
    RunParameters.HCVLineCount = 1;
    RunBlock(DATAMISC, "$MISCELL", c.line + "\n");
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
  EXPECT_EQ(HeatCapacities.size(), 2);
}

// ---------------------------------------------------------------- $GRAPHIC

TEST_F(BlockReaderTest, GraphicsLines) {
  RunParameters.PELineCount = 2;
  RunParameters.DFLineCount = 2;
  RunParameters.PlotCommandCount = 1;
  RunParameters.SSDCommandCount = 1;
  RunBlock(DATAGRAP, "$GRAPHICS",
           "PE3: A\nPE1:B ! first\nDF2 : \"  C:\\my data\\run 1.csv\" ! measured\nDF1:\"x.csv\"\n"
           "PLOT(PE1,PE3)\nSSD(PE1,DF1)\nMAXPLOTSTEPS=500\nMAXPLOTSTEPS=100\n");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const auto& rp = RunParameters;
  EXPECT_EQ(PECode(1).Text, "PE1:B");
  EXPECT_EQ(PECode(2).Text, "PE3:A");
  EXPECT_EQ(DFLines(1), "DF1:x.csv");
  EXPECT_EQ(DFLines(2), "DF2:C:\\my data\\run 1.csv");
  EXPECT_EQ(PlotCommandList(1), "PLOT(PE1,PE3)");
  EXPECT_EQ(SSDCommands(1), "SSD(PE1,DF1)");
  EXPECT_EQ(SSDValues.size(), 1);
  EXPECT_EQ(rp.MAXPLOTSTEPS, 100);
  EXPECT_EQ(rp.PELineCount, 2);
  EXPECT_EQ(rp.DFLineCount, 2);
}

TEST_F(BlockReaderTest, GraphicsRefusals) {
  struct Case {
    std::string body, text, line;
    int column;
  };
  const std::vector<Case> cases = {
      {"PE1:A\nPE1:B\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE1:B", 3},
      {"PE0:A\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE0:A", 3},
      {"PE1A\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE1A", 3},
      {"DFx:\"a\"\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "DFx:\"a\"", 3},
      {"DF1: C:\\data.csv\n", "ILLEGAL SPECIFICATION OF DATA FILE NAME:", "DF1: C:\\data.csv", 7},
      {"DF1: \"a.csv\" extra\n", "ILLEGAL SPECIFICATION OF DATA FILE NAME:", "DF1: \"a.csv\" extra", 7},
      {"DF1: \"a.csv\n", "ILLEGAL SPECIFICATION OF DATA FILE NAME:", "DF1: \"a.csv", 7},
      {"MAXPLOTSTEPS=0\n", "INVALID NUMBER:", "MAXPLOTSTEPS=0", 7},
      {"XYPLOT(PE1)\n", "ILLEGAL COMMAND OR GUI EXTENSION:", "XYPLOT(PE1)", 7},
      // More lines of a kind than counted: refused, never stored past the list.
      {"PLOT(A)\nPLOT(B)\nPLOT(C)\n", "ILLEGAL COMMAND OR GUI EXTENSION:", "PLOT(C)", 7},
      {"PE1:A\nPE2:A\nPE3:A\n", "BAD ID NUMBER OR NO COLON IN PLOT EXPRESSION:", "PE3:A", 3},
  };
  for (const Case& c : cases) {
    SetUp();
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
  RunAbsent(DATAGRAP, "$GRAPHIC", "$MISCELL", "UNBAL\n");
  EXPECT_EQ(RunParameters.PELineCount, 0);
}

// ---------------------------------------------------------------- robustness

TEST_F(BlockReaderTest, MalformedInputNeverCrashes) {
  const std::string longLine(100000, 'A');
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
  const std::vector<std::string> bodies = {
      "",                                     // empty section
      longLine + "\n",                        // 100 kB line
      "CON(" + longLine + ")=1\n",            // long name
      junk + "\n",                            // binary bytes, NUL included
      "CON(A)=1\r\nTEND=1\r\n#K=2\r\n",       // CRLF line ends
      "PE1:A\r\nDF1:\"x.csv\"\r\nD(A)/DT=1\r\n",
      "G(A)=1E400\nTEMP=1E400\nNRR=99999999999\n",
      "\n\n\n*\n!\n",
  };
  const std::vector<std::pair<Reader, std::string>> readers = {
      {DATAIDEN, "$IDENTIF"}, {DATASYMB, "$SYMBOLI"}, {DATATABU, "$TABULAR"}, {DATAREFR, "$REFRESH"},
      {DATACONC, "$CONCENT"}, {DATAINTE, "$INTEGRA"}, {DATAOUTP, "$OUTPUTC"}, {DATAIRRA, "$IRRADIA"},
      {DATAEXCH, "$EXCHANG"}, {DATAMISC, "$MISCELL"}, {DATAGRAP, "$GRAPHIC"}};
  for (const auto& body : bodies) {
    for (const auto& [reader, title] : readers) {
      for (int count : {0, 1, 3}) {
        SetUp();
        Species({"A"}, 3);
        auto& rp = RunParameters;
        rp.SymbolCount = rp.RPCount = rp.ConcentrationLineCount = rp.GValueLineCount = count;
        rp.ExchangeLineCount = rp.HCVLineCount = rp.PELineCount = rp.DFLineCount = count;
        rp.PlotCommandCount = rp.SSDCommandCount = count;
        OpenBlock(title, body);
        EXPECT_NO_THROW(Run(reader, title)) << title;
        ClearError();
        EXPECT_NO_THROW(STOREGVA());
        EXPECT_NO_THROW(STORECON());
        EXPECT_NO_THROW(STOREHCV());
        TearDown();
      }
    }
  }
}

TEST_F(BlockReaderTest, CrlfLineEnds) {
  RunParameters.DFLineCount = 1;
  RunParameters.PELineCount = 1;
  Open("$GRAPHIC\r\nDF1: \"a b.csv\"\r\nPE1: A\r\n$ENDDATA\r");
  Run(DATAGRAP, "$GRAPHIC");
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(DFLines(1), "DF1:a b.csv");
  EXPECT_EQ(PECode(1).Text, "PE1:A");
  Open("$IDENTIF\r\nline one\r\n$ENDDATA\r\n");
  Run(DATAIDEN, "$IDENTIF");
  EXPECT_EQ(IdentificationLines(1), "line one");
}

TEST_F(BlockReaderTest, LongLinesAreCutAtTheLineLength) {
  RunParameters.ConcentrationLineCount = 1;
  RunBlock(DATACONC, "$CONCENT", "CON(A)=" + std::string(2000, '1') + "\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(ConcentrationLines(1).size(), static_cast<std::size_t>(LineLength));
}

TEST_F(BlockReaderTest, TitleSearchIgnoresLetterCaseAndStopsAtTheEndOfData) {
  Open("$integra\nTEND=5\n$ENDDATA\n$INTEGRA\nTEND=7\n");
  Run(DATAINTE, "$INTEGRA");
  EXPECT_DOUBLE_EQ(RunParameters.TEND, 5.0);
  RunParameters = RunParametersRecord{};
  Open("$ENDDATA\n$INTEGRA\nTEND=7\n");
  Run(DATAINTE, "$INTEGRA");
  EXPECT_DOUBLE_EQ(RunParameters.TEND, 0.0);
}

// ---------------------------------------------------------------- whole cases

TEST_F(BlockReaderTest, CaseWithOnlyTheEndOfData) {
  INITGLOB();
  ReleaseTranslation();
  Open("$ENDDATA\n");
  CHEMINP();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  const auto& rp = RunParameters;
  EXPECT_EQ(rp.NRR, 0);
  EXPECT_DOUBLE_EQ(rp.CONVERT, 1.0364268652044064e-7);
  EXPECT_EQ(rp.NumberFormat, "ES11.04");
  EXPECT_EQ(rp.UnknownCount, 0);
  EXPECT_EQ(rp.PrintOnlyCount, -1);
  EXPECT_EQ(rp.IdentificationLineCount, 0);
}

TEST_F(BlockReaderTest, LinesOutsideTheirBlockLeaveNoEntries) {
  // Table rows that look like other blocks' lines are counted by the
  // pre-scan; none of them may become an entry, an RP name or a yield.
  INITGLOB();
  ReleaseTranslation();
  Open("$REFRESH\n<K=2\n$CHEMICAL\nRE1: A + B = C ; A=1\n$CONCENT\nCON(A)=1\n"
       "$TABULAR\nTABLE TEMP RE9\nPE3:C\nD(Z)/DT=1\nG(A)=1\nHCV(A)=1\n<Z=1\nIONIC\n#S=1\nSSD(PE1,DF1)\nDF1:\"x\"\n"
       "$GRAPHIC\nPE2:A\nPE1:B\n$MISCELL\nUNBAL\n$ENDDATA\n");
  CHEMINP();
  ASSERT_FALSE(ErrorSet()) << ErrorText << " / " << ErrorLine;
  const auto& rp = RunParameters;
  EXPECT_EQ(rp.SpeciesCount, 3);
  EXPECT_EQ(rp.RPCount, 1);
  EXPECT_EQ(rp.SymbolCount, 0);
  EXPECT_EQ(rp.ExchangeLineCount, 0);
  EXPECT_EQ(rp.GValueLineCount, 0);
  EXPECT_EQ(rp.HCVLineCount, 0);
  EXPECT_EQ(rp.SSDCommandCount, 0);
  EXPECT_EQ(rp.DFLineCount, 0);
  ASSERT_EQ(rp.PELineCount, 2);
  EXPECT_EQ(PECode(1).Text, "PE1:B");
  EXPECT_EQ(PECode(2).Text, "PE2:A");
  EXPECT_EQ(GValueSpecies.size(), 0);
  EXPECT_DOUBLE_EQ(StartConcentrations(1), 1.0);
  EXPECT_EQ(SpeciesNames(4), "TEMP");
}

}  // namespace
}  // namespace solvarion
