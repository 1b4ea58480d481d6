#include "app/window/case_gate.h"

#include "app/dialogs/dialog_table.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

// Save as of the File menu's rooms (app/commands), reached by their names.
void SaveCaseAsCommand(DialogObject&, int, int) { CallHandler("SOLVARIONCASEFILE", MainDialog(), 30005, dlg_click); }
void SaveJobAsCommand(DialogObject&, int, int) { CallHandler("SOLVARIONJOBFILE", DialogTable[154], 30046, dlg_click); }

}  // namespace

bool OfferCaseSave(const std::string& question, DialogHandler saveAs) {
  // A number still being typed is judged before the question: a refused
  // text is said once and ends the command (no save is offered that would
  // refuse it again), and a value taken is an edit the question is about.
  // Values kept on the pages (a pair the run refuses) are the save's to
  // refuse: the case may still be left without saving.
  if (Services().TakeTypedNumber && !Services().TakeTypedNumber()) return false;
  // A table built or edited in the Table Editor is not yet the case's: the
  // case leaving closes the editor, so the user says first that it may go.
  if (Services().UnacceptedTable && Services().UnacceptedTable() &&
      !ASK_YN("The Table Editor holds a table that is not accepted\rDiscard it?"))
    return false;
  if (!CaseChanged) return true;
  const std::string answer = ASK_YNC(question);
  if (answer == "C") return false;
  if (answer != "Y") return true;
  (saveAs ? saveAs : SaveCaseAsCommand)(MainDialog(), 30005, dlg_click);
  // A cancelled or failed save stops the command: the edits stay in memory.
  return !CaseChanged;
}

bool OfferJobSave(const std::string& question, DialogHandler saveAs) {
  if (!JobState.JobChanged) return true;
  const std::string answer = ASK_YNC(question);
  if (answer == "C") return false;
  if (answer != "Y") return true;
  (saveAs ? saveAs : SaveJobAsCommand)(DialogTable[154], 30046, dlg_click);
  return !JobState.JobChanged;
}

bool MayDiscardCaseAndJob(const std::string& when, DialogHandler caseSave, DialogHandler jobSave) {
  return OfferCaseSave("Do you want to save the case file " + Trim(CaseName) + " " + when, caseSave) &&
         OfferJobSave("Do you want to save the job file " + Trim(JobName) + " " + when, jobSave);
}

}  // namespace solvarion::ui
