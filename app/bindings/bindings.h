// The binding table: for every template, which registered handler answers
// which control ids (app/bindings/bindings.cpp, one table for the program).
#pragma once

namespace solvarion::ui {

// Binds the handlers of TEMPLATEID (loaded into DialogTable) as start-up
// does; false when any binding did not fit the template.
bool BindStartupHandlers(int templateId);

}  // namespace solvarion::ui
