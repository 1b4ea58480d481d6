// A job run: every step of the job, JobCycles times, each run on a copy of
// its step's case ("<job>_<n>.tmp") that starts at the end time and with the
// end concentrations of the run before it (read from that run's restart save
// file). The job's graphics table collects every run's table, the job report
// frames the job, and a completed job writes its result table (".rej").
//
// The same stages serve the window (a worker per run, polled by a timer) and
// the headless runner (RunJobHeadless), so both write the same files.
#pragma once
#include <string>
#include <vector>

#include "case/jobs/job_table.h"
#include "engine/base/arrays.h"

namespace solvarion {

struct JobRunRecord {
  int JobStep = 0;       // step of the run being prepared or run, 1..StepCount
  int JobCycle = 0;      // its cycle, 1..JobCycles
  int JobRunIndex = 0;   // (JobCycle - 1) * StepCount + JobStep
  int JobRunTotal = 0;   // StepCount * JobCycles
  int JobPlotSteps = 0;  // MAXPLOTSTEPS of step 1, used by every run
  std::string JobRunBase;  // folder and name of the job file
  std::string JobFile;     // the job file itself
  // Rows 0..S (0 time, k species k of step 1), columns 0..N (0 the start of
  // the job, n the end of run n).
  Array2<double> JobResultTable;
  int ResultSpecies = 0;                // S
  std::vector<std::string> ResultNames; // species names of the last recorded run
  std::string RunCopy;                  // the copy of the run started last
  double RunFrom = 0.0, RunTo = 0.0;  // its TSTART and TEND
  double RunFor = 0.0;  // the duration its step's case gives it
  // The TSTART and TEND of its step's case: the clock of the case's
  // time-temperature table.
  double CaseFrom = 0.0, CaseTo = 0.0;
  // The warnings of the run that ended last (written by its worker, read
  // once it has ended): the job's log gets them at the run's end.
  std::vector<std::string> RunWarnings;
  bool Failed = false;                  // a step or copy failed between runs
  std::string FailureText;              // why a file of the job was not written ("\r" between lines)
  bool ReportMade = false;              // the job report was created and stands (not put back)
  // The sums of squared deviations of every run so far, in run order, each
  // with the step and cycle of its run (the graph of the whole job names
  // them; the job's graphics table gets them at the job's end).
  struct StepSum {
    int step = 0, cycle = 0;
    std::string command;
    double value = 0.0;
  };
  std::vector<StepSum> Sums;
  JobTableTimes Table;  // the job's graphics table's time column
  // The step whose case is present after the job (its last run's): the
  // job's graph draws that case's data files.
  int CaseStep = 0;
};
extern JobRunRecord JobRun;

enum class JobOutcome { Completed, Interrupted, Failed };

// The most runs (steps x cycles) a job may ask for: its result table holds a
// column per run, and a count beyond this is a typing error, not a plan.
inline constexpr long long MaxJobRuns = 100000;

// How the graph and the job's table name a sum of a run: "Step 2:", or
// "Step 2, cycle 3:" when the job has cycles.
std::string JobSumLabel(const JobRunRecord::StepSum& sum);

// The files of a job run.
std::string JobCopyName(int run);             // <base>_<n>.tmp
std::string JobRunFile(int run, const char* extension);  // <base>_<n><ext>

// Run job up to the start of run 1: load step 1, create the job graphics
// table and report, the result table with the start concentrations, and
// write the copy of run 1. False (after its message) when no job starts (also
// for more than MaxJobRuns runs).
bool BeginJobRun(const std::string& jobName);

// What comes after a run: RUNCOMPLETED tells whether that run completed. Appends
// its graphics table to the job's, records it and prepares the next copy.
// True: run JobRun.RunCopy next; false: the job ends (FinishJobRun).
// EndOfJobRun followed by PrepareJobRun.
bool AfterJobRun(bool runCompleted);

// The first half of AfterJobRun, quick: the run's graphics table, its line in
// the job report, the next run's number, the record. True when the job goes
// on (PrepareJobRun next).
bool EndOfJobRun(bool runCompleted);

// The second half: loads the next step's case, chains it from the run before
// and writes its copy. Takes time with a large case: the window runs it on a
// thread of its own (keeping what the document asks of the window for later).
// A Stop asked for meanwhile ends it. False: the job ends.
bool PrepareJobRun();

// The job's end: records the last run of a completed job, reads the job
// graphics table back into GraphicsTable, writes the result table of a
// completed job, closes the job report and reloads the last copy. LASTRUN
// is the outcome of the run that ended last.
// PRESENTCASE: the case of the last run is loaded as the present case, for
// the window; a runner that ends with the job has none to show.
JobOutcome FinishJobRun(JobOutcome lastRun, bool presentCase = true);
// FinishJobRun in its two halves: the job's files (the run stays active; a
// window does this on a thread of its own), then the job no longer active
// and, with PRESENTCASE, the case of the last run read as the present case.
JobOutcome FinishJobFiles(JobOutcome lastRun);
void PresentJobCase(bool presentCase = true);

// Chains the case in memory from the restart save file SAVEPATH of the run
// before (end time PREVIOUSEND): its end time becomes TSTART, TSTART +
// DURATION the TEND, its "CON(" lines replace the concentration lines of
// the same species (keys compared without blanks) or are added, and the
// temperature a heat balance integrated ("TEMP=") becomes the TEMP of a case
// with a heat balance. False when the file cannot be read (the case keeps
// its own values).
bool ChainFromSaveFile(const std::string& savePath, double previousEnd, double duration);

// The result table's lines (header, blocks of five species).
std::vector<std::string> JobResultLines(const std::string& rejPath);

// Reads the job graphics table back into GraphicsTable: one row for every
// data line (lines beginning with "#" skipped). False when it cannot be read.
bool ReadJobGraphicsTable(const std::string& tablePath);

// Puts "Step n", "of N" and the job bar into the progress dialog.
void ShowJobProgress();

// One run of a copy through the run protocol, as every run of the program
// goes (the caller has prepared the flags: BeginJobRun / AfterJobRun). Runs
// on the calling thread (a worker). A stop asked for ends it as Failed, as
// the error exit reports it.
// ERRORBLOCK, when given, receives the error block of a run that failed.
JobOutcome RunJobCopy(const std::string& copy, std::vector<std::string>* errorBlock = nullptr);

// Loads the job file JOBNAME and runs it to its end on worker threads, as
// the window's Run job does. The outcome, or Failed when the job could not
// be loaded, checked or started. PRESENTCASE as for FinishJobRun.
JobOutcome RunJobHeadless(const std::string& jobName, bool presentCase = true);

}  // namespace solvarion
