// The commands' handlers: the dispatcher and the case and job file commands.
#include "app/commands/registration.h"

#include "app/shell/registry.h"
#include "app/shell/services.h"

namespace solvarion::ui {

void RegisterCommands() {
  RegisterHandler("SOLVARIONAPPLY", SOLVARIONAPPLY);
  RegisterHandler("SOLVARIONCASEFILE", SOLVARIONCASEFILE);
  RegisterHandler("SOLVARIONJOBFILE", SOLVARIONJOBFILE);
}

}  // namespace solvarion::ui
