// The stages of a job run: the start, what follows every run (graphics
// table, record, next copy) and the end (read-back, result table, reload).
#include "case/jobs/job_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "case/case_document.h"
#include "case/plots/plot_commands.h"
#include "case/case_files.h"
#include "case/case_read_port.h"
#include "case/case_text.h"
#include "case/run_copy_mark.h"
#include "case/tables/table_store.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_file.h"
#include "case/jobs/job_output_guard.h"
#include "case/jobs/job_outputs.h"
#include "case/jobs/job_copy.h"
#include "case/jobs/step_checks.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/reports/graphics_table.h"
#include "engine/base/fortran_format.h"
#include "engine/base/input_file.h"
#include "engine/base/job_progress.h"
#include "engine/base/messages.h"
#include "engine/base/number_text.h"
#include "engine/base/output_lock.h"
#include "engine/base/stop_latch.h"
#include "engine/base/table_real.h"
#include "engine/base/text_routines.h"
#include "engine/base/user_files.h"
#include "engine/input/block_readers.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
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

// Records run N from the engine's state after it: its end time and the
// species' values at its last print. False when it has more species than
// step 1 (the job then ends with an error).
bool Record(int n) {
  JobRunRecord& j = JobRun;
  if (n < 1 || n > j.JobRunTotal) return false;
  j.JobResultTable(0, n) = RunParameters.TEND;
  const int k = RunParameters.SpeciesCount;
  if (k > j.ResultSpecies) {
    ERRORS("Too many species in case #" + std::to_string(n));
    RunError = true;
    return false;
  }
  const int prints = RunParameters.PRINTS;
  const bool stored = PrintTable.allocated() && prints >= PrintTable.lbound2() && prints <= PrintTable.ubound2();
  for (int i = 1; i <= k; ++i)
    j.JobResultTable(i, n) = stored && i <= PrintTable.ubound1() ? PrintTable(i, prints) : 0.0;
  j.ResultNames.assign(static_cast<std::size_t>(j.ResultSpecies), std::string());
  for (int i = 1; i <= k && SpeciesNames.allocated() && i <= SpeciesNames.ubound(); ++i)
    j.ResultNames[static_cast<std::size_t>(i - 1)] = Trim(SpeciesNames(i));
  return true;
}

// Appends run N's graphics table to the job's; the sums of squared
// deviations a finished run carries after its rows are kept with the run's
// step and cycle for the job's end. False when the table could not be
// written completely (a full disk).
bool AppendRunTable(int n) {
  std::vector<std::string> lines;
  if (!ReadJobFileLines(JobRunFile(n, ".tbl"), lines)) return true;  // a run that made none
  std::vector<std::string> kept;
  bool sums = false;
  for (const auto& l : lines) {
    if (l.rfind("# SSD command", 0) == 0) {
      sums = true;
      continue;
    }
    if (!sums) {
      kept.push_back(Trimmed(l));
      continue;
    }
    // "  SSD(DF1,PE1)" and from column 47 the value.
    double value = 0.0;
    if (l.size() <= 46 || !ReadFortranReal(Trimmed(l.substr(46)), value)) continue;
    JobRun.Sums.push_back({JobRun.JobStep, JobRun.JobCycle, Trimmed(LeftAdjust(l.substr(0, 46))), value});
  }
  // The rows' times as the run computed them: the job's time column is
  // written from them with the digits of the whole table.
  std::vector<double> times;
  if (GraphicsTable.allocated())
    for (int r = GraphicsTable.lbound1(); r <= GraphicsTable.ubound1(); ++r) times.push_back(GraphicsTable(r, 0));
  return AppendJobTableRows(JobRun.Table, JobFile(".tbl"), std::move(kept), times);
}

// The sums of every run, after the job's rows, as a run's table carries its
// own: a header line, then each sum named with its step and cycle.
bool AppendJobSums() {
  if (JobRun.Sums.empty()) return true;
  if (!JobTableIntact(JobRun.Table, JobFile(".tbl"))) return false;
  std::vector<std::string> lines{Fmt("(A,T50,A)", {"# SSD command", "SSD value"})};
  for (const JobRunRecord::StepSum& s : JobRun.Sums)
    lines.push_back(FmtKeepingLetter("(2X,A,T47,ES14.7)", {JobSumLabel(s) + " " + s.command, s.value}));
  return WriteLines(JobFile(".tbl"), lines, true);
}

// The run's report as its line names it: the job's start removed every
// report of an earlier run, so one that is there is this run's.
std::string RunReportText(int n) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(JobRunFile(n, ".res"), ec)) return ", report " + JobRunFile(n, ".res");
  return ", no report written";
}

// TIME in ES form with DIGITS after the point, no blank in front.
std::string TimeText(double time, int digits) {
  return LeftAdjust(TableReal(time, digits + 7, digits));
}

// The job report's line on run N (step STEP of cycle CYCLE) that has ended:
// its case, time span, outcome and report.
bool ReportRun(int n, int step, int cycle, bool completed) {
  const JobRunRecord& j = JobRun;
  const std::string outcome = completed                   ? "completed"
                              : StopRequest || !RunError ? "interrupted"
                                                         : "stopped with error(s)";
  const std::string stepCase = step >= 1 && step <= JobState.StepCount ? Trim(JobSteps.StepCaseFiles(step)) : "";
  const int digits = RunSpanDigits(j.RunFrom, j.RunTo, 5);
  return WriteLines(JobFile(".res"),
             {"Run " + std::to_string(n) + " (step " + std::to_string(step) + ", cycle " + std::to_string(cycle) +
                  "): " + stepCase,
              "  time " + TimeText(j.RunFrom, digits) + " to " + TimeText(j.RunTo, digits) +
                  " s, " + outcome + RunReportText(n)},
             true);
}

std::string Field13(const std::string& name) {
  std::string s = name.substr(0, std::min<std::size_t>(13, name.size()));
  s.resize(13, ' ');
  return s;
}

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

std::string JobSumLabel(const JobRunRecord::StepSum& sum) {
  return "Step " + std::to_string(sum.step) +
         (JobState.JobCycles > 1 ? ", cycle " + std::to_string(sum.cycle) : std::string()) + ":";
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

std::vector<std::string> JobResultLines(const std::string& rejPath) {
  const JobRunRecord& j = JobRun;
  std::vector<std::string> out{"# Sequential Analysis - Solvarion Job: " + j.JobRunBase, "# File: " + rejPath,
                               "# Concentrations initially and at the end of each step in each cycle",
                               std::string(20, '_')};
  const int steps = std::max(JobState.StepCount, 1);
  // The TIME column with the digits its rows need to differ.
  std::vector<double> times;
  for (int c = 0; c <= j.JobRunTotal; ++c) times.push_back(j.JobResultTable(0, c));
  const int digits = TimeColumnDigits(times, 5);
  for (int first = 1; first <= j.ResultSpecies; first += 5) {
    const int last = std::min(first + 4, j.ResultSpecies);
    std::string title = "Step/cycle  TIME         " + std::string(static_cast<std::size_t>(digits - 5), ' ');
    for (int i = first; i <= last; ++i)
      title += Field13(static_cast<std::size_t>(i - 1) < j.ResultNames.size() ? j.ResultNames[static_cast<std::size_t>(i - 1)] : "");
    out.push_back(title);
    for (int c = 0; c <= j.JobRunTotal; ++c) {
      const int step = c == 0 ? 0 : (c - 1) % steps + 1;
      const int cycle = c == 0 ? 0 : (c - 1) / steps + 1;
      // The step right-adjusted in four characters, or as wide as it is.
      std::string row = std::to_string(step);
      if (row.size() < 4) row.insert(0, 4 - row.size(), ' ');
      row += "/" + std::to_string(cycle) + " ";
      row += " " + TableReal(j.JobResultTable(0, c), digits + 7, digits);
      for (int i = first; i <= last; ++i) row += FmtKeepingLetter("(1X,ES12.5)", {j.JobResultTable(i, c)});
      out.push_back(row);
    }
    out.emplace_back();
  }
  return out;
}

bool ReadJobGraphicsTable(const std::string& tablePath) {
  std::vector<std::string> lines;
  GraphicsTable.release();
  ForgetPlotExpressionsOfRun();  // the job's steps have cases of their own
  // The columns are named by the table itself: a run that was stopped (or
  // failed) has cleared the names its run before left.
  GraphicsTableHeader.clear();
  if (!ReadJobFileLines(tablePath, lines)) return false;
  std::vector<std::vector<double>> rows;
  for (const auto& l : lines) {
    if (l.rfind("# SSD command", 0) == 0) break;  // the sums after the rows
    if (GraphicsTableHeader.empty() && l.rfind("#    TIME", 0) == 0) GraphicsTableHeader = Trimmed(l);
    if (l.empty() || l[0] == '#' || IsBlank(l)) continue;
    std::istringstream in(l);
    std::vector<double> row;
    for (std::string item; in >> item;) {
      double v = 0.0;
      row.push_back(ReadFortranReal(item, v) ? v : 0.0);
    }
    rows.push_back(std::move(row));
  }
  if (rows.empty()) {
    RunParameters.PlotStepCount = 0;
    return true;
  }
  const int columns = static_cast<int>(rows.front().size());
  GraphicsTable.allocate(0, static_cast<int>(rows.size()) - 1, 0, std::max(columns - 1, 0));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < columns && c < static_cast<int>(rows[r].size()); ++c)
      GraphicsTable(static_cast<int>(r), c) = rows[r][static_cast<std::size_t>(c)];
  RunParameters.PlotStepCount = static_cast<int>(rows.size()) - 1;
  return true;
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
