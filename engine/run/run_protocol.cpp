// The run protocol: the flags a run starts from, the run on the worker, the
// end lines of a completed run, and the one outcome.
#include "engine/run/run_protocol.h"

#include <algorithm>
#include <exception>

#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/output_lock.h"
#include "engine/base/run_warnings.h"
#include "engine/base/text_routines.h"
#include "engine/base/time_overrides.h"
#include "engine/reports/graphics_table.h"
#include "engine/run/run_driver.h"

namespace solvarion {

namespace {

// The request's times hold for this run only, however it ends.
class ScopedTimeOverrides {
 public:
  explicit ScopedTimeOverrides(const RunRequest& request) {
    TimeOverrides.TStart = request.startTime;
    TimeOverrides.TEnd = request.endTime;
  }
  ~ScopedTimeOverrides() { TimeOverrides = {}; }
  ScopedTimeOverrides(const ScopedTimeOverrides&) = delete;
  ScopedTimeOverrides& operator=(const ScopedTimeOverrides&) = delete;
};

// The run and the end lines of a completed run.
RunReport RunAndFinish(const RunRequest& request) {
  RunReport report;
  // A second run of the same case would write into the same report and
  // tables: it is refused while the first writes them.
  OutputLock lock;
  const std::string base = ResultsBase(Trim(request.casePath));
  if (!Trim(request.casePath).empty() && !lock.take(base)) {
    report.end = RunEnd::Failed;
    report.errorBlock = {"Another run is writing the files of " + base + " (" + base + ".res, " + base +
                         ".tbl): this run is refused"};
    RunResult = false;
    RunError = true;
    return report;
  }
  RunOutcome outcome;
  (void)TakeRunWarnings();  // none left over from a run that never returned
  {
    ScopedTimeOverrides times(request);
    outcome = RunCase(request.casePath);
  }
  report.warnings = TakeRunWarnings();
  report.reportPath = outcome.reportPath;
  report.outputsKept = outcome.outputsKept;
  if (!outcome.reportPath.empty()) report.tablePath = ResultsBase(Trim(request.casePath)) + ".tbl";
  if (!outcome.reportOpened && outcome.errorExit) {
    // The case could not be read: refused before any file was made.
    report.end = RunEnd::Failed;
    report.errorBlock = outcome.errorBlock;
    report.errorBlockShown = outcome.errorBlockShown;
  } else if (!outcome.reportOpened) {
    report.end = RunEnd::NoReport;
  } else if (outcome.completed && RunResult && !RunError) {
    report.end = RunEnd::Completed;
    // Written by the run before its files were put in place.
    report.endLineWritten = true;
    report.ssdLinesWritten = true;
  } else {
    // The user's stop ends the run through the error exit too
    // ("Calculation stopped by user"); StopRequest tells it from a failure.
    report.end = StopRequest ? RunEnd::Stopped : RunEnd::Failed;
    report.errorBlock = outcome.errorBlock;
    report.errorBlockShown = outcome.errorBlockShown;
  }
  return report;
}

// A run ended by an exception nobody expected.
RunReport FaultReport(const std::string& what) {
  RunReport report;
  report.end = RunEnd::Failed;
  report.errorBlock = {"", " SOLVARION ERROR STOP:", " UNEXPECTED FAULT: " + what};
  RunResult = false;
  RunError = true;
  return report;
}

}  // namespace

void BeginRun(StopAtStart stop) {
  ReleaseRunResults();
  ProgressPercent = -1;
  RunError = false;
  RunResult = false;
  if (stop == StopAtStart::Cleared) StopRequest = false;
  WorkerFinished = false;
  RunActive = true;
}

RunReport ExecuteRun(const RunRequest& request) {
  RunReport report;
  try {
    report = RunAndFinish(request);
  } catch (const std::exception& fault) {
    // Nothing escapes the worker (an escape would abort the program): the
    // run ends as a failure that says what went wrong.
    report = FaultReport(fault.what());
  } catch (...) {
    report = FaultReport("unknown exception");
  }
  // A run that ended without its results tells the graphs why, wherever it
  // stopped: a table it built before (a stop at a sum) is no result to draw.
  if (report.end == RunEnd::Failed || report.end == RunEnd::Stopped) {
    GraphicsTable.release();
    GraphicsTableStop = "see the Report";
    for (const std::string& line : report.errorBlock) {
      std::string text = Trim(line);
      text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
      if (text.empty() || text == "SOLVARION ERROR STOP:") continue;
      GraphicsTableStop = text;
      break;
    }
  }
  // RunActive stays set: the run is over for its starter only once the
  // outcome has been handled (the window's poll clears it), so nothing acts
  // on the case between the worker's end and the poll's.
  WorkerFinished = true;  // the starter may read the report from here on
  return report;
}

void RequestStop() noexcept { StopRequest.store(true); }

}  // namespace solvarion
