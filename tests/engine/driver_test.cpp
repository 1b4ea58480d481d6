// The run driver: the report's error block, the report head and tail, the
// names of the files derived from the case path, the end state of a run
// that fails, and the headless runner's exit codes.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/file_names.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/stages.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

using testing::DriverFixture;

// ---------------------------------------------------------------- error block

struct ErrorBlockCase {
  // Becomes the last part of the generated test name, where GoogleTest accepts only letters,
  // digits and underscores, and no two cases may share it.
  const char* name;
  std::string text;
  // Printed under the message even when it is empty: the block then holds a line of one blank, as
  // in "TwoPhrases".
  std::string line;
  // Counted from 1. The mark line has column - 1 blanks and then "^", without the leading blank of
  // the text lines, so column 5 gives four blanks and "^". Neither 0 nor 80 draws a mark; 79 still
  // does.
  int column;
  // A negative time means that no time was reached, and the block has no time line. Zero is a real
  // time and is printed.
  double time;
  std::vector<std::string> expected;  // after the empty line and the title
  friend void PrintTo(const ErrorBlockCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorBlock : public ::testing::TestWithParam<ErrorBlockCase> {
 protected:
  // The cases write to the engine's global error text, mark column and time, which would otherwise
  // carry over into later tests.
  void TearDown() override { testing::ResetRunState(); }
};

// ErrorBlockLines takes no arguments: its input is the global error text and line with two fields
// of RunParameters, so all four are set before the call, whatever the case tests.
TEST_P(ErrorBlock, LinesAsWrittenToTheReport) {
  const auto& c = GetParam();
  ErrorText = c.text;
  ErrorLine = c.line;
  RunParameters.ErrorColumn = c.column;
  RunParameters.SimulationTime = c.time;
  std::vector<std::string> expected = {"", " SOLVARION ERROR STOP:"};
  expected.insert(expected.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(ErrorBlockLines(), expected);
  EXPECT_EQ(ErrorText, c.text) << "the block leaves the message alone";
}

// Each "&" in the message starts a new line, and each line gets a leading blank. "RP ERROR: &
// CIRCULAR" becomes " RP ERROR: " and "  CIRCULAR": the blanks on both sides of the "&" are kept.
// In "FIRST&   " the blanks at the very end go, so the second phrase is a line of one blank,
// followed by another for the empty error line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorBlock,
    ::testing::Values(
        ErrorBlockCase{"OneLine", "INVALID NUMBER:", "TEND=1x", 0, -1.0, {" INVALID NUMBER:", " TEND=1x"}},
        ErrorBlockCase{"TwoPhrases", "RP ERROR: & CIRCULAR", "", 0, -1.0, {" RP ERROR: ", "  CIRCULAR", " "}},
        ErrorBlockCase{"TrailingAmpersand", "FIRST&   ", "", 0, -1.0, {" FIRST", " ", " "}},
        ErrorBlockCase{"ThreeLines", "A&B&C", "X", 0, -1.0, {" A", " B", " C", " X"}},
        ErrorBlockCase{"MarkColumnOne", "E", "ABC", 1, -1.0, {" E", " ABC", "^"}},
        ErrorBlockCase{"MarkColumnFive", "E", "ABCDEFG", 5, -1.0, {" E", " ABCDEFG", "    ^"}},
        ErrorBlockCase{"MarkColumn79", "E", "L", 79, -1.0, {" E", " L", std::string(78, ' ') + "^"}},
        ErrorBlockCase{"NoMarkAt80", "E", "L", 80, -1.0, {" E", " L"}},
        ErrorBlockCase{"TimeZeroIsPrinted", "Calculation stopped by user", "", 0, 0.0,
                       {" Calculation stopped by user", " ", " ERROR OCCURRED AT SIMULATION TIME T =  0.00000000E+00"}},
        ErrorBlockCase{"TimeReached", "E", "", 0, 2.5e-3,
                       {" E", " ", " ERROR OCCURRED AT SIMULATION TIME T =  2.50000000E-03"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- file names

struct NameCase {
  std::string path;
  std::string opened;  // after the ".dat" rule
  // The opened path less its last extension. The report's name is this with ".res" added.
  std::string base;
  // Ends with its slash, and is empty when the path names no folder.
  std::string folder;
  std::string name;
};

// The dots that must not count as an extension are those in a folder name ("run.2") and at the
// start of a name (".hidden"); of several in a name, only the last counts, so "case.v2.slc" gives
// "case.v2".
TEST(CaseFileNames, BaseIsThePathWithoutTheLastExtensionOfTheName) {
  // The rows without an extension rely on nothing existing under those names: where the plain name
  // exists, CaseFilePath returns it without adding ".dat".
  const std::vector<NameCase> cases = {
      {"/d/run.2/case.slc", "/d/run.2/case.slc", "/d/run.2/case", "/d/run.2/", "case"},
      {"/d/run.2/CASE1", "/d/run.2/CASE1.dat", "/d/run.2/CASE1", "/d/run.2/", "CASE1"},
      {"CASE1", "CASE1.dat", "CASE1", "", "CASE1"},
      {"case.v2.slc", "case.v2.slc", "case.v2", "", "case.v2"},
      {"runs/.hidden", "runs/.hidden.dat", "runs/.hidden", "runs/", ".hidden"},
      {"./job.tmp", "./job.tmp", "./job", "./", "job"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CaseFilePath(c.path), c.opened);
    // CaseBase, CaseBaseLengthOf, CaseFolder and CaseName get the opened path, while
    // ReportFileName gets the path as the user gave it. For "CASE1" the chain is "CASE1",
    // "CASE1.dat", base "CASE1", report "CASE1.res".
    EXPECT_EQ(CaseBase(c.opened), c.base);
    EXPECT_EQ(CaseBaseLengthOf(c.opened), static_cast<int>(c.base.size()));
    EXPECT_EQ(CaseFolder(c.opened), c.folder);
    EXPECT_EQ(ReportFileName(c.path), c.base + ".res");
    EXPECT_EQ(CaseName(c.opened), c.name);
  }
}

class RunDriver : public DriverFixture {};

// A case file named without an extension runs as that file, as the desktop
// program loads it; only a name where nothing is means its ".dat" (a
// folder, a pipe or a device there is refused as no regular file).
TEST_F(RunDriver, ACaseFileWithoutExtensionIsTheFileNamed) {
  // The file must exist before CaseFilePath is asked, because the answer depends on what is on the
  // disk.
  const std::string plain = Write("plain", "$ENDDATA\n");
  EXPECT_EQ(CaseFilePath(plain), plain);
  EXPECT_EQ(ReportFileName(plain), plain + ".res");
  InputFileName = plain;
  // The channel takes its path from InputFileName and reports a failure through the global error
  // text, hence the check of ErrorSet after each OPENCH.
  OPENCH(INPUT);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(InputFileName, plain);
  CH(INPUT).close();
  // A folder keeps its name unchanged, so that opening it can be refused under the name the user
  // gave; ".dat" is added only for the last path, where nothing exists.
  std::filesystem::create_directories(dir_ / "folder");
  EXPECT_EQ(CaseFilePath((dir_ / "folder").string()), (dir_ / "folder").string());
  EXPECT_EQ(CaseFilePath((dir_ / "nothing").string()), (dir_ / "nothing").string() + ".dat");
}

// Asks for a stop when the run driver announces the integration.
class StopWhenCalculating final : public ProgressPort {
 public:
  bool hasWindow() const override { return false; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int, const std::string& text) override {
    // The flag is raised within the announcement itself, so the stop comes at a fixed point of the
    // run and the test needs no timer or thread of its own.
    if (text.starts_with("Calculating")) StopRequest = true;
  }
  void putInt(int, int) override {}
  void setEnabled(int, bool) override {}
};

TEST_F(RunDriver, InputWithoutExtensionOpensDatAndTablesGoBesideTheCase) {
  const std::string dat = Write("run.2/CASE1.dat", "$ENDDATA\n");
  const std::string folder = (dir_ / "run.2").string();
  InputFileName = folder + "/CASE1";
  OPENCH(INPUT);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  // Opening the input replaces the name that was asked for with the path really opened, here with
  // ".dat" added.
  EXPECT_EQ(InputFileName, dat);
  // The length covers the folder and "/CASE1", which is 6 characters; ".dat" is not counted.
  EXPECT_EQ(RunParameters.CaseBaseLength, static_cast<int>(folder.size() + 6));
  CH(INPUT).close();

  // Opened after INPUT, which has by now set both the resolved file name and the length of its
  // base.
  OPENCH(PLOT_TABLE);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  CH(PLOT_TABLE).close();
  EXPECT_TRUE(std::filesystem::exists(folder + "/CASE1.tbl"));
  // Cutting "run.2/CASE1" at its last dot would leave "run" and put the table in the parent
  // folder.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run.tbl")) << "a dot in the folder name is not the extension";
}

TEST_F(RunDriver, SolverMessagesBesideTheCaseOnlyWithMathinfo) {
  InputFileName = Write("sub.dir/case.slc", "$ENDDATA\n");
  // With MATHINFO off the channel must still open and take lines, so that its writers need not
  // test the setting; only the file beside the case is absent.
  RunParameters.MATHINFO = false;
  OPENCH(DLSODA_MESSAGE);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_TRUE(CH(DLSODA_MESSAGE).writeLine("scratch"));
  CH(DLSODA_MESSAGE).close();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "sub.dir" / "message.ode"));

  RunParameters.MATHINFO = true;
  OPENCH(DLSODA_MESSAGE);
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  CH(DLSODA_MESSAGE).close();
  // Put back before the expectation, so the global setting does not stay on whatever the result.
  RunParameters.MATHINFO = false;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "sub.dir" / "message.ode"));
}

// The message is built as "text&path", so the error block later shows the path on a line of its
// own. The blanks before the code are written for a one-digit number, which ENOENT is (2 on
// Linux).
TEST_F(RunDriver, FailedOpenNamesTheChannelAndTheCode) {
  ExperimentalFileName = (dir_ / "missing.csv").string();
  OPENCH(EXPERIMENTAL);
  EXPECT_EQ(ErrorText, "EXPERIMENTAL FILE COULD NOT BE OPENED (ERROR CODE =       " + std::to_string(ENOENT) + ")&" +
                           ExperimentalFileName);
  // The error text is global and stays set until it is cleared; the second open has to start
  // without one.
  ErrorText.clear();
  // A file to be written fails with ENOENT too when its parent folder does not exist.
  SaveFileName = (dir_ / "no-such-folder" / "x.sav").string();
  OPENCH(SAVE_CHANNEL);
  EXPECT_EQ(ErrorText, "SAVE FILE COULD NOT BE OPENED (ERROR CODE =       " + std::to_string(ENOENT) + ")&" + SaveFileName);
}

TEST_F(RunDriver, BlankPathReturnsFalseAndOpensNothing) {
  // A path of blanks counts as no path: the call returns false without setting an error, unlike a
  // path that names no file.
  EXPECT_FALSE(CHEM("   "));
  EXPECT_FALSE(ErrorSet());
  EXPECT_FALSE(CH(INPUT).isOpen());
}

TEST_F(RunDriver, FailingRunWritesHeadAndErrorBlockAndLeavesTheEndState) {
  // The block name is reported with its blanks removed: "$BOGUS title" appears in the error block
  // as "$BOGUStitle".
  const std::string casePath = Write("run.1/bad.slc", "* comment\n$BOGUS title\n$ENDDATA\n");
  // RunError, RunActive and WorkerFinished start at the opposite of the values expected at the
  // end, so each check proves that the run itself changed them.
  StopRequest = false;
  WorkerFinished = false;
  RunError = false;
  RunActive = true;
  const RunOutcome outcome = RunCaseOnWorker(casePath);

  EXPECT_TRUE(outcome.errorExit);
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.reportPath, (dir_ / "run.1" / "bad.res").string());
  // Flags: failure recorded, worker done, the stop request untouched.
  EXPECT_TRUE(RunError);
  EXPECT_FALSE(RunResult);
  EXPECT_FALSE(RunActive);
  EXPECT_TRUE(WorkerFinished);
  EXPECT_FALSE(StopRequest);
  // Both channels must be closed by the error exit; the report is read back from the disk just
  // below.
  EXPECT_FALSE(CH(INPUT).isOpen());
  EXPECT_FALSE(CH(OUTPUT).isOpen());
  ASSERT_FALSE(messages_->shown.empty());
  EXPECT_EQ(messages_->shown.back().text, "Solvarion stopped after error - see Report");

  const auto lines = Lines(outcome.reportPath);
  // Four lines of head (an empty line, the file, the date and a rule) and four of error block,
  // with nothing between or after them.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " INPUT DATA FILE: " + casePath);
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"( DATE OF COMPUTATION:  \d\d-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-\d{4} \d\d:\d\d)")))
      << lines[2];
  EXPECT_EQ(lines[3], " " + std::string(39, '-'));
  // The block starts at index 4, after the head. The outcome must carry the same lines as the
  // report, since callers can show them without reading the file.
  const std::vector<std::string> block(lines.begin() + 4, lines.end());
  EXPECT_EQ(block, (std::vector<std::string>{"", " SOLVARION ERROR STOP:", " ILLEGAL DATA BLOCK NAME:", " $BOGUStitle"}));
  EXPECT_EQ(outcome.errorBlock, block);
}

TEST_F(RunDriver, ReportThatCannotBeCreatedStopsBeforeTheEngine) {
  WorkerFinished = false;
  RunActive = true;
  // The case is there; its report's name is taken by a folder.
  std::filesystem::create_directories(dir_ / "sub" / "case.res");
  Write("sub/case.slc", "$ENDDATA\n");
  const RunOutcome outcome = RunCaseOnWorker((dir_ / "sub" / "case.slc").string());
  // This is neither a completed run nor an error exit: the run ends before the engine starts, so a
  // caller has to look at reportOpened as well. The worker flags must still reach their end state.
  EXPECT_FALSE(outcome.reportOpened);
  EXPECT_FALSE(outcome.completed);
  EXPECT_FALSE(outcome.errorExit);
  EXPECT_FALSE(RunResult);
  EXPECT_FALSE(RunActive);
  EXPECT_TRUE(WorkerFinished);
  // Exactly one message is shown. A carriage return separates the report's path from the system's
  // text for the failed open.
  ASSERT_EQ(messages_->shown.size(), 1u);
  EXPECT_EQ(messages_->shown[0].text, "Unable to create reportfile: " + (dir_ / "sub" / "case.res").string() +
                                          "\rIs a directory");
}

TEST_F(RunDriver, MissingCaseFileFailsWithoutTheTimeOfTheRunBefore) {
  RunParameters.SimulationTime = 5.0;  // left by an earlier run
  const RunOutcome outcome = RunCaseOnWorker((dir_ / "nothing.slc").string());
  ASSERT_TRUE(outcome.errorExit);
  // The block ends with the blank line of the empty error line. Had the 5.0 survived, a further
  // line would follow with T =  5.00000000E+00, a time this run never reached.
  EXPECT_EQ(outcome.errorBlock,
            (std::vector<std::string>{"", " SOLVARION ERROR STOP:",
                                      " INPUT FILE COULD NOT BE OPENED (ERROR CODE =       " + std::to_string(ENOENT) + ")",
                                      " " + (dir_ / "nothing.slc").string(), " "}));
  // Refused before any output: no report is left behind.
  EXPECT_FALSE(outcome.reportOpened);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nothing.res"));
}

// ERRPRINT leaves by throwing EngineErrorExit, so code after the failing stage does not run and
// the open tables have to be closed before the throw.
TEST_F(RunDriver, FilesOfTheStagesAreClosedAtTheErrorExit) {
  const std::string table = (dir_ / "open.tbl").string();
  ASSERT_TRUE(CH(PLOT_TABLE).open(table, false));
  ASSERT_TRUE(CH(PLOT_TABLE).writeLine("written before the failure"));
  // The report is opened as well, since the error block is written to it.
  ASSERT_TRUE(CH(OUTPUT).open((dir_ / "r.res").string(), false));
  SetError("SOMETHING FAILED");
  EXPECT_THROW(ERRPRINT(), EngineErrorExit);
  EXPECT_FALSE(CH(PLOT_TABLE).isOpen());
  // Closing must also bring the lines written so far to the disk, so that a failed run keeps its
  // partial table.
  EXPECT_EQ(Lines(table), std::vector<std::string>{"written before the failure"});
}

TEST_F(RunDriver, CompletedRunEndsWithTheComputationRuleAndProcessorTime) {
  // NEGTEST asks for the check on negative concentrations, which puts the "NO NEGATIVE
  // CONCENTRATIONS FOUND" line into the tail.
  const std::string casePath = Write("decay.slc", "$IDENTIF\nDecay\n$CHEMICA\nRE1: A = B ; A = 1.0\n$CONCENT\nCON(A)=1.0\n"
                                                  "$INTEGRA\nTEND=1.0\n$MISCELL\nNEGTEST\n$ENDDATA\n");
  const RunOutcome outcome = RunCaseOnWorker(casePath);
  ASSERT_TRUE(outcome.completed) << ::testing::PrintToString(outcome.errorBlock);
  EXPECT_TRUE(RunResult);
  const auto lines = Lines(outcome.reportPath);
  // Keeps the iterator arithmetic below within the report, which counts back eight lines from the
  // end.
  ASSERT_GE(lines.size(), 10u);
  // Takes the six fixed lines before the last two. The processor time differs from run to run and
  // is matched by pattern, and the end line is compared separately.
  const std::vector<std::string> tail(lines.end() - 8, lines.end() - 2);
  EXPECT_EQ(tail, (std::vector<std::string>{"", " " + std::string(59, '='), " NO NEGATIVE CONCENTRATIONS FOUND", "",
                                            " =============== END OF SOLVARION COMPUTATION ==============", ""}));
  EXPECT_TRUE(std::regex_match(lines.end()[-2], std::regex(R"( CPU TIME FOR SOLVARION: +\d+\.\d\d SEC\.)"))) << lines.end()[-2];
  // The end line is written before the report is put in place.
  EXPECT_EQ(lines.back(), std::string(17, '-') + " End of Chem " + std::string(24, '-'));
}

TEST_F(RunDriver, StopRequestEndsTheRunThroughTheErrorExitWithTheTimeReached) {
  const std::string casePath = Write("stop.slc", "$CHEMICA\nRE1: A = B ; A = 1.0\n$CONCENT\nCON(A)=1.0\n"
                                                 "$INTEGRA\nTEND=1.0\n$ENDDATA\n");
  WorkerFinished = false;
  // The Stop button, pressed as the integration starts (before its first step).
  SetProgressPort(std::make_shared<StopWhenCalculating>());
  const RunOutcome outcome = RunCaseOnWorker(casePath);
  // The flag is copied and cleared before the first ASSERT, because a failing ASSERT leaves the
  // test at once and would leave the stop request set for the tests after it.
  const bool stopKept = StopRequest;
  StopRequest = false;
  ASSERT_TRUE(outcome.errorExit);
  EXPECT_TRUE(stopKept);
  EXPECT_TRUE(WorkerFinished);
  // The five lines are the empty one, the title, the message, the blank error line and the time.
  // Only the start of the time line is compared, as the value reached is not fixed here.
  ASSERT_GE(outcome.errorBlock.size(), 5u);
  EXPECT_EQ(outcome.errorBlock[2], " Calculation stopped by user");
  EXPECT_TRUE(outcome.errorBlock.back().starts_with(" ERROR OCCURRED AT SIMULATION TIME T =")) << outcome.errorBlock.back();
}

// Records each phase the run announces with the state of its Stop button
// at that moment, and where the button was greyed.
class StopStateLog final : public ProgressPort {
 public:
  bool hasWindow() const override { return true; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int control, const std::string& text) override {
    // Control 1020 receives the phase texts. Each is stored with the button's state at that
    // moment, since the state after the run would not show when it changed.
    if (control == 1020) phases.emplace_back(text, stopEnabled);
  }
  void putInt(int, int) override {}
  void setEnabled(int control, bool enabled) override {
    // Control 1114 is the Stop button; changes to other controls are ignored.
    if (control != 1114) return;
    stopEnabled = enabled;
    // Keeps the number of phases announced so far. If it equals the total after the run, no phase
    // came after the button was greyed.
    if (!enabled) greyedAfter = phases.size();
  }
  std::vector<std::pair<std::string, bool>> phases;
  // Starts as true, so phases announced before the first setEnabled call count as enabled.
  bool stopEnabled = true;
  std::size_t greyedAfter = 0;
};

// Every phase of a run looks at a stop, the isotope tables and the graphics
// table among them: Stop stays enabled through all of them and is greyed
// only once the run no longer looks at it.
TEST_F(RunDriver, StopStaysEnabledThroughEveryPhaseThatLooksAtIt) {
  // The example is copied into the test's folder, so the report and tables are written there and
  // not beside the example. Binary mode keeps its bytes and line ends as they are.
  const std::string casePath = Write("chain.slc", [] {
    std::ifstream in(std::string(SOLVARION_EXAMPLES) + "/isotope-decay-chain.slc", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  const auto log = std::make_shared<StopStateLog>();
  SetProgressPort(log);
  ASSERT_TRUE(RunCaseOnWorker(casePath).completed);
  std::vector<std::string> names;
  for (const auto& [name, enabled] : log->phases) {
    names.push_back(name);
    EXPECT_TRUE(enabled) << name;
  }
  // Without this check the loop above would also pass for a run that skipped these two phases.
  for (const char* phase : {"Saving isotope results for Graphics", "Saving graphics table"})
    EXPECT_NE(std::find(names.begin(), names.end(), phase), names.end()) << phase;
  EXPECT_FALSE(log->stopEnabled);
  EXPECT_EQ(log->greyedAfter, log->phases.size());
}

// Records the elapsed times shown while the report is written.
class ReportPhaseLog final : public ProgressPort {
 public:
  bool hasWindow() const override { return true; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int control, const std::string& text) override {
    if (control == 1020) phase = text;
    // The elapsed time arrives at control 1021 throughout the run; only the texts that come while
    // "Writing report" is the latest phase are kept.
    if (control == 1021 && phase == "Writing report") elapsed.push_back(text);
  }
  void putInt(int, int) override {}
  void setEnabled(int, bool) override {}
  std::string phase;
  std::vector<std::string> elapsed;
};

// A long report's tables take their time: the elapsed time goes on counting
// while they are written, not only during the integration.
TEST_F(RunDriver, ElapsedTimeCountsWhileTheReportIsWritten) {
  // PRINTS=20000 makes the report long enough for its progress to be redrawn many times while it
  // is written.
  const std::string casePath = Write("long.slc", "$CHEMICA\nRE1: A = B ; A = 1.0\n$CONCENT\nCON(A)=1.0\n"
                                                 "$INTEGRA\nTEND=1.0\n$OUTPUTC\nPRINTS=20000\n$ENDDATA\n");
  // Half a second passes at every reading of the clock.
  auto ticks = std::make_shared<std::atomic<long>>(0);
  // The first reading gives 1000.5, the second 1001.0, so the result does not depend on the
  // machine's speed. The counter is atomic because the clock can be read from more than one
  // thread, and the lambda shares ownership of it, so it lives as long as the clock is installed.
  SetWallClock([ticks] { return 1000.0 + 0.5 * static_cast<double>(++*ticks); });
  const auto log = std::make_shared<ReportPhaseLog>();
  SetProgressPort(log);
  PROGRESS(0, 0);  // the clock starts with the run, as the runner and the window start it
  const bool completed = RunCaseOnWorker(casePath).completed;
  // The port and the clock are global; both are put back before the ASSERT, which may leave the
  // test early.
  SetProgressPort(nullptr);
  SetWallClock(nullptr);
  ASSERT_TRUE(completed);
  // Shown again with each percent drawn, and counting on: at least three
  // different times, none earlier than the one before.
  std::vector<std::string> shown = log->elapsed;
  // Equal neighbours are merged, as several redraws can fall within one second: 00:01, 00:01,
  // 00:02 becomes 00:01, 00:02. Only neighbours are merged, so a time that went back would still
  // be there to fail the strict comparison below.
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  EXPECT_GE(shown.size(), 3u) << ::testing::PrintToString(log->elapsed);
  // Turns "01:05" into 65. A text without a colon gives -1, which fails the comparison with the
  // time before it.
  auto seconds = [](const std::string& mmss) {
    const std::size_t colon = mmss.find(':');
    return colon == std::string::npos ? -1 : std::stoi(mmss.substr(0, colon)) * 60 + std::stoi(mmss.substr(colon + 1));
  };
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(seconds(shown[i]), seconds(shown[i - 1])) << shown[i];
}

TEST_F(RunDriver, SecondRunOfACaseBuildsTheSameArrays) {
  const std::string casePath = Write("twice.slc", "$CHEMICA\nRE1: A + B = C ; A = 2.0\nRE2: C = A + B ; A = 1.0\n"
                                                  "$CONCENT\nCON(A)=1.0\nCON(B)=0.5\n$INTEGRA\nTEND=1.0\n$ENDDATA\n");
  ASSERT_TRUE(RunCaseOnWorker(casePath).completed);
  // These are copies, which the second run cannot change when it builds the arrays again.
  const auto species = SpeciesNames.vec();
  const auto reactions = ReactionLines.vec();
  const auto start = StartConcentrations.vec();
  ASSERT_TRUE(RunCaseOnWorker(casePath).completed);
  EXPECT_EQ(SpeciesNames.vec(), species);
  EXPECT_EQ(ReactionLines.vec(), reactions);
  EXPECT_EQ(StartConcentrations.vec(), start);
  // The count must be 2 and not 4: the second run starts counting afresh instead of adding to the
  // first.
  EXPECT_EQ(RunParameters.ReactionLineCount, 2);
  // A finished run leaves its arrays allocated, which is why they could be read above; CLEANUP is
  // what releases them.
  CLEANUP();
  EXPECT_FALSE(ReactionLines.allocated());
  EXPECT_FALSE(SpeciesNames.allocated());
  EXPECT_FALSE(StartConcentrations.allocated());
}

TEST_F(RunDriver, NegativeFindingsListOnlyTheSpeciesThatWentNegative) {
  const std::string report = (dir_ / "neg.res").string();
  ASSERT_TRUE(CH(OUTPUT).open(report, false));
  RunParameters.ChemicalSpeciesCount = 3;
  SpeciesNames.allocate(0, 5);
  // Index 0 holds the time column's title, so species are numbered from 1 and share their index
  // with NegativeMinima.
  SpeciesNames(0) = "TIME";
  SpeciesNames(1) = "OH";
  SpeciesNames(2) = "H2O2";
  SpeciesNames(3) = "e[-]";
  NegativeMinima.allocate(3);
  // Only species 1 and 3 get a minimum. Species 2, H2O2, gets none and must be missing from the
  // table, while the others keep their order.
  NegativeMinima.Value(1) = -1.5e-12;
  NegativeMinima.Time(1) = 2.0e-6;
  NegativeMinima.Value(3) = -4.0e-9;
  NegativeMinima.Time(3) = 1.0e-3;
  // The overall minimum is stored on its own, as value, time and species index. It has to agree
  // with the entries above: -4.0e-9 lies below -1.5e-12, so species 3 is named.
  RunParameters.NegativeMinimum = -4.0e-9;
  RunParameters.NegativeMinimumTime = 1.0e-3;
  RunParameters.NegativeMinimumSpecies = 3;
  WriteNegativeFindings();
  // Closed before the report is read back, so that all its lines are on the disk.
  CH(OUTPUT).close();
  RunParameters.NegativeMinimum = 0.0;
  SpeciesNames.release();
  NegativeMinima.release();
  EXPECT_EQ(Lines(report), (std::vector<std::string>{
                               "",
                               " " + std::string(59, '='),
                               " *** NEGATIVE CONCENTRATIONS FOUND ***",
                               "",
                               " *** TABLE OF SPECIES WITH NEGATIVE CONCENTRATIONS ***",
                               " SPECIES             MOST NEGATIVE VALUE       SIMULATION TIME",
                               " OH                      -1.50000E-12            2.00000E-06",
                               " e[-]                    -4.00000E-09            1.00000E-03",
                               "",
                               " *** OVERALL MOST NEGATIVE OCCURRENCE ***",
                               " SPECIES             CONCENTRATION VALUE       SIMULATION TIME",
                               " e[-]                    -4.00000E-09            1.00000E-03",
                           }));
}

// ------------------------------------------------------------ the runner

struct RunnerResult {
  // The exit code of the runner, or -1 if the command did not end by a normal exit.
  int status;
  std::string err;
};

class SolvarionRunner : public DriverFixture {
 protected:
  // The arguments go through the shell as they stand, so callers must put paths in single quotes.
  // Standard input is empty, so the runner cannot wait for a key, and each call overwrites the
  // captured error output of the one before.
  RunnerResult Run(const std::string& args) {
    const std::string errFile = (dir_ / "stderr.txt").string();
    const std::string command = std::string("'") + SOLVARION_RUNNER + "' " + args + " 2>'" + errFile + "' </dev/null";
    const int raw = std::system(command.c_str());
    std::ifstream in(errFile);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
  }
};

TEST_F(SolvarionRunner, WrongCommandLineIsStatusTwo) {
  EXPECT_EQ(Run("").status, 2);
  EXPECT_EQ(Run("a.slc b.slc").status, 2);
  // One argument is given, but it is empty; this counts as a wrong command line too, not as a run
  // that failed.
  EXPECT_EQ(Run("''").status, 2);
}

TEST_F(SolvarionRunner, ErrorExitIsStatusOneWithTheBlockOnStandardError) {
  const std::string casePath = Write("case.dir/bad.slc", "$BOGUS\n$ENDDATA\n");
  const auto result = Run("'" + casePath + "'");
  EXPECT_EQ(result.status, 1);
  // The block's leading empty line is left out on standard error, though it is kept in the report.
  EXPECT_EQ(result.err,
            "Solvarion stopped after error - see Report\n"
            " SOLVARION ERROR STOP:\n"
            " ILLEGAL DATA BLOCK NAME:\n"
            " $BOGUS\n");
  const auto report = Lines((dir_ / "case.dir" / "bad.res").string());
  ASSERT_GE(report.size(), 2u);
  // A failed run's report ends with the error block, so the line before the last is the message
  // and the last is the offending input.
  EXPECT_EQ(report[report.size() - 2], " ILLEGAL DATA BLOCK NAME:");
}

TEST_F(SolvarionRunner, CompletedRunIsStatusZero) {
  const std::string casePath = Write("run.2/ok", std::string("$CHEMICA\nRE1: A = B ; A = 1.0\n$CONCENT\nCON(A)=1.0\n") +
                                               "$INTEGRA\nTEND=1.0\n$ENDDATA\n");
  // Only "ok.dat" exists when the runner is given ".../ok", so the run succeeds only if the name
  // is completed with ".dat".
  std::filesystem::rename(casePath, casePath + ".dat");
  const auto result = Run("'" + casePath + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Simulation completed - see Report\n");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "run.2" / "ok.res"));
  // The report ends with the engine's end block and then the end line that
  // the runner appends, written out as they must stand.
  const auto report = Lines((dir_ / "run.2" / "ok.res").string());
  // The checks below count back five lines from the end and need at least that many.
  ASSERT_GE(report.size(), 5u);
  EXPECT_EQ(report[report.size() - 5], "");
  EXPECT_EQ(report[report.size() - 4], " =============== END OF SOLVARION COMPUTATION ==============");
  EXPECT_EQ(report[report.size() - 3], "");
  EXPECT_TRUE(report[report.size() - 2].starts_with(" CPU TIME FOR SOLVARION: ")) << report[report.size() - 2];
  EXPECT_TRUE(report[report.size() - 2].ends_with(" SEC.")) << report[report.size() - 2];
  EXPECT_EQ(report.back(), "----------------- End of Chem ------------------------");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "run.res"));
}

// A temperature beyond a rate table's rows, below its first row as above
// its last, is told on standard error beside the run's end line.
TEST_F(SolvarionRunner, ATemperatureBeyondARateTableIsToldOnBothSides) {
  // The table has rows at 280 and 340: 250 lies below them, 310 between them and 370 above, so
  // only the middle run must stay silent.
  for (const char* temp : {"250", "310", "370"}) {
    SCOPED_TRACE(temp);
    const std::string casePath =
        Write("table.slc", std::string("$CHEMICA\nRE1: A = B ; A = TABLE\n$CONCENT\nCON(A)=1.0\n$INTEGRA\nTEND=1.0\n") +
                               "$TABULAR\nTABLE TEMP RE1\n280 2.0\n340 1.0\n$MISCELL\nTEMP=" + temp + "\n$ENDDATA\n");
    const auto result = Run("'" + casePath + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    // The digits are put into the engine's number format by hand: "250" gives "2.", then "50",
    // then "00E+02", that is 2.5000E+02. The warning comes before the end line and leaves the exit
    // status at 0.
    const std::string told = std::string(temp) == "310" ? "" :
        std::string("WARNING: TEMPERATURE  ") + temp[0] + "." + temp[1] + temp[2] +
        "00E+02 K IS OUTSIDE THE ROWS OF TABLE TEMP RE1 (2.8000E+02 TO 3.4000E+02 K): THE RATE CONSTANT OF RE1 IS "
        "EXTRAPOLATED FROM THE TABLE\n";
    EXPECT_EQ(result.err, told + "Simulation completed - see Report\n");
  }
}

TEST_F(SolvarionRunner, InterruptAsksForAStopAndEndsThroughTheErrorExit) {
  const std::string casePath =
      Write("held.slc", "$CHEMICA\nRE1: A + A = B ; A = 1.0E10\nRE2: B = A + A ; A = 1.0E3\n$CONCENT\nCON(A)=1.0\n"
                        "$INTEGRA\nTEND=1.0\n$IRRADIA\nG(A)=1\nNRR=10\nRADTIME=1E-4\nTTRAIN=0.5\n"
                        "TOTALDOSE=100\n$ENDDATA\n");
  const std::string errFile = (dir_ / "stderr.txt").string();
  // The run is held at its first step until the stop is asked, however
  // fast or slow the machine; the interrupt goes once it says so.
  const pid_t pid = ::fork();
  // The child only sets up its environment and streams and then becomes the runner. It leaves
  // through _exit on each failure, so it can never return into the test program and run the
  // remaining tests a second time.
  if (pid == 0) {
    ::setenv("SOLVARION_RUN_LATCH", "step", 1);
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(err, 2);
    ::execl(SOLVARION_RUNNER, SOLVARION_RUNNER, casePath.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  // The runner's first output once the latch holds it, with the line end included, so that a
  // half-written line does not match yet.
  const std::string held = "Held at step\n";
  int raw = 0;
  bool ended = false, sent = false;
  // Polls until the interrupt is sent or the child ends by itself. WNOHANG keeps waitpid from
  // blocking while the run is held, and the pause of one millisecond keeps the loop from using a
  // whole processor.
  while (!ended && !sent) {
    ended = ::waitpid(pid, &raw, WNOHANG) == pid;
    std::ifstream in(errFile);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (said.starts_with(held)) sent = ::kill(pid, SIGINT) == 0;
    else if (!ended) ::usleep(1000);
  }
  // A child already collected in the loop must not be waited for again; its status is then in raw.
  if (!ended) ::waitpid(pid, &raw, 0);
  ASSERT_TRUE(sent) << "the run ended without being held";
  // The runner has to end by its own exit. A process killed by SIGINT would not count as exited.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  // Drops the latch's own line, which would not be there in an ordinary run.
  const std::string told = text.str().substr(held.size());
  // A stop asked for is no error: its block, without the error message.
  EXPECT_TRUE(told.starts_with(" SOLVARION ERROR STOP:\n Calculation stopped by user\n")) << told;
  EXPECT_EQ(told.find("Solvarion stopped after error"), std::string::npos) << told;
  EXPECT_NE(told.find(" ERROR OCCURRED AT SIMULATION TIME T ="), std::string::npos) << told;
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// INITGLOB restores the engine defaults and leaves alone the fields that
// their producers set during a read or a run.
TEST(EngineDefaults, InitglobResetsSettingsAndKeepsProducedFields) {
  // The whole record is saved, because the test changes global settings that other tests read. The
  // checks below are EXPECTs, which do not leave the test, so the restore at the end is reached
  // even when one fails.
  const RunParametersRecord saved = RunParameters;
  // Each value differs from the default checked below, so a setting that INITGLOB skipped would
  // show.
  RunParameters.EPS = 0.5;
  RunParameters.NRR = 7;
  RunParameters.DOSEUNIT = false;
  RunParameters.SimulationTime = 12.0;
  RunParameters.MAXPLOTSTEPS = 3;
  // From here to ErrorColumn the fields belong to their producers and must come through INITGLOB
  // unchanged.
  RunParameters.RunDateText = " 12-DEC-2026 12:00";
  RunParameters.IdentificationLineCount = 4;
  RunParameters.PlotStepCount = 9;
  RunParameters.ErrorColumn = 5;
  // Kept outside RunParameters, so the restore at the end does not cover it; INITGLOB itself has
  // to empty it.
  ConvertUnitText = "RPX";
  INITGLOB();
  EXPECT_EQ(RunParameters.EPS, 1.0e-5);
  EXPECT_EQ(RunParameters.NRR, -1);
  EXPECT_TRUE(RunParameters.DOSEUNIT);
  // A negative time stands for none reached, and keeps the time line out of an error block written
  // before the integration starts.
  EXPECT_EQ(RunParameters.SimulationTime, -1.0);
  EXPECT_EQ(RunParameters.MAXPLOTSTEPS, 2048);
  EXPECT_EQ(RunParameters.RunDateText, " 12-DEC-2026 12:00");
  EXPECT_EQ(RunParameters.IdentificationLineCount, 4);
  EXPECT_EQ(RunParameters.PlotStepCount, 9);
  EXPECT_EQ(RunParameters.ErrorColumn, 5);
  EXPECT_TRUE(ConvertUnitText.empty());
  RunParameters = saved;
}

}  // namespace
}  // namespace solvarion
