// List groups: how COLLECTLIST gathers and prepares a group, and what
// PARSE_LIST stores for each key.
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using CaseItemLists = CaseFixture;

// Collects the group that starts with the first of LINES from the others.
std::vector<std::string> Collect(const std::string& key, const std::vector<std::string>& lines, bool& eof,
                                 std::string& next, std::vector<std::string>* dropped = nullptr) {
  // The group's first line goes in through the line argument, so reading starts at the second
  // element. Starting at 0 would hand that first line out twice.
  std::size_t at = 1;
  // Stands in for the case file: returning false once the lines are used up is what makes
  // COLLECTLIST report the end of the file. Text and length are set together, since CaseLine
  // carries both.
  auto read = [&](CaseLine& l) {
    if (at >= lines.size()) return false;
    l.text = lines[at++];
    l.length = static_cast<int>(l.text.size());
    return true;
  };
  CaseLine line{lines[0], static_cast<int>(lines[0].size())};
  int count = 0;
  // The sink stays empty unless the caller asks for the dropped comments, so most calls also cover
  // collecting without a receiver.
  DroppedCommentSink sink;
  if (dropped) sink = [dropped](const std::string& l) { dropped->push_back(l); };
  COLLECTLIST(key, count, line, eof, sink, read);
  // COLLECTLIST reads one line too far to find the end of the group and leaves that line here, for
  // the caller to go on with.
  next = line.text;
  std::vector<std::string> out;
  // The scratch list counts from 1, and only its first count entries belong to this group.
  for (int i = 1; i <= count; ++i) out.push_back(ListScratch(i));
  return out;
}

// Collects each group on its own, without a case load, and compares the prepared items, the line
// that ended the group and the end-of-file flag.
TEST(CaseContinuedLists, GroupsAndTheirPreparedLines) {
  struct Case {
    const char* name;
    std::string key;
    std::vector<std::string> lines;
    std::vector<std::string> items;
    // Line that ended the group, expected back as it was read, with its blanks; it has no meaning
    // when eof is true.
    std::string next;
    bool eof;
  };
  // Blanks go only from the part before the comment, so "RE3: A + B = P ; A=1E9 ! slow" becomes
  // "RE3:A+B=P;A=1E9 ! slow". DF lines keep theirs, as a file name may contain blanks. A disabled
  // line such as "!PE2: [B]" is an item in a group of its own kind, but ends a group of another
  // kind instead of being taken for a comment.
  const std::vector<Case> cases = {
      {"blanks before the comment go", "RE",
       {"RE3: A + B = P ; A=1E9 ! slow", "X=1"}, {"RE3:A+B=P;A=1E9 ! slow"}, "X=1", false},
      {"first comment line joins the item, the second is dropped", "RE",
       {"RE1: A = B", "! fast", "! second note", "RE2: B = C", "X"}, {"RE1:A=B ! fast", "RE2:B=C"}, "X", false},
      {"disabled plot expression is an item, the item's own comment kept", "PE",
       {"PE1: [A] ! in mM", "!PE2: [B]", "", "!pe4: [C]", "PE3: [D]", "X"},
       {"PE1:[A] ! in mM", "!PE2: [B]", "!pe4: [C]", "PE3:[D]"}, "X", false},
      {"disabled plot expression ends a group of another kind", "DF",
       {"DF1: a.dat ! mine", "!PE2: [B]", "X"}, {"DF1: a.dat ! mine"}, "!PE2: [B]", false},
      {"disabled plot expression after blank lines ends a group of another kind", "DF",
       {"DF1: a.dat", "", "!PE2: [B]", "X"}, {"DF1: a.dat"}, "!PE2: [B]", false},
      {"disabled reaction is an item", "RE",
       {"RE1: A = B", "!RE2: P = Q", "X"}, {"RE1:A=B", "!RE2: P = Q"}, "X", false},
      {"disabled reaction ends a group of another kind", "<",
       {"<KX = 2*A", "!RE3: D = E ; A = 1", "X"}, {"<KX=2*A"}, "!RE3: D = E ; A = 1", false},
      {"blank and star lines inside a group", "CON(",
       {"CON(A) = 1E-3 ! start", "", "* note", "  con(B)=2", "TEND=1"},
       {"CON(A)=1E-3 ! start", "con(B)=2"}, "TEND=1", false},
      {"data files keep their blanks", "DF", {"DF2: my data.csv ! run 2", "X"}, {"DF2: my data.csv ! run 2"}, "X", false},
      {"group at the end of the file", "#", {"#A=1", "#B=2"}, {"#A=1", "#B=2"}, "", true},
      {"a G( group ends at GA(", "G(", {"G(OH)=2.7", "GA(OH)=1"}, {"G(OH)=2.7"}, "GA(OH)=1", false},
      {"letter case of the key is ignored", "RE", {"RE1:A=B", "re2:B=C", "Re3:C=D", "$X"},
       {"RE1:A=B", "re2:B=C", "Re3:C=D"}, "$X", false},
  };
  for (const auto& c : cases) {
    bool eof = false;
    std::string next;
    EXPECT_EQ(Collect(c.key, c.lines, eof, next), c.items) << c.name;
    EXPECT_EQ(eof, c.eof) << c.name;
    // At the end of the file no line follows the group, so there is nothing to compare.
    if (!c.eof) {
      EXPECT_EQ(next, c.next) << c.name;
    }
  }
}

TEST(CaseContinuedLists, ElevenItemsAndDroppedCommentsAreHandedOn) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 11; ++i) lines.push_back("RE" + std::to_string(i) + ":A=B");
  // The order of the two inserts matters: the "!" line must come directly after RE1 to be joined
  // to it, and the "*" line then follows as the one handed to the sink.
  lines.insert(lines.begin() + 1, "! kept with RE1");
  lines.insert(lines.begin() + 2, "* dropped from the group");
  bool eof = false;
  std::string next;
  std::vector<std::string> dropped;
  const auto items = Collect("RE", lines, eof, next, &dropped);
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[0], "RE1:A=B ! kept with RE1");
  EXPECT_EQ(items[10], "RE11:A=B");
  EXPECT_EQ(dropped, (std::vector<std::string>{"* dropped from the group"}));
}

// A second group of a kind is shown to the user and goes after the first:
// a save then keeps both (it writes them together in their section).
TEST_F(CaseItemLists, RepeatedGroupFollowsTheEarlierOneWithAWarning) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: A = B ; A=1\nCON(A)=1\nRE7: A + B = P ; A=1\n$ENDDATA\n"));
  EXPECT_TRUE(Shown("Misplaced Reaction at\rRE7:A+B=P;A=1"));
  // Reactions are stored in the order read, so RE7 takes place 2, not 7. The message is a warning
  // only and leaves the error count at 0.
  ASSERT_EQ(RunParameters.ReactionLineCount, 2);
  EXPECT_EQ(ReactionLines(1), "RE1:A=B;A=1");
  EXPECT_EQ(ReactionLines(2), "RE7:A+B=P;A=1");
  EXPECT_EQ(InputErrorCount, 0);
  // Every kind, the parsed ones too.
  ASSERT_TRUE(Load("$SYMBOLIC\n#K1=1\n$REFRESH\n<P1=2*A\n#K2=2\n<P2=3*A\n$ISOTOPES\nNR2: U = Th ; K=1\n"
                   "CON(A)=1\nNR1: Th = Pa ; K=2\nACTIVITY(U)=1\nCON(B)=2\nACTIVITY(Th)=2\n$ENDDATA\n",
                   false));
  ASSERT_EQ(RunParameters.SymbolCount, 2);
  EXPECT_EQ(SymbolNames(2), "K2");
  EXPECT_EQ(SymbolValues(2), 2.0);
  ASSERT_EQ(RunParameters.RPCount, 2);
  EXPECT_EQ(RPNames(2), "P2");
  EXPECT_EQ(RPLines(1), "2*A");
  ASSERT_EQ(RunParameters.NuclearReactionCount, 2);
  // Nuclear reactions go by their number instead: NR1 comes in the later group but takes place 1,
  // ahead of NR2.
  EXPECT_EQ(NuclearReactionLines(1), "NR1:Th=Pa;K=2");
  EXPECT_EQ(NuclearReactionLines(2), "NR2:U=Th;K=1");
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 2);
  EXPECT_EQ(RunParameters.ActivityCount, 2);
}

TEST_F(CaseItemLists, RadiationYieldGroupsAreAllKept) {
  // GA( and GB( are separate groups, and NR1 splits off a second GA( group. The three lines keep
  // their file order, and unlike a repeated reaction group this one brings no message.
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: OH = P ; A=1\n$ISOTOPES\nGA(OH)=1\nGB(OH)=2\nNR1: U = Th ; K=1\nGA(P)=3\n$ENDDATA\n"));
  ASSERT_EQ(RadiationGCount, 3);
  EXPECT_EQ(RadiationGLines(1), "GA(OH)=1");
  EXPECT_EQ(RadiationGLines(2), "GB(OH)=2");
  EXPECT_EQ(RadiationGLines(3), "GA(P)=3");
  EXPECT_TRUE(messages_->shown.empty());
}

TEST_F(CaseItemLists, XyPlotsFollowPlotCommands) {
  // MAXPLOTSTEPS separates the two plot commands, so XYPLOT arrives as a group of its own; it is
  // reported but still stored behind PLOT.
  Load("$GRAPHICS\nPE1: A\nPLOT(TIME;PE1)\nMAXPLOTSTEPS=10\nXYPLOT(1;1)\n$ENDDATA\n");
  EXPECT_TRUE(Shown("Misplaced XYPLOT-command(s) at\rXYPLOT(1;1)"));
  ASSERT_EQ(RunParameters.PlotCommandCount, 2);
  EXPECT_EQ(PlotCommandList(1).substr(0, 5), "PLOT(");
}

TEST_F(CaseItemLists, NuclearReactionsStandAtTheirNumbers) {
  Load("$ISOTOPES\nNR3: U = Th ; K=1\nnr1: Th = Pa ; K=2\n$ENDDATA\n", false);
  // The count is the highest number, not the number of lines: NR3 and NR1 give 3, with place 2
  // left empty.
  ASSERT_EQ(RunParameters.NuclearReactionCount, 3);
  EXPECT_EQ(NuclearReactionSlots, 3);
  EXPECT_EQ(NuclearReactionLines(1), "NR1:Th=Pa;K=2");
  EXPECT_EQ(NuclearReactionLines(2), "");
  EXPECT_EQ(NuclearReactionLines(3), "NR3:U=Th;K=1");
}

TEST_F(CaseItemLists, NuclearReactionNumbersBelowOneOrUnreadableAreReportedNotStored) {
  // The valid NR2 after each bad line brings the count to 2, so the empty place 1 shows that
  // nothing was stored for the bad one. NR1x would land there if its leading digit were accepted.
  for (const std::string bad : {"NR0: U = Th ; K=1", "NR00: U = Th ; K=1", "NR1x: U = Th ; K=1"}) {
    EXPECT_FALSE(Load("$ISOTOPES\n" + bad + "\nNR2: Th = Pa ; K=2\n$ENDDATA\n", false)) << bad;
    EXPECT_EQ(RunParameters.NuclearReactionCount, 2) << bad;
    EXPECT_EQ(NuclearReactionLines(1), "") << bad;
    EXPECT_TRUE(Logged("Syntax error in Nuclear reaction:")) << bad;
  }
}

TEST_F(CaseItemLists, SymbolicConstants) {
  Load("$SYMBOLIC\n#K=1.5E3 ! rate\n#J=abc\n#=5\n#L = 2\n$ENDDATA\n", false);
  // Lines in error still take a place: "#J=abc" is 2 and "#=5" is 3, which puts L at 4.
  ASSERT_EQ(RunParameters.SymbolCount, 4);
  EXPECT_EQ(SymbolNames(1), "K");
  EXPECT_EQ(SymbolValues(1), 1500.0);
  EXPECT_EQ(SymbolComments(1), "rate");
  EXPECT_EQ(SymbolNames(2), "J");
  EXPECT_EQ(SymbolNames(4), "L");
  EXPECT_EQ(SymbolValues(4), 2.0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Syntax-error in line: \"#J=abc\"", "Syntax-error in line: \"#=5\""}));
  EXPECT_EQ(InputErrorCount, 2);
}

TEST_F(CaseItemLists, RefreshableParameters) {
  ASSERT_TRUE(Load("$REFRESHABLE\n<R1=K1*2 ! note\n$ENDDATA\n"));
  EXPECT_EQ(RPNames(1), "R1");
  // The comment stays in the stored line here, whereas a symbolic constant has it split off into
  // SymbolComments.
  EXPECT_EQ(RPLines(1), "K1*2 ! note");
}

TEST_F(CaseItemLists, UnknownKeyEndsTheReading) {
  // Reading stops at TEMP2, so IONIC is not set, and $End Data is logged as missing although the
  // text contains it.
  EXPECT_FALSE(Load("$MISCELLANEOUS\nTEMP2=300\nIONIC\n$ENDDATA\n"));
  EXPECT_TRUE(Shown("Unknown list TEMP at\rTEMP2=300"));
  EXPECT_TRUE(Logged("$End Data is missing"));
  EXPECT_FALSE(RunParameters.IONIC);
}

TEST_F(CaseItemLists, GroupRunningToTheEndOfTheFileIsStored) {
  EXPECT_FALSE(Load("$CONCENTRATIONS\nCON(A)=1\nCON(B)=2\n", false));
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 2);
  EXPECT_TRUE(Logged("$End Data is missing"));
}

TEST(CaseTables, HeadersAreIndexedAndDuplicatesDropped) {
  auto messages = std::make_shared<RecordedMessages>();
  SetMessagePort(messages);
  // The first element is passed as the current line and the others are read from a file. The third
  // title repeats the first apart from letter case; the fourth differs by its comment and so is no
  // duplicate.
  const std::vector<std::string> input = {"TABLE TIME TEMP", "0 300", "", "! note", "table temp re5", "1 2",
                                          "table time temp", "5 6", "  TABLE TIME TEMP ! REFERENCE", "7 8",
                                          "   $not a title", "9 9", "$ENDDATA"};
  const auto dir = std::filesystem::temp_directory_path() / ("solvarion-tables-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  std::string text;
  for (std::size_t i = 1; i < input.size(); ++i) text += input[i] + "\n";
  WriteText(dir / "t.txt", text);
  // The table's lines are read as a case's are: from a read of its own,
  // whatever a case read before (one cut at a line too long) left.
  WriteText(dir / "empty.slc", "$ENDDATA\n");
  const auto cwd = std::filesystem::current_path();
  (void)LOADCASE((dir / "empty.slc").string(), false);
  std::filesystem::current_path(cwd);  // the load works in the case's folder, removed below
  ASSERT_TRUE(CH(INPUT).open((dir / "t.txt").string(), true));
  CaseLine line{input[0], static_cast<int>(input[0].size())};
  // A start value other than 0 shows that PARSE_TABLE sets the status itself.
  int status = -5;
  CaseChanged = false;
  PARSE_TABLE(line, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(line.text, "$ENDDATA");
  EXPECT_EQ(TableCount, 4);
  EXPECT_EQ(TableLines(4), "TABLE TEMP Re5");
  // Titles are put in capitals except that a word's leading RE becomes Re, which reaches into the
  // comment as well.
  EXPECT_EQ(TableLines(8), "TABLE TIME TEMP ! ReFERENCE");
  CHECK_TABLES();
  EXPECT_EQ(messages->shown, (std::vector<std::string>{"Duplicate table: \"TABLE TIME TEMP\" the last is dropped"}));
  EXPECT_TRUE(CaseChanged);
  ASSERT_EQ(TableCount, 3);
  const std::vector<std::string> kept = {"TABLE TIME TEMP", "0 300", "! note", "TABLE TEMP Re5", "1 2",
                                         "TABLE TIME TEMP ! ReFERENCE", "7 8", "$not a title", "9 9"};
  ASSERT_EQ(RunParameters.TableLineCount, static_cast<int>(kept.size()));
  for (int i = 1; i <= RunParameters.TableLineCount; ++i) EXPECT_EQ(TableLines(i), kept[static_cast<std::size_t>(i - 1)]);
  EXPECT_EQ(TableStore.TableFirstLine(3), 6);
  EXPECT_EQ(TableStore.TableRowCount(3), 3);
  // The file is closed before its folder is removed, as Windows refuses to delete an open file.
  CH(INPUT).close();
  SetMessagePort(nullptr);
  std::filesystem::remove_all(dir);
}

TEST_F(CaseItemLists, TablesAsTheLastSectionWithoutEndLine) {
  EXPECT_FALSE(Load("$TABULAR\nTABLE TIME TEMP\n0 300\n10 310\n", false));
  EXPECT_EQ(TableCount, 1);
  // The title counts as a line too: one title and two rows make 3.
  EXPECT_EQ(RunParameters.TableLineCount, 3);
  EXPECT_TRUE(Logged("$End Data is missing"));
}

}  // namespace
}  // namespace solvarion::casetest
