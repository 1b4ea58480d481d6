// The job report (JOB.res): every run with its case, time span, outcome and
// report, then how the job ended; and the runner naming the files to read.
#include <filesystem>
#include <string>
#include <vector>

#include "case/jobs/job_run.h"
#include "case/jobs/step_checks.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

TEST_F(JobRunTest, TheJobReportListsEveryRunAndTheJobsEnd) {
  ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
  const std::string d = dir_.string() + "/";
  const std::vector<std::string> expected{
      "# Solvarion job " + d + "decay",
      "#",
      "Run 1 (step 1, cycle 1): " + d + "step1.slc",
      "  time 0.00000E+00 to 2.00000E+00 s, completed, report " + d + "decay_1.res",
      "Run 2 (step 2, cycle 1): " + d + "step2.slc",
      "  time 2.00000E+00 to 3.00000E+00 s, completed, report " + d + "decay_2.res",
      "Run 3 (step 1, cycle 2): " + d + "step1.slc",
      "  time 3.00000E+00 to 5.00000E+00 s, completed, report " + d + "decay_3.res",
      "Run 4 (step 2, cycle 2): " + d + "step2.slc",
      "  time 5.00000E+00 to 6.00000E+00 s, completed, report " + d + "decay_4.res",
      "Job completed, result table " + d + "decay.rej",
      "Last report " + d + "decay_4.res",
      "---------"};
  EXPECT_EQ(ReadLines(File("decay.res")), expected);
}

TEST_F(JobRunTest, AFailedRunIsToldInTheJobReport) {
  ASSERT_TRUE(LOADJOB(Job(), true));
  ASSERT_TRUE(JOB_CHECK());
  ASSERT_TRUE(BeginJobRun(Job()));
  JobOutcome last = RunJobCopy(JobRun.RunCopy);
  ASSERT_TRUE(AfterJobRun(last == JobOutcome::Completed));
  // Run 2's copy is spoilt after it was written: the engine stops with an error.
  WriteText(JobRun.RunCopy, "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$BOGUS\n$ENDDATA\n");
  last = RunJobCopy(JobRun.RunCopy);
  EXPECT_EQ(last, JobOutcome::Failed);
  EXPECT_FALSE(AfterJobRun(false));
  EXPECT_EQ(FinishJobRun(last), JobOutcome::Failed);
  const auto report = ReadLines(File("decay.res"));
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(report[5], "  time 2.00000E+00 to 3.00000E+00 s, stopped with error(s), report " + File("decay_2.res").string());
  EXPECT_EQ(report[report.size() - 3], "Job stopped with error(s), no result table");
  EXPECT_EQ(report[report.size() - 2], "Last report " + File("decay_2.res").string());
}

TEST_F(JobRunTest, TheRunnerNamesTheJobReportAndResultTable) {
  const std::string err = (dir_ / "stderr.txt").string();
  EXPECT_EQ(RunRunner(Job(), err), 0);
  const auto lines = ReadLines(err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Job report " + File("decay.res").string() + ", result table " + File("decay.rej").string());
}

// A step runs for its case's TEND - TSTART; a DURATION in the job file that
// says otherwise is named on standard error (the one that agrees is not).
TEST_F(JobRunTest, TheRunnerWarnsOfADurationItsStepDoesNotRunFor) {
  WriteText(Job(), "$Solvarion Job\n$Job List\nSTEP 1\nDURATION 2.0\nCASEFILE ./step1.slc\nSTEP 2\n"
                   "DURATION 5\nCASEFILE ./step2.slc\n$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=1\n"
                   "$End Job\n");
  const std::string err = (dir_ / "stderr.txt").string();
  EXPECT_EQ(RunRunner(Job(), err), 0);
  int notices = 0;
  for (const std::string& line : ReadLines(err)) {
    if (line.find("DURATION") == std::string::npos) continue;
    ++notices;
    EXPECT_EQ(line, "Step 2 of job decay.slj: DURATION 5.0000000E+00 differs from TEND - TSTART = 1.0000000E+00 "
                    "of its case step2.slc; the step runs for its case's TEND - TSTART");
  }
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace solvarion::casetest
