// The binding table: for every template, which registered handler answers
// which control ids (app/bindings/bindings.cpp, one table for the program).
#pragma once
#include <string>
#include <vector>

namespace solvarion::ui {

// One binding of the table: template, registered routine, control id (the
// template's own id for the dialog level) and event kind (0: the class's
// default event).
struct BoundControl {
  int templateId;
  std::string routine;
  int id;
  int kind;
};
// Every binding of the table, in its order.
std::vector<BoundControl> BoundControls();

// Binds the handlers of TEMPLATEID (loaded into DialogTable) as start-up
// does; false when any binding did not fit the template.
bool BindStartupHandlers(int templateId);

}  // namespace solvarion::ui
