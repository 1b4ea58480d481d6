// The File menu's case commands: New, Load, Save as and the recent entries
// (SOLVARIONCASEFILE, declared with the services).
#pragma once
#include <array>
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "app/services/settings_file.h"

namespace solvarion::ui {

// The case in memory is stored in its file (loaded or saved and not changed
// since); cleared by New.
extern bool CaseSaved;

// The job in memory is stored in its file; set by Save job as and by the
// start-up job load.
extern bool JobSaved;

// The one gate before a command replaces or leaves the case: may it be
// discarded? Asked exactly when the case is changed (CaseChanged: the "*"
// and "Case changed" show): QUESTION with Yes, No and Cancel; Yes runs SAVEAS
// (Save case as when null). True when the command may go on: nothing to
// save, No, or Yes and the case is saved now. Cancel, and a Save as that was
// cancelled or failed, stop the command with the edits kept.
bool OfferCaseSave(const std::string& question, DialogHandler saveAs = nullptr);
// The same for a changed job (JobChanged), with Save job as.
bool OfferJobSave(const std::string& question, DialogHandler saveAs = nullptr);
// Both, for the commands that end the case and the job alike (Exit, the
// start without settings file): "Do you want to save the case file NAME " +
// WHEN, then the same for the job file.
bool MayDiscardCaseAndJob(const std::string& when, DialogHandler caseSave = nullptr, DialogHandler jobSave = nullptr);

// Dialog titles and filters of the case and job commands.
inline constexpr const char* LoadCaseTitle = "Solvarion input";
inline constexpr const char* LoadCaseFilter =
    "Solvarion case (*.slc,*.dat)|*.slc;*.dat|Solvarion job (*.slj)|*.slj|Any file|*.*||";
inline constexpr const char* SaveCaseTitle = "Save Solvarion case";
inline constexpr const char* SaveCaseFilter = "Solvarion case (*.slc)|*.slc|Any file|*.*||";
inline constexpr const char* LoadJobTitle = "Solvarion job file";
inline constexpr const char* LoadJobFilter = "Solvarion Job (*.slj)|*.slj|Any file|*.*||";
inline constexpr const char* SaveJobTitle = "Save Solvarion Job";
inline constexpr const char* SaveJobFilter = "Solvarion Job (*.slj)|*.slj|Any file|*.*||";

// The recent list (PutOnTop, SORT_PROJ): app/services/settings_file.h.

}  // namespace solvarion::ui
