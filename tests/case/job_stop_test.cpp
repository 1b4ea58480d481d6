// A Stop pressed at any time of a job ends it: between two runs, while the
// next step's case loads, after the last run. The job is then interrupted,
// writes no result table and its report says so.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "case/jobs/job_run.h"
#include "case/jobs/step_checks.h"
#include "engine/run/run_protocol.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

// Asks for a stop when the job names the case PATH.
class StopOnCase final : public JobWindowHooks {
 public:
  explicit StopOnCase(std::string path) : path_(std::move(path)) {}
  void caseNamed(const std::string& path) override {
    if (path == path_) RequestStop();
  }

 private:
  std::string path_;
};

TEST_F(JobRunTest, AStopBetweenRunsEndsTheJobThere) {
  struct Case {
    const char* when;
    int stopAfterRun;          // Stop pressed once this run's worker has ended (0: never)
    const char* stopOnCase;    // or when the job loads this step case
    const char* lastCopy;      // the last copy written
  };
  const Case cases[] = {
      {"after run 1", 1, "", "decay_1.tmp"},
      {"after run 3", 3, "", "decay_3.tmp"},
      {"after the last run", 4, "", "decay_4.tmp"},
      {"while step 2 loads for run 2", 0, "step2.slc", "decay_1.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    for (const auto& f : std::filesystem::directory_iterator(dir_))
      if (f.path().filename().string().rfind("decay_", 0) == 0 || f.path().extension() == ".rej")
        std::filesystem::remove(f.path());
    StopRequest = false;
    ASSERT_TRUE(LOADJOB(Job(), true));
    ASSERT_TRUE(JOB_CHECK());
    ASSERT_TRUE(BeginJobRun(Job()));
    // From the job's start on: the read and the check name the step cases too.
    SetJobWindowHooks(*c.stopOnCase ? std::make_shared<StopOnCase>(File(c.stopOnCase).string()) : nullptr);
    JobOutcome last = JobOutcome::Failed;
    int runs = 0;
    do {
      last = RunJobCopy(JobRun.RunCopy);
      ASSERT_EQ(last, JobOutcome::Completed);
      if (++runs == c.stopAfterRun) RequestStop();
    } while (AfterJobRun(last == JobOutcome::Completed));
    EXPECT_EQ(FinishJobRun(last), JobOutcome::Interrupted);
    EXPECT_TRUE(std::filesystem::exists(File(c.lastCopy)));
    EXPECT_EQ(runs, c.stopAfterRun ? c.stopAfterRun : 1);
    EXPECT_FALSE(std::filesystem::exists(File("decay.rej")));
    const auto report = ReadLines(File("decay.res"));
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report[report.size() - 3], "Job interrupted, no result table");
    EXPECT_FALSE(RunActive);
  }
}

}  // namespace
}  // namespace solvarion::casetest
