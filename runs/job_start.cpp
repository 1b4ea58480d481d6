// Run job (SOLVARIONJOBSTART) and the job's poll (JOBTIMER): the job's
// runs, each with its end and the next one's preparation, on a thread of
// their own, the pages refreshed between two runs now and then, and the
// job's outcome shown at its end.
#include <QCoreApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "app/commands/case_commands.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/arrival.h"
#include "app/window/case_gate.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app/window/window_waits.h"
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

// Called by a thread of the job as its last act: the poll ticks as soon as
// the window thread takes the call, so the next run starts when this one has
// ended, not up to a poll later (200 short steps would wait more for the
// poll than for their runs).
void WakePoll() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { TickNow(TimerProc::JobPoll); }, Qt::QueuedConnection);
}

// The steps of the job on a thread of their own, as the runner takes them:
// each run, its end (the job's table and report) and the preparation of the
// next run (its step's case loaded, chained and written as the run's copy;
// a large case takes seconds). The window stays responsive and Stop can be
// pressed meanwhile. The thread hands over to the window when the job ends
// and when the pages are due to show the step about to run: then the window
// does what the thread asked of it, refreshes the pages and starts the
// thread again. Not at every step: refreshing every page takes
// milliseconds, as long as a short step's whole run; and only between two
// runs, as a run reads its case into the document.
constexpr auto ShowStepPeriod = std::chrono::milliseconds(250);

// What the steps' thread asks of the window, but for taking the pages back
// into the document: the thread writes each run's copy from the document,
// which holds the step's case; the pages show an earlier one, and taken back
// after a later run they would overwrite that run's end.
class StepWindowCalls final : public KeptWindowCalls {
 public:
  void getParameters() override {}
};

struct StepsRecord {
  StepWindowCalls calls;
  std::atomic<bool> finished{false};
  // The pages last showed the case (written by the window thread before the
  // thread starts).
  std::chrono::steady_clock::time_point shown{};
  // Written by the thread, read once it is joined.
  JobOutcome run = JobOutcome::Failed;  // the outcome of the latest run
  bool next = false;                    // the next run is prepared
  bool begun = false;                   // the job began: its files made, run 1 prepared
};
StepsRecord Steps;

// The copy a run of the job ran from, and its times.
struct RanCopy {
  std::string copy;
  double from, to;
};

// BEGIN: the thread begins the job first (step 1's case read, the job's
// files made, the copy of run 1 written; a large case takes seconds), and
// the window paints meanwhile behind the progress.
void StartSteps(bool begin = false) {
  Steps.calls.clear();
  Steps.finished = false;
  WorkerThread.thread = std::thread([begin, job = JobName] {
    ThreadCaseWindowHooks hooks(Steps.calls);
    if (begin) {
      Steps.begun = BeginJobRun(job);  // with run 1's copy, shown as the step about to run
      Steps.next = Steps.begun;
    }
    while (Steps.next) {
      Steps.run = RunJobCopy(JobRun.RunCopy);
      const RanCopy ran{JobRun.RunCopy, JobRun.RunFrom, JobRun.RunTo};
      // The job stays active between its runs: the next step's read stops
      // at a stop as the run before did.
      RunActive = true;
      Steps.next = EndOfJobRun(Steps.run == JobOutcome::Completed) && PrepareJobRun();
      // A Stop pressed while the next run was prepared: that run does not
      // begin, and the copy made for it goes; the job's last run stays the
      // one before.
      if (Steps.next && StopRequest) {
        std::error_code ec;
        std::filesystem::remove(JobRun.RunCopy, ec);
        JobRun.RunCopy = ran.copy;
        JobRun.RunFrom = ran.from;
        JobRun.RunTo = ran.to;
        Steps.next = false;
      }
      if (std::chrono::steady_clock::now() - Steps.shown >= ShowStepPeriod) break;
    }
    Steps.finished = true;
    WakePoll();
  });
}

// The job did not begin (a step that does not check or load, a file of the
// job that cannot be made): no run, the pages show the case as it stands.
void NoJobBegun() {
  RunActive = false;
  PROGRESS(-1, -1);
  // A step's read the user stopped left the empty case: the stopped case
  // stays named nowhere Analyze could run it from.
  if (CaseReadWasStopped()) CaseNotLoaded(CaseName);
  SHOW_PARAMETERS();
}

// The job's end, once its files are finished: outcome, report shown, case
// reloaded.
void EndJob(JobOutcome outcome) {
  PresentJobCase();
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

// The job's files finished (its graphics table read back, its result table
// and report written; a large job's take long) on a thread of their own
// after the pause, the job still active and the window painting meanwhile.
void EndJobFiles() {
  if (!Steps.finished) {
    StartTimer(TimerProc::JobPoll, PollPeriod, EndJobFiles);
    return;
  }
  if (WorkerThread.thread.joinable()) WorkerThread.thread.join();
  Steps.finished = false;
  Steps.calls.doAll(CaseWindow());
  EndJob(Steps.run);
}

void FinishJobFilesAside(JobOutcome lastRun) {
  Steps.calls.clear();
  Steps.finished = false;
  WorkerThread.thread = std::thread([lastRun] {
    ThreadCaseWindowHooks hooks(Steps.calls);
    Steps.run = FinishJobFiles(lastRun);
    Steps.finished = true;
    WakePoll();
  });
  StartTimer(TimerProc::JobPoll, PollPeriod, EndJobFiles);
}

}  // namespace

void SOLVARIONJOBSTART(D& dialog, int id, int kind) {
  // Pressed during a run or a job (its end pending too) it is told, as
  // every other command is, that it is not taken.
  if (RefusedWhileRunning(dlg_click) || TimerPending(TimerProc::JobPoll)) return;
  if (MessageBoxOpen || CaseLoading || RunBlockingLibrarianShown()) return;
  if (!PageValuesTaken()) return;
  InstallJobWindow();
  // A save offered and not done (cancelled, failed) runs no job. The job
  // loads its steps' cases over the case's edits, which No leaves unsaved:
  // the question says so. The job runs as the window holds it.
  if (!OfferCaseSave("Do you want to save the case file " + Trim(CaseName) +
                     " before running the job?\rNo discards its changes: the job loads the cases of its steps") ||
      !OfferJobSave("Do you want to save the job file " + Trim(JobName) + " before running the job?"))
    return;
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
  // The run's reader checks every step's case from now on, a few side by
  // side, while the window reads the steps.
  StepChecksAhead ahead;
  for (int k = 1; k <= JobState.StepCount; ++k) ahead.start(Trim(JobSteps.StepCaseFiles(k)));
  bool checked = false;
  {
    // The job is busy from here on (Exit and the close box ask about it as
    // about a running job). A command that ends or resets the program, given
    // inside a step's read or verdict, ends the check at once: no job begins
    // for a user who leaves.
    // A step's read sets the stop request back as it was before it once it
    // ends: the job keeps its own word that it was stopped.
    const JobStartingFlag starting;
    bool stopped = false;
    WindowWait busy("the job is being checked", [&stopped] {
      stopped = true;
      StopRequest = true;
    });
    checked = JOB_CHECK(true, &ahead) && !StopRequest && !stopped;
  }
  if (!checked) {
    NoJobBegun();
    return;
  }
  showProgress();  // again, where a read's own progress has closed it
  Steps.begun = false;
  Steps.shown = std::chrono::steady_clock::now();  // by the job's check
  // The job is active from here on: a stop during the read of step 1 stops
  // that read, as it stops a run, and every other command waits.
  RunActive = true;
  StartSteps(true);
  StartPoll(FirstTick);
  CurrentPlot = 1;
  (void)dialog;
  (void)id;
  (void)kind;
}

void JOBTIMER() {
  // Only the end of the steps' thread moves the job on, also after an
  // error: the case must not be touched while the thread may still use it.
  if (!Steps.finished) {
    StartPoll(PollPeriod);
    return;
  }
  if (WorkerThread.thread.joinable()) WorkerThread.thread.join();
  Steps.finished = false;  // taken over: a later tick waits for the next thread
  Steps.calls.doAll(CaseWindow());
  if (!Steps.begun) {
    NoJobBegun();
    return;
  }
  if (Steps.next) {
    SHOW_PARAMETERS();
    Steps.shown = std::chrono::steady_clock::now();
    StartSteps();
    StartPoll(PollPeriod);
    return;
  }
  PROGRESS(-1, -1);
  StartTimer(TimerProc::JobPoll, EndPause, [lastRun = Steps.run] { FinishJobFilesAside(lastRun); });
}

}  // namespace solvarion::ui
