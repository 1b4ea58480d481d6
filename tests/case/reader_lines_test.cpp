// The first pass of the window's reader: sections, comments, identification
// text, line limits and the errors that end or skip the reading.
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using CaseReaderLines = CaseFixture;

TEST_F(CaseReaderLines, SectionsAreRecognisedAfterBlanksAreSqueezed) {
  ASSERT_TRUE(Load("$Output control\nPRINTS=3\n$ Integ ration\nTEND=5\n$End data\n"));
  EXPECT_EQ(RunParameters.PRINTS, 3);
  EXPECT_EQ(RunParameters.TEND, 5.0);
  EXPECT_TRUE(SectionSeen[SEC_OUTPUTC]);
  EXPECT_TRUE(SectionSeen[SEC_INTEGRA]);
  EXPECT_TRUE(Log().empty());
}

TEST_F(CaseReaderLines, ByteOrderMarkOfAnEditorIsSkipped) {
  // Editors that save UTF-8 put a byte-order mark before the first line.
  ASSERT_TRUE(Load("\xEF\xBB\xBF$Output control\nPRINTS=3\n$End data\n"));
  EXPECT_EQ(RunParameters.PRINTS, 3);
}

TEST_F(CaseReaderLines, StopFlagLeftByTheLastRunDoesNotCutTheReading) {
  // After a run that ended through the error exit the stop flag stays set;
  // loading the case again outside a run must still translate all of it.
  RunActive = false;
  StopRequest = true;
  const bool loaded = Load("$Chemical reactions\nRE1: A + B = C; A=1\nRE2: C = A + B; A=2\n$End data\n");
  StopRequest = false;
  ASSERT_TRUE(loaded) << ErrorText;
  EXPECT_EQ(RunParameters.ChemicalSpeciesCount, 3);
  EXPECT_EQ(RunParameters.ReactionLineCount, 2);
}

TEST_F(CaseReaderLines, MissingEndLineIsCountedAndMarksTheCaseChanged) {
  EXPECT_FALSE(Load("$INTEGRATION\nTEND=5\n"));
  EXPECT_TRUE(Logged("$End Data is missing"));
  EXPECT_EQ(InputErrorCount, 1);
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(RunParameters.TEND, 5.0);  // the data read are kept
}

TEST_F(CaseReaderLines, IdentificationKeepsItsLinesAsTheyStand) {
  ASSERT_TRUE(Load("$IDENTIFICATION\n\n first line\n*starred\nCASE: Test run\n\n$ENDDATA\n"));
  const std::vector<std::string> expected = {"", " first line", "*starred", "CASE: Test run", ""};
  ASSERT_EQ(RunParameters.IdentificationLineCount, 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(IdentificationLines(i), expected[static_cast<std::size_t>(i - 1)]);
  EXPECT_EQ(CaseTitle, "Test run");
  // Saved as written, every line in its place.
  EXPECT_EQ(Saved(), (std::vector<std::string>{"$IDENTIFICATION", "", " first line", "*starred", "CASE: Test run", "",
                                               "$ENDDATA"}));
}

TEST_F(CaseReaderLines, SecondCaseLineIsAnError) {
  EXPECT_FALSE(Load("$IDENTIF\nCASE: one\nCASE: two\n$ENDDATA\n"));
  EXPECT_TRUE(Logged("Double occurence of CASE:"));
  EXPECT_EQ(CaseTitle, "one");
  // The second line stays in the text as written (the simulation takes
  // it): a save must not drop it.
  ASSERT_EQ(RunParameters.IdentificationLineCount, 2);
  EXPECT_EQ(IdentificationLines(2), "CASE: two");
}

TEST_F(CaseReaderLines, LeadingCommentsOfASectionAreKept) {
  ASSERT_TRUE(Load("$CHEMICAL REACTIONS\n! first\n\n* third\nRE1: A = B ; A=1\n$ENDDATA\n"));
  ASSERT_EQ(BlockCommentCount[SEC_CHEMICA], 3);
  EXPECT_EQ(BlockComments(1, SEC_CHEMICA), " first");
  EXPECT_EQ(BlockComments(2, SEC_CHEMICA), "");
  EXPECT_EQ(BlockComments(3, SEC_CHEMICA), " third");
  EXPECT_EQ(BlockCommentRows, 10);
}

TEST_F(CaseReaderLines, CommentsBetweenDataLinesStayWithTheirSection) {
  ASSERT_TRUE(Load("* head note\n$INTEGRATION\nTEND=5\n! later note\nEPS=1E-6\n$ENDDATA\n"));
  ASSERT_EQ(BlockCommentCount[SEC_INTEGRA], 1);
  EXPECT_EQ(BlockComments(1, SEC_INTEGRA), " later note");
  ASSERT_EQ(CaseHeadComments.size(), 1u);
  EXPECT_EQ(CaseHeadComments[0], "* head note");
}

TEST_F(CaseReaderLines, NoCommentsCreateNoCommentTable) {
  ASSERT_TRUE(Load("$INTEGRATION\nTEND=5\n$ENDDATA\n"));
  EXPECT_EQ(BlockCommentRows, 0);
}

TEST_F(CaseReaderLines, EleventhCommentGrowsTheTableForEverySection) {
  std::string text = "$CONCENTRATIONS\n!c\n$INTEGRATION\n";
  for (int i = 1; i <= 11; ++i) text += "! line " + std::to_string(i) + "\n";
  ASSERT_TRUE(Load(text + "TEND=1\n$ENDDATA\n"));
  EXPECT_EQ(BlockCommentRows, 20);
  EXPECT_EQ(BlockComments(11, SEC_INTEGRA), " line 11");
  EXPECT_EQ(BlockComments(1, SEC_CONCENT), "c");
}

TEST_F(CaseReaderLines, LinesUpTo1023CharactersAreRead) {
  std::string list = "PRINTONLY(A";
  while (list.size() < 1010) list += ",A" + std::to_string(list.size());
  list += ")";
  ASSERT_LE(list.size(), 1023u);
  ASSERT_TRUE(Load("$OUTPUTCONTROL\n" + list + "\n$ENDDATA\n"));
  EXPECT_GT(RunParameters.PrintOnlyCount, 100);
}

TEST_F(CaseReaderLines, LongerLinesEndTheReadingWithAWarning) {
  const std::string longLine = "! " + std::string(1022, 'x');  // 1024 characters
  EXPECT_FALSE(Load("$INTEGRATION\nTEND=5\n" + longLine + "\nEPS=1E-6\n$ENDDATA\n"));
  EXPECT_EQ(ErrorText, "Input line too long");
  ASSERT_FALSE(messages_->shown.empty());
  EXPECT_EQ(messages_->shown[0],
            "Input line too long:\rLine 3: 1024 characters (at most 1023)\r" + longLine.substr(0, 66) + "...");
  EXPECT_EQ(RunParameters.TEND, 5.0);
  EXPECT_EQ(RunParameters.EPS, 1.0e-5);  // not read
}

// Wherever a line too long stands (the identification, a comment, a comment
// after a list item, a table, after the end line), the reading ends there
// with the error that names it, as the run refuses the file: the case is
// never taken with the line cut, which a save would write cut.
TEST_F(CaseReaderLines, ALineTooLongIsRefusedWhereverItStands) {
  const std::string longText = std::string(1500, 'w');
  const struct {
    const char* where;
    std::string text;
    int line, length;
  } cases[] = {
      {"identification", "$IDENTIFICATION\n " + longText + "\n$INTEGRATION\nTEND=5\n$ENDDATA\n", 2, 1501},
      {"identification comment", "$IDENTIFICATION\nCASE: x\n*" + longText + "\n$ENDDATA\n", 3, 1501},
      {"block comment", "$INTEGRATION\n*" + longText + "\nTEND=5\n$ENDDATA\n", 2, 1501},
      {"after an item", "$CONCENTRATIONS\nCON(A)=1\n!" + longText + "\n$ENDDATA\n", 3, 1501},
      {"table", "$TABULAR\nTABLE TIME TEMP\n0 300 " + longText + "\n$ENDDATA\n", 3, 1506},
      {"after the end", "$INTEGRATION\nTEND=5\n$ENDDATA\n" + longText + "\n", 4, 1500},
  };
  for (const auto& c : cases) {
    messages_->shown.clear();
    EXPECT_FALSE(Load(c.text)) << c.where;
    EXPECT_EQ(ErrorText, "Input line too long") << c.where;
    const std::string named = "Line " + std::to_string(c.line) + ": " + std::to_string(c.length) + " characters (at most 1023)";
    EXPECT_EQ(ErrorLine, named) << c.where;
    ASSERT_FALSE(messages_->shown.empty()) << c.where;
    EXPECT_EQ(messages_->shown[0].substr(0, 21 + named.size()), "Input line too long:\r" + named) << c.where;
    EXPECT_FALSE(Logged("$End Data is missing")) << c.where;
    EXPECT_FALSE(CaseLoaded) << c.where;
  }
  // A record without end in many megabytes is a line too long, not the end
  // of the file.
  messages_->shown.clear();
  EXPECT_FALSE(Load("$IDENTIFICATION\n" + std::string(20u << 20, 'x')));
  EXPECT_EQ(ErrorLine, "Line 2: more than 16777216 characters (at most 1023)");
  EXPECT_FALSE(Logged("$End Data is missing"));
}

TEST_F(CaseReaderLines, ACommentThatDoesNotFitBesideItsItemStaysWhole) {
  // An item and the comment line after it become one line "item !comment"
  // only while that fits in a case line: never cut.
  const std::string comment = "! " + std::string(200, 'c');
  ASSERT_TRUE(Load("$CONCENTRATIONS\nCON(A)=1\n" + comment + "\nCON(B)=2 \n! short\n$ENDDATA\n")) << ErrorText;
  EXPECT_EQ(ConcentrationLines(2), "CON(B)=2 ! short");
  // Long by its species' name; a value the run reads.
  const std::string longItem = "CON(" + std::string(893, 'A') + ")=1";
  ASSERT_TRUE(Load("$CONCENTRATIONS\n" + longItem + "\n" + comment + "\n$ENDDATA\n")) << ErrorText;
  EXPECT_EQ(ConcentrationLines(1), longItem);
  bool kept = false;
  for (int i = 1; i <= BlockCommentCount[SEC_CONCENT]; ++i)
    kept = kept || BlockComments(i, SEC_CONCENT).find(std::string(200, 'c')) != std::string::npos;
  EXPECT_TRUE(kept) << "the comment stays a comment of the section, whole";
}

TEST_F(CaseReaderLines, RepeatedSectionIsAnInputErrorAndSkipsTheRest) {
  EXPECT_FALSE(Load("$INTEGRATION\nTEND=5\n$MISCELLANEOUS\nIONIC\n$INTEGRATION\nEPS=1E-6\n$OUTPUTCONTROL\nPRINTS=4\n$ENDDATA\n"));
  EXPECT_TRUE(Logged("The block : $INTEGRATION - already exist - the following data are skipped"));
  EXPECT_EQ(InputErrorCount, 1);
  EXPECT_TRUE(InputErrorsFound);
  EXPECT_EQ(RunParameters.EPS, 1.0e-5);
  EXPECT_EQ(RunParameters.PRINTS, 0);
  EXPECT_TRUE(RunParameters.IONIC);
}

TEST_F(CaseReaderLines, UnknownSectionTitle) {
  EXPECT_FALSE(Load("$NONSENSE\nTEND=5\n$ENDDATA\n"));
  EXPECT_TRUE(Logged("Illegal block name: $NONSENSE"));
  EXPECT_TRUE(Logged("TEND occurs before any block start"));
  EXPECT_EQ(InputErrorCount, 2);
}

TEST_F(CaseReaderLines, EndLineStopsTheReadingAndLaterLinesAreKeptAsText) {
  ASSERT_TRUE(Load("$INTEGRATION\nTEND=5\n$END DATA\nTEND=9\nanything\n"));
  EXPECT_EQ(RunParameters.TEND, 5.0);
  EXPECT_EQ(CaseTailLines, (std::vector<std::string>{"TEND=9", "anything"}));
}

TEST_F(CaseReaderLines, ListLineWithoutNumberIsBadSyntax) {
  EXPECT_FALSE(Load("$GRAPHICS\nXX: whatever\n$ENDDATA\n"));
  EXPECT_TRUE(Logged("Bad syntax in line      2: \"XX: whatever\""));
}

TEST_F(CaseReaderLines, DisabledPlotExpressionOpensItsGroup) {
  ASSERT_TRUE(Load("$GRAPHICS\nMAXPLOTSTEPS=100\n!PE1: [A]\nPE2: B\nPLOT(TIME;PE2)\n$ENDDATA\n"));
  EXPECT_TRUE(messages_->shown.empty());
  EXPECT_EQ(PlotExpressionCount, 2);
  EXPECT_EQ(PlotExpressionList(2), "PE2:B");
  ASSERT_EQ(UnplacedGraphicsLines.size(), 1u);
  EXPECT_EQ(UnplacedGraphicsLines[0], "!PE1: [A]");
  // Saved where the reader finds it again.
  const auto before = Snapshot();
  const auto saved = Saved();
  ASSERT_TRUE(LOADCASE((dir_ / "saved.slc").string(), false));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(Saved("again.slc"), saved);
}

TEST_F(CaseReaderLines, SaveLineGivesTheSaveFileName) {
  ASSERT_TRUE(Load("$OUTPUTCONTROL\nSAVE result.sav ! keep\n$ENDDATA\n"));
  EXPECT_TRUE(RunParameters.SAVE);
  EXPECT_EQ(SaveFileName, "result.sav ! keep");
}

// Blanks and tabs are squeezed out of a command as the runner squeezes
// them: "MAX CON (A,B)" is the set command MAXCON, not an unknown word.
TEST_F(CaseReaderLines, SetCommandWithBlanksBeforeParenthesisIsTheSetCommand) {
  ASSERT_TRUE(Load("$MISCELLANEOUS\nMAX CON (A,B)\nUN\tBAL\n$ENDDATA\n"));
  EXPECT_EQ(RunParameters.MaxconCount, 2);
  EXPECT_TRUE(RunParameters.UNBAL);
}

TEST_F(CaseReaderLines, DigitsAreLimitedAfterReadingTheLineLengthIsKept) {
  struct Case {
    std::string lines;
    int dig, linele;
  };
  for (const Case& c : {Case{"DIG=20\nLINELE=5000\n", 12, 5000}, Case{"DIG=1\nLINELE=10\n", 2, 10}}) {
    ASSERT_TRUE(Load("$OUTPUTCONTROL\n" + c.lines + "$ENDDATA\n")) << c.lines;
    EXPECT_EQ(RunParameters.DIG, c.dig);
    EXPECT_EQ(RunParameters.LINELE, c.linele);
  }
}

TEST_F(CaseReaderLines, CrlfLineEndsAreAccepted) {
  ASSERT_TRUE(Load("$INTEGRATION\r\nTEND=7\r\n$ENDDATA\r\n"));
  EXPECT_EQ(RunParameters.TEND, 7.0);
}

}  // namespace
}  // namespace solvarion::casetest
