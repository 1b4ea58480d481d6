// The commands room's registration routine, called once by the shell at start-up.
#pragma once

namespace solvarion::ui {

// Registers the room's dialog handlers and services (app/services/registry.h).
void RegisterCommands();

}  // namespace solvarion::ui
