// A job's files against what goes wrong around it: a second run of the same
// job or case while the first writes its files, a job report that cannot be
// made, a step case with input errors under the runner, a result table of
// more than 9999 steps, and the chaining of a save file into the next step.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case/jobs/job_run.h"
#include "engine/base/output_lock.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

bool HasText(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// While one run writes the files of a job or a case, another run of the same
// is refused and changes none of them.
TEST_F(JobRunTest, ASecondRunOfAJobOrCaseWhoseFilesAreBeingWrittenIsRefused) {
  struct Case {
    const char* what;
    std::string base;  // whose files the first run is writing
    std::string run;   // what the second run is given
    std::string said;  // its message
  };
  const std::string job = File("decay").string(), step = File("step1").string();
  const std::vector<Case> cases{
      {"the job", job, Job(), "The job " + Job() + " is being run already: another run is writing its files " + job +
                                  ".res, .tbl and .rej"},
      {"a case", step, File("step1.slc").string(),
       "Another run is writing the files of " + step + " (" + step + ".res, " + step + ".tbl): this run is refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"decay.rej", "decay_1.tmp"}) fs::remove(File(f));
    // The first run's heads, as a job's files begin.
    const std::string head = c.base == job ? "# Solvarion job " + job : "the first run's";
    for (const char* ext : {".res", ".tbl"}) WriteText(c.base + ext, head + "\n");
    OutputLock first;
    ASSERT_TRUE(first.take(c.base));
    const std::string err = File("stderr.txt").string();
    EXPECT_EQ(RunRunner(c.run, err), 1);
    EXPECT_TRUE(HasText(ReadLines(err), c.said));
    for (const char* ext : {".res", ".tbl"}) EXPECT_EQ(ReadLines(c.base + ext), std::vector<std::string>{head});
    EXPECT_FALSE(fs::exists(File("decay.rej")));
    EXPECT_FALSE(fs::exists(File("decay_1.tmp")));
    // Once the first is done, the next run goes.
    first.release();
    EXPECT_FALSE(fs::exists(OutputLockPath(c.base)));
    EXPECT_EQ(RunRunner(c.run, err), 0);
    EXPECT_FALSE(fs::exists(OutputLockPath(c.base)));
  }
}

// The lines of a job's graphics table with the date of each run's head
// ("# 14-DEC-2026 00:39 path") left out: it is written to the minute, and
// two runs of one job a second apart may fall on either side of one.
std::vector<std::string> WithoutRunDates(std::vector<std::string> lines) {
  for (auto& l : lines)
    if (l.size() > 20 && l.rfind("# ", 0) == 0 && l[4] == '-' && l[8] == '-' && l[16] == ':') l = "# " + l.substr(20);
  return lines;
}

// Six runs of one job at once: each either completes the job or is refused,
// and the files are those of one whole run.
TEST_F(JobRunTest, SixRunsOfOneJobAtOnceLeaveTheFilesOfOneWholeRun) {
  const std::string err = File("stderr").string();
  std::string command;
  for (int k = 0; k < 6; ++k)
    command += std::string("\"") + SOLVARION_RUNNER + "\" \"" + Job() + "\" 2>\"" + err + std::to_string(k) + "\"; echo $? >\"" +
               err + std::to_string(k) + ".status\" & ";
  ASSERT_EQ(std::system(("bash -c '" + command + "wait'").c_str()), 0);
  const auto table = ReadLines(File("decay.tbl"));
  const auto report = ReadLines(File("decay.res"));
  // One run of the job alone writes the same table.
  ASSERT_EQ(RunRunner(Job(), err), 0);
  const auto alone = ReadLines(File("decay.tbl"));
  for (int k = 0; k < 6; ++k) {
    const auto status = ReadLines(err + std::to_string(k) + ".status");
    ASSERT_EQ(status.size(), 1u);
    if (status[0] == "1") {
      EXPECT_TRUE(HasText(ReadLines(err + std::to_string(k)), "is being run already")) << k;
    }
    else EXPECT_EQ(status[0], "0") << k;
  }
  EXPECT_EQ(report.front(), "# Solvarion job " + File("decay").string());
  int runs = 0;
  for (const auto& l : report) runs += l.rfind("Run ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(report.back(), "---------");
  EXPECT_EQ(WithoutRunDates(table), WithoutRunDates(alone));
  EXPECT_EQ(WithoutRunDates(table).size(), table.size());
  EXPECT_NE(WithoutRunDates(table), table);  // the dates were there to leave out
}

// A job report that cannot be made is named with the system's reason, and
// the runner does not point at it.
TEST_F(JobRunTest, AJobFileThatCannotBeMadeIsNamedWithTheReason) {
  fs::create_directories(File("decay.res"));
  const std::string err = File("stderr.txt").string();
  EXPECT_EQ(RunRunner(Job(), err), 1);
  const auto lines = ReadLines(err);
  const auto at = std::find(lines.begin(), lines.end(), "Error saving job file " + File("decay.res").string());
  ASSERT_NE(at, lines.end()) << (lines.empty() ? "" : lines.front());
  ASSERT_NE(at + 1, lines.end());
  EXPECT_FALSE(at[1].empty());  // the system's words
  EXPECT_FALSE(HasText(lines, "decay.tbl"));
  EXPECT_FALSE(HasText(lines, "Job report"));
}

// A step case with an input error: the runner shows the error with its line
// and caret, whether the case reader or the run finds it, once (the job's
// read and its check both read the case), the reader's after the name of
// the case file, sends nobody to a log file, and fails.
TEST_F(JobRunTest, TheRunnerShowsTheInputErrorsOfAStepCase) {
  struct Case {
    const char* what;
    std::string from, to;  // in step 1's case
    std::string said;      // a line of the error
    bool caret;            // marked under the line, as the finder does for a single case
    bool read;             // found by the case reader
    char under = 0;        // the character the caret marks in the line above it
  };
  const std::vector<Case> cases{
      {"found by the case reader", "A= 5.0000000E-01", "A=0.5.5", "RE1:A=B;A=0.5.5", true, true},
      {"an unknown keyword, found by the case reader", "EPS    = 1.0E-10", "EPS = 1.0E-10\nFOO = 3",
       "Unknown variable in line", false, true},
      {"a number the case reader cannot read", "EPS    = 1.0E-10", "EPS = 1.0E-1O",
       "Syntax-error reading line", true, true, '1'},
      {"found by the run", "CON(A) = 1.0", "CON(A) = 1.0x", "CON(A)=1.0x", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = DecayCase(0.5, 0.0, 2.0);
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    WriteText(File("step1.slc"), bad);
    const std::string err = File("stderr.txt").string();
    EXPECT_EQ(RunRunner(Job(), err), 1);
    const auto lines = ReadLines(err);
    EXPECT_TRUE(HasText(lines, c.said));
    const auto said = [&](const std::string& l) { return l.find(c.said) != std::string::npos; };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), said), 1) << ReadAll(err);
    if (c.read) {
      const auto named = std::find(lines.begin(), lines.end(), "In the case file " + File("step1.slc").string() + ":");
      EXPECT_LT(named, std::find_if(lines.begin(), lines.end(), said)) << ReadAll(err);
    }
    bool caret = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (l.empty() || l.back() != '^' || l.find_first_not_of(' ') != l.size() - 1) continue;
      caret = true;
      if (c.under != 0) {
        ASSERT_GT(i, 0u);
        ASSERT_GT(lines[i - 1].size(), l.size() - 1);
        EXPECT_EQ(lines[i - 1][l.size() - 1], c.under) << lines[i - 1] << "\n" << l;
      }
    }
    EXPECT_EQ(caret, c.caret);
    EXPECT_FALSE(HasText(lines, "log-file"));
  }
}

// The warnings of a step's run (CONVERT= beside DOSEUNIT=) reach the job's
// log, here the runner's standard error, after the run's own line, at every
// run of the step; they stand in that run's report as well.
TEST_F(JobRunTest, TheWarningsOfEveryRunReachTheJobsLog) {
  std::string step2 = DecayCase(0.25, 0.0, 1.0, "CON( A ) = 5.0", "SAVE");
  step2.insert(step2.find("$ENDDATA"), "$MISCELLANEOUS\nCONVERT = 1.0613E-7\nDOSEUNIT = G\n\n");
  WriteText(File("step2.slc"), step2);
  const std::string err = File("stderr.txt").string();
  ASSERT_EQ(RunRunner(Job(), err), 0) << ReadAll(err);
  const auto lines = ReadLines(err);
  const std::string warning = "CONVERT= AND DOSEUNIT= ARE BOTH GIVEN";
  std::vector<std::string> seen;  // the runs' lines and the warnings, in order
  for (const auto& l : lines)
    if (l.rfind("Analysing ", 0) == 0 || l.find(warning) != std::string::npos) seen.push_back(l);
  ASSERT_EQ(seen.size(), 6u) << ReadAll(err);
  for (int run = 1; run <= 4; ++run) {
    const std::string analysing = "Analysing " + File("decay_" + std::to_string(run) + ".tmp").string();
    const auto at = std::find(seen.begin(), seen.end(), analysing);
    ASSERT_NE(at, seen.end()) << analysing;
    const bool warned = at + 1 != seen.end() && at[1].find(warning) != std::string::npos;
    EXPECT_EQ(warned, run % 2 == 0) << run;
    EXPECT_EQ(HasText(ReadLines(File("decay_" + std::to_string(run) + ".res")), warning), run % 2 == 0) << run;
  }
}

// The result table of a job of more than 9999 steps labels every row with
// its number, never with stars.
TEST_F(JobRunTest, StepNumbersOfFiveDigitsStandWholeInTheResultTable) {
  JobState.StepCount = 10002;
  JobRun.JobRunTotal = 10002;
  JobRun.ResultSpecies = 1;
  JobRun.ResultNames = {"A"};
  JobRun.JobResultTable.allocate(0, 1, 0, JobRun.JobRunTotal);
  const auto lines = JobResultLines("x.rej");
  for (const auto& l : lines) EXPECT_EQ(l.find('*'), std::string::npos) << l;
  ASSERT_EQ(lines.size(), 4u + 1u + 10003u + 1u);
  EXPECT_EQ(lines[5].substr(0, 6), "   0/0");
  EXPECT_EQ(lines[5 + 9999].substr(0, 7), "9999/1 ");
  EXPECT_EQ(lines[5 + 10000].substr(0, 8), "10000/1 ");
  EXPECT_EQ(lines[5 + 10002].substr(0, 8), "10002/1 ");
  ClearJob();  // the made-up count leaves with the job, as the program clears one
}

// The chaining finds each species' line by its key, also when the case and
// the save file hold many: a line for every species, the first of a key
// replaced, new keys added once in file order.
TEST(JobChainIndex, EverySpeciesFindsItsLineAndNewOnesAreAddedOnce) {
  constexpr int n = 3000;
  ConcentrationLines.allocate(1, n + 1);
  for (int i = 1; i <= n; ++i) ConcentrationLines(i) = "CON(S" + std::to_string(i) + ") = 1";
  ConcentrationLines(n + 1) = "CON(S1) = 7";  // a second line of a key stays
  RunParameters.ConcentrationLineCount = n + 1;
  std::string save = "*** TIME AT END OF SIMULATION....=  2.000000E+00\n";
  for (int i = n; i >= 1; --i) save += "CON(S" + std::to_string(i) + ")= " + std::to_string(i) + ".5\n";
  save += "CON(NEW)=1\nCON(NEW)=2\nCON(X)=3\n";
  const auto path = fs::temp_directory_path() / ("solvarion-chain-index-" + std::to_string(::getpid()) + ".sav");
  WriteText(path, save);
  ASSERT_TRUE(ChainFromSaveFile(path.string(), 2.0, 1.0));
  fs::remove(path);
  ASSERT_EQ(RunParameters.ConcentrationLineCount, n + 3);
  for (int i = 1; i <= n; ++i) ASSERT_EQ(ConcentrationLines(i), "CON(S" + std::to_string(i) + ")=" + std::to_string(i) + ".5");
  EXPECT_EQ(ConcentrationLines(n + 1), "CON(S1) = 7");
  EXPECT_EQ(ConcentrationLines(n + 2), "CON(NEW)=2");
  EXPECT_EQ(ConcentrationLines(n + 3), "CON(X)=3");
  EXPECT_EQ(RunParameters.TEND, 3.0);
}

}  // namespace
}  // namespace solvarion::casetest
