// A scroll bar that moves a window over a whole (the x range of a graph):
// its page step is the window's width and its position runs from 0 to the
// whole less the window, so the window never passes the end of the whole.
#pragma once
#include "app/dialogs/dialog_layer.h"

namespace solvarion::ui {

// Sets scroll bar ID of DIALOG to a window of PAGE (at least 1) at POSITION
// (held between 0 and TOTAL - PAGE) over 0..TOTAL; returns the position set.
int PutScrollWindow(DialogObject& dialog, int id, int total, int page, int position);

}  // namespace solvarion::ui
