// The switch of the main window's tab pages: the values of the page left
// are taken over and checked, the page entered is refreshed, the main
// window's buttons and the print and save tips follow the page shown.
#pragma once
#include "app/services/shell_state.h"

class QWidget;

namespace solvarion::ui {

// CurrentTab (services.h): the tab shown, 1..15 (0 before the first switch).
// The window of the page shown (owner of boxes and redraws).
extern QWidget* ActivePage;
// The window the mouse-zoom band of the graph pages is drawn on.
extern QWidget* ZoomWindow;
// TableGraphView (the Tabular Data page shows its graph): app/services/shell_state.h.

// The switch (services.h): CHANGETABSUB(main dialog, 1011, kind).

// Enters the page the tab control shows afresh, as a switch to it does,
// without taking over the values of the page shown before (CurrentTab 0):
// its buttons, redraws and tips. For the end of a run, during which the
// switch let the tabs change untouched, and for a case that arrives.
void EnterShownPage();

// Brings the job steps in line with the present case's simulated times
// (entering the Identification page after a time was typed).
void JobStepRefresh();

}  // namespace solvarion::ui
