// The run protocol: how every caller runs a case (the headless runner, Go,
// the steps of a job). A request goes in, one outcome comes out; the report's
// end line and the graphics table's SSD lines are written inside.
//
//   BeginRun();                                   // starter: the flags a run starts from
//   std::thread worker([&] { report = ExecuteRun({casePath}); });
//   ...                                           // RequestStop() from the Stop button / Ctrl-C
//   worker.join();                                // then read report.end
//   ...                                           // the outcome handled
//   RunActive = false;                            // the starter ends the run
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace solvarion {

struct RunRequest {
  std::string casePath;            // the case file
  std::optional<double> startTime = std::nullopt;  // in place of the case's TSTART
  std::optional<double> endTime = std::nullopt;    // in place of the case's TEND
};

enum class RunEnd {
  Completed,  // the run completed; the end line and SSD lines are written
  Stopped,    // the user asked it to stop (StopRequest): the error exit's block says so
  Failed,     // it ended through the error exit (error block in the report), or
              // the case could not be read (no report made; reportPath empty)
  NoReport,   // no report: blank case name, or the report could not be created
};

struct RunReport {
  RunEnd end = RunEnd::NoReport;
  std::string reportPath;               // <base>.res
  std::string tablePath;                // <base>.tbl
  std::vector<std::string> errorBlock;  // Failed, Stopped: the error block as written to the report
  bool errorBlockShown = false;         // ...and told already in the error box (the report was not replaced)
  // An output could not be opened or written whole: none was put in place
  // (a job then puts back every output of its earlier run).
  bool outputsKept = false;
  std::vector<std::string> warnings;    // the run's warnings (report lines joined), for the log
  bool endLineWritten = false;          // Completed: the end line reached the report
  bool ssdLinesWritten = false;         // Completed: the SSD lines (if any) reached the graphics table
  // Completed, and everything appended after the run reached its file: a
  // report or table cut short (a full disk) is no completed run.
  bool filesComplete() const { return end == RunEnd::Completed && endLineWritten && ssdLinesWritten; }
};

// Whether a stop asked for before the run starts still counts: a job keeps
// a Stop pressed between two of its runs, so the next run stops at once.
enum class StopAtStart { Cleared, Kept };

// The starter's part, before the worker starts: releases the last run's
// results and sets the run flags (RunActive set; RunError, RunResult,
// WorkerFinished and, unless kept, StopRequest cleared; no progress yet).
void BeginRun(StopAtStart stop = StopAtStart::Cleared);

// The worker's part: runs the case (RunCaseOnWorker) with the request's
// time overrides, then for a completed run appends the report's end line
// and the SSD lines. WorkerFinished is set as the very last act; RunActive
// is left set for the starter to clear once it has handled the outcome.
RunReport ExecuteRun(const RunRequest& request);

// Asks the run in progress to stop (the Stop button, Ctrl-C): safe from any
// thread and from a signal handler.
void RequestStop() noexcept;

}  // namespace solvarion
