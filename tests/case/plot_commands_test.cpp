// PLOT command parsing and the canonical writer: names checked against the
// plot expressions and data files, options, XY form, messages.
#include <gtest/gtest.h>

#include "case/case_document.h"
#include "case/plots/plot_commands.h"
#include "case_test_support.h"

namespace solvarion {
namespace {

// The parser and the writer check names against the global lists of plot expressions and data
// files. SetUp fills those lists and installs a recorder for messages; TearDown empties them again
// so that nothing carries over into another test.
class PlotCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    messages = std::make_shared<casetest::RecordedMessages>();
    SetMessagePort(messages);
    // PE11 is left out on purpose of the numbering, so PE12 stands at position 11 and a name
    // cannot be taken for a position. PE10 and PE12 also begin like PE1, which a lookup by prefix
    // would confuse.
    SetExpressions({"PE1: [OH]", "PE2: [H2O2]", "PE3: [O2]", "PE4: 1", "PE5: 2", "PE6: 3", "PE7: 4",
                    "PE8: 5", "PE9: 6", "PE10: 7", "PE12: 8"});
    SetDataFiles({"DF1:a.csv", "DF2:b.csv"});
  }
  void TearDown() override {
    SetMessagePort(nullptr);
    PlotExpressionList.release();
    PlotExpressionCount = 0;
    RunParameters.PELineCount = 0;
    DataFileList.release();
    DataFileCount = 0;
  }
  // The lists are indexed from 1, hence i + 1. Both counts are set together, and an empty vector
  // leaves no expressions at all.
  static void SetExpressions(const std::vector<std::string>& lines) {
    PlotExpressionList.allocate(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) PlotExpressionList(static_cast<int>(i + 1)) = lines[i];
    PlotExpressionCount = RunParameters.PELineCount = static_cast<int>(lines.size());
  }
  // Only the entry lines are filled. No file is read, because these tests need the names and not
  // the data.
  static void SetDataFiles(const std::vector<std::string>& entries) {
    DataFileList.allocate(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) DataFileList.EntryLine(static_cast<int>(i + 1)) = entries[i];
    DataFileCount = static_cast<int>(entries.size());
  }
  // Parses LINE (kept for inspection), returns the record.
  PlotCommandRecord Parse(std::string& line, bool& undefined) {
    PlotCommandRecord cmd;
    // The call may rewrite the line in place (capitals, the separator of the XY form), so a caller
    // that needs the text as written passes a copy.
    PLOT2XY_LIST(line, cmd, undefined);
    return cmd;
  }
  // The record is taken by value because the writer removes unknown names from the record it is
  // given.
  std::string Format(PlotCommandRecord cmd) {
    std::string out;
    XY_LIST2PLOT(cmd, cmd.PlotComment, out);
    return out;
  }
  std::shared_ptr<casetest::RecordedMessages> messages;
};

// One command with what parsing and writing must give. The undefined flag concerns plot names
// only: an unknown option is warned about but leaves it false.
struct RoundTrip {
  std::string in;
  std::string canonical;  // the writer's line for the parsed record
  std::vector<std::string> names;
  bool undefined;
  std::vector<std::string> warnings;
};

TEST_F(PlotCommands, ParsedCommandsWriteTheirCanonicalLine) {
  // The rules in these rows: options are written in a fixed order whatever their order in the
  // input; a command without ";" gets TIME as its X; an empty item between commas is skipped; an X
  // name of 17 letters is cut to 14; and of several unknown names only the first is told.
  const std::vector<RoundTrip> cases = {
      {"PLOT (TIME; PE1, PE2) ! first run", "PLOT (TIME;   PE1,   PE2) ! first run", {"TIME", "PE1", "PE2"}, false, {}},
      {"plot (time; pe1: grid, mark)", "PLOT (TIME;   PE1:   MARK,   GRID)", {"TIME", "PE1"}, false, {}},
      {"PLOT (TIME; PE1, DF2(3): GRID, XLOG) ! run 4", "PLOT (TIME;   PE1,   DF2(3):  XLOG,   GRID) ! run 4",
       {"TIME", "PE1", "DF2(3)"}, false, {}},
      {"PLOT (TIME; PE1: UNISCALE, YLOG, MARK, GRID, XLOG)",
       "PLOT (TIME;   PE1:  XLOG,   YLOG,   MARK,   GRID,   UNISCALE)", {"TIME", "PE1"}, false, {}},
      {"PLOT (PE1, PE2)", "PLOT (TIME;   PE1,   PE2)", {"TIME", "PE1", "PE2"}, false, {}},
      {"PLOT (TIME; PE1, FOO, BAR)", "PLOT (TIME;   PE1)", {"TIME", "PE1"}, true,
       {"Unknown plotparameter \"FOO\" in PLOT (TIME; PE1, FOO, BAR)\rThis and other unknown will be dropped"}},
      {"PLOT (TIME; PE1: XLOG, FOO)", "PLOT (TIME;   PE1:  XLOG)", {"TIME", "PE1"}, false,
       {"Illegal plotparameter \"FOO\" in PLOT (TIME; PE1: XLOG, FOO)"}},
      {"PLOT (TIME; PE1:)", "PLOT (TIME;   PE1)", {"TIME", "PE1"}, false,
       {"Illegal plotparameter \"\" in PLOT (TIME; PE1:)"}},
      // A missing ")" loses the last option, or the last name without a message.
      {"PLOT (TIME; PE1: GRID, MARK", "PLOT (TIME;   PE1:   GRID)", {"TIME", "PE1"}, false,
       {"Illegal plotparameter \"\" in PLOT (TIME; PE1: GRID, MARK"}},
      {"PLOT (TIME; PE1, PE2", "PLOT (TIME;   PE1)", {"TIME", "PE1"}, false, {}},
      // Commas, colons and parentheses of a comment are the comment's.
      {"PLOT (TIME; PE1) ! a, b: c) d", "PLOT (TIME;   PE1) ! a, b: c) d", {"TIME", "PE1"}, false, {}},
      {"PLOT (PE1; PE2, PE12)", "PLOT (PE1;   PE2,   PE12)", {"PE1", "PE2", "PE12"}, false, {}},
      {"PLOT (ABCDEFGHIJKLMNOPQ; PE1)", "PLOT (ABCDEFGHIJKLMN;   PE1)", {"ABCDEFGHIJKLMN", "PE1"}, false, {}},
      {"PLOT (TIME; PE1,, PE2)", "PLOT (TIME;   PE1,   PE2)", {"TIME", "PE1", "PE2"}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    messages->shown.clear();
    std::string line = c.in;
    bool undefined = false;
    const PlotCommandRecord cmd = Parse(line, undefined);
    EXPECT_EQ(undefined, c.undefined);
    // All nine slots are compared, so a name left behind after the expected ones fails the test
    // too.
    for (std::size_t k = 0; k < 9; ++k)
      EXPECT_EQ(cmd.PlotNames[k], k < c.names.size() ? c.names[k] : "") << "name " << k;
    EXPECT_EQ(messages->shown, c.warnings);
    // Cleared so that messages from the writer do not mix with those of the parser, which were
    // compared just above.
    messages->shown.clear();
    EXPECT_EQ(Format(cmd), c.canonical);
    // The canonical line parses to the same record.
    std::string again = c.canonical;
    // Starts as true, so the false expected below shows that the parser sets the flag itself.
    bool undefinedAgain = true;
    const PlotCommandRecord re = Parse(again, undefinedAgain);
    EXPECT_FALSE(undefinedAgain);
    EXPECT_EQ(re.PlotNames, cmd.PlotNames);
    EXPECT_EQ(re.PlotComment, cmd.PlotComment);
  }
}

// Capitals stop at the "!", so options match in either letter case while the comment keeps its
// own. PlotComment holds the comment without the "!" and the blank after it.
TEST_F(PlotCommands, LineIsCapitalisedUpToTheComment) {
  std::string line = "plot (time; pe1: grid, mark) ! Kept As Is";
  bool undefined = false;
  const auto cmd = Parse(line, undefined);
  EXPECT_EQ(line, "PLOT (TIME; PE1: GRID, MARK) ! Kept As Is");
  EXPECT_TRUE(cmd.Grid);
  EXPECT_TRUE(cmd.Markers);
  EXPECT_FALSE(cmd.LogX || cmd.LogY || cmd.Uniscale);
  EXPECT_EQ(cmd.PlotComment, "Kept As Is");
}

// Surplus names are told once for their line, however many there are and
// however often the line is read (every drawing reads it).
TEST_F(PlotCommands, SurplusNamesAreToldOncePerLine) {
  // The record has nine slots, TIME and eight more. The first line has one name too many, PE9, and
  // the second has PE9 and PE10. The two lines differ, so the second is told although the first
  // was told already.
  for (int extra : {1, 2}) {
    messages->shown.clear();
    std::string line = "PLOT (TIME; PE1, PE2, PE3, PE4, PE5, PE6, PE7, PE8, PE9";
    for (int k = 2; k <= extra; ++k) line += ", PE" + std::to_string(8 + k);
    line += ") ! surplus";
    for (int reading = 1; reading <= 3; ++reading) {
      // A fresh copy for each reading, since the parser may change the line and the message is
      // tied to the line's text.
      std::string copy = line;
      bool undefined = true;
      const auto cmd = Parse(copy, undefined);
      EXPECT_FALSE(undefined);
      EXPECT_EQ(cmd.PlotNames[8], "PE8");
    }
    // Three readings, one message. Clearing the recorder happens only before the first reading, so
    // a repeat would show here.
    ASSERT_EQ(messages->shown.size(), 1u) << extra;
    EXPECT_EQ(messages->shown[0].rfind("Too many parameters in PLOT (TIME; PE1", 0), 0u) << messages->shown[0];
  }
}

// Each number n in the XY form stands for PEn, and the first comma becomes ";" in the line itself.
// Reading the rewritten line again gives the same names and changes nothing more, while the writer
// always puts out the PLOT form.
TEST_F(PlotCommands, XyFormNamesPlotExpressionsAndIsRewritten) {
  std::string line = "XYPLOT(1, 2, 3)";
  bool undefined = true;
  const auto cmd = Parse(line, undefined);
  EXPECT_FALSE(undefined);
  EXPECT_EQ(line, "XYPLOT(1; 2, 3)");
  EXPECT_EQ(cmd.PlotNames[0], "PE1");
  EXPECT_EQ(cmd.PlotNames[1], "PE2");
  EXPECT_EQ(cmd.PlotNames[2], "PE3");
  std::string again = line;
  EXPECT_EQ(Parse(again, undefined).PlotNames, cmd.PlotNames);
  EXPECT_EQ(again, line);
  EXPECT_EQ(Format(cmd), "PLOT (PE1;   PE2,   PE3)");
  // A single item must not fail.
  std::string single = "XYPLOT(1)";
  const auto one = Parse(single, undefined);
  EXPECT_EQ(one.PlotNames[0], "PE1");
  EXPECT_EQ(one.PlotNames[1], "");
}

// TIME is accepted only when there are plot expressions; without them its slot is blank and the
// flag is set, but no message is shown. Data file columns can serve as X and Y on their own.
TEST_F(PlotCommands, WithoutPlotExpressionsTimeIsUndefinedButDataFilesServe) {
  SetExpressions({});
  std::string line = "PLOT (TIME; DF1)";
  bool undefined = false;
  auto cmd = Parse(line, undefined);
  EXPECT_TRUE(undefined);
  EXPECT_EQ(cmd.PlotNames[0], "");
  EXPECT_EQ(cmd.PlotNames[1], "DF1");
  line = "PLOT (DF1(1); DF1(2))";
  cmd = Parse(line, undefined);
  EXPECT_FALSE(undefined);
  EXPECT_EQ(cmd.PlotNames[0], "DF1(1)");
  EXPECT_EQ(cmd.PlotNames[1], "DF1(2)");
  // With no ";" the X would be TIME, which is undefined here.
  line = "PLOT (DF1(2))";  // no X part
  Parse(line, undefined);
  EXPECT_TRUE(undefined);
  EXPECT_TRUE(messages->shown.empty());
}

// The name must be followed directly by the colon, so the blank in "PE2 :" hides that expression,
// and PE1 does not match PE12. The lookup also puts the head of the stored expression in capitals.
TEST_F(PlotCommands, LookupIsExactAndCapitalisesTheExpressionHead) {
  SetExpressions({"pe1: [OH]", "PE2 : [H]", "PE12: [O]"});
  std::string line = "PLOT (TIME; PE1, PE2, PE12)";
  bool undefined = false;
  const auto cmd = Parse(line, undefined);
  EXPECT_TRUE(undefined);  // "PE2 :" is never found
  EXPECT_EQ(PlotExpressionList(1), "PE1: [OH]");
  EXPECT_EQ(cmd.PlotNames[1], "PE1");
  // PE2 was dropped and the names close up, so PE12 moves from slot 3 to slot 2.
  EXPECT_EQ(cmd.PlotNames[2], "PE12");
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(messages->shown[0].find("\"PE2\""), std::string::npos);
}

TEST_F(PlotCommands, WriterDropsNamesThatNoLongerExist) {
  PlotCommandRecord cmd;
  // DF7 and GONE are in neither list. Removing them moves PE2 from slot 3 to slot 2 in the record
  // itself, and the one message names DF7 without its column and quotes the command as far as it
  // was built.
  cmd.PlotNames = {"TIME", "PE1", "DF7(2)", "PE2", "GONE", "", "", "", ""};
  cmd.Grid = true;
  std::string line;
  XY_LIST2PLOT(cmd, "note", line);
  EXPECT_EQ(line, "PLOT (TIME;   PE1,   PE2:   GRID) ! note");
  EXPECT_EQ(cmd.PlotNames[2], "PE2");
  EXPECT_EQ(cmd.PlotNames[3], "");
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0],
            "Unknown plotparameter \"DF7\" in PLOT (TIME;   PE1\rThis and other unknown will be removed");
  cmd.PlotNames = {"TIME", "FOO", "BAR", "", "", "", "", "", ""};
  XY_LIST2PLOT(cmd, "", line);
  // With no known name left to plot against TIME, the writer gives an empty line instead of a
  // command.
  EXPECT_EQ(line, "");
}

// A comment is kept whole, in its bytes, however long: an option ticked
// rewrites the command and keeps the comment as written; an unchanged record
// keeps the whole line as written.
TEST_F(PlotCommands, AnOptionTickedKeepsTheCommentWhole) {
  const std::string mu = "\xC2\xB5";
  std::string comment = "long, with " + mu + " where a cut at eighty bytes fell: ";
  while (comment.size() < 79) comment += "x";
  // The filling brings the comment to 79 bytes, so the next two-byte character takes bytes 80 and
  // 81 and a cut at 80 would split it.
  comment += mu + mu + " and on past it " + mu;
  const std::string written = "plot (time; pe1, pe2)   !  " + comment;
  std::string line = written;
  bool undefined = false;
  const PlotCommandRecord read = Parse(line, undefined);
  EXPECT_EQ(read.PlotComment, comment);
  // The new command equals what the record read would give, so nothing was edited and the written
  // line comes back with its small letters and blanks, not in canonical form.
  EXPECT_EQ(KeptPlotCommand(written, read, Format(read)), written);
  PlotCommandRecord grid = read;
  grid.Grid = true;
  // With an option changed, the command part comes from the new line, while the blanks around the
  // "!" and the comment come from the written one.
  const std::string kept = KeptPlotCommand(written, read, Format(grid));
  EXPECT_EQ(kept, "PLOT (TIME;   PE1,   PE2:   GRID)   !  " + comment);
  // A new comment is the one written, after the "!" and its blanks as written.
  std::string now;
  XY_LIST2PLOT(grid, "new", now);
  EXPECT_EQ(KeptPlotCommand(written, read, now), "PLOT (TIME;   PE1,   PE2:   GRID)   !  new");
}

}  // namespace
}  // namespace solvarion
