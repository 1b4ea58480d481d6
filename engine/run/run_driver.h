// The engine's entry and run driver: CHEM prepares a run and hands the open
// case file to MASTER, which runs the stages of one simulation in their fixed
// order and writes the head and the tail of the report; CLEANUP releases
// every list of a case. OPENCH is in engine/base/open_channel.h.
#pragma once
#include <string>
#include <vector>

#include "engine/base/error_exit.h"
#include "engine/base/open_channel.h"

namespace solvarion {

// Runs the case FILE. True when the run completed; false for a blank FILE
// (nothing opened, ErrorText blank). A failed run leaves through ERRPRINT,
// i.e. throws EngineErrorExit (ErrorExitBlock) to the run's entry.
bool CHEM(const std::string& file);
// The stages of one run; returns only after a completed run.
void MASTER();
// The state a run of the case FILE starts from: InputFileName := FILE, blank
// error texts, the run's start flags, every list of the last case released.
void PrepareRun(const std::string& file);
// Reads and translates the case FILE without running it: PrepareRun, then
// open it on INPUT, INITGLOB, CHEMINP, TABTTEMP. False as soon as a stage
// leaves an error (ErrorText). INPUT is left for the caller to close; an
// error exit propagates as EngineErrorExit.
bool TranslateCase(const std::string& file);
// Releases every list and model array of a case (counts and files are left
// alone; GraphicsTable, SSDValues and the plot ranges survive).
void CLEANUP();
// The findings of the negative-concentration monitor (NEGTEST) in the report.
void WriteNegativeFindings();
// Releases the run results that survive CLEANUP; the run commands call it
// just before the next run.
void ReleaseRunResults();

// Outcome of one run on a worker, as the run commands see it.
struct RunOutcome {
  bool completed = false;               // CHEM returned true
  bool errorExit = false;               // ended through the error exit
  bool reportOpened = false;            // the report could be opened
  std::string reportPath;               // <base>.res
  std::vector<std::string> errorBlock;  // the error block as written to the report
  bool errorBlockShown = false;         // the error box told the block (the report was not replaced)
  // An output (report, graphics table, save file) could not be opened or
  // written whole: none of the run's outputs was put in place.
  bool outputsKept = false;
};

// The worker's part of a run, shared by the headless runner, the tests and
// the desktop worker thread: CLEANUP, open the report (<base>.res, replaced),
// set RunCaseName, CHEM, store RunResult, close the report. An error exit is
// caught here, so every caller sees the same end state. The last acts are
// RunActive := false and WorkerFinished := true; the starter clears
// WorkerFinished, RunError and StopRequest and sets RunActive before it
// starts the worker.
RunOutcome RunCaseOnWorker(const std::string& casePath);
// RunCaseOnWorker without its last acts: RunActive and WorkerFinished are
// left to the caller (the run protocol, which writes the end lines first).
RunOutcome RunCase(const std::string& casePath);

}  // namespace solvarion
