// A job starts where its first step's case starts: a case run as a one-step
// job gives the case's own end state and times, in the job run and the
// headless runner alike.
#include <gtest/gtest.h>

#include <cmath>

#include "case/jobs/job_run.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

TEST_F(JobRunTest, TheFirstStepStartsAtItsCasesTstart) {
  // A -> B with k = 0.5 from TSTART = 2 to TEND = 3: A(3) = exp(-0.5).
  WriteText(File("late.slc"), DecayCase(0.5, 2.0, 3.0));
  // Without a TSTART line, and with the 0 a job written before put there.
  for (const char* tstart : {"", "TSTART 0.0000000E+00\n"}) {
    SCOPED_TRACE(tstart);
    WriteText(Job(), std::string("$Solvarion Job\n$Job List\nSTEP 1\n") + tstart +
                         "CASEFILE ./late.slc\n$Graphics\nPLOT(TIME;PE1,PE2)\n$Output control\nCYCLES=1\n$End Job\n");
    for (const bool runner : {false, true}) {
      SCOPED_TRACE(runner ? "runner" : "job run");
      if (runner) {
        ASSERT_EQ(RunRunner(Job(), File("err.txt").string()), 0) << ReadAll(File("err.txt"));
      } else {
        FreshJob();
        ASSERT_EQ(RunJobHeadless(Job()), JobOutcome::Completed);
      }
      const auto rows = RejRows();
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0][0], 2.0);
      EXPECT_EQ(rows[1][0], 3.0);
      EXPECT_NEAR(rows[1][1], std::exp(-0.5), 1e-6);  // the table's six digits
    }
  }
}

}  // namespace
}  // namespace solvarion::casetest
