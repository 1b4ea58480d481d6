/*
 * Decides which commands still reach a window behind a modal dialog: the installed gate lets two
 * kinds through and answers the others with a line in status part 3.
 */
#include "app/window/blocked_commands.h"

#include <QWidget>

#include <string>

#include "app/dialogs/click_gate.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/window/status_toolbar.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

bool PassesModalDialog(DialogObject& dialog, int id, QWidget* modal) {
  if (&dialog == &MainDialog() && id == 2) return true;
  if (&dialog == &ProgressDialog()) return true;
  // Characters outside Latin-1 become question marks here; a dialog without a title gets the
  // general wording.
  const std::string title = modal->windowTitle().toLatin1().toStdString();
  SETSTATUSTEXT(3, title.empty() ? std::string("Please close the open dialog first")
                                 : "Please close \"" + title + "\" first");
  KeepStatusWord(3);
  return false;
}

}  // namespace

void RefuseCommandsPastModalDialogs() { SetBlockedClickGate(PassesModalDialog); }

}  // namespace solvarion::ui
