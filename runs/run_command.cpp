// Go, the worker thread and the poll that ends a run.
#include "runs/run_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/case_commands.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/arrival.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/kept_window_calls.h"
#include "case/plots/plot_commands.h"
#include "case/run_copy_mark.h"
#include "editors/balance_analyzer.h"
#include "engine/base/common.h"
#include "engine/base/file_names.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"

namespace solvarion::ui {

namespace {

constexpr int PollPeriod = 100;
// The pause between the worker's end and the outcome: a one-shot timer, so
// the window stays responsive meanwhile.
constexpr int EndPause = 1000;
// The poll of the case read again after the outcome.
constexpr int ReloadPollPeriod = 10;

std::string Base(const PathPartsRecord& p) { return Trim(p.Drive) + Trim(p.Folder) + Trim(p.Name); }

void StartPoll() { StartTimer(TimerProc::ThreadPoll, PollPeriod, THREADTIMER); }

// The file the present run reads: the case itself, or the copy of a changed
// case (base name + ".tmp"), which is no file of the user's: the case keeps
// its name and its changed mark until the user saves it.
struct RunCaseRecord {
  std::string path;
  bool edited = false;  // the case was changed when Go was given
};
RunCaseRecord RunCase;

// The read of the case after a run: its thread's calls to the window, its
// end, and what the window does once it is over.
struct ReloadRecord {
  KeptWindowCalls calls;
  std::atomic<bool> finished{false};
  bool stopBefore = false;  // StopRequest as the run left it
  bool completed = false;   // the run's outcome
};
ReloadRecord Reload;

// The read of the case before a run, on a thread of its own.
struct PreReadRecord {
  KeptWindowCalls calls;
  std::atomic<bool> finished{false};
  bool loaded = false;
  bool again = false;  // the read that makes the case whole after a Stop
};
PreReadRecord PreRead;

void StartPreRead(bool again);
void EndPreRead();

void ReloadThread(std::string path) {
  ThreadCaseWindowHooks hooks(Reload.calls);
  solvarion::LOADCASE(path, false);
  Reload.finished = true;
}

}  // namespace

RunReport LastRun;
WorkerThreadRecord WorkerThread;

WorkerThreadRecord::~WorkerThreadRecord() {
  if (thread.joinable()) {
    StopRequest = true;
    thread.join();
  }
}

bool RunInProgress() {
  return RunActive || JobStarting || WorkerThread.thread.joinable() || TimerPending(TimerProc::ThreadPoll) ||
         TimerPending(TimerProc::JobPoll);
}

void StopRunNow() {
  if (!RunInProgress()) return;
  RequestStop();
  // The run ends as after the Stop button: the engine closes its files, the
  // poll joins the worker, handles the outcome and reads the case again.
  // The window's own events go on meanwhile (a message of the engine is
  // answered); the user's clicks and keys wait.
  while (RunInProgress()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QThread::msleep(5);
  }
}

void THREADPROC(std::string casePath) {
  // The poll reads the report once it has joined the thread.
  LastRun = ExecuteRun({casePath});
}

void SOLVARIONGO(D& dialog, int id, int kind) {
  // A worker still to be joined or an outcome still pending counts as busy
  // too: a second worker must never start over the first.
  if (kind != dlg_click || RefusedWhileRunning(kind)) return;
  if (MessageBoxOpen || CaseLoading || RunBlockingLibrarianShown()) return;
  DialogObject& main = MainDialog();
  std::string label;
  DLGREADTEXT(main, 1006, label);
  CaseName = Trim(label);
  if (id != 1013) return;
  // The number still being typed is judged whole, as when its field is left.
  if (!TakeTypedNumber()) return;
  CaseSaved = !CaseChanged;
  JobRunning = false;
  solvarion::ProgressPercent = -1;  // the engine's, moved by the integration
  int errPage = 0;
  if (CurrentTab > 0) {
    SAVEPARAM(CurrentTab, errPage);
    if (errPage == CurrentTab) {
      RESIZING();
      return;
    }
  }
  // Settings the run would refuse one against another are refused here,
  // before a copy of the case is written.
  if (SettingsRefused(0, errPage)) return;
  if (CaseName.empty()) {
    if (!CaseChanged) {
      WARN("No case file available - load or create one");
      return;
    }
    CaseName = "Solvarion.tmp";
  }
  if (!CaseChanged && CaseName == "Untitled") {
    WARN("No data to analyze");
    return;
  }
  // A case read only in part is not run: its copy would run the part as
  // the whole case.
  if (const std::string refusal = CaseRunRefusal(); !refusal.empty()) {
    WARN(refusal);
    return;
  }
  if (const std::string refusal = CaseNotLoadedRefusal(); !refusal.empty()) {
    WARN(refusal);
    return;
  }
  PathParts = SplitPath(CaseName);
  const bool edited = CaseChanged;
  std::string runPath = CaseName;
  if (edited) {
    runPath = Base(PathParts) + ".tmp";
    int steps = RunParameters.MAXPLOTSTEPS;
    if (DialogTable.find(143) && DLGGETIVALUE(DialogTable[143], 1325, steps) && steps > 0)
      RunParameters.MAXPLOTSTEPS = steps;
    // A file of the user's at the copy's name (notes, a case of its own)
    // is never written over: only a copy the program wrote is.
    if (!RunCopyReplaceable(runPath)) {
      WARN("The file " + Trim(runPath) + " is not a copy Analyze wrote: the run would write over it\r" +
           "Rename or move it, or save the case under another name before analysis");
      return;
    }
    if (!SAVECASE(runPath, CaseFileKind::ProgramCopy, AnalyzeCopyMark(Trim(CaseName)))) {
      WARN(WithWriteFailure("Error saving Solvarion Case " + Trim(runPath)) + "\rSave the case under another name before analysis");
      return;
    }
    DLGPUTTEXT(main, 1006, CaseName);
  }
  // The case is read again for the run: the window forgets the results of
  // the run before, which the run releases. A large case takes long to
  // read: it is read on a thread of its own behind the progress dialog,
  // whose Stop ends the reading; the run counts as active meanwhile, so
  // nothing else acts on the case.
  WindowArrival(ArrivingAs::AsBefore, RunResults::Forgotten, CaseWindows::Kept);
  StopRequest = false;
  RunCase = {runPath, edited};
  RunCopyOf = edited ? Trim(CaseName) : std::string();
  PathParts = SplitPath(runPath);
  PROGRESS(0, 0);
  if (DialogTable.find(108)) {
    if (QWidget* bar = ProgressDialog().widget(1019)) bar->hide();
    DLGPUTTEXT(ProgressDialog(), 1488, "Solvarion case: " + Trim(PathParts.Name));
  }
  RunActive = true;
  StartPreRead(false);
  (void)dialog;
}

namespace {

void PreReadThread(std::string path, bool showmsg) {
  ThreadCaseWindowHooks hooks(PreRead.calls);
  // The results of the run before go here too: a large case's take long to
  // release.
  CLEANUP();
  PreRead.loaded = solvarion::LOADCASE(path, showmsg);
  PreRead.finished = true;
}

void StartPreRead(bool again) {
  PreRead.again = again;
  PreRead.loaded = false;
  PreRead.finished = false;
  PreRead.calls.clear();
  // Read again after a Stop the case is whole once more: that read is not
  // stopped.
  if (again && DialogTable.find(108)) DLGPUTLOGICAL(ProgressDialog(), 1114, false, dlg_enabled);
  WorkerThread.thread = std::thread(PreReadThread, RunCase.path, !again);
  StartTimer(TimerProc::ThreadPoll, ReloadPollPeriod, EndPreRead);
}

// The read before the run is over: the run starts, or the case stays as the
// read left it (a refused case, an unbalanced system the user did not run).
void EndPreRead() {
  if (!PreRead.finished) {
    StartTimer(TimerProc::ThreadPoll, ReloadPollPeriod, EndPreRead);
    return;
  }
  if (WorkerThread.thread.joinable()) WorkerThread.thread.join();
  PreRead.calls.doAll(CaseWindow());
  // The document now holds what the copy holds, which differs from the
  // user's file as before.
  CaseChanged = RunCase.edited;
  const bool stopped = StopRequest && !PreRead.again;
  if (stopped) {
    // Stopped halfway: the case is read whole again, and no run starts.
    StopRequest = false;
    StartPreRead(true);
    return;
  }
  const bool reloaded = PreRead.loaded && !PreRead.again;
  PROGRESS(-1, -1);
  RunActive = false;
  if (PreRead.again) SETSTATUSTEXT(3, "Simulation interrupted");
  SHOW_PARAMETERS();
  if (!reloaded) return;
  // An unbalanced system runs only when the user says so.
  if (UnbalancedSystem) {
    bool stop = false;
    BALANCE_HANDLER(stop, RunParameters.UNBAL);
    if (stop) StopRequest = true;
  }
  if (StopRequest) return;
  RunActive = true;
  const std::string runPath = RunCase.path;
  KeepPlotExpressionsOfRun();  // the graphs tell when an expression changes after this
  LogWrite("------------------");
  LogWrite("Analysing " + Trim(runPath));
  BeginRun();
  LastRun = {};
  PathParts = SplitPath(runPath);
  ReportFileName = Base(PathParts) + ".res";
  TitleText = LONG_TITLE("Solvarion output file: ", ReportFileName);
  PROGRESS(0, 0);
  if (DialogTable.find(108)) {
    if (QWidget* bar = ProgressDialog().widget(1019)) bar->hide();
    DLGPUTTEXT(ProgressDialog(), 1488, "Solvarion case: " + Trim(PathParts.Name));
  }
  WorkerThread.thread = std::thread(THREADPROC, runPath);
  StartPoll();
  CurrentPlot = 1;
}

}  // namespace

namespace {

void EndReload();

// The error block of a run, its lines without the blank they begin with.
void TellRunError(const std::vector<std::string>& block) {
  std::string text;
  for (const auto& line : block)
    if (const std::string l = Trim(line.starts_with(' ') ? line.substr(1) : line); !l.empty())
      text += (text.empty() ? "" : "\r") + l;
  if (!text.empty()) WARN(text);
}

// The outcome of the run that ended, after the pause: the report and the
// log are completed here; the window shows it once the case is read again.
void FinishRun() {
  const bool completed = LastRun.end == RunEnd::Completed;
  // A stop the user asked for (Stop, Exit, the close box, the start without
  // settings file) interrupts the run wherever it came: through the error
  // exit, which says so in the report, or before the report was begun. A
  // report that could not be made (a folder or a FIFO at its name) is an
  // error, not a stop.
  const bool interrupted =
      LastRun.end == RunEnd::Stopped || (LastRun.end == RunEnd::NoReport && !LastRun.outputsKept);
  for (const std::string& warning : LastRun.warnings) LogWrite(warning);
  if (completed) {
    // A report or graphics table that could not be completed (a full disk)
    // is told, and the run is not reported as completed.
    const bool filesComplete = LastRun.filesComplete();
    LogWrite(filesComplete ? "- ok -" : "- stopped with error(s) -");
    if (!LastRun.endLineWritten) WARN("Unable to complete the report " + LastRun.reportPath);
    else if (!LastRun.ssdLinesWritten) WARN("Unable to append the sums of squared deviations to " + LastRun.tablePath);
    LastSaveFileName = SaveFileName;
    DLGPUTLOGICAL(DialogTable[109], 1072, RunParameters.SAVE);
    SETSTATUSTEXT(3, filesComplete ? "Simulation completed - see Report" : "Simulation stopped with error(s)");
    StopRequest = false;
  } else {
    LogWrite(interrupted ? "- aborted -" : "- stopped with error(s) -");
    // A run that made no report (a case it could not read, another run
    // writing its files) tells why here: there is no report to show it.
    if (LastRun.reportPath.empty()) TellRunError(LastRun.errorBlock);
    SETSTATUSTEXT(3, interrupted ? "Simulation interrupted" : "Simulation stopped with error(s)");
  }
  // The case is read again for the document, the run's results kept. A
  // large case takes long to read: it is read on a thread of its own while
  // the window goes on; the run stays active until the read is over, so
  // nothing acts on the case meanwhile. A Stop left set would stop the
  // reader: it is cleared for the read and set again after it.
  Reload.completed = completed;
  Reload.stopBefore = StopRequest;
  Reload.finished = false;
  Reload.calls.clear();
  StopRequest = false;
  CaseLoaded = false;
  WorkerThread.thread = std::thread(ReloadThread, RunCase.path);
  StartTimer(TimerProc::ThreadPoll, ReloadPollPeriod, EndReload);
}

// The run ends here, once the case has been read again: the window takes
// over what the read left for it, and every command acts again.
void EndReload() {
  if (!Reload.finished) {
    StartTimer(TimerProc::ThreadPoll, ReloadPollPeriod, EndReload);
    return;
  }
  if (WorkerThread.thread.joinable()) WorkerThread.thread.join();
  if (StopRequest) {
    // Stopped halfway (a Stop reached the reader): read here once more.
    Reload.calls.clear();
    StopRequest = false;
    solvarion::LOADCASE(RunCase.path, false);
  } else {
    Reload.calls.doAll(CaseWindow());
  }
  StopRequest = Reload.stopBefore;
  CaseChanged = RunCase.edited;
  WindowArrival(ArrivingAs::AsBefore, RunResults::Kept, CaseWindows::Kept);
  SHOW_PARAMETERS();
  ShowRunOutcome(ReportFileName, Reload.completed);
}

}  // namespace

void ShowRunOutcome(const std::string& report, bool completed) {
  // Every command acts again, the tab switch among them: the page the
  // report brings in, or the page the user went to during the run, is
  // entered as a switch enters it.
  RunActive = false;
  ShownFileName = report;
  ShownTextEditable = false;
  DLGPUTTEXT(MainDialog(), 1011, "Report", TabIndex[5]);
  // A completed run keeps the graph page when it is shown (and draws the
  // new results there); any other outcome shows the report's end.
  ShowResultFile(report, TitleText, !completed, !completed);
  SaveButtonTip = "Save Present Report as (CTRL+S)";
  EnterShownPage();
  TOOLBARTIPTEXT(10, ShownTab() == TabOf(112) ? "Save graph" : SaveButtonTip);
  StatusTail();
}

void THREADTIMER() {
  if (!WorkerFinished) {
    StartPoll();
    return;
  }
  if (WorkerThread.thread.joinable()) WorkerThread.thread.join();
  PROGRESS(-1, -1);
  // The run is not over for the window until its outcome has been handled.
  RunActive = true;
  StartTimer(TimerProc::ThreadPoll, EndPause, FinishRun);
}

}  // namespace solvarion::ui
