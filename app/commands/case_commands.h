// The File menu's case commands: New, Load, Save as and the recent entries
// (SOLVARIONCASEFILE, declared with the services).
#pragma once
#include <array>
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "app/services/settings_file.h"
#include "app/window/case_gate.h"

namespace solvarion::ui {

// The case in memory is stored in its file (loaded or saved and not changed
// since); cleared by New.
extern bool CaseSaved;

// The job in memory is stored in its file; set by Save job as and by the
// start-up job load.
extern bool JobSaved;

// The gate before a command replaces or leaves the case or the job
// (OfferCaseSave, OfferJobSave, MayDiscardCaseAndJob): app/window/case_gate.h.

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
