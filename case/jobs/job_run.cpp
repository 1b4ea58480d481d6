// The step runner of a job: its start (BeginJobRun), what follows every run
// (EndOfJobRun, PrepareJobRun), the run of a copy (RunJobCopy) and its end
// (FinishJobFiles, PresentJobCase). The window's Run job (runs/job_start.cpp)
// and the headless run (job_headless.cpp) call it; the rooms beside it hold
// the job's files and their guard, the runs' copies and the runs' records.
#include "case/jobs/job_run.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "case/case_document.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/jobs/job_copy.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_output_guard.h"
#include "case/jobs/job_outputs.h"
#include "case/jobs/job_results.h"
#include "engine/base/common.h"
#include "engine/base/job_progress.h"
#include "engine/base/messages.h"
#include "engine/base/output_lock.h"
#include "engine/base/stop_latch.h"
#include "engine/base/user_files.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/reports/graphics_table.h"
#include "engine/run/run_protocol.h"

namespace solvarion {

using namespace casetext;

JobRunRecord JobRun;

namespace {

// The run that ended last (its files name the job's last report).
int LastRun = 0;

// Held from the job's start to its end: a second run of the same job would
// write into the same files.
OutputLock JobLock;

// A run of the job could not write one of its outputs whole.
bool OutputsBroken = false;

}  // namespace

void ShowJobProgress() {
  const int n = JobRun.JobRunIndex;
  const int total = std::max(JobRun.JobRunTotal, 1);
  JobCurrentStep = n;
  P_JOB_RUN(n == 1);
  ProgressDialogPort().putText(1024, "Step " + std::to_string(n));
  ProgressDialogPort().putText(1025, "of " + std::to_string(total));
  ProgressDialogPort().putInt(1019, 100 * n / total);
}

bool BeginJobRun(const std::string& jobName) {
  JobRunRecord& j = JobRun;
  j = JobRunRecord{};
  LastRun = 0;
  if (JobState.StepCount < 1) return false;
  j.JobStep = j.JobCycle = j.JobRunIndex = 1;
  const long long runs = static_cast<long long>(JobState.StepCount) * std::max(JobState.JobCycles, 1);
  if (runs > MaxJobRuns) {
    WARN("Too many runs in the job: " + std::to_string(JobState.StepCount) + " steps x " +
         std::to_string(JobState.JobCycles) + " cycles (at most " + std::to_string(MaxJobRuns) + " runs)");
    return false;
  }
  j.JobRunTotal = static_cast<int>(runs);
  JobTotalSteps = j.JobRunTotal;
  const std::string first = Trim(JobSteps.StepCaseFiles(1));
  JobWindow().caseNamed(first);
  // A stop asked for since the job was started (the runner's signals, a
  // processor time limit) is kept: the window's Run job clears the request
  // of the run before it when the job starts.
  if (!LOADCASE(first, false)) {
    if (StopRequest || CaseReadWasStopped()) return false;
    WARN("Error loading case " + first);
    return false;
  }
  j.JobPlotSteps = RunParameters.MAXPLOTSTEPS;
  const std::string job = Trim(jobName);
  j.JobFile = job;
  const auto slash = job.find_last_of('/');
  const auto dot = job.find_last_of('.');
  j.JobRunBase = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? job.substr(0, dot) : job;
  // Every check below looks at a stop: a job of thousands of steps ends
  // there, not after it judged every name.
  RunLatch("job files");
  // The job's own files never replace a file it reads.
  if (const std::string input = InputUnderAnOutput(job); !input.empty() && !StopRequest) {
    WARN("A file of the job's run would replace " + input + ", which the job reads\rThis run is refused");
    return false;
  }
  if (StopRequest) return false;
  // Nor a step case's own results: a job named like its first case
  // ("decay-fast.slj") would write its report and graphics table over the
  // case's, and the case's next run over the job's.
  if (const std::string clash = OutputOfAStepCase(job); !clash.empty() && !StopRequest) {
    WARN(clash + "\rThis run is refused");
    return false;
  }
  if (StopRequest) return false;
  if (!JobLock.take(j.JobRunBase)) {
    WARN("The job " + job + " is being run already: another run is writing its files " + j.JobRunBase +
         ".res, .tbl and .rej\rThis run is refused");
    return false;
  }
  // Nor a file of that name that the job did not write.
  if (const std::string output = ForeignOutput(); !output.empty() && !StopRequest) {
    WARN("The file " + output + " is not one the job wrote: the job would write over it (name the job otherwise)" +
         "\rThis run is refused");
    JobLock.release();
    return false;
  }
  // The outputs of the job's last run go aside until this one has ended.
  OutputsBroken = false;
  if (StopRequest || !SetAsideEarlierOutputs()) {
    JobLock.release();
    return false;
  }
  const std::vector<std::string> head{"# Solvarion job " + j.JobRunBase, "#"};
  for (const char* extension : {".tbl", ".res"})
    if (!WriteLines(JobFile(extension), head, false)) {
      WARN(WithWriteFailure("Error saving job file " + JobFile(extension)));
      PutBackEarlierOutputs();
      JobLock.release();
      return false;
    }
  j.ReportMade = true;
  // Column 0: the start concentrations of step 1's case.
  j.ResultSpecies = std::max(RunParameters.SpeciesCount, 0);
  j.JobResultTable.allocate(0, j.ResultSpecies, 0, j.JobRunTotal);
  STORECON();
  ErrorText.clear();
  for (int i = 1; i <= j.ResultSpecies && StartConcentrations.allocated() && i <= StartConcentrations.ubound(); ++i)
    j.JobResultTable(i, 0) = StartConcentrations(i);
  j.ResultNames.clear();
  for (int i = 1; i <= j.ResultSpecies && i <= SpeciesNames.ubound(); ++i) j.ResultNames.push_back(Trim(SpeciesNames(i)));
  // The duration is that of the case just read for the run: a case changed
  // on disk since the job was loaded runs for its own TEND - TSTART, as the
  // runner, which reads the job right before the run, does.
  const double duration = RunParameters.TEND - RunParameters.TSTART;
  j.RunFor = duration;
  j.CaseFrom = RunParameters.TSTART;
  j.CaseTo = RunParameters.TEND;
  RunParameters.TSTART = JobSteps.StepStartTimes(1);
  RunParameters.TEND = RunParameters.TSTART + duration;
  j.JobResultTable(0, 0) = RunParameters.TSTART;  // the start row's time
  JobRunning = true;
  if (WriteCopy()) return true;
  RunActive = false;  // no run of the job has started
  PutBackEarlierOutputs();
  JobLock.release();
  return false;
}

bool AfterJobRun(bool runCompleted) { return EndOfJobRun(runCompleted) && PrepareJobRun(); }

bool EndOfJobRun(bool runCompleted) {
  JobRunRecord& j = JobRun;
  const int n = j.JobRunIndex;
  LastRun = n;
  // The run's warnings (written into its report) reach the job's log too,
  // as those of Go's run reach the window's.
  for (const std::string& warning : j.RunWarnings) LogLine(warning);
  j.RunWarnings.clear();
  if (!AppendRunTable(n)) {
    TellWriteFailure("Error saving job file " + JobFile(".tbl"));
    j.Failed = true;
  }
  if (!ReportRun(n, j.JobStep, j.JobCycle, runCompleted)) {
    TellWriteFailure("Error saving job file " + JobFile(".res"));
    j.Failed = true;
  }
  if (++j.JobStep > JobState.StepCount) {
    ++j.JobCycle;
    j.JobStep = 1;
  }
  j.JobRunIndex = (j.JobCycle - 1) * JobState.StepCount + j.JobStep;
  // A Stop pressed since the run started ends the job here, also between
  // two runs.
  if (j.Failed || !runCompleted || RunError || StopRequest || j.JobCycle > JobState.JobCycles) return false;
  if (!Record(n)) {
    j.Failed = true;
    return false;
  }
  return true;
}

bool PrepareJobRun() {
  JobRunRecord& j = JobRun;
  const int n = LastRun;
  const std::string path = Trim(JobSteps.StepCaseFiles(j.JobStep));
  JobWindow().caseNamed(path);
  if (!LOADCASE(path, false)) {
    // A Stop pressed meanwhile stops the reader: the job was stopped.
    if (StopRequest || CaseReadWasStopped()) return false;
    WARN("Error loading case " + path);
    j.Failed = true;
    return false;
  }
  // The step runs for the duration of the case just read (see BeginJobRun).
  j.RunFor = RunParameters.TEND - RunParameters.TSTART;
  j.CaseFrom = RunParameters.TSTART;
  j.CaseTo = RunParameters.TEND;
  ChainFromSaveFile(JobRunFile(n, ".sav"), j.JobResultTable(0, n), j.RunFor);
  if (StopRequest) return false;
  if (!WriteCopy()) {
    j.Failed = true;
    return false;
  }
  return true;
}

JobOutcome FinishJobFiles(JobOutcome lastRun) {
  JobRunRecord& j = JobRun;
  JobOutcome outcome = j.Failed ? JobOutcome::Failed : lastRun;
  // A Stop pressed after the last run began and not seen by the engine (the
  // run completed) still stops the job: no result table.
  if (outcome == JobOutcome::Completed && StopRequest) outcome = JobOutcome::Interrupted;
  if (outcome == JobOutcome::Completed && !Record(LastRun)) outcome = JobOutcome::Failed;
  if (!AppendJobSums()) {
    TellWriteFailure("Error saving job file " + JobFile(".tbl"));
    outcome = JobOutcome::Failed;
  }
  ReadJobGraphicsTable(JobFile(".tbl"));
  // The graphs draw the job's table: they name the job, not its last run copy.
  GraphicsTableSource = j.JobRunBase.substr(j.JobRunBase.find_last_of('/') + 1);
  if (outcome == JobOutcome::Completed) {
    // The run protocol has completed the last run's report and table.
    const std::string rej = JobFile(".rej");
    if (!WriteLines(rej, JobResultLines(rej), false)) {
      TellWriteFailure("Error saving job file " + rej);
      outcome = JobOutcome::Failed;
    }
  }
  std::error_code ec;
  const std::string lastReport = LastRun >= 1 && std::filesystem::is_regular_file(JobRunFile(LastRun, ".res"), ec)
                                     ? JobRunFile(LastRun, ".res")
                                     : std::string("none");
  const std::string closing = outcome == JobOutcome::Completed      ? "Job completed, result table " + JobFile(".rej")
                              : outcome == JobOutcome::Interrupted ? std::string("Job interrupted, no result table")
                                                                   : std::string("Job stopped with error(s), no result table");
  // A job whose files are incomplete (a full disk) is not complete.
  // Why a file of the job is incomplete, before how the job ended.
  std::vector<std::string> end;
  for (std::string rest = j.FailureText; !rest.empty();) {
    const auto cut = rest.find('\r');
    end.push_back(rest.substr(0, cut));
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  }
  end.insert(end.end(), {closing, "Last report " + lastReport, "---------"});
  if (!WriteLines(JobFile(".res"), end, true) &&
      outcome == JobOutcome::Completed) {
    WARN(WithWriteFailure("Error saving job file " + JobFile(".res")));
    outcome = JobOutcome::Failed;
  }
  // A job one of whose files could not be written whole (a full disk, a
  // size limit) replaces none of the outputs of the job's last run, as a
  // run puts none of its outputs in place then; a job that ended otherwise
  // keeps its report that tells how.
  if (!j.FailureText.empty() || OutputsBroken) {
    std::vector<std::string> putBack;
    PutBackEarlierOutputs(&putBack);
    // The job's own report is gone with its other files: none to point to.
    JobRun.ReportMade = false;
    std::string told = "Old job files kept, not replaced:";
    for (const std::string& name : putBack) told += (&name == &putBack.front() ? " \"" : ", \"") + name + "\"";
    LogLine(putBack.empty() ? std::string("No file of an earlier run of the job to keep") : told);
  } else {
    DropEarlierOutputs();
  }
  JobLock.release();
  return outcome;
}

void PresentJobCase(bool presentCase) {
  JobRunRecord& j = JobRun;
  RunActive = false;
  // The present case is the case of the last run as the user keeps it, not
  // the run's copy: an Analyze after the job would write over that run's
  // copy, report, save file and table, which the job's report names, and
  // the copy would be offered for saving as the user's case.
  CaseLoaded = false;
  const int steps = std::max(JobState.StepCount, 1);
  j.CaseStep = LastRun >= 1 ? (LastRun - 1) % steps + 1 : 1;
  const std::string stepCase = Trim(JobSteps.StepCaseFiles(j.CaseStep));
  // A large case takes seconds to read: the runner, which ends here (a
  // stop signal among the ways), reads none.
  if (!presentCase) return;
  JobWindow().caseNamed(stepCase);
  LOADCASE(stepCase, false);
}

JobOutcome FinishJobRun(JobOutcome lastRun, bool presentCase) {
  const JobOutcome outcome = FinishJobFiles(lastRun);
  PresentJobCase(presentCase);
  return outcome;
}

JobOutcome RunJobCopy(const std::string& copy, std::vector<std::string>* errorBlock) {
  RunRequest request;
  request.casePath = copy;  // the copy holds the run's own times
  const RunReport report = ExecuteRun(request);
  JobRun.RunWarnings = report.warnings;
  if (errorBlock) *errorBlock = report.errorBlock;
  // An output that could not be opened (a folder or a FIFO at its name) or
  // written whole (a full disk): the job replaces none of its earlier files.
  if (report.outputsKept) OutputsBroken = true;
  switch (report.end) {
    case RunEnd::Completed: return JobOutcome::Completed;
    // The user's Stop interrupts the job as it does between two runs; a
    // report that could not be made is a failure.
    case RunEnd::Stopped: return JobOutcome::Interrupted;
    case RunEnd::NoReport: return report.outputsKept ? JobOutcome::Failed : JobOutcome::Interrupted;
    case RunEnd::Failed: break;
  }
  return JobOutcome::Failed;
}

}  // namespace solvarion
