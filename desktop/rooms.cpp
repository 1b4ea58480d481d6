// The program's rooms, each registered once: the shell calls RegisterRooms
// before it binds the templates' handlers. A new room adds its line here.
#include "app/commands/registration.h"
#include "app/services/registry.h"
#include "app/viewer/registration.h"
#include "editors/registration.h"
#include "graphics/registration.h"
#include "runs/registration.h"
#include "tables/registration.h"

namespace solvarion::ui {

void RegisterRooms() {
  RegisterShell();
  RegisterCommands();
  RegisterViewer();
  RegisterRuns();
  RegisterEditors();
  RegisterGraphics();
  RegisterTables();
}

}  // namespace solvarion::ui
