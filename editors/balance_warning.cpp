// The warning Go shows before running an unbalanced reaction system (178):
// analyse, read the help, continue (only when the case allows unbalanced
// systems with UNBAL) or leave without a run.
#include "app/services/services.h"
#include "app/window/shell.h"
#include "editors/balance_analyzer.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {
constexpr int Warning = 178;
constexpr int Help = 180;
constexpr int ReactionPage = 105;
enum ExitCode : int { Continue = 1, Exit = 2, Analyze = 3, ShowHelp = 4 };
}  // namespace

void BALANCE_HANDLER(bool& stop, bool) {
  stop = false;
  for (;;) {
    const int code = DLGMODAL(DialogTable[Warning], MainWindow());
    switch (code) {
      case Analyze:
        BALANCE_ANALYSIS();
        break;
      case ShowHelp:
        BALANCE_HELP(DialogTable[Help]);
        break;
      case Continue:
        return;
      case Exit: {
        stop = true;
        SelectTab(TabOf(ReactionPage));
        CurrentTab = 0;  // so that the page change is carried out in full
        CHANGETABSUB(MainDialog(), 1011, dlg_click);
        return;
      }
      default:
        // No answer from the user (the warning could not be shown): the
        // unbalanced system is not run unasked.
        WARN(code < 0 ? "The reaction system is not balanced." : "Not yet programmed");
        stop = true;
        return;
    }
  }
}

void REACTION_WARNING_SETUP(DialogObject& dialog, int, int kind) {
  if (kind != dlg_opened) return;
  const bool unbal = RunParameters.UNBAL;
  DLGPUTLOGICAL(dialog, Continue, unbal, dlg_enabled);
  DLGPUTTEXT(dialog, 1519,
             unbal ? "If you continue with an unbalanced system, it may be unstable."
                   : "Continuing with an unbalanced system is disabled.");
}

}  // namespace solvarion::ui
