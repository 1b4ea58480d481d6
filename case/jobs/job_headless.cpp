// The headless run of a job (RunJobHeadless): the job file read and its
// steps checked, then every run on a worker of its own, as the window's Run
// job does. The runner (tools/solvarion_run.cpp) and the tests call it.
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "case/case_document.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_file.h"
#include "case/jobs/job_run.h"
#include "case/jobs/step_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion {

using namespace casetext;

JobOutcome RunJobHeadless(const std::string& jobName, bool presentCase) {
  // In the runner only a stop signal sets the request: one that comes while
  // the job is read or checked ends the job as interrupted, before its first
  // run (and before the job's start clears the request).
  const auto failedOrStopped = [] {
    RunActive = false;
    return StopRequest ? JobOutcome::Interrupted : JobOutcome::Failed;
  };
  // The job is at work from its read on: the reader and the check of its
  // steps look at a stop as a run does, so a signal during the read of a
  // large step ends the job there, not after every step was read.
  RunActive = true;
  // The run's reader checks each step's case in a process of its own from
  // the moment the job names it, while the steps are read here.
  auto ahead = std::make_unique<StepChecksAhead>();
  if (!LOADJOB(jobName, true, ahead.get())) return failedOrStopped();
  if (JobState.StepCount < 1) {
    WARN("No job steps in " + Trim(jobName));
    return failedOrStopped();
  }
  // A step's duration is its case's: a different DURATION in the file is
  // said, not silently passed over.
  for (const std::string& notice : StepDurationNotices(jobName)) WARN(notice);
  // The read has loaded every step's case and logged its input errors; the
  // check loads them again at once: what their reader finds is not logged
  // twice (the check's own messages are told as ever).
  bool checked = false;
  {
    struct Unlogged final : CaseLog {
      void line(std::string_view) override {}
    };
    ScopedCaseLog unlogged(std::make_shared<Unlogged>());
    checked = JOB_CHECK(false, ahead.get());  // the reader's lines were printed as the job was read
  }
  ahead.reset();  // a check no step wanted ends here, not with the job
  if (!checked || StopRequest) return failedOrStopped();
  if (!BeginJobRun(jobName)) return failedOrStopped();
  JobOutcome last = JobOutcome::Failed;
  std::vector<std::string> errorBlock;
  for (;;) {
    // One worker per run, as in the window.
    std::thread worker([&] { last = RunJobCopy(JobRun.RunCopy, &errorBlock); });
    worker.join();
    const bool goOn = EndOfJobRun(last == JobOutcome::Completed);  // logs the run's warnings
    // Without a window to show the run's report, its error goes to the log.
    if (last == JobOutcome::Failed)
      for (const auto& line : errorBlock)
        if (!IsBlank(line)) LogLine(line);
    if (!goOn) break;
    // The next step's read stops at a stop as the run before did.
    RunActive = true;
    if (!PrepareJobRun()) break;
  }
  return FinishJobRun(last, presentCase);
}

}  // namespace solvarion
