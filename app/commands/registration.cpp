// The commands' handlers and services: the dispatcher, the tab switch, the
// case and job file commands, the accelerator keys and the exit command.
#include "app/commands/registration.h"

#include "app/commands/accelerators.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/window/shell.h"

namespace solvarion::ui {

void RegisterCommands() {
  RegisterHandler("SOLVARIONAPPLY", SOLVARIONAPPLY);
  RegisterHandler("SOLVARIONCASEFILE", SOLVARIONCASEFILE);
  RegisterHandler("SOLVARIONJOBFILE", SOLVARIONJOBFILE);
  RegisterHandler("CHANGETABSUB", CHANGETABSUB);
  Services().ACCELCHAR = AccelCharPressed;
  Services().EXITCOMMAND = [] { return ExitCommand(MainDialog()); };
  Services().TakeTypedNumber = TakeTypedNumber;
}

}  // namespace solvarion::ui
