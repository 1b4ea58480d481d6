// The job controls of the Identification page (JOB_CONTROL): New job, add,
// copy, insert, edit and remove steps, and the job cycles.
#include <QWidget>

#include <filesystem>
#include <system_error>

#include "app/commands/case_commands.h"
#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/commands/page_events.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/arrival.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "case/case_document.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
#include "case/jobs/step_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/user_files.h"
#include "runs/job_commands.h"

namespace solvarion::ui {

namespace {

DialogObject& Page() { return DialogTable[154]; }

std::string NameAndExtension(const std::string& path) {
  const PathPartsRecord p = SplitPath(path);
  return Trim(p.Name) + Trim(p.Extension);
}

// Save case as, as the menu command does it.
void SaveCaseAs() { SOLVARIONCASEFILE(MainDialog(), 30005, dlg_click); }

// The offer to save a loaded, changed case before a step action loads
// another; false when the action is to stop (Cancel, or no save done).
bool OfferStepCaseSave(const std::string& question) {
  return OfferCaseSave("Do you want to save the case file " + Trim(CaseName) + question);
}

// Loads PATH as the present case; the document's flags follow the load and
// a case without a restart save file is switched to write one (the job
// chains its steps through them).
// The step's case comes in as the job's present case: the window forgets
// the case before (its results, its modeless windows).
bool ReadStepCase(const std::string& path) {
  JobArrives();
  CaseName = path;
  CaseLoaded = LOADCASE(true);
  return CaseLoaded;
}

bool LoadStepCase(const std::string& path) {
  ReadStepCase(path);
  CaseChanged = !CaseLoaded;
  if (!RunParameters.SAVE) {
    RunParameters.SAVE = true;
    CaseChanged = true;
  }
  return CaseLoaded;
}

double CaseDuration() { return RunParameters.TEND - RunParameters.TSTART; }

// Where the step dialogs open: the selected step's case, else the last one's.
std::string StepFolderFile() {
  const int k = JobState.SelectedStep >= 1 && JobState.SelectedStep <= JobState.StepCount ? JobState.SelectedStep
                                                                                            : JobState.StepCount;
  return k >= 1 ? Trim(JobSteps.StepCaseFiles(k)) : Trim(CaseName);
}

void EnableButtons() {
  int row = 0;
  DLGREADINT(Page(), 1479, row, dlg_current);
  const bool selected = row > 1;
  for (int id : {1054, 1050, 1049, 1047}) DLGPUTLOGICAL(Page(), id, selected, dlg_enabled);
  DLGPUTLOGICAL(Page(), 1055, JobState.StepCount > 0, dlg_enabled);
}

void NewJob() {
  DialogObject& main = MainDialog();
  // A refused page value ends the command before any question.
  if (!PageValuesTaken()) return;
  if (JobState.JobOpen &&
      !OfferJobSave("Do you want to save the present Job file " + Trim(JobName) + " before loading another?"))
    return;
  bool usePresent = false;
  if (CaseLoaded) {
    const std::string a = ASK_YNC("Do you want to use the present case file " + Trim(CaseName) + " as first step?");
    if (a == "C") return;
    usePresent = a == "Y";
    if (CaseChanged) SaveCaseAs();
    // The Save as was cancelled: one more offer; a Yes whose save does not
    // happen either stops New job with the edits kept.
    if (!OfferCaseSave("Do you want to save the present case file " + Trim(CaseName) + "?")) return;
  }
  if (!usePresent) {
    std::string file = Trim(CaseName);
    FIND_FILEW(MainWindow(), file, "Solvarion input for first step", JobCaseFilter);
    if (Trim(file).empty()) return;
    CaseName = Trim(file);
  }
  JobState.JobCycles = 1;
  JobState.JobIdLineCount = 0;  // no description of the job read before
  JobState.JobChanged = true;
  const PathPartsRecord p = SplitPath(CaseName);
  // Named after the first case but never as it: a job's report and
  // graphics table (JOB.res, JOB.tbl) would be the case's own.
  JobName = Trim(p.Drive) + Trim(p.Folder) + Trim(p.Name) + "-job.slj";
  // The window starts afresh with the new job.
  JobArrives();
  LogWrite("------------------");
  LogWrite("Loading Case file " + Trim(CaseName));
  CaseLoaded = LOADCASE(true);
  if (CaseLoaded) {
    SETSTATUSTEXT(1, "Ready for Analysis");
    SETSTATUSTEXT(2, "Case file [" + NameAndExtension(CaseName) + "] loaded");
    LogWrite("- ok -");
    CaseSaved = true;
    DLGPUTTEXT(main, 1006, CaseName);
    TakeReferenceSpecies();
    TakeReferencePlotExpressions();
  } else if (!InputErrorsFound) {
    if (!CaseReadWasStopped()) WARN("Error loading Case file " + Trim(CaseName));
    LogWrite(CaseLoadEndLine());
    if (Trim(Settings.RecentCases[1]) == Trim(CaseName)) Settings.RecentCases[1].clear();
    CaseName = "Untitled";
    SORT_PROJ(false);
    SETSTATUSTEXT(2, "Empty case");
    DLGPUTTEXT(main, 1006, "Untitled");
  }
  if (!RunParameters.SAVE) {
    RunParameters.SAVE = true;
    CaseChanged = true;
    CaseSaved = false;
  } else {
    CaseChanged = false;
    CaseSaved = CaseLoaded;
  }
  DLGPUTTEXT(Page(), 1483, JobName);
  JobState.StepCapacity = 0;
  JobState.StepCount = 0;
  ENSURE_JOBS(1);
  JobState.StepCount = 1;
  JobSteps.StepStartTimes(1) = RunParameters.TSTART;  // the job starts where its case starts
  JobSteps.StepDurations(1) = CaseDuration();
  JobSteps.StepCaseFiles(1) = CaseName;
  ChainStartTimes();
  JobState.JobChanged = true;
  if (!JobState.JobMode) {
    JobState.JobMode = true;
    RESIZING();
  }
  SelectTab(1);
  JobState.JobOpen = true;
  SHOW_PARAMETERS();
}

// The checks of a step to add against step 1: the first difference refuses
// the step.
bool StepAccepted(const std::string& name) {
  if (!CHECK_RNA(false)) {
    WARN("The list of species differs from the species in a previous case\rIt must be corrected for the case file " +
         name + " to be accepted");
    return false;
  }
  if (!CHECK_PE(false)) {
    WARN("The plotexpressions differ from those in a previous case\rIt must be corrected for the case file " + name +
         " to be accepted");
    return false;
  }
  if (!CHECK_PLOTS(false)) {
    WARN("The plotcommands differ from those in the first case\rIt must be corrected in the case file " + name +
         " to be accepted");
    return false;
  }
  return true;
}

// Writes the copy a new step names (CaseName), so that the job can run it;
// an existing file is replaced only when the user agrees. False when the
// copy was not written.
bool SaveStepCopy() {
  if (!PageValuesTaken()) return false;
  const std::string path = Trim(CaseName);
  std::error_code ec;
  if (std::filesystem::exists(path, ec) && !ASK_NY(path + " already exists.\rDo you want to replace it?")) return false;
  if (!SAVECASE(path)) {
    WARN(WithWriteFailure("Error saving Solvarion Case " + path));
    return false;
  }
  CaseChanged = false;
  CaseSaved = true;
  CaseOnDisk = true;
  return true;
}

void AddStep(bool copy) {
  if (copy && JobState.SelectedStep < 1) return;
  if (!OfferStepCaseSave(" before creating next step?")) return;
  if (JobState.StepCount == 1 && JobState.RefPlotCommandCount == 0 && RunParameters.PlotCommandCount > 0)
    TakeReferencePlotCommands();
  const PathPartsRecord job = SplitPath(JobName);
  JobState.JobBaseName = Trim(job.Name);
  const int n = JobState.StepCount + 1;
  const std::string proposed =
      Trim(job.Drive) + Trim(job.Folder) + JobState.JobBaseName + "_" + std::to_string(n) + ".slc";
  double duration = 0.0;
  if (!copy) {
    std::string file = StepFolderFile();
    FIND_FILEW(Page().window(), file, "Solvarion case for next job step", JobCaseFilter);
    if (Trim(file).empty()) return;
    // A case with an input error has had its message; its species are not
    // what the case says, so it is not compared with the job's.
    if (!LoadStepCase(Trim(file))) {
      SHOW_PARAMETERS();
      return;
    }
  } else {
    const std::string selected = Trim(JobSteps.StepCaseFiles(JobState.SelectedStep));
    if (selected != Trim(CaseName)) {
      if (!OfferStepCaseSave(" before loading the selected?")) return;
      if (!ReadStepCase(selected)) {
        SHOW_PARAMETERS();
        return;
      }
    }
    // The copy becomes the present case under its own name.
    CaseName = proposed;
    CaseChanged = true;
    CaseSaved = false;
    RunParameters.SAVE = true;
  }
  // A step lasts as long as its own case (for a copy: the copied case).
  duration = CaseDuration();
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  SETSTATUSTEXT(2, "Case file [" + NameAndExtension(CaseName) + "] added to list");
  JobState.JobChanged = true;
  // A copy is written before it becomes a step: a step names a file.
  if (StepAccepted(NameAndExtension(CaseName)) && (!copy || SaveStepCopy())) InsertJobStep(n, CaseName, duration);
  SHOW_PARAMETERS();
}

void InsertStep() {
  if (!OfferStepCaseSave(" before creating next step?")) return;
  JobState.JobBaseName = Trim(SplitPath(JobName).Name);
  const int at = JobState.SelectedStep;
  if (at < 1 || at > JobState.StepCount) return;
  std::string file = StepFolderFile();
  FIND_FILEW(Page().window(), file, "Solvarion case to insert before the selected job step", JobCaseFilter);
  if (Trim(file).empty()) return;
  if (!LoadStepCase(Trim(file))) {  // its input error has been told
    SHOW_PARAMETERS();
    return;
  }
  const std::string name = NameAndExtension(CaseName);
  // Other species cannot be made to fit: refused as Add refuses them.
  if (!CHECK_RNA(false)) {
    WARN("The list of species differs from the species in a previous case\rIt must be corrected for the case file " +
         name + " to be accepted");
    SHOW_PARAMETERS();
    return;
  }
  struct Check {
    bool (*check)(bool);
    const char* text;
  };
  for (const Check& c : {Check{CHECK_PE, "The plotexpressions differ from those in the first case"},
                         Check{CHECK_PLOTS, "The plotcommands differ from those in the first case"}}) {
    if (c.check(false)) continue;
    if (!ASK_YN(std::string(c.text) + "\rShall I correct the case file " + name)) {
      WARN("The case is not accepted");
      SHOW_PARAMETERS();
      return;
    }
    c.check(true);
  }
  InsertJobStep(at, CaseName, CaseDuration());
  SHOW_PARAMETERS();
}

void EditStep() {
  const int k = JobState.SelectedStep;
  if (k < 1 || k > JobState.StepCount) return;
  const std::string selected = Trim(JobSteps.StepCaseFiles(k));
  if (selected != Trim(CaseName)) {
    if (!OfferStepCaseSave(" before loading the selected?")) return;
    CaseChanged = !ReadStepCase(selected);
  }
  DLGPUTTEXT(MainDialog(), 1006, CaseName);
  JobState.JobChanged = true;
  if (CaseLoaded) SETSTATUSTEXT(2, "Case file [" + NameAndExtension(CaseName) + "] loaded");
  SelectTab(4);
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  SHOW_PARAMETERS();
}

void RemoveStep() {
  const int k = JobState.SelectedStep;
  if (k < 1 || k > JobState.StepCount) return;
  RemoveJobStep(k);
  SHOW_PARAMETERS();
}

}  // namespace

void JOB_CONTROL(D& dialog, int id, int kind) {
  // A click while a run or a job is busy is told so; nothing else acts
  // during a run.
  if ((kind == dlg_click || RunActive) && RefusedWhileRunning(kind)) return;
  InstallJobWindow();
  if (&dialog == &Page()) {
    int row = 0;
    DLGREADINT(dialog, 1479, row, dlg_current);
    JobState.SelectedStep = row - 1;
  }
  if (kind == dlg_click && id == 1046) {
    NewJob();
  } else if (kind == dlg_click && (id == 1056 || id == 1047)) {
    AddStep(id == 1047);
  } else if (kind == dlg_click && id == 1054) {
    InsertStep();
  } else if ((kind == dlg_click && id == 1049) || (kind == dlg_doubleclick && id == 1479)) {
    EditStep();
    return;  // another page is shown now
  } else if (kind == dlg_click && id == 1050) {
    RemoveStep();
  } else if ((kind == dlg_change || kind == dlg_click) && id == 1485) {
    int cycles = JobState.JobCycles;
    DLGREADINT(dialog, 1485, cycles, dlg_position);
    JobState.JobCycles = std::max(cycles, 1);
    JobState.JobChanged = true;
  }
  EnableButtons();
}

}  // namespace solvarion::ui
