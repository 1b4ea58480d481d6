// The command dispatcher of the main window's menu, its buttons, the Stop
// button of the progress dialog and the value fields of the tab pages: the
// run guard, the show commands of the Text Output page, the log commands,
// page setup, toggles, window font size, About and the exit command.
#pragma once
#include <functional>
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "app/services/shell_state.h"

namespace solvarion::ui {

// The title of the file shown (TitleText) and whether it offers "Edit text"
// (ShownTextEditable): app/services/shell_state.h; titles are made with
// LONG_TITLE (app/viewer/report_viewer.h).

// The run guard of a command that may not act while a run or a job is busy
// (RunBusy: also until its end is handled): true when it is, and a click or
// a change is then told so ("Please wait: a simulation is running"), never
// left without a word.
bool RefusedWhileRunning(int kind);

// The dispatcher: run guard, then page-field events or click commands.
void SOLVARIONAPPLY_SUB(DialogObject& dialog, int id, int kind);

// The exit command (30001, close box 2): save questions, fonts, settings,
// log, end of the main dialog. False when the program goes on (answer "C",
// or a save that was cancelled or failed).
bool ExitCommand(DialogObject& dialog);
// The close box given for a stop signal (TERM, HUP, INT): no user at the
// screen answers whether to stop the work, so a run, a job or a job's start
// is stopped as Stop stops it, a load or a check as Exit stops it; the close
// then goes on as the close box with nothing running (a changed case or job
// offered for saving). DONE is called once that close is over, told whether
// the program ends (ENDING) or the user kept it.
void CloseForStopSignal(std::function<void(bool ending)> done);
// The "save as" commands the exit command calls for a changed case (30005)
// and job (30046); null restores SOLVARIONCASEFILE and SOLVARIONJOBFILE.
void SetExitSaveCommands(DialogHandler caseSave, DialogHandler jobSave);

// The end of every command and field event that ends normally: "Case
// changed" and "Case file   *" while the case differs from its file.
void StatusTail();

}  // namespace solvarion::ui
