// Round trips over every example case and every fixture case that loads
// cleanly: load -> save -> load gives the same document and a file that a
// second save reproduces byte for byte; load -> save -> run gives the same
// report as running the original.
#include <algorithm>

#include "case/case_edit.h"
#include "case/plots/plot_commands.h"
#include "case_test_support.h"
#include "tests/support/lines_as_written.h"
#include "engine/base/text_routines.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> AllCases() {
  std::vector<fs::path> cases;
  for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA}) {
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".slc") cases.push_back(e.path());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// A copy of the case's folder (its files only), so that data files named
// without a folder are found and nothing is written into the source tree.
fs::path CopyCase(const fs::path& source, const fs::path& into) {
  for (const auto& e : fs::directory_iterator(source.parent_path()))
    if (e.is_regular_file()) fs::copy_file(e.path(), into / e.path().filename(), fs::copy_options::overwrite_existing);
  return into / source.filename();
}

// The report without the lines that name the file, the date or the time used.
std::vector<std::string> ComparableReport(const fs::path& report) {
  std::vector<std::string> out;
  for (const auto& l : ReadLines(report)) {
    // The case's own files are named after it: the input and the save file.
    if (l.find("INPUT DATA FILE") != std::string::npos || l.find(" SAVE FILE:") == 0 ||
        l.find("DATE OF COMPUTATION") != std::string::npos ||
        l.find("CPU TIME") != std::string::npos || l.find("TIME USED") != std::string::npos)
      continue;
    out.push_back(l);
  }
  return out;
}

// The first line where two texts differ, for a readable failure.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return "line " + std::to_string(i + 1) + ":\n  [" + a[i] + "]\n  [" + b[i] + "]";
  if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

class RoundTrip : public CaseFixture, public ::testing::WithParamInterface<fs::path> {};

TEST_P(RoundTrip, SaveAndReloadGiveTheSameDocument) {
  const fs::path original = CopyCase(GetParam(), dir_);
  // Every shipped example and fixture must load: a case that stops loading
  // is a failure, not a case to pass over.
  ASSERT_TRUE(LOADCASE(original.string(), false)) << "does not load cleanly: " << GetParam() << "\n" << ErrorText;
  const auto first = Snapshot();
  ASSERT_TRUE(SAVECASE((dir_ / "saved1.slc").string()));
  ASSERT_TRUE(LOADCASE((dir_ / "saved1.slc").string(), false)) << "saved case fails to load";
  const auto second = Snapshot();
  EXPECT_EQ(FirstDifference(first, second), "");
  ASSERT_TRUE(SAVECASE((dir_ / "saved2.slc").string()));
  EXPECT_EQ(FirstDifference(ReadLines(dir_ / "saved1.slc"), ReadLines(dir_ / "saved2.slc")), "");
}

TEST_P(RoundTrip, SavedCaseRunsToTheSameReport) {
  const fs::path original = CopyCase(GetParam(), dir_);
  // Every shipped example and fixture must load: a case that stops loading
  // is a failure, not a case to pass over.
  ASSERT_TRUE(LOADCASE(original.string(), false)) << "does not load cleanly: " << GetParam() << "\n" << ErrorText;
  const fs::path saved = dir_ / "resaved.slc";
  ASSERT_TRUE(SAVECASE(saved.string()));
  const RunOutcome a = RunCaseOnWorker(original.string());
  const RunOutcome b = RunCaseOnWorker(saved.string());
  EXPECT_EQ(a.completed, b.completed);
  EXPECT_EQ(a.errorBlock, b.errorBlock);
  EXPECT_EQ(FirstDifference(ComparableReport(a.reportPath), ComparableReport(b.reportPath)), "");
}

// The text of LINE's trailing comment (after its "!", blanks trimmed);
// blank for a line without one, a comment line or a section title.
std::string CommentText(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos || line[first] == '!' || line[first] == '*' || line[first] == '$') return "";
  const std::size_t bang = line.find('!', first);
  if (bang == std::string::npos) return "";
  const std::size_t from = line.find_first_not_of(" \t", bang + 1);
  const std::size_t to = line.find_last_not_of(" \t");
  return from == std::string::npos || to < from ? std::string() : line.substr(from, to - from + 1);
}

// A load and a save keep the comment of every item line of every section
// (reactions, plot expressions, data files, concentrations, settings,
// isotope lines ...), whole and in its bytes.
TEST_P(RoundTrip, SaveKeepsTheCommentOfEveryItemLine) {
  const fs::path original = CopyCase(GetParam(), dir_);
  ASSERT_TRUE(LOADCASE(original.string(), false)) << "does not load cleanly: " << GetParam() << "\n" << ErrorText;
  ASSERT_TRUE(SAVECASE((dir_ / "commented.slc").string()));
  std::vector<std::string> saved;
  std::string file;
  for (const std::string& l : ReadLines(dir_ / "commented.slc")) {
    saved.push_back(CommentText(l));
    file += l + "\n";
  }
  for (const std::string& line : ReadLines(original)) {
    const std::string comment = CommentText(line);
    if (comment.empty()) continue;
    EXPECT_NE(std::find(saved.begin(), saved.end(), comment), saved.end()) << line << "\nsaved:\n" << file;
  }
}

// A load and a save, as the case was read and after a change of another
// line, write every setting, flag, set command and "*" comment line as it
// was written (its spelling, blanks and comment), and every isotope yield
// with its value as written: a value is never written anew from its number
// ("TEMP = 300" never becomes "TEMP=3E+02", "GB(R)=2.6" never "2.600000").
void ExpectSavedAsWritten(const fs::path& original, const fs::path& dir) {
  ASSERT_TRUE(LOADCASE(original.string(), false)) << "does not load cleanly: " << original << "\n" << ErrorText;
  const std::vector<aswritten::WrittenLine> kept = aswritten::LinesKeptAsWritten(original);
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "after a change of another line" : "as read");
    if (edited) EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.append("CON(ZZ)=1"); });
    ASSERT_TRUE(SAVECASE((dir / "as-written.slc").string()));
    const std::vector<std::string> saved = ReadLines(dir / "as-written.slc");
    std::string file;
    for (const std::string& l : saved) file += l + "\n";
    for (const aswritten::WrittenLine& line : kept) EXPECT_TRUE(aswritten::Holds(saved, line)) << line.text << "\nsaved:\n" << file;
  }
}

TEST_P(RoundTrip, SaveWritesEveryLineNotChangedAsWritten) { ExpectSavedAsWritten(CopyCase(GetParam(), dir_), dir_); }

// Every setting in the spellings a user writes: blanks around "=", small
// letters, tabs, values at their defaults, comments; "*" comments inside
// item groups; flags and set commands in small letters with blanks.
constexpr const char* kSettingsAsWritten = "* settings as a user writes them\n"
    "$IDENTIFICATION\n Settings as written\n\n"
    "$CHEMICAL REACTIONS\nRE1: A = B ; A = 1\n* inside the reactions\nRE2: B = C ; A = 2\n"
    "$CONCENTRATIONS\nCON(A) = 1\n* inside the concentrations\nCON(B) = 0\n"
    "$INTEGRATION\ntstart = 0   ! from the start\nTEND = 100\nEPS = 1.0E-5\nHMAX\t=\t5 ! tab\n"
    "FSTSTP = 1.0E-3\nJT = 1\n"
    "$OUTPUT CONTROL\nPRINTS = 10\nRADPRS = 5\nDIG = 5\nLINELE = 72\ndiffeq ! derivatives\nMathInfo\n"
    "printonly( A , B )\nDERIVATIVE(B) ! rate\n"
    "$IRRADIATION\nG(A) = 1\nTOTALDOSE = 1.0E1\nNRR = 2\nTTRAIN = 1.0\nRADTIME = 0.50\n"
    "$GRAPHICS\nMAXPLOTSTEPS = 2048\nPE1: A\nPLOT(TIME; PE1)\n"
    "$SYMBOLIC CONSTANTS\n#K1 = 1.5E3 ! rate\n#k2 = 2.5\n"
    "$MISCELLANEOUS\nR = 8.314\nTEMP = 300 ! room\nmaxcon(A)\nIonic\nnegtest\n"
    "$END DATA\n";

TEST_F(CaseFixture, EverySettingInTheSpellingsOfAUserIsSavedAsWritten) {
  WriteText(dir_ / "settings.slc", kSettingsAsWritten);
  ExpectSavedAsWritten(dir_ / "settings.slc", dir_);
}

std::string CaseTestName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string n = fs::relative(info.param, fs::path(SOLVARION_TEST_DATA).parent_path().parent_path()).string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(AllCases, RoundTrip, ::testing::ValuesIn(AllCases()), CaseTestName);

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

// The fixtures of this folder are meant to load cleanly; the log tells why not.
TEST_F(CaseFixture, OwnFixturesLoadCleanly) {
  for (const auto& e : fs::directory_iterator(fs::path(SOLVARION_TEST_DATA) / "case")) {
    if (e.path().extension() != ".slc") continue;
    const fs::path copy = CopyCase(e.path(), dir_);
    ClearMemoryLog();
    std::string log;
    const bool clean = LOADCASE(copy.string(), false);
    for (const auto& l : MemoryLogLines()) log += l + "\n";
    EXPECT_TRUE(clean) << e.path() << "\n" << log << ErrorText;
  }
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

// Damaged cases (lines dropped, repeated, cut or swapped) load or fail to
// load, but never fault inside the reader, and a save of what was read
// loads again.
TEST_F(CaseFixture, DamagedCasesNeverFaultTheReader) {
  // The files in name order: the damage drawn must not depend on the order
  // the file system lists them in.
  std::vector<fs::path> files;
  for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA})
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".slc") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::vector<std::string>> sources;
  for (const auto& f : files) sources.push_back(ReadLines(f));
  ASSERT_FALSE(sources.empty());
  std::mt19937 random(12345);
  for (int variant = 0; variant < 300; ++variant) {
    auto lines = sources[random() % sources.size()];
    if (lines.empty()) continue;
    for (int edit = 0; edit < 3; ++edit) {
      const std::size_t at = random() % lines.size();
      switch (random() % 4) {
        case 0: lines.erase(lines.begin() + static_cast<long>(at)); break;
        case 1: lines.insert(lines.begin() + static_cast<long>(at), lines[at]); break;
        case 2: lines[at] = lines[at].substr(0, random() % (lines[at].size() + 1)); break;
        case 3: std::swap(lines[at], lines[random() % lines.size()]); break;
      }
      if (lines.empty()) lines.push_back("$ENDDATA");
    }
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    const bool clean = Load(text, false, "damaged.slc");
    ASSERT_EQ(ErrorText.find("Internal error"), std::string::npos) << ErrorText << "\n" << text;
    const auto first = Snapshot();
    // A reading cut short (a damaged line too long, an unknown list) is
    // never saved; everything else is.
    if (!CaseReadCut.empty()) {
      EXPECT_FALSE(SAVECASE((dir_ / "damaged-saved.slc").string())) << text;
      EXPECT_FALSE(clean) << text;
      continue;
    }
    ASSERT_TRUE(SAVECASE((dir_ / "damaged-saved.slc").string()));
    const bool again = LOADCASE((dir_ / "damaged-saved.slc").string(), false);
    ASSERT_EQ(ErrorText.find("Internal error"), std::string::npos) << ErrorText << "\n" << text;
    // A case that loaded cleanly comes back the same.
    if (clean) {
      EXPECT_TRUE(again) << text;
      EXPECT_EQ(FirstDifference(first, Snapshot()), "") << text;
    }
  }
}

}  // namespace
}  // namespace solvarion::casetest

namespace solvarion::casetest {
namespace {

// Reactions disabled in the window are saved as "!" lines; the first of the
// section, right after its comments, is read back as the disabled reaction
// it is (not as one more comment), and every reaction keeps its number.
TEST_F(CaseFixture, ADisabledFirstReactionIsReadBackAsWritten) {
  ASSERT_TRUE(Load("$IDENTIFICATION\n disabled first\n$CHEMICAL REACTIONS\n! the system\n!\nRE1: A = B; A=1.0E3\n"
                   "RE2: B = C; A=2\nRE3: C = D; A=3\n$CONCENTRATIONS\nCON(B)=1\n$INTEGRATION\nTEND=1\n$ENDDATA\n"));
  for (const std::vector<int>& disabled : {std::vector<int>{1}, std::vector<int>{1, 2}, std::vector<int>{1, 2, 3}}) {
    SCOPED_TRACE(disabled.size());
    EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
      for (int n : disabled)
        if (ReactionList(n)[0] != '!') l.set(n, "!" + ReactionList(n));
    });
    const std::vector<std::string> reactions = CaseListLines(CaseList::Reactions);
    const std::vector<std::string> comments = SectionComments(SEC_CHEMICA);
    ASSERT_EQ(comments.size(), 2u);
    ASSERT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
    ASSERT_TRUE(LOADCASE((dir_ / "saved.slc").string(), false));
    EXPECT_EQ(CaseListLines(CaseList::Reactions), reactions);
    EXPECT_EQ(SectionComments(SEC_CHEMICA), comments);
  }
}

// A plot command is saved with its comment whole, in its bytes, however long
// the options ticked make the line: a cut there lost the comment's end and
// could split a character.
TEST_F(CaseFixture, APlotCommandWithOptionsTickedIsSavedWithItsCommentWhole) {
  const std::string mu = "\xC2\xB5";
  const std::string comment = "!" + std::string(79, 'a') + mu + " A in " + mu +
                              "mol/L \xE2\x80\x94 a long comment that goes well past eighty bytes so that a cut would show " +
                              mu + mu + mu + mu + " end";
  ASSERT_TRUE(Load("$IDENTIFICATION\n long plot comment\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$CONCENTRATIONS\n"
                   "CON(A)=1\n$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: A\nPLOT (TIME; PE1) " + comment + "\n$ENDDATA\n"));
  const std::string written = PlotCommandList(1);
  ASSERT_EQ(written, "PLOT(TIME;PE1) " + comment);
  struct Ticked {
    bool grid, markers;
    const char* command;  // as the list holds it
    const char* saved;    // as the file holds it: the line as written, the options put in
  };
  for (const Ticked& t : {Ticked{false, false, "PLOT(TIME;PE1)", "PLOT (TIME; PE1)"},
                          Ticked{true, false, "PLOT(TIME;PE1:GRID)", "PLOT (TIME; PE1:GRID)"},
                          Ticked{true, true, "PLOT(TIME;PE1:MARK,GRID)", "PLOT (TIME; PE1:MARK,GRID)"}}) {
    SCOPED_TRACE(t.command);
    // As the page's option boxes rewrite it.
    std::string line = written;
    bool undefined = false;
    PlotCommandRecord c;
    PLOT2XY_LIST(line, c, undefined);
    const PlotCommandRecord read = c;
    c.Grid = t.grid;
    c.Markers = t.markers;
    std::string now;
    XY_LIST2PLOT(c, c.PlotComment, now);
    PlotCommandList(1) = KeptPlotCommand(written, read, now);
    ASSERT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
    const std::vector<std::string> saved = ReadLines(dir_ / "saved.slc");
    EXPECT_NE(std::find(saved.begin(), saved.end(), std::string(t.saved) + " " + comment), saved.end());
    ASSERT_TRUE(LOADCASE((dir_ / "saved.slc").string(), false));
    EXPECT_EQ(PlotCommandList(1), std::string(t.command) + " " + comment);
  }
}

}  // namespace
}  // namespace solvarion::casetest
