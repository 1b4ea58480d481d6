// The case writer: canonical sections and values, comments kept, and a save
// that replaces the file only once the new content is completely written.
#include "case/case_edit.h"
#include "case/written_text.h"
#include "case_test_support.h"
#include "tests/support/file_size_limit.h"

namespace solvarion::casetest {
namespace {

class CaseWriter : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    // An empty document with no file: the writer writes every line in its
    // own form (the form of every line it adds to a case read).
    ASSERT_TRUE(Load("$ENDDATA\n"));
    ForgetWrittenText();
  }
  // The section key of a title: its first eight characters, blanks squeezed
  // out, in capitals.
  static std::string Key(const std::string& title) {
    std::string key;
    for (char c : title)
      if (c != ' ') key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return key.substr(0, 8);
  }
  // The lines between the first title of TITLE's section and the next empty
  // line or title.
  static std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& title) {
    std::vector<std::string> out;
    bool in = false;
    for (const auto& l : lines) {
      if (in && (l.empty() || l[0] == '$')) break;
      if (in) out.push_back(l);
      if (!l.empty() && l[0] == '$' && Key(l) == Key(title)) in = true;
    }
    return out;
  }
};

TEST_F(CaseWriter, EmptyDocument) {
  EXPECT_EQ(CaseFileLines(), (std::vector<std::string>{"", "$Miscellaneous", "$End data"}));
  RunParameters.R = 8.0;
  EXPECT_EQ(CaseFileLines(), (std::vector<std::string>{"", "$Miscellaneous", "R=8E+00", "$End data"}));
}

// The identification: every line held is written, blank ones included (a
// case whose only identification line is blank keeps it), and the next
// title follows directly; none held writes no title.
TEST_F(CaseWriter, IdentificationLines) {
  struct Row {
    std::vector<std::string> held;
    std::vector<std::string> written;
  };
  const Row rows[] = {
      {{}, {"", "$Miscellaneous", "$End data"}},
      {{""}, {"", "$Identification", "", "$Miscellaneous", "$End data"}},
      {{"", ""}, {"", "$Identification", "", "", "$Miscellaneous", "$End data"}},
      {{"Run 1", ""}, {"", "$Identification", "Run 1", "", "$Miscellaneous", "$End data"}},
      {{"", "Run 2"}, {"", "$Identification", "", "Run 2", "$Miscellaneous", "$End data"}},
  };
  for (const auto& r : rows) {
    const int n = static_cast<int>(r.held.size());
    IdentificationLines.allocate(n + 10);
    for (int i = 1; i <= n; ++i) IdentificationLines(i) = r.held[static_cast<std::size_t>(i - 1)];
    RunParameters.IdentificationLineCount = n;
    EXPECT_EQ(CaseFileLines(), r.written) << n;
  }
}

TEST_F(CaseWriter, GasConstantGivenByTheCaseIsWrittenEvenAtTheDefault) {
  ASSERT_TRUE(Load("$MISCELLANEOUS\nR=8.314472198486328\n$ENDDATA\n"));
  EXPECT_EQ(Section(CaseFileLines(), "$Miscellaneous"), (std::vector<std::string>{"R=8.314472198486328"}));
}

TEST_F(CaseWriter, PrintOnlyWithAnEmptyList) {
  RunParameters.PrintOnlyCount = 0;
  EXPECT_EQ(Section(CaseFileLines(), "$Output control"), (std::vector<std::string>{"PRINTONLY()"}));
}

TEST_F(CaseWriter, KeptCommentsFollowTheirTitle) {
  const std::string text = "$OUTPUTCONTROL\n! one\n* two\n\nPRINTS=3\n$CONCENTRATIONS\n! only a comment\n$ENDDATA\n";
  ASSERT_TRUE(Load(text));
  // As written, where the case has its file.
  EXPECT_EQ(Saved(), (std::vector<std::string>{"$OUTPUTCONTROL", "! one", "* two", "", "PRINTS=3", "$CONCENTRATIONS",
                                               "! only a comment", "$ENDDATA"}));
  // In the writer's own form.
  ForgetWrittenText();
  const auto lines = CaseFileLines();
  // Each with the mark it was written with.
  EXPECT_EQ(Section(lines, "$Output control"), (std::vector<std::string>{"! one", "* two", "!", "PRINTS=3"}));
  // A section without data keeps its title for its comments.
  EXPECT_EQ(Section(lines, "$Concentrations"), (std::vector<std::string>{"! only a comment"}));
}

TEST_F(CaseWriter, ValuesAndTheirFormats) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::string title;
    std::vector<std::string> lines;
  };
  auto& p = RunParameters;
  const std::vector<Case> cases = {
      {"single pulse", [&] { p.NRR = 1; p.TTRAIN = 2; p.RADTIME = 1; }, "$Irradiation",
       {"NRR=1", "TTRAIN=2E+00", "RADTIME=2E+00"}},
      {"pulse train", [&] { p.NRR = 3; p.RADTIME = 0.5; }, "$Irradiation", {"NRR=3", "RADTIME=5E-01"}},
      {"default EPS", [&] { p.EPS = 1e-5; }, "$Integration", {}},
      {"other EPS", [&] { p.EPS = 1.0000001e-5; }, "$Integration", {"EPS=1.0000001E-05"}},
      {"JT", [&] { p.JT = 0; }, "$Integration", {"JT=0"}},
      {"DIG and LINELE", [&] { p.DIG = 20; p.LINELE = 100; }, "$Output control", {"DIG=12", "LINELE= 100"}},
      {"short DIG", [&] { p.DIG = 8; p.LINELE = 10; }, "$Output control", {"DIG= 8", "LINELE=  10"}},
      {"TEMP default", [&] { p.TEMP = 298.15; }, "$Miscellaneous", {}},
      {"TEMP exact", [&] { p.TEMP = 77.355; }, "$Miscellaneous", {"TEMP=7.7355E+01"}},
      {"TEMP with table", [&] { p.TEMP = 300; p.TABLETIMETEMP = true; }, "$Miscellaneous", {"TABLE TIME TEMP"}},
      {"first step", [&] { p.FSTSTP = 1e-9; }, "$Integration", {}},
      {"first step given", [&] { p.FSTSTP = 1e-9; FirstStepAuto = false; }, "$Integration", {"FSTSTP=1E-09"}},
      {"save file", [&] { p.SAVE = true; SaveFileName = "r.sav"; }, "$Output control", {"SAVE r.sav"}},
      {"plot steps", [&] { p.MAXPLOTSTEPS = 1; }, "$Graphics", {"MAXPLOTSTEPS=1"}},
      {"convert by unit", [&] { ConvertByUnit = true; ConvertUnitText = "Gy"; }, "$Miscellaneous", {"CONVERT=<Gy"}},
      {"convert", [&] { ConvertDefault = false; p.CONVERT = 2.5; }, "$Miscellaneous", {"CONVERT=2.5E+00"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Load("$ENDDATA\n"));
    c.set();
    EXPECT_EQ(Section(CaseFileLines(), c.title), c.lines) << c.name;
  }
}

TEST_F(CaseWriter, PlotCommandBlanks) {
  ASSERT_TRUE(Load("$GRAPHICS\nPE1: A\nPE2: B\nMAXPLOTSTEPS=100\n$ENDDATA\n"));
  ForgetWrittenText();
  PlotCommandList.allocate(2);
  PlotCommandList(1) = "PLOT (A; B: GRID) ! main";
  PlotCommandList(2) = "PLOT (A; B)";
  RunParameters.PlotCommandCount = 2;
  RunParameters.MAXPLOTSTEPS = 2048;
  EXPECT_EQ(Section(CaseFileLines(), "$Graphics"),
            (std::vector<std::string>{"PE1:A", "PE2:B", "PLOT(A;B:GRID) ! main", "PLOT(A;B)"}));
}

TEST(CaseRenfix, LetterCaseOfNuclearReactions) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"nr2: U238 = Th234 ; K=4.9E-18, da", "NR2: U238 = Th234 ; k=4.9E-18, DA"},
      {"nr3: uX = tH", "NR3: uX = tH"},
      {"", ""},
      {"nr1:a=b;K", "NR1:a=b;k"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RENFIX(in), out) << in;
}

// Lists held as their parts (values, selections, names) are written as
// read while the parts are those read, and rebuilt from them once changed.
TEST_F(CaseWriter, ListsRebuiltFromTheirParts) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: OH = P ; A=1\n$SYMBOLIC\n#K=1.5E3 ! rate\n$REFRESHABLE\n<R1=K1*2 ! note\n"
                   "$ISOTOPES\nNR1: U238 = Th234 ;K=1\nGA(OH)=2.7\nGB(P)=<R1\nDOSERATEB(Th234)\n"
                   "$OUTPUTCONTROL\nPRINTONLY_RP(R1)\n$MISCELLANEOUS\nMAXCON(OH, P) ! two\n$ENDDATA\n"));
  const auto lines = CaseFileLines();
  EXPECT_EQ(Section(lines, "$Symbolic constants"), (std::vector<std::string>{"#K=1.5E3 ! rate"}));
  EXPECT_EQ(Section(lines, "$Refreshable parameters"), (std::vector<std::string>{"<R1=K1*2 ! note"}));
  EXPECT_EQ(Section(lines, "$Isotopes"),
            (std::vector<std::string>{"NR1: U238 = Th234 ;K=1", "GA(OH)=2.7", "GB(P)=<R1", "DOSERATEB(Th234)"}));
  EXPECT_EQ(Section(lines, "$Output control"), (std::vector<std::string>{"PRINTONLY_RP(R1)"}));
  EXPECT_EQ(Section(lines, "$Miscellaneous"), (std::vector<std::string>{"MAXCON(OH, P) ! two"}));
  // Changed: rebuilt, the comments and the layout read kept.
  SymbolValues(1) = 2000;
  IsotopeGTable(1, 1).G = 2.5;
  RunParameters.MaxconCount = 1;
  const auto changed = CaseFileLines();
  EXPECT_EQ(Section(changed, "$Symbolic constants"), (std::vector<std::string>{"#K=2E+03 ! rate"}));
  EXPECT_EQ(Section(changed, "$Isotopes"),
            (std::vector<std::string>{"NR1: U238 = Th234 ;K=1", "GA(OH)=2.500000", "GB(P)=<R1", "DOSERATEB(Th234)"}));
  EXPECT_EQ(Section(changed, "$Miscellaneous"), (std::vector<std::string>{"MAXCON(OH) ! two"}));
}

TEST_F(CaseWriter, EditedReactionsAndDataFiles) {
  WriteText(dir_ / "series7", "t;c\n1;2\n");
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: A = B ; A=1\n$GRAPHICS\nPE1: A\nDF1: \"series7\" ! second\nPLOT(TIME;PE1)\n$ENDDATA\n"));
  ReactionList(1) = "Re1:A=C;A=2";
  ReactionsEdited = true;
  const auto lines = CaseFileLines();
  // The edit made in the line as written, its blanks and label kept.
  EXPECT_EQ(Section(lines, "$Chemical reactions"), (std::vector<std::string>{"RE1: A = C ; A=2"}));
  EXPECT_EQ(Section(lines, "$Graphics"),
            (std::vector<std::string>{"PE1: A", "DF1: \"series7\" ! second", "PLOT(TIME;PE1)"}));
  // In the writer's own form; a data file entry changed is written anew,
  // the file, which lies beside the case, named without a folder.
  ForgetWrittenText();
  DataFileList.Comment(1) = "third";
  EXPECT_EQ(Section(CaseFileLines(), "$Chemical reactions"), (std::vector<std::string>{"Re1:A=C;A=2"}));
  EXPECT_EQ(Section(CaseFileLines(), "$Graphics"),
            (std::vector<std::string>{"PE1:A", "DF1:\"series7\" ! third", "PLOT(TIME;PE1)"}));
}

// An edit writes the reactions it changed; the others, and an unchanged OK
// (the same line stored again), leave the lines as read, labels included.
TEST_F(CaseWriter, ReactionsNotChangedByAnEditAreWrittenAsRead) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: A = B ; A=1\nRE2: B = C ; A=2 ! kept\n$ENDDATA\n"));
  const auto read = Section(CaseFileLines(), "$Chemical reactions");
  ASSERT_EQ(read, (std::vector<std::string>{"RE1: A = B ; A=1", "RE2: B = C ; A=2 ! kept"}));
  EditCaseList(CaseList::Reactions, [](CaseListEditor& l) { l.set(2, ReactionList(2)); });
  EXPECT_FALSE(ReactionsEdited);
  EXPECT_EQ(Section(CaseFileLines(), "$Chemical reactions"), read);
  EditCaseList(CaseList::Reactions, [](CaseListEditor& l) { l.set(1, "Re1:A=C;A=2"); });
  EXPECT_TRUE(ReactionsEdited);
  EXPECT_EQ(Section(CaseFileLines(), "$Chemical reactions"),
            (std::vector<std::string>{"RE1: A = C ; A=2", "RE2: B = C ; A=2 ! kept"}));
}

TEST_F(CaseWriter, KeywordCommentsAreKept) {
  ASSERT_TRUE(Load("$INTEGRATION\nTEND = 8.64E5 ! 10 days\n$MISCELLANEOUS\nUNBAL ! water left out\n"
                   "CONVERT = 1.036E-7 ! a long comment that goes past thirty characters\n$ENDDATA\n"));
  const auto lines = CaseFileLines();
  EXPECT_EQ(Section(lines, "$Integration"), (std::vector<std::string>{"TEND = 8.64E5 ! 10 days"}));
  // In the order written.
  EXPECT_EQ(Section(lines, "$Miscellaneous"),
            (std::vector<std::string>{"UNBAL ! water left out",
                                      "CONVERT = 1.036E-7 ! a long comment that goes past thirty characters"}));
  // A value changed is written in the line as read: its key's spelling,
  // its blanks and its comment stay.
  RunParameters.TEND = 100;
  EXPECT_EQ(Section(CaseFileLines(), "$Integration"), (std::vector<std::string>{"TEND = 1E+02 ! 10 days"}));
}

TEST_F(CaseWriter, SaveReplacesTheFileAndLeavesNoTemporaryFile) {
  const auto target = dir_ / "other.slc";
  WriteText(target, "old\n");
  RunParameters.PRINTS = 4;
  ASSERT_TRUE(SAVECASE(target.string()));
  EXPECT_EQ(Section(ReadLines(target), "$Output control"), (std::vector<std::string>{"PRINTS=4"}));
  EXPECT_TRUE(CaseLoaded);
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2);  // the case read and the one written
}

TEST_F(CaseWriter, SaveKeepsPermissionsFollowsALinkAndUsesNoPlantedName) {
  namespace fs = std::filesystem;
  // The case is a link into another folder; its file is group-readable only
  // for its owner's group and executable by nobody else; files and a folder
  // sit under every name an old save would have used for its temporary file.
  fs::create_directories(dir_ / "real");
  const auto real = dir_ / "real" / "case.slc";
  WriteText(real, "old\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto link = dir_ / "mine.slc";
  fs::create_symlink(real, link);
  fs::create_directories(dir_ / "mine.slc.saving");
  WriteText(dir_ / "real" / "case.slc.saving", "a user's file\n");
  WriteText(dir_ / "real" / "case.slc.tmp", "another user's file\n");
  RunParameters.PRINTS = 4;
  ASSERT_TRUE(SAVECASE(link.string()));
  EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
  EXPECT_EQ(Section(ReadLines(real), "$Output control"), (std::vector<std::string>{"PRINTS=4"}));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(fs::is_directory(dir_ / "mine.slc.saving"));
  EXPECT_EQ(ReadLines(dir_ / "real" / "case.slc.saving"), (std::vector<std::string>{"a user's file"}));
  EXPECT_EQ(ReadLines(dir_ / "real" / "case.slc.tmp"), (std::vector<std::string>{"another user's file"}));
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "real")) ++files;
  EXPECT_EQ(files, 3) << "no temporary file left behind";
}

TEST_F(CaseWriter, WriteErrorLeavesTheOldFileIntact) {
  // A full disk: the new content cannot be written, and the old file must
  // stay as it was, with no temporary file left.
  const auto target = dir_ / "full.slc";
  WriteText(target, "old content\n");
  auto count = [&] {
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
    return files;
  };
  const int before = count();
  CaseLoaded = false;
  {
    testing::FileSizeLimit full(8);
    EXPECT_FALSE(SAVECASE(target.string()));
  }
  EXPECT_EQ(ReadLines(target), (std::vector<std::string>{"old content"}));
  EXPECT_FALSE(CaseLoaded);
  EXPECT_EQ(count(), before) << "no temporary file left behind";
}

}  // namespace
}  // namespace solvarion::casetest
