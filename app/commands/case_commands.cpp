// New, Load, Save as and the recent entries of the File menu.
#include "app/commands/case_commands.h"

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/commands/page_events.h"
#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_layer.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/arrival.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "case/jobs/job_file.h"
#include "case/case_check.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"
#include "engine/run/run_driver.h"

namespace solvarion::ui {

bool CaseSaved = false;
bool JobSaved = false;

namespace {

std::string NameAndExtension(const PathPartsRecord& p) { return Trim(p.Name) + Trim(p.Extension); }

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The last step of every command that reached its end: the changed mark.
void ShowChangedMark() {
  DialogObject& main = MainDialog();
  if (CaseChanged) {
    SETSTATUSTEXT(1, "Case changed");
    DLGPUTTEXT(main, 1099, "Case file   *");
  } else {
    DLGPUTTEXT(main, 1099, "Case file");
  }
}

// The page shown becomes the Identification page through the tab switch,
// so that the buttons of the page left (those of Graphics Output in the
// main window's row) go with it.
void EnterFirstPage() {
  SelectTab(1);
  EnterShownPage();
}

void NewCase(D& dialog) {
  DialogObject& main = MainDialog();
  if (!OfferCaseSave("Do you want to save the case file " + Trim(CaseName) + " before starting a new one?")) return;
  (void)dialog;
  DEFAULT_VALUES();
  CLEANUP();
  ReactionList.release();
  ReactionCount = 0;
  PlotExpressionList.release();
  PlotExpressionCount = 0;
  DataFileList.release();
  DataFileCount = 0;
  CaseLoaded = true;
  CaseChanged = ReactionsEdited = CaseSaved = false;
  CaseOnDisk = false;
  CaseName = "Untitled";
  CaseFileDate.clear();  // a new case has no file, so no date
  ShownFileName.clear();
  ReportFileName.clear();
  CaseArrives();
  // Nothing of the case before is announced any more.
  SETSTATUSTEXT(1, "Ready for Analysis");
  SETSTATUSTEXT(2, "");
  SETSTATUSTEXT(3, "New Case");
  DLGPUTTEXT(main, 1006, CaseName);
  EnterFirstPage();
  SHOW_PARAMETERS();
  SelectTab(9);
  StartTimerProc(TimerProc::J, 10);
  ShowChangedMark();
}

// Save case as; false when the case was not written (cancel included).
bool SaveCaseAs(D& dialog) {
  // A number still being typed is judged first, whichever command asked for
  // the save, and so are the values of the pages: a refused text or pair of
  // values saves nothing (the pages hold the value taken key by key, not the
  // text).
  {
    // A line of the case the window could not read blocks no save: it is
    // written back where it stood.
    SaveChecks saving;
    if (!PageValuesTaken()) return false;
  }
  DialogObject& main = MainDialog();
  // A case read only in part is not offered a file at all: it cannot be
  // saved (SAVECASE refuses it), and the user is told why before choosing.
  if (const std::string refusal = CaseSaveRefusal(); !refusal.empty()) {
    WARN(refusal);
    ShowChangedMark();
    return false;
  }
  if (CaseSaved && !CaseLoaded && !CaseChanged) {
    WARN("There is nothing to save");
    ShowChangedMark();
    return false;
  }
  const std::string previousName = CaseName;
  std::string label;
  DLGREADTEXT(main, 1006, label);
  CaseName = Trim(label);
  PathPartsRecord p = SplitPath(CaseName);
  if (Trim(p.Name).empty()) p.Name = "*";
  std::string chosen = Trim(p.Drive) + Trim(p.Folder) + Trim(p.Name) + ".slc";
  SAVE_FILEW(MainWindow(), chosen, SaveCaseTitle, SaveCaseFilter);
  // A cancelled dialog leaves the case's name as it was.
  if (Trim(chosen).empty()) {
    CaseName = previousName;
    return false;
  }
  CaseName = chosen;
  PathParts = SplitPath(CaseName);
  if (Trim(PathParts.Extension).empty()) {
    CaseName += ".slc";
    PathParts = SplitPath(CaseName);
  }
  DLGPUTTEXT(main, 1006, CaseName);
  const bool saved = SAVECASE(CaseName);
  if (saved) {
    // The edited list stays the one written (the lines as read are not the
    // file's any more): ReactionsEdited is left as it stands.
    CaseChanged = false;
    CaseSaved = true;
    CaseOnDisk = true;
    SORT_PROJ(false);
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, "Case file [" + NameAndExtension(PathParts) + "] loaded");
    // Saved into another folder, the data files are named from there: the
    // pages show the names the file now holds.
    SHOW_PARAMETERS();
  } else {
    WARN(WithWriteFailure("Error saving Solvarion Case " + CaseName));
    // The case keeps its name: the file chosen holds nothing of it.
    CaseName = previousName;
    PathParts = SplitPath(CaseName);
    DLGPUTTEXT(main, 1006, CaseName);
  }
  (void)dialog;
  ShowChangedMark();
  return saved;
}

void LoadJob(D& dialog, const std::string& jobFile, bool caseOffered);

void LoadCase(D& dialog, int id) {
  DialogObject& main = MainDialog();
  if (!OfferCaseSave("Do you want to save the case file " + Trim(CaseName) + " before loading another?")) return;
  // The present case stays untouched until another one is really chosen.
  std::string chosen;
  if (id != 30002) {
    const int n = id - 30008;
    const std::string entry = RecentEntry(Settings.RecentCases[static_cast<std::size_t>(n)]);
    if (entry.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(entry, ec)) {
      WARN("The case file " + entry + " has been removed");
      Settings.RecentCases[static_cast<std::size_t>(n)].clear();
      // Only the entry goes: the case in memory keeps its name.
      const std::string present = CaseName;
      CaseName.clear();
      SORT_PROJ(false);
      CaseName = present;
      return;
    }
    chosen = entry;
  } else {
    chosen = CaseName;
    FIND_FILEW(MainWindow(), chosen, LoadCaseTitle, LoadCaseFilter);
  }
  if (Trim(chosen).empty()) return;
  // A job file is loaded as a job; the case keeps its name (the question
  // about it has been answered).
  if (Lower(Trim(SplitPath(chosen).Extension)) == ".slj") {
    LoadJob(dialog, Trim(chosen), true);
    return;
  }
  CaseName = chosen;
  PathParts = SplitPath(CaseName);
  DLGPUTTEXT(main, 1006, CaseName);
  CaseSaved = !CaseChanged;
  EnterFirstPage();
  ReportFileName = Trim(PathParts.Drive) + Trim(PathParts.Folder) + Trim(PathParts.Name) + ".res";
  ShownFileName = ReportFileName;
  // The Identification page stops showing the job controls.
  CaseArrives();
  const std::string shown = NameAndExtension(PathParts);
  SETSTATUSTEXT(2, "Loading Case file [" + shown + "]");
  LogWrite("------------------");
  LogWrite("Loading Case file " + Trim(CaseName));
  const bool loaded = LOADCASE(true);
  if (loaded) {
    GraphicsTable.release();
    CaseOnDisk = true;
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, "Case file [" + shown + "] loaded");
    SORT_PROJ(false);
    SOLVARIONINISAVE();
    LogWrite("- loaded -");
    TellRunRefusal(Trim(CaseName), "this case", true);
  } else {
    LogWrite(CaseLoadEndLine());
    LogWrite("------------------");
    CaseNotLoaded(chosen);
  }
  SHOW_PARAMETERS();
  if (loaded) {
    SelectTab(2);
    StartTimerProc(TimerProc::J, 10);
  }
  ShowChangedMark();
}

// "Run job" can start exactly when the job has a step.
void EnableRunJob() { DLGPUTLOGICAL(DialogTable[154], 1055, JobState.StepCount >= 1); }

bool SaveJobAs();

// Load job: the job file JOBFILE, or the one chosen in the dialog when it
// is blank. CASEOFFERED: the case was offered for saving already (a job
// chosen in the case Load dialog).
void LoadJob(D& dialog, const std::string& jobFile, bool caseOffered) {
  if (!caseOffered && !OfferCaseSave("Do you want to save the case file " + Trim(CaseName) + " before leaving?")) return;
  if (JobState.JobOpen &&
      !OfferJobSave("Do you want to save the Job file " + Trim(JobName) + " before loading another?"))
    return;
  // A cancelled dialog leaves the job (name and changed mark) as it was.
  std::string chosen = jobFile;
  if (chosen.empty()) {
    chosen = JobName;
    FIND_FILEW(MainWindow(), chosen, LoadJobTitle, LoadJobFilter);
  }
  if (Trim(chosen).empty()) return;
  (void)dialog;
  // A file read only in part does not become the job (LOADJOB keeps the job
  // before): the name, the open mark and Run job stay with that job.
  // The steps' cases pass through the case document: a job refused puts the
  // document back (LOADJOB) and the window names the case of before again.
  const std::string jobBefore = JobName;
  const std::string caseBefore = CaseName;
  JobName = chosen;
  const bool read = LOADJOB(true);
  if (!read) {
    JobName = jobBefore;
    CaseName = caseBefore;
    PathParts = SplitPath(CaseName);
    DLGPUTTEXT(MainDialog(), 1006, CaseName);
  }
  JobState.JobOpen = read || JobState.JobOpen;
  const PathPartsRecord parts = SplitPath(JobName);
  if (read) {
    JobOnDisk = true;
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, "Job file [" + NameAndExtension(parts) + "] loaded");
    SORT_PROJ(true);
    // The window starts afresh with the job, as with a loaded case: the
    // results of the case before are neither shown nor announced; the
    // Identification page shows the job controls.
    ShownFileName.clear();
    JobArrives();
    EnterFirstPage();
    SHOW_PARAMETERS();
    for (int k = 1; k <= JobState.StepCount; ++k)
      if (TellRunRefusal(Trim(JobSteps.StepCaseFiles(k)), "the case of step " + std::to_string(k))) break;
  } else {
    SHOW_PARAMETERS();  // the pages name the job that stays
    if (JobReadWasStopped())
      SETSTATUSTEXT(3, "Loading stopped");
    else
      WARN("Error loading job " + Trim(chosen) + "\rThe job is not taken: mend the file and load it again");
  }
  EnableRunJob();
}

// Save job as; false when the job was not written (cancel included).
bool SaveJobAs() {
  if (TimesEdited && JobState.StepCount >= 1) JobStepRefresh();
  if (JobSaved && !JobState.JobOpen && !JobState.JobChanged) {
    WARN("There is nothing to save");
    EnableRunJob();
    return false;
  }
  std::string chosen;
  DLGREADTEXT(DialogTable[154], 1483, chosen);
  chosen = Trim(chosen);
  SAVE_FILEW(MainWindow(), chosen, SaveJobTitle, SaveJobFilter);
  if (chosen.empty()) return false;
  JobName = chosen;
  PathPartsRecord parts = SplitPath(JobName);
  if (Trim(parts.Extension).empty()) {
    JobName += ".slj";
    parts = SplitPath(JobName);
  }
  if (SAVEJOB()) {
    DLGPUTTEXT(DialogTable[154], 1483, JobName);
    JobSaved = true;
    JobOnDisk = true;
    JobState.JobChanged = false;  // the case is not saved with the job
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, "Job file [" + NameAndExtension(parts) + "] saved");
    SORT_PROJ(true);
    EnableRunJob();
    return true;
  }
  WARN("Error saving Solvarion Job " + Trim(JobName));
  EnableRunJob();
  return false;
}

}  // namespace

void SOLVARIONJOBFILE(D& dialog, int id, int kind) {
  // Also refused until the poll has handled the outcome of the last run.
  if (kind != dlg_click || RefusedWhileRunning(kind)) return;
  // A number still being typed is judged first: a refused text saves nothing.
  if (!TakeTypedNumber()) return;
  StopRequest = false;
  switch (id) {
    case 30045: LoadJob(dialog, "", false); break;
    case 30047: LoadJob(dialog, Trim(CaseName), false); break;
    case 30046: SaveJobAs(); break;
    default: WARN("Not yet programmed");
  }
}

void SOLVARIONCASEFILE(D& dialog, int id, int kind) {
  // Also refused until the poll has handled the outcome of the last run.
  if (kind != dlg_click || RefusedWhileRunning(kind)) return;
  StopRequest = false;
  switch (id) {
    case 30022: NewCase(dialog); break;
    case 30005: SaveCaseAs(dialog); break;
    case 30002:
    case 30009: case 30010: case 30011: case 30012:
    case 30013: case 30014: case 30015: case 30016: LoadCase(dialog, id); break;
    default:
      WARN("Not yet programmed");
      ShowChangedMark();
  }
}

}  // namespace solvarion::ui
