// Events of the value fields, check boxes, option buttons and page buttons
// of the tab pages that the dispatcher hands on: typed numbers are taken
// over while typed and judged when their field is left
// (page_number_fields.h), counts stepped with "+" and "-", times fitted to each other, rows
// switched between a number and an automatic setting, and the plot command
// kept in step with its option boxes.
#pragma once
#include "app/dialogs/dialog_layer.h"
#include "app/services/shell_state.h"

namespace solvarion::ui {

// TimesEdited (a time typed since the last switch to the Identification
// page): app/services/shell_state.h.

// One page event (dlg_click of a page control, dlg_change, dlg_selchange or
// dlg_focusout). True when it ended normally, so that the dispatcher's
// status tail follows; false when it returned early (focus given back).
bool PageFieldEvent(DialogObject& dialog, int id, int kind);

// The number field still being typed (its text not yet judged) judged now,
// as when it is left: every command that uses the case (Analyze, Run job,
// Save, Save as, the save on exit) asks first. False when its text was
// refused, or its value makes the settings refused one against another (the
// message named it): the command does nothing.
bool TakeTypedNumber();

// Every use of the pages' values (Analyze, Run job, Save, Save as, the save
// on exit) asks here first: the number being typed judged whole, the page
// in front checked as when it is left, and the settings judged by the run's
// checks of one against another. False when any refused (its message shown,
// the page of the value in front): the command does nothing.
bool PageValuesTaken();

}  // namespace solvarion::ui
