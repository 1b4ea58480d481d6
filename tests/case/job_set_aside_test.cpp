// The outputs of a job's earlier run, set aside while it runs: a stopped
// job ends without waiting for their removal, and those a process no longer
// alive left are taken over by the job's next run (put back when that run
// had not ended, dropped when it had).
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case/jobs/job_output_drop.h"
#include "case/jobs/job_run.h"
#include "case/jobs/step_checks.h"
#include "engine/run/run_protocol.h"
#include "job_test_support.h"

namespace solvarion::casetest {
namespace {

namespace fs = std::filesystem;

class JobSetAside : public JobRunTest {
 protected:
  // Runs the job in this process; a stop once run STOPAFTER has ended (0:
  // none).
  JobOutcome RunJob(int stopAfter) {
    StopRequest = false;
    EXPECT_TRUE(LOADJOB(Job(), true));
    EXPECT_TRUE(JOB_CHECK());
    if (!BeginJobRun(Job())) return JobOutcome::Failed;
    JobOutcome last = JobOutcome::Failed;
    int runs = 0;
    do {
      last = RunJobCopy(JobRun.RunCopy);
      if (++runs == stopAfter) RequestStop();
    } while (AfterJobRun(last == JobOutcome::Completed));
    const JobOutcome outcome = FinishJobRun(last, false);
    StopRequest = false;
    return outcome;
  }
  // The hidden files of the folder ending in END.
  std::vector<std::string> Hidden(const std::string& end) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.' && name.ends_with(end)) found.push_back(name);
    }
    return found;
  }
  static std::string Text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The number of a process that has ended.
  static long GonePid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
  }
};

TEST_F(JobSetAside, AStoppedJobEndsBeforeItsSetAsideFilesAreRemoved) {
  ASSERT_EQ(RunJob(0), JobOutcome::Completed);
  int latch[2];
  ASSERT_EQ(::pipe(latch), 0);
  HoldNextBackgroundDrop(latch[0]);
  EXPECT_EQ(RunJob(1), JobOutcome::Interrupted);
  // The job has ended; the removal waits for the latch.
  const std::string pid = std::to_string(::getpid());
  EXPECT_TRUE(fs::exists(File(".decay.res." + pid + ".old")));
  EXPECT_TRUE(fs::exists(File(".decay_4.sav." + pid + ".old")));
  EXPECT_TRUE(fs::exists(File(".decay." + pid + ".drop")));
  ::close(latch[0]);
  ASSERT_EQ(::write(latch[1], "x", 1), 1);
  ::close(latch[1]);
  AwaitBackgroundDrop();
  EXPECT_EQ(Hidden(".old"), std::vector<std::string>{});
  EXPECT_EQ(Hidden(".drop"), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(File("decay.rej")));
}

TEST_F(JobSetAside, FilesLeftByAGoneProcessAreTakenOverByTheNextRun) {
  // Whether the gone process had ended its job (its note made), and what
  // the next run then sets aside as the earlier outputs: the gone run's
  // own (dropped were the files before it) or those before it (put back).
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "the run had ended" : "the run was cut short");
    ASSERT_EQ(RunJob(0), JobOutcome::Completed);
    const std::string before = Text(File("decay.res"));
    // The gone run: every output set aside, a report of its own begun.
    const std::string gone = std::to_string(GonePid());
    for (const char* name : {"decay.res", "decay.tbl", "decay.rej", "decay_1.res", "decay_2.tbl", "decay_4.sav"})
      fs::rename(File(name), File(std::string(".") + name + "." + gone + ".old"));
    const std::string its = "# Solvarion job " + (dir_ / "decay").string() + "\n#\nits own\n";
    WriteText(File("decay.res"), its);
    if (ended) WriteText(File(".decay." + gone + ".drop"), "");
    HoldNextBackgroundDrop(-1);
    StopRequest = false;
    ASSERT_TRUE(LOADJOB(Job(), true));
    ASSERT_TRUE(JOB_CHECK());
    ASSERT_TRUE(BeginJobRun(Job()));
    for (const std::string& left : Hidden(".old")) EXPECT_EQ(left.find(gone), std::string::npos) << left;
    EXPECT_EQ(Hidden(".drop"), std::vector<std::string>{});
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(Text(File(".decay.res." + pid + ".old")), ended ? its : before);
    EXPECT_EQ(fs::exists(File(".decay_4.sav." + pid + ".old")), !ended);
    RequestStop();
    EXPECT_EQ(FinishJobRun(JobOutcome::Interrupted, false), JobOutcome::Interrupted);
    StopRequest = false;
    AwaitBackgroundDrop();
    EXPECT_EQ(Hidden(".old"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace solvarion::casetest
