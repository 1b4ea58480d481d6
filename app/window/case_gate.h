// The one gate before the case or the job in memory is replaced, read again
// or left: may it be discarded? Every way out asks here first, whichever
// room it comes from (the menu's commands, the file watch, the editors of
// the case text, the job's step actions); the window's arrival
// (app/window/arrival.h) follows once something else came in.
#pragma once
#include <string>

#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// Asked first, whatever the case: a table the Table Editor holds and the
// user has not accepted goes with the case ("Discard it?", No stops the
// command). Then, exactly when the case is changed (CaseChanged: the "*"
// and "Case changed" show): QUESTION with Yes, No and Cancel; Yes runs
// SAVEAS (Save case as when null). True when the command may go on: nothing
// to save, No, or Yes and the case is saved now. Cancel, and a Save as that
// was cancelled or failed, stop the command with the edits kept.
bool OfferCaseSave(const std::string& question, DialogHandler saveAs = nullptr);
// The same for a changed job (JobChanged), with Save job as.
bool OfferJobSave(const std::string& question, DialogHandler saveAs = nullptr);
// Both, for the commands that end the case and the job alike (Exit, the
// start without settings file): "Do you want to save the case file NAME " +
// WHEN, then the same for the job file.
bool MayDiscardCaseAndJob(const std::string& when, DialogHandler caseSave = nullptr, DialogHandler jobSave = nullptr);

}  // namespace solvarion::ui
