// The job in memory: an ordered list of steps (case file, start time,
// duration) run over a number of cycles, the job's identification lines, and
// the species, plot expressions and plot commands every step shares with
// step 1. Lives on the user-interface thread; a job run only reads it.
#pragma once
#include <memory>
#include <string>

#include "engine/base/arrays.h"

namespace solvarion {

struct JobStepsRecord {
  // Per-step arrays 1..StepCapacity (JobListRows 0..StepCapacity, row 0 the
  // column header of the job list).
  Array1<double> StepStartTimes;
  Array1<double> StepDurations;
  Array1<std::string> StepCaseFiles;
  Array1<std::string> JobListRows;
  Array1<std::string> JobIdLines;  // 1..JobIdLineCount (and room beyond)
  Array1<std::string> RefSpecies;
  Array1<std::string> RefPlotExpressions;
  Array1<std::string> RefPlotCommands;
};

// The most cycles a job file holds and the Job cycles box takes: a job of one
// step may run this often (its runs are bounded alike, MaxJobRuns).
inline constexpr int MaxJobCycles = 100000;

struct JobStateRecord {
  int StepCount = 0;
  int StepCapacity = 0;
  int JobIdLineCount = 0;
  int JobCycles = 1;
  int RefSpeciesCount = 0;
  int RefPlotExpressionCount = 0;
  int RefPlotCommandCount = 0;
  int SelectedStep = 0;        // selected list row minus 1; 0 or less: none
  bool JobChanged = false;     // the job in memory differs from its file
  bool JobOpen = false;        // a job exists in memory (New job or read)
  bool JobMode = false;        // the Identification page shows the job controls
  std::string JobBaseName;     // job file name without folder and extension
};

extern JobStateRecord JobState;
extern JobStepsRecord JobSteps;

// Makes the per-step arrays hold at least N steps. From no capacity they are
// created anew; otherwise the existing entries stay. New entries: start time
// -1, duration 0, case file "-", row "-".
void ENSURE_JOBS(int n);

// Column header of the job list (row 0).
std::string JobListHeader();
// Row K of the job list from the three step arrays (cut at 260 characters,
// as the list box shows it).
std::string JobListRow(int k);
// Start times as the running sum of the durations from 0 (a start time that
// changes marks the job changed) and rows 1..StepCount rebuilt.
void ChainStartTimes();
// Every step whose case file is CASEFILE takes DURATION (a change marks the
// job changed); then ChainStartTimes.
void UpdateStepDurations(const std::string& caseFile, double duration);
// Inserts a step before step AT (1..StepCount+1) / removes step AT; the
// start times and rows are rebuilt.
void InsertJobStep(int at, const std::string& caseFile, double duration);
void RemoveJobStep(int at);
// The job of start-up: no steps, no reference lists, one cycle, nothing
// changed, open or shown.
void ClearJob();

// The job's folder: the folder of JOBNAME with its trailing separator
// ("" for a bare name).
std::string JobFolderOf(const std::string& jobName);
// The path a job file's case record names, read against the job's folder:
// "./" and ".\" and any other relative path are completed with the folder
// (backslashes taken as separators); absolute paths stand as they are.
std::string ResolveStepPath(const std::string& written, const std::string& jobFolder);
// The path written for CASEFILE: "./" + the rest when it lies in the job's
// folder (exact prefix), the full path otherwise.
std::string WrittenStepPath(const std::string& caseFile, const std::string& jobFolder);

// What the job commands ask of the window beyond the case document's own
// hooks (CaseWindow().showParameters() refreshes the pages and the job list).
// The defaults do nothing, so jobs read, check and run without a window.
class JobWindowHooks {
 public:
  virtual ~JobWindowHooks() = default;
  // A step's case file is missing: the file chosen instead (blank: cancelled).
  virtual std::string chooseCaseFile(const std::string& missing) { return {}; }
  // The case the job commands load into the document next (the window's
  // CaseName): named as the job reads, checks, starts or prepares a step.
  // Without a window nothing is named, but the tests of the runner's stop
  // signals may hold the job here (StepLatch).
  virtual void caseNamed(const std::string& path);
  // QUESTION ("... Shall I correct the case file NAME"): whether the step's
  // case file PATH, whose LINE differs from step 1, is to be corrected and
  // rewritten. The window asks the user. Without a window nobody can answer
  // for the user's file: No, and the question is told with the file and the
  // line.
  virtual bool correctStepCase(const std::string& question, const std::string& path, const std::string& line);
};
void SetJobWindowHooks(std::shared_ptr<JobWindowHooks> hooks);

// For the tests of the runner's stop signals, which must send a signal while
// a step's case is read at any machine speed: with SOLVARION_STEP_LATCH set
// to "NAME:K", the K-th naming of a step case whose file name is NAME says
// "Held at NAME:K" on standard error and waits (HoldUntilStop) until a
// stop is asked; the read that follows then meets the stop. Unset: nothing.
void StepLatch(const std::string& path);
JobWindowHooks& JobWindow();

}  // namespace solvarion
