// The Go command: the present case runs on one worker thread while a 100 ms
// poll on the user-interface thread waits for the worker to end and then
// brings the results into the window; the case is then read again on a
// thread of its own, and the run ends once the window has taken it over.
#pragma once
#include <string>
#include <thread>

#include "app/services/services.h"
#include "engine/run/run_protocol.h"

namespace solvarion::ui {

// The worker of the present run, joined by the poll before the outcome, and
// then the thread that reads the case again. A thread still running when the
// program ends is asked to stop and joined.
struct WorkerThreadRecord {
  std::thread thread;
  WorkerThreadRecord() = default;
  WorkerThreadRecord(const WorkerThreadRecord&) = delete;
  WorkerThreadRecord& operator=(const WorkerThreadRecord&) = delete;
  ~WorkerThreadRecord();
};
extern WorkerThreadRecord WorkerThread;
// TitleText, the title the report is shown under: app/services/shell_state.h.

// What the worker's run came to; read by the poll after the join.
extern RunReport LastRun;
// The worker's body: the run protocol on CASEPATH.
void THREADPROC(std::string casePath);
// The end of a run (Go or a job) for the window, once its case has been
// read again: RunActive cleared, REPORT shown (from its end, on the Text
// Output page, unless COMPLETED; a completed run keeps the graph page and
// draws it), the page shown entered afresh, the changed mark.
void ShowRunOutcome(const std::string& report, bool completed);
// One tick of the run poll.
void THREADTIMER();
// A run is in progress or its outcome has not been handled yet; registered
// as the service RunBusy (app/services/services.h), which the commands ask.
bool RunInProgress();
// Stops the run in progress and waits until it has ended for the window too;
// registered as the service StopRunAndWait (the exit command's).
void StopRunNow();

}  // namespace solvarion::ui
