// The case reader: the pre-scan counts, the title pass with its messages,
// the reaction block, the derivations at the end of the read, and input
// that is damaged in every way a file can be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/isotope_reader.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/stages.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

using testing::DriverFixture;

// Fixture for tests that run the reader in the test's own thread and look at the globals it fills.
// The input channel, the run parameters and the reaction list are shared by the whole process, so
// each test has to hand them on closed and cleared.
class CaseReader : public DriverFixture {
 protected:
  // The input channel is closed and the tables are cleared before the base fixture tears down its
  // own part, so neither an open case nor its data reaches the next test.
  void TearDown() override {
    CH(INPUT).close();
    CLEANUP();
    DriverFixture::TearDown();
  }
  // Reads CONTENT the way a run does: defaults, then the reader.
  void Read(const std::string& content) {
    // Clearing first lets one test call Read several times: nothing an earlier case stored counts
    // in the next one. INITGLOB must come before CHEMINP, because the reader only overwrites the
    // defaults that the case names.
    CLEANUP();
    InputFileName = Write("case.slc", content);
    ASSERT_TRUE(CH(INPUT).open(InputFileName, true));
    INITGLOB();
    CHEMINP();
  }
};

// Runs the pre-scan alone on a fixture file, so the counts are its raw result, before any block
// reader can correct them.
TEST_F(CaseReader, PrescanCountsEveryKindOutsideIdentificationAndDataRows) {
  ASSERT_TRUE(CH(INPUT).open(std::string(SOLVARION_TEST_DATA) + "/driver/prescan.slc", true));
  INITGLOB();
  PRESCANC();
  const RunParametersRecord& p = RunParameters;
  EXPECT_EQ(p.ReactionLineCount, 2);
  EXPECT_EQ(p.ConcentrationLineCount, 2);
  EXPECT_EQ(p.GValueLineCount, 1);
  EXPECT_EQ(p.HCVLineCount, 1);
  EXPECT_EQ(p.PELineCount, 2);
  EXPECT_EQ(p.DFLineCount, 1);
  EXPECT_EQ(p.ExchangeLineCount, 1);
  EXPECT_EQ(p.SymbolCount, 1);
  EXPECT_EQ(p.RPCount, 5) << "two '<' lines and three for IONIC";
  EXPECT_EQ(p.PlotCommandCount, 1);
  EXPECT_EQ(p.SSDCommandCount, 1);
  // The channel is rewound: the first line is read again.
  std::string line;
  // PRESCANC reads the channel to count, so the readers after it rely on getting the file back at
  // its start. A first line that differs here would mean they begin in the middle of the case.
  ASSERT_TRUE(CH(INPUT).readLine(line));
  EXPECT_EQ(line.substr(0, 10), "* Lines of");
}

// What the other readers look for in the whole file: the title pass's
// verdict, the isotope block's line counts, and where each block's title
// search leaves the file.
struct WholeFileFindings {
  // The error text and the line it names, as CheckTitles leaves them; both stay empty when the
  // titles are accepted.
  std::string titleText, titleLine;
  int activities = 0, yields = 0, nuclearReactions = 0;
  // One entry for each name in BlockNames, in that order: whether the title was found, and the
  // file position after the search, which is recorded for a title that is not found too.
  std::vector<std::pair<bool, long>> blocks;
  bool operator==(const WholeFileFindings&) const = default;
};

// The findings of a fresh opening of PATH, after the pre-scan (false when
// the pre-scan refuses the file: nothing else is read then) or by the
// readers' passes of their own.
bool FindingsOf(const std::string& path, bool afterPrescan, WholeFileFindings& f) {
  // Both ways of reading start from cleared tables and empty error texts, since the same globals
  // serve the two calls that the test compares.
  CLEANUP();
  ErrorText.clear();
  ErrorLine.clear();
  if (!CH(INPUT).open(path, true)) return false;
  INITGLOB();
  if (afterPrescan) {
    PRESCANC();
    if (ErrorSet()) return false;
  }
  CheckTitles();
  f.titleText = ErrorText;
  f.titleLine = ErrorLine;
  // The title pass may have set an error. It is copied into the findings first and then wiped, so
  // that the isotope count and the block searches do not start with an error already set.
  ErrorText.clear();
  ErrorLine.clear();
  // The pre-scan may already have set these counts. Zeroing them makes sure that what is recorded
  // below comes from PRESCANN and is not left over or added to.
  RunParameters.ActivityLineCount = RunParameters.IsotopeGCount = RunParameters.NuclearReactionCount = 0;
  CH(INPUT).rewind();
  PRESCANN();
  f.activities = RunParameters.ActivityLineCount;
  f.yields = RunParameters.IsotopeGCount;
  f.nuclearReactions = RunParameters.NuclearReactionCount;
  for (const std::string_view title : BlockNames) {
    RunParameters.CurrentBlock = std::string(title);
    // The search is a statement of its own because it moves the file: inside the emplace_back
    // call, the order of FindBlock and tell would be unspecified, and the position could be the
    // one before the search.
    const bool found = blocks::FindBlock();
    f.blocks.emplace_back(found, CH(INPUT).tell());
  }
  CH(INPUT).close();
  return true;
}

// Every example and fixture case and its damaged forms: cut after every
// line, each "$" line dropped, doubled, in small letters, behind blanks
// and a tab, refused or with an end line before it, a line too long
// before it, CR line ends, a byte-order mark, a last line ending in a CR,
// commands and table rows before the first title, isotope lines in the
// identification block, in their block and after the end line.
std::vector<std::pair<std::string, std::string>> WholeFileCorpus() {
  std::vector<std::string> files;
  for (const char* folder : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".slc") files.push_back(entry.path().string());
  std::vector<std::pair<std::string, std::string>> corpus;
  // Puts the line end after every line, the last one included, so a joined form ends in a line end
  // even where the file itself did not.
  const auto join = [](const std::vector<std::string>& lines, std::string_view end = "\n") {
    std::string text;
    for (const auto& l : lines) text += l + std::string(end);
    return text;
  };
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    std::vector<std::string> lines;
    {
      std::istringstream split(text);
      for (std::string line; std::getline(split, line);) lines.push_back(line);
    }
    const std::string name = std::filesystem::path(file).filename().string();
    corpus.emplace_back(name, text);
    corpus.emplace_back(name + " CRLF", join(lines, "\r\n"));
    corpus.emplace_back(name + " BOM", "\xEF\xBB\xBF" + text);
    // Takes the final LF off the joined text and puts a CR in its place, so the last record ends
    // in a CR that belongs to no CRLF pair.
    corpus.emplace_back(name + " last CR", join(lines).substr(0, join(lines).size() - 1) + "\r");
    corpus.emplace_back(name + " command first", "RE1: A = B; A=1\n" + text);
    corpus.emplace_back(name + " row first", "12 34\n" + text);
    // The line count stands for "no title seen"; the check after the loop relies on it.
    std::size_t firstTitle = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::vector<std::string> cut(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i));
      corpus.emplace_back(name + " cut " + std::to_string(i), join(cut));
      const auto shown = lines[i].find_first_not_of(" \t");
      if (shown == std::string::npos || lines[i][shown] != '$') continue;
      firstTitle = std::min(firstTitle, i);
      // Builds a form from the lines before i, the replacement, and the rest. With keep the title
      // at i stays after the replacement, without it the title is gone. "doubled" passes the title
      // itself with keep, giving it twice; "dropped" passes nothing without keep.
      const auto with = [&](const std::string& what, std::vector<std::string> replacing, bool keep) {
        std::vector<std::string> v(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i));
        v.insert(v.end(), replacing.begin(), replacing.end());
        v.insert(v.end(), lines.begin() + static_cast<std::ptrdiff_t>(i + (keep ? 0 : 1)), lines.end());
        corpus.emplace_back(name + " " + what + " " + std::to_string(i), join(v));
      };
      std::string lower = lines[i];
      // The cast to unsigned char is needed because tolower is undefined for negative values,
      // which bytes above 127 can be where char is signed.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      with("dropped", {}, false);
      with("doubled", {lines[i]}, true);
      with("small", {lower}, false);
      with("indented", {" \t " + lines[i]}, false);
      with("refused", {"$BOGUS"}, false);
      with("end before", {"$ENDDATA"}, true);
      // Two characters of "* " and LineLength + 10 of filling make a line past LineLength. As a
      // star line it would be skipped if it were short, so its length is all that can matter.
      with("long before", {"* " + std::string(LineLength + 10, 'x')}, true);
      // The lines before the inserted "$ISOTOPES" fall into whatever block precedes the title, NR2
      // into the isotope block just opened. The yields are spelled in capitals, with blanks and a
      // comment, and in small letters, so both passes must agree on the spelling as well as on the
      // place.
      with("isotopes before", {"NR1: I1 = I2; K=1E-3", "ACTIVITY(I1) = 1", "GA(X) = 1", "G B ( Y ) = 2 ! yield",
                               "ga(z) = <p>", "NRR", "$ISOTOPES", "NR2: I2 = I3; K=2E-3"},
           true);
    }
    // Needs a title to insert after, so a file without one is left out. The second group goes
    // behind the last line, which puts it after the end line in a file that closes with one.
    if (firstTitle < lines.size()) {
      std::vector<std::string> v(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(firstTitle + 1));
      v.insert(v.end(), {"NR1: I1 = I2; K=1", "ACTIVITY(I1) = 1", "GA(X) = 1", "$IDENTIFICATION", "NR5: A = B"});
      v.insert(v.end(), lines.begin() + static_cast<std::ptrdiff_t>(firstTitle + 1), lines.end());
      v.insert(v.end(), {"NR9: I8 = I9; K=1", "ACTIVITY(I8) = 1", "$ISOTOPES", "GN(W) = 1"});
      corpus.emplace_back(name + " isotopes everywhere", join(v));
    }
  }
  return corpus;
}

// Each text is read twice from the same path, once by the separate passes and once after the
// pre-scan, and the findings must match. The separate passes give the reference, so only opening
// the file may fail there.
TEST_F(CaseReader, ThePrescansPassFindsWhatThePassesOfTheirOwnFind) {
  const auto corpus = WholeFileCorpus();
  ASSERT_GT(corpus.size(), 100u);
  int compared = 0;
  for (const auto& [name, text] : corpus) {
    const std::string path = Write("whole.slc", text);
    WholeFileFindings own, prescanned;
    ASSERT_TRUE(FindingsOf(path, false, own)) << name;
    // A text the pre-scan refuses has nothing to compare, because a run would stop there. The
    // count of compared texts, checked at the end, keeps the test from passing when nearly
    // everything is refused.
    if (!FindingsOf(path, true, prescanned)) continue;
    ++compared;
    EXPECT_EQ(prescanned.titleText, own.titleText) << name;
    EXPECT_EQ(prescanned.titleLine, own.titleLine) << name;
    EXPECT_EQ(std::tie(prescanned.activities, prescanned.yields, prescanned.nuclearReactions),
              std::tie(own.activities, own.yields, own.nuclearReactions))
        << name;
    EXPECT_EQ(prescanned.blocks, own.blocks) << name;
  }
  EXPECT_GT(compared, 100);
}

// A case file with the error text and error line expected after the read; both are empty for a
// case that must be accepted. PrintTo makes a failure show the name in place of the object's
// bytes.
struct TitleCase {
  const char* name;
  std::string content;
  std::string text;
  std::string line;
  friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from CaseReader.
class CaseReaderTitles : public CaseReader, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(CaseReaderTitles, MessageAndLine) {
  const auto& c = GetParam();
  Read(c.content);
  EXPECT_EQ(ErrorText, c.text);
  EXPECT_EQ(ErrorLine, c.line);
}

// The named line comes back without blanks. Before the first title its comment stays
// ("TEND=1.0E-3!endoftherun"), in a reaction line it is dropped ("RE3:C=D;A=2"). "$INTEGR" is
// refused while longer titles pass in either letter case. The last argument names each test after
// its case, so the names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaseReaderTitles,
    ::testing::Values(
        TitleCase{"NoEndLine", "$CHEMICA\nRE1: A = B ; A = 1\n", "END OF FILE WHEN READING INPUT DATA", ""},
        TitleCase{"EmptyFile", "", "END OF FILE WHEN READING INPUT DATA", ""},
        TitleCase{"CommentBeforeFirstTitle", "! note\n$IDENTIF\n$ENDDATA\n", "MISPLACED COMMAND BEFORE FIRST BLOCK", "!note"},
        TitleCase{"CommandBeforeFirstTitle", "\n* fine\nTEND = 1\n$INTEGRA\n$ENDDATA\n",
                  "MISPLACED COMMAND BEFORE FIRST BLOCK", "TEND=1"},
        TitleCase{"StarLinesAcceptedShortTitleRefused", "* star lines are fine\n\n$INTEGR\n$ENDDATA\n",
                  "ILLEGAL DATA BLOCK NAME:", "$INTEGR"},
        TitleCase{"LongTitlesAccepted", "$Identification\n$Isotopes\n$ integration parameters\n$Nonsense\n$ENDDATA\n",
                  "ILLEGAL DATA BLOCK NAME:", "$Nonsense"},
        TitleCase{"LongLinesNamedWhole", "$ Identi fication\n$ Parameters of the integration\n$ENDDATA\n",
                  "ILLEGAL DATA BLOCK NAME:", "$Parametersoftheintegration"},
        TitleCase{"LongCommandNamedWhole", "TEND = 1.0E-3 ! end of the run\n$INTEGRA\n$ENDDATA\n",
                  "MISPLACED COMMAND BEFORE FIRST BLOCK", "TEND=1.0E-3!endoftherun"},
        TitleCase{"TitleTwice", "$Concentrations\nCON(A)=1\n$concentrations\n$ENDDATA\n",
                  "MULTIPLE DATA BLOCKS FOUND WITH NAME:", "$CONCENT"},
        TitleCase{"NotReactionLine", "$CHEMICA\nCON(A) = 1\n$ENDDATA\n", "UNDEFINED OR MISPLACED COMMAND:", "CON(A)=1"},
        TitleCase{"NoColon", "$CHEMICA\nRE1 A = B\n$ENDDATA\n", "MISSING : IN RE....:", "RE1A=B"},
        TitleCase{"NumberZero", "$CHEMICA\nRE0: A = B ; A = 1\n$ENDDATA\n", "BAD OR MISSING IDENT-NO. IN RE....:", "RE0:A=B;A=1"},
        TitleCase{"NumberNegative", "$CHEMICA\nRE-1: A = B ; A = 1\n$ENDDATA\n", "BAD OR MISSING IDENT-NO. IN RE....:",
                  "RE-1:A=B;A=1"},
        TitleCase{"NumberMissing", "$CHEMICA\nRE: A = B ; A = 1\n$ENDDATA\n", "BAD OR MISSING IDENT-NO. IN RE....:",
                  "RE:A=B;A=1"},
        TitleCase{"NumberOutOfRange", "$CHEMICA\nRE99999999999999999999: A = B ; A = 1\n$ENDDATA\n",
                  "BAD OR MISSING IDENT-NO. IN RE....:", "RE99999999999999999999:A=B;A=1"},
        TitleCase{"NumberRepeated", "$CHEMICA\nRE3: A = B ; A = 1\nRE4: B = C ; A = 1\nRE3: C = D ; A = 2 ! again\n$ENDDATA\n",
                  "DUPLICATE IDENT-NO. IN RE....:", "RE3:C=D;A=2"},
        TitleCase{"RPNamedLikeSpecies", "$REFRESH\n<OH = 1\n$CHEMICA\nRE1: OH + OH = H2O2 ; A = 1\n$ENDDATA\n",
                  "A SPECIES NAME CANNOT OCCUR AS AN RP NAME", "OH"},
        TitleCase{"NothingReadAfterEndLine", "$IDENTIF\ncase\n$End data\n$BOGUS\n! junk\n", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Blanks go but letter case stays, so "re 12" is stored as "re12". The star line and the empty
// line take no place in the list, which is indexed from 1.
TEST_F(CaseReader, ReactionLinesAreSqueezedWithoutComment) {
  Read("$CHEMICA\nre 12 : X + Y = Z ; A = 1   ! comment\n* skipped\n\n  RE 3: Z = W ; A = 2\n$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText << " / " << ErrorLine;
  ASSERT_EQ(RunParameters.ReactionLineCount, 2);
  EXPECT_EQ(ReactionLines(1), "re12:X+Y=Z;A=1");
  EXPECT_EQ(ReactionLines(2), "RE3:Z=W;A=2");
}

TEST_F(CaseReader, ReactionCountIsWhatTheBlockStored) {
  // Stray "RE" lines elsewhere raise the pre-scan count; the list and its
  // count must hold only the reactions of the block.
  InputFileName = Write("stray.slc", "$CHEMICA\nRE1: A = B ; A = 1\nRE2: B = C ; A = 1\n$ENDDATA\n");
  ASSERT_TRUE(CH(INPUT).open(InputFileName, true));
  INITGLOB();
  // DATACHEM runs here without the pre-scan and the title pass, so the test itself sets the block
  // to look for and a count of 5 against two real reactions.
  RunParameters.CurrentBlock = "$CHEMICA";
  RunParameters.ReactionLineCount = 5;
  DATACHEM();
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.ReactionLineCount, 2);
  EXPECT_EQ(ReactionLines.size(), 2);

  // No reaction block at all: nothing to translate.
  CH(INPUT).close();
  CLEANUP();
  InputFileName = Write("none.slc", "$CONCENT\nCON(A)=1\n$ENDDATA\n");
  ASSERT_TRUE(CH(INPUT).open(InputFileName, true));
  INITGLOB();
  RunParameters.CurrentBlock = "$CHEMICA";
  RunParameters.ReactionLineCount = 3;
  DATACHEM();
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.ReactionLineCount, 0);
  EXPECT_EQ(ReactionLines.size(), 0);
}

// The number format follows from DIG: the width is the decimals plus 7, room for sign, leading
// digit, point and a four-character exponent. DIG=1 gives 1 + 7 = 8, and DIG=20 is held at 11
// decimals, giving 18.
TEST_F(CaseReader, EndOfReadDerivations) {
  RunParameters.IdentificationLineCount = 7;  // left by an earlier case
  Read("$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.NumberFormat, "ES11.04");
  EXPECT_EQ(RunParameters.UnknownCount, 0);
  EXPECT_EQ(RunParameters.IdentificationLineCount, 0);
  EXPECT_EQ(RunParameters.CaseConvert, RunParameters.CONVERT);
  EXPECT_EQ(RunParameters.CaseTEnd, RunParameters.TEND);

  Read("$OUTPUTC\nDIG=1\n$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.NumberFormat, "ES08.01");
  Read("$OUTPUTC\nDIG=20\n$ENDDATA\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(RunParameters.NumberFormat, "ES18.11");
}

// The CR must be gone from titles as well as from reactions: the block is found only if its title
// matches, and the stored reaction is compared to its last character.
TEST_F(CaseReader, CrlfLineEndsReadLikeLf) {
  Read("$CHEMICA\r\nRE1: A = B ; A = 1\r\n$CONCENT\r\n$ENDDATA\r\n");
  ASSERT_FALSE(ErrorSet()) << ErrorText << " / " << ErrorLine;
  ASSERT_EQ(RunParameters.ReactionLineCount, 1);
  EXPECT_EQ(ReactionLines(1), "RE1:A=B;A=1");
}

// Damaged input ends in a clear message (or a completed run), never in a
// crash, a hang or an access past a list.
struct DamagedCase {
  const char* name;
  std::string content;
  std::string message;  // expected first message line; empty = any outcome
  friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

// Built on DriverFixture directly because these cases go through a whole run on the worker, not
// just the reader; the test therefore calls CLEANUP itself.
class DamagedInput : public DriverFixture, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedInput, EndsCleanly) {
  const auto& c = GetParam();
  const RunOutcome outcome = RunCaseOnWorker(Write("damaged.slc", c.content));
  // A case may finish or stop with an error, but it must do one of them. The worker must also have
  // ended and released the input file, even after an error in mid-read.
  ASSERT_TRUE(outcome.completed || outcome.errorExit);
  EXPECT_TRUE(WorkerFinished);
  EXPECT_FALSE(CH(INPUT).isOpen());
  if (!c.message.empty()) {
    ASSERT_TRUE(outcome.errorExit);
    // The message is the third line of the error block and starts with a blank, so the size is
    // checked before index 2 is used.
    ASSERT_GE(outcome.errorBlock.size(), 3u);
    EXPECT_EQ(outcome.errorBlock[2], " " + c.message);
  }
  // Bounds each report line, so damaged input that is echoed cannot fill the report with a line of
  // unlimited length.
  for (const auto& line : Lines(outcome.reportPath)) EXPECT_LE(line.size(), 1100u);
  CLEANUP();
}

// Since 131 is odd, each 256 steps give every byte value once, NUL, CR and LF included; the first
// are 7, 138 and 13. An LF thus comes at least every 256 bytes and no line nears the 1023 limit,
// which is why the misplaced command is reported and not the length.
std::string Junk() {
  std::string s;
  for (int i = 0; i < 4096; ++i) s.push_back(static_cast<char>((i * 131 + 7) % 256));
  return "\x01\x02" + s;
}

// The NUL case passes its length because a plain literal would end at the first NUL; 22 is its 21
// characters and the closing NUL. The length messages count the whole line: the 18 characters of
// "RE1: A = B ; A = 1" and 100000 plus signs make 100018.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedInput,
    ::testing::Values(
        DamagedCase{"BinaryJunk", Junk(), "MISPLACED COMMAND BEFORE FIRST BLOCK"},
        DamagedCase{"NulBytes", std::string("$IDENTIF\n\0\0\0\n$ENDDATA", 22), ""},
        // A line longer than a case line is refused, naming it, wherever it stands.
        DamagedCase{"HugeLineBeforeTitle", std::string(100000, 'X') + "\n$ENDDATA\n",
                    "LINE 1 OF THE CASE FILE IS TOO LONG: 100000 CHARACTERS (AT MOST 1023)"},
        DamagedCase{"HugeLineInBlock", "$CHEMICA\nRE1: A = B ; A = 1" + std::string(100000, '+') + "\n$ENDDATA\n",
                    "LINE 2 OF THE CASE FILE IS TOO LONG: 100018 CHARACTERS (AT MOST 1023)"},
        DamagedCase{"HugeIdentification", "$IDENTIF\n" + std::string(100000, 'I') + "\n$ENDDATA\n",
                    "LINE 2 OF THE CASE FILE IS TOO LONG: 100000 CHARACTERS (AT MOST 1023)"},
        DamagedCase{"Truncated", "$CHEMICA\nRE1: A = B ; A = 1\n$CONCENT\nCON(A) = 1", "END OF FILE WHEN READING INPUT DATA"},
        DamagedCase{"EmptySections", "$IDENTIF\n$SYMBOLI\n$TABULAR\n$REFRESH\n$CHEMICA\n$CONCENT\n$INTEGRA\n$OUTPUTC\n"
                                     "$IRRADIA\n$EXCHANG\n$ISOTOPE\n$MISCELL\n$GRAPHIC\n$ENDDATA\n", ""},
        DamagedCase{"NumbersOutOfRange", "$CHEMICA\nRE1: A = B ; A = 1E999\n$CONCENT\nCON(A)=1E400\n$INTEGRA\nTEND=1D999\n"
                                         "$OUTPUTC\nPRINTS=99999999999999\n$ENDDATA\n", ""},
        DamagedCase{"OnlyEndLine", "$ENDDATA", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace solvarion
