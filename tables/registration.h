// The tabular data room's registration routine, called once by the shell at start-up.
#pragma once

namespace solvarion::ui {

// Registers the room's dialog handlers and services (app/services/registry.h).
void RegisterTables();

}  // namespace solvarion::ui
