// The block readers of the case file: the title search, the identification,
// symbol, table, refreshable and concentration blocks, robustness against
// malformed input, and whole cases.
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
  // The searches of one list run on the same open file without rewinding it in between, so each
  // starts wherever the search and read before it stopped.
  const auto check = [&](const std::vector<Search>& searches) {
    for (const Search& s : searches) {
      // FindBlock takes no argument; the wanted title is passed to it through CurrentBlock.
      RunParameters.CurrentBlock = s.title;
      EXPECT_EQ(blocks::FindBlock(), s.found) << s.title;
      std::string line;
      // The line read next shows where the search left the channel. A failed read is turned into
      // "", which is how the tables write the end of the file.
      if (!blocks::ReadInputLine(line)) line.clear();
      EXPECT_EQ(line, s.next) << s.title;
    }
  };
  // The titles come in the spellings a search must accept: after a UTF-8 byte order mark, with
  // CRLF ends, indented by blanks or a tab, with a blank after "$", and in lower case.
  Open("\xEF\xBB\xBF$IDENTIFICATION\r\n text\r\n  $ CONCENTRATIONS\nCON(A)=1\n\t$chemical reactions\nRE1: A = B\n"
       "$ENDDATA\n$OUTPUTCONTROL\nPRINTS=3\n");
  // The last block is searched first, so the following searches have to go backwards in the file.
  // A miss must not spoil the next hit either, which is why "$CHEMICA" is searched again after
  // "$OUTPUTC" has failed.
  const std::vector<Search> first = {
      {"$CHEMICA", true, "RE1: A = B"}, {"$IDENTIF", true, " text"},  {"$CONCENT", true, "CON(A)=1"},
      {"$OUTPUTC", false, "$OUTPUTCONTROL"},  // the line after "$ENDDATA"
      {"$CHEMICA", true, "RE1: A = B"}, {"$MISCELL", false, "$OUTPUTCONTROL"},
  };
  check(first);
  // The second pass starts from the position left by a failed search and must give the same
  // results.
  check(first);
  // "$OUTPUTC" was out of reach behind "$ENDDATA" in the old contents and is now the first line;
  // positions remembered from the old file would give wrong answers here.
  Open("$OUTPUTCONTROL\nPRINTS=3\n$ENDDATA\n");
  check({{"$OUTPUTC", true, "PRINTS=3"}, {"$CHEMICA", false, ""}});
  // No "$ENDDATA": an absent block leaves the channel at the end of the file.
  Open("$CHEMICAL REACTIONS\nRE1: A = B\n");
  check({{"$OUTPUTC", false, ""}, {"$CHEMICA", true, "RE1: A = B"}});
  // A title without "$" is looked for in every line.
  Open("$CHEMICAL REACTIONS\nMARK HERE\nRE1: A = B\n$ENDDATA\n");
  // "MARK" matches the beginning of "MARK HERE", and the "$" title after it is found although it
  // stands earlier in the file.
  check({{"MARK", true, "RE1: A = B"}, {"$CHEMICA", true, "MARK HERE"}});
}

// ---------------------------------------------------------------- $IDENTIF

TEST_F(BlockReaderTest, IdentificationKeepsEveryLineAndEchoesIt) {
  // This block is free text: a blank line counts as a line, and "!" starts no comment as it does
  // in the blocks of commands.
  RunBlock(DATAIDEN, "$Identification", "Water radiolysis\n\n! not a comment here\n  indented  \n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.IdentificationLineCount, 4);
  EXPECT_EQ(IdentificationLines(1), "Water radiolysis");
  EXPECT_EQ(IdentificationLines(2), "");
  EXPECT_EQ(IdentificationLines(3), "! not a comment here");
  // Trailing blanks are cut and leading ones stay.
  EXPECT_EQ(IdentificationLines(4), "  indented");
  const auto report = Report();
  ASSERT_EQ(report.size(), 4u);
  // The echo puts one blank before each line, so the empty line appears as a single blank.
  EXPECT_EQ(report[0], " Water radiolysis");
  EXPECT_EQ(report[1], " ");
  EXPECT_EQ(report[2], " ! not a comment here");
  EXPECT_EQ(report[3], "   indented");
}

TEST_F(BlockReaderTest, IdentificationEndsAtAnyDollarLine) {
  // An indented "$" is enough to end this block, so "second" is not stored. The table block
  // differs: there an indented "$ indented dollar" is kept as a row.
  RunBlock(DATAIDEN, "$IDENTIF", "first\n  $ remark\nsecond\n");
  EXPECT_EQ(RunParameters.IdentificationLineCount, 1);
}

TEST_F(BlockReaderTest, IdentificationCountIsZeroWithoutTheBlock) {
  RunParameters.IdentificationLineCount = 7;  // left over from an earlier case
  // The reader must set the count to 0 even when its block is absent; otherwise the 7 would
  // describe lines that this case does not have.
  RunAbsent(DATAIDEN, "$IDENTIF", "$SYMBOLI", "#A=1\n");
  EXPECT_EQ(RunParameters.IdentificationLineCount, 0);
  EXPECT_TRUE(Report().empty());
}

// ---------------------------------------------------------------- $SYMBOLI

TEST_F(BlockReaderTest, SymbolicConstants) {
  // SymbolCount is the pre-scan's number of "#" lines, set by hand because the reader runs alone.
  // The reader replaces it with the number it stored.
  RunParameters.SymbolCount = 2;
  // The second value has no exponent letter: "-2.5-3" is read as -2.5E-3. Blank lines and lines
  // starting with "*" are passed over.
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
  // A name must start with a letter and must not be the reserved TIME. The syntax of the name is
  // checked apart from the value, so "#K1=abc" passes the first check and fails as a number.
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
  // Three lines were counted but one is stored, so the count has to come down to 1; a later loop
  // up to 3 would meet entries without a name.
  RunBlock(DATASYMB, "$SYMBOLI", "#A=1\n");
  EXPECT_EQ(RunParameters.SymbolCount, 1);
  RunParameters.SymbolCount = 2;
  RunAbsent(DATASYMB, "$SYMBOLI", "$TABULAR", "#A=1\n");  // no constants block at all
  EXPECT_EQ(RunParameters.SymbolCount, 0);
  EXPECT_FALSE(ErrorSet());
}

// ---------------------------------------------------------------- $TABULAR

TEST_F(BlockReaderTest, TableLinesAsWritten) {
  // No line count is set beforehand, since this reader counts its lines in a pass of its own.
  RunBlock(DATATABU, "$TABULAR",
           "table temp re 1\n 280  1.0E9\n\n  300 2.0E9 ! x\ntable time temp temp2\n0 300 310\n"
           "  $ indented dollar\n");
  EXPECT_FALSE(ErrorSet());
  ASSERT_EQ(RunParameters.TableLineCount, 6);  // blank line passed over; indented "$" kept
  EXPECT_EQ(TableLines(1), "table temp re 1");
  // Rows keep their blanks and comments. Index 3 is the fourth line written, because the blank
  // line takes no entry.
  EXPECT_EQ(TableLines(3), "  300 2.0E9 ! x");
  EXPECT_EQ(TableLines(6), "  $ indented dollar");
}

TEST_F(BlockReaderTest, TableRefusals) {
  // The three bodies fail in different ways: a row before any TABLE line, a comment where a TABLE
  // line is due, and a TABLE line of an unknown kind after a valid table.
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
  // Indentation does not hide "$ENDDATA", although other indented "$" lines are kept as rows. The
  // count stays at 2, so neither this line nor the rubbish after it is stored.
  Open("$TABULAR\nTABLE TEMP RE1\n1 2\n  $ENDDATA\nrubbish after the data\n");
  Run(DATATABU, "$TABULAR");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RunParameters.TableLineCount, 2);
}

// ---------------------------------------------------------------- $REFRESH

TEST_F(BlockReaderTest, RefreshableParameters) {
  RunParameters.RPCount = 2;
  // The name lies between "<" and "=", and the rest becomes the expression with blanks and comment
  // removed: "< k2 = K + {TEND}" gives the name "k2" and the text "K+{TEND}".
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
  // Repeating a parameter is refused even with the same expression, because names are compared and
  // not values.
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
    // A leftover caret position is planted on purpose: these messages carry no column, so the
    // reader has to set it back to 0.
    RunParameters.ErrorColumn = 9;
    RunBlock(DATAREFR, "$REFRESH", c.body);
    ExpectError(c.text, c.line, 0);
    TearDown();
  }
}

TEST_F(BlockReaderTest, RefreshArraysExistWithoutTheBlock) {
  RunParameters.RPCount = 3;  // one IONIC line
  // The arrays are given their full size even though no "<" line will fill them, since an IONIC
  // line outside this block has its share in RPCount.
  RunAbsent(DATAREFR, "$REFRESH", "$MISCELL", "IONIC\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(RPNames.size(), 3);
  EXPECT_EQ(RPCode.size(), 3);
  EXPECT_EQ(RPValues.size(), 3);
}

// ---------------------------------------------------------------- $CONCENT

TEST_F(BlockReaderTest, ConcentrationLinesReplaceInPlace) {
  RunParameters.ConcentrationLineCount = 3;
  // Three lines were counted and two entries remain. The third line has the same key as the first,
  // "CON(A)", so it overwrites entry 1 and "CON(B)" keeps its place.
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
    // Two entries are allowed, so the last row's third key is the first that finds no room.
    RunParameters.ConcentrationLineCount = 2;
    RunBlock(DATACONC, "$CONCENT", c.body);
    ExpectError(c.text, c.line);
    TearDown();
  }
}

TEST_F(BlockReaderTest, ConcentrationListExistsWithoutTheBlock) {
  RunParameters.ConcentrationLineCount = 2;
  RunAbsent(DATACONC, "$CONCENT", "$INTEGRA", "TEND=1\n");
  // The list exists with a count of 0, so code that runs later can ask for it whether or not the
  // block was there.
  EXPECT_TRUE(ConcentrationLines.allocated());
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 0);
}

// ---------------------------------------------------------------- robustness

TEST_F(BlockReaderTest, MalformedInputNeverCrashes) {
  const std::string longLine(100000, 'A');
  std::string junk;
  // 131 is odd, so 256 successive values of i give each byte value once, and 4096 steps run
  // through them 16 times. Line ends, "$" and NUL are therefore among the bytes.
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
  // Each reader gets all the bodies, including lines meant for other blocks: 11 readers, 8 bodies
  // and 3 counts make 264 runs.
  const std::vector<std::pair<Reader, std::string>> readers = {
      {DATAIDEN, "$IDENTIF"}, {DATASYMB, "$SYMBOLI"}, {DATATABU, "$TABULAR"}, {DATAREFR, "$REFRESH"},
      {DATACONC, "$CONCENT"}, {DATAINTE, "$INTEGRA"}, {DATAOUTP, "$OUTPUTC"}, {DATAIRRA, "$IRRADIA"},
      {DATAEXCH, "$EXCHANG"}, {DATAMISC, "$MISCELL"}, {DATAGRAP, "$GRAPHIC"}};
  for (const auto& body : bodies) {
    for (const auto& [reader, title] : readers) {
      // The counts are set without regard to the body, so the readers meet both more and fewer
      // lines than were announced.
      for (int count : {0, 1, 3}) {
        SetUp();
        Species({"A"}, 3);
        auto& rp = RunParameters;
        rp.SymbolCount = rp.RPCount = rp.ConcentrationLineCount = rp.GValueLineCount = count;
        rp.ExchangeLineCount = rp.HCVLineCount = rp.PELineCount = rp.DFLineCount = count;
        rp.PlotCommandCount = rp.SSDCommandCount = count;
        OpenBlock(title, body);
        EXPECT_NO_THROW(Run(reader, title)) << title;
        // An error message is a valid outcome here; it is cleared so that the storing routines
        // start without one.
        ClearError();
        // The storing routines follow each reader, also one that has nothing to do with them, so
        // they must cope with line counts whose own reader did not run.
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
  // The last line ends in a carriage return without a line feed. The quotes around the file name
  // are removed, but the blank inside them stays.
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
  // The line is 7 + 2000 = 2007 characters long. The excess is dropped without a message, so the
  // stored line has exactly LineLength characters.
  RunBlock(DATACONC, "$CONCENT", "CON(A)=" + std::string(2000, '1') + "\n");
  EXPECT_FALSE(ErrorSet());
  EXPECT_EQ(ConcentrationLines(1).size(), static_cast<std::size_t>(LineLength));
}

TEST_F(BlockReaderTest, TitleSearchIgnoresLetterCaseAndStopsAtTheEndOfData) {
  Open("$integra\nTEND=5\n$ENDDATA\n$INTEGRA\nTEND=7\n");
  Run(DATAINTE, "$INTEGRA");
  EXPECT_DOUBLE_EQ(RunParameters.TEND, 5.0);
  // Without the reset the 5 from the first file would still be in TEND, and the check for the
  // default 0 below would fail.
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
  // CHEMINP reads the case as a whole, so unlike in the tests above no line counts are set by
  // hand. The checks below show the values left when no block is present.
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
  // The table rows imitate lines of the other blocks, while real entries are few: one parameter,
  // one reaction, one concentration and two PE lines.
  Open("$REFRESH\n<K=2\n$CHEMICAL\nRE1: A + B = C ; A=1\n$CONCENT\nCON(A)=1\n"
       "$TABULAR\nTABLE TEMP RE9\nPE3:C\nD(Z)/DT=1\nG(A)=1\nHCV(A)=1\n<Z=1\nIONIC\n#S=1\nSSD(PE1,DF1)\nDF1:\"x\"\n"
       "$GRAPHIC\nPE2:A\nPE1:B\n$MISCELL\nUNBAL\n$ENDDATA\n");
  CHEMINP();
  ASSERT_FALSE(ErrorSet()) << ErrorText << " / " << ErrorLine;
  const auto& rp = RunParameters;
  // The species are A, B and C from the reaction. Z, named in the table's "D(Z)/DT=1", must not be
  // added.
  EXPECT_EQ(rp.SpeciesCount, 3);
  EXPECT_EQ(rp.RPCount, 1);
  EXPECT_EQ(rp.SymbolCount, 0);
  EXPECT_EQ(rp.ExchangeLineCount, 0);
  EXPECT_EQ(rp.GValueLineCount, 0);
  EXPECT_EQ(rp.HCVLineCount, 0);
  EXPECT_EQ(rp.SSDCommandCount, 0);
  EXPECT_EQ(rp.DFLineCount, 0);
  ASSERT_EQ(rp.PELineCount, 2);
  // The entries follow their PE numbers and not the order of writing, as PE2 comes first in the
  // file.
  EXPECT_EQ(PECode(1).Text, "PE1:B");
  EXPECT_EQ(PECode(2).Text, "PE2:A");
  EXPECT_EQ(GValueSpecies.size(), 0);
  EXPECT_DOUBLE_EQ(StartConcentrations(1), 1.0);
  // TEMP directly follows the last species; an extra species would have pushed it beyond index 4.
  EXPECT_EQ(SpeciesNames(4), "TEMP");
}

}  // namespace
}  // namespace solvarion
