// Run job (SOLVARIONJOBSTART) and the job's poll (JOBTIMER): each run of
// the job on the worker thread, the next one prepared on the user-interface
// thread once the worker has ended, and the job's outcome shown at its end.
#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <thread>

#include "app/commands/case_commands.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/arrival.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_run.h"
#include "case/jobs/step_checks.h"
#include "case/kept_window_calls.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/messages.h"
#include "runs/job_commands.h"
#include "runs/run_command.h"

namespace solvarion::ui {

namespace {

constexpr int FirstTick = 1000;
constexpr int PollPeriod = 100;
constexpr int EndPause = 1000;

void StartPoll(int ms) { StartTimer(TimerProc::JobPoll, ms, JOBTIMER); }

// Called by a thread of the job as its last act: the poll ticks at once, so
// the next run starts when this one has ended, not up to a poll later (200
// short steps would wait more for the poll than for their runs).
void WakePoll() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] {
      if (TimerPending(TimerProc::JobPoll)) StartPoll(0);
    }, Qt::QueuedConnection);
}

// The outcome of the job's latest run: written by its worker, read after
// the worker has been joined.
JobOutcome LastRunOutcome = JobOutcome::Failed;

// The worker of one run of the job.
void StartRun() {
  WorkerThread.thread = std::thread([copy = JobRun.RunCopy] {
    LastRunOutcome = RunJobCopy(copy);
    WakePoll();
  });
}

// The preparation of the next run (its step's case loaded, chained and
// written as the run's copy) on a thread of its own: a large case takes
// seconds, and the window stays responsive and Stop can be pressed.
struct PreparationRecord {
  KeptWindowCalls calls;
  std::atomic<bool> finished{false};
  bool prepared = false;  // written by the thread, read once it is joined
  bool under = false;     // a preparation has been started and not yet taken over
};
PreparationRecord Preparation;

void StartPreparation() {
  Preparation.calls.clear();
  Preparation.finished = false;
  Preparation.under = true;
  WorkerThread.thread = std::thread([] {
    ThreadCaseWindowHooks hooks(Preparation.calls);
    Preparation.prepared = PrepareJobRun();
    Preparation.finished = true;
    WakePoll();
  });
}

// The job's end, after the pause: outcome, files, report shown, case reloaded.
void EndJob(JobOutcome lastRun) {
  const JobOutcome outcome = FinishJobRun(lastRun);
  const std::string report = CaseBase(JobRun.RunCopy) + ".res";
  ReportFileName = report;
  TitleText = LONG_TITLE("Solvarion output file: ", report);
  // The window takes the job in again with its results (its last copy is
  // the present case); the outcome is announced after.
  JobArrives(RunResults::Kept);
  const bool completed = outcome == JobOutcome::Completed;
  if (completed) {
    LogWrite("- ok -");
    LastSaveFileName = JobRun.JobRunBase + ".rej";
    DLGPUTLOGICAL(DialogTable[109], 1072, RunParameters.SAVE);
    SETSTATUSTEXT(3, "Simulation completed - see Report");
    StopRequest = false;
  } else {
    const bool interrupted = outcome == JobOutcome::Interrupted;
    LogWrite(interrupted ? "- aborted -" : "- stopped with error(s) -");
    SETSTATUSTEXT(3, interrupted ? "Simulation interrupted" : "Simulation stopped with error(s)");
  }
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  SHOW_PARAMETERS();
  ShowRunOutcome(report, completed);
}

}  // namespace

void SOLVARIONJOBSTART(D& dialog, int id, int kind) {
  if (RunBusy() || TimerPending(TimerProc::JobPoll) || MessageBoxOpen || CaseLoading || RunBlockingLibrarianShown())
    return;
  if (!TakeTypedNumber()) return;
  InstallJobWindow();
  // A save offered and not done (cancelled, failed) runs no job: the job
  // would load its steps over the edits.
  if (!MayDiscardCaseAndJob("before running the job?")) return;
  // The request the run before left (a stopped run keeps it) is not this job's.
  StopRequest = false;
  // The progress shows from the job's check on (it reads every step's
  // case); a read long enough shows its own progress with Stop over it.
  const auto showProgress = [] {
    PROGRESS(0, 0);
    if (DialogTable.find(108)) {
      if (QWidget* bar = ProgressDialog().widget(1019)) bar->show();
      if (QWidget* label = ProgressDialog().widget(1488)) label->hide();
    }
  };
  showProgress();
  const bool ready = JOB_CHECK() && BeginJobRun(JobName);
  if (!ready) {
    PROGRESS(-1, -1);
    // A step's read the user stopped left the empty case: the stopped case
    // stays named nowhere Analyze could run it from.
    if (CaseReadWasStopped()) CaseNotLoaded(CaseName);
    SHOW_PARAMETERS();
    return;
  }
  CaseChanged = false;
  showProgress();  // again, where a read's own progress has closed it
  ShowJobProgress();
  StartRun();
  StartPoll(FirstTick);
  CurrentPlot = 1;
  (void)dialog;
  (void)id;
  (void)kind;
}

void JOBTIMER() {
  // Only the end of the worker (or of the preparation) moves the job on, also
  // after an error: the case must not be touched while a thread may still
  // use it.
  if (Preparation.under ? !Preparation.finished : !WorkerFinished) {
    StartPoll(PollPeriod);
    return;
  }
  if (WorkerThread.thread.joinable()) WorkerThread.thread.join();
  const JobOutcome lastRun = LastRunOutcome;
  // The job stays active between its runs.
  RunActive = true;
  bool goOn = false;
  if (Preparation.under) {
    Preparation.under = false;
    Preparation.calls.doAll(CaseWindow());
    goOn = Preparation.prepared;
    if (goOn) {
      SHOW_PARAMETERS();
      StartRun();
    }
  } else {
    goOn = EndOfJobRun(lastRun == JobOutcome::Completed);
    if (goOn) StartPreparation();
  }
  if (goOn) {
    StartPoll(PollPeriod);
    return;
  }
  PROGRESS(-1, -1);
  StartTimer(TimerProc::JobPoll, EndPause, [lastRun] { EndJob(lastRun); });
}

}  // namespace solvarion::ui
