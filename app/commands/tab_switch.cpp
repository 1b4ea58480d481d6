// The tab switch of the main window.
#include "app/commands/tab_switch.h"

#include <QWidget>

#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/row_buttons.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

QWidget* ActivePage = nullptr;
QWidget* ZoomWindow = nullptr;

namespace {

// The page template bound to tab TAB of the tab control.
int PageOfTab(int tab) {
  int page = 0;
  if (DLGREADINT(MainDialog(), 1011, page, tab) && page != 0) return page;
  return tab >= 1 && tab <= 15 ? PageTemplates[static_cast<std::size_t>(tab - 1)] : 0;
}

void Show(DialogObject& d, int id, bool visible) { DLGPUTLOGICAL(d, id, visible, dlg_visible); }

// What entering PAGE does; false for a page the switch does not know.
bool EnterPage(int page) {
  DialogObject& main = MainDialog();
  switch (page) {
    case 154:
      if (TimesEdited && JobState.StepCount >= 1) JobStepRefresh();
      return true;
    case 105:
      StartTimerProc(TimerProc::F, 100);
      CallHandler("REACTIONS_EDITOR", DialogTable[105], 1012, dlg_selchange);
      Show(main, 1073, true);
      return true;
    case 109: case 117: case 141: case 118: case 137:
      return true;
    case 111: {
      DialogObject& p = DialogTable[111];
      DLGSETREAL8(p, 1026, "(es12.5)", RunParameters.HMAX);
      Show(p, 1043, RunParameters.HMAX != 0.0);
      return true;
    }
    case 107:
      if (ShownTextEditable) {
        Show(main, 1039, true);
        DLGPUTLOGICAL(main, 1039, true, dlg_enabled);
      }
      return true;
    case 143:
      CallHandler("PLOTEXPRESSION_EDITOR", DialogTable[143], 1063, dlg_selchange);
      StartTimerProc(TimerProc::P, 100);
      return true;
    case 112: StartTimerProc(TimerProc::G, 10); return true;
    case 142: StartTimerProc(TimerProc::E, 10); return true;
    case 138:
      StartTimerProc(TimerProc::R, 100);  // the redraw sets Save Formula
      return true;
    case 140: {
      TOOLBARTIPTEXT(9, "Print graph (CTRL+P)");
      TOOLBARTIPTEXT(10, "Save graph (CTRL+S)");
      bool graph = false;
      DLGREADLOGICAL(DialogTable[140], 1502, graph);
      TableGraphView = graph;
      if (TableGraphView) StartTimerProc(TimerProc::A, 10);
      return true;
    }
    case 106:
      CallHandler("G_VALUES_EDITOR", DialogTable[106], 1018, dlg_selchange);
      return true;
    default:
      return false;
  }
}

}  // namespace

void CHANGETABSUB(DialogObject& dialog, int id, int kind) {
  DialogObject& main = MainDialog();
  int next = 0;
  DLGREADINT(main, 1011, next, dlg_current);
  HideOtherPagesButtons(next);
  // During a run the page changes, but no value is taken over or refreshed.
  if (RunActive) return;
  if (next == TabOf(112)) {
    TOOLBARTIPTEXT(9, "Print graph (CTRL+P)");
    TOOLBARTIPTEXT(10, "Save graph (CTRL+S)");
  } else {
    TOOLBARTIPTEXT(9, "Print last result (CTRL+P)");
    TOOLBARTIPTEXT(10, Trim(SaveButtonTip).empty() ? std::string("Nothing to save") : SaveButtonTip);
  }
  if (next == CurrentTab) return;
  const int left = CurrentTab;
  // A number still being typed on the page left is judged whole first.
  if (!TakeTypedNumber()) next = left;
  else SAVEPARAM(left, next);
  if (next == left) {
    // The page left keeps invalid values: it stays in front.
    int shown = 0;
    DLGREADINT(main, 1011, shown, dlg_current);
    if (shown != left) SelectTab(left);
    return;
  }
  const int page = PageOfTab(next);
  // The reaction or exchange line still to be highlighted is a line of the
  // page left: the other list must not select its position.
  ListSelections.ReactionOrExchange = 0;
  DLGPUTLOGICAL(main, 1039, false, dlg_enabled);
  for (int button : {1039, 1537, 1152, 1153, 1073}) Show(main, button, false);
  if (DialogObject* p = DialogTable.find(page)) ActivePage = p->window();
  if (!EnterPage(page)) WARN("Missing Tab Control");
  CurrentTab = next;
  ZoomWindow = MainWindow();
}

void EnterShownPage() {
  CurrentTab = 0;
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
}

void JobStepRefresh() {
  UpdateStepDurations(CaseName, RunParameters.TEND - RunParameters.TSTART);
  TimesEdited = false;
  SHOW_PARAMETERS();
}

}  // namespace solvarion::ui
