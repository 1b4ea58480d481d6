// The viewer's handlers: scrolling and search of the report, the editors.
#include "app/viewer/registration.h"

#include "app/services/registry.h"
#include "app/services/services.h"

namespace solvarion::ui {

void RegisterViewer() {
  RegisterHandler("SCROLL_RESULT", SCROLL_RESULT);
  RegisterHandler("SEARCH_RESULT", SEARCH_RESULT);
  RegisterHandler("HELP", HELP);
  RegisterHandler("HELP_SELECT_EDITOR", HELP_SELECT_EDITOR);
  RegisterHandler("INIT_SELECT_EDITOR", INIT_SELECT_EDITOR);
  RegisterHandler("FIND_EDITOR", FIND_EDITOR);
  RegisterHandler("TEXT_LIMIT", TEXT_LIMIT);
}

}  // namespace solvarion::ui
