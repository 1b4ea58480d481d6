// Opening the engine's files by channel number, under the names derived from
// the case file (report stages, the integration and the run driver use it).
#pragma once

namespace solvarion {

// Opens channel UNIT (SAVE_CHANNEL, PLOT_TABLE, INPUT, DLSODA_MESSAGE or
// EXPERIMENTAL) under its file name. On failure fills ErrorText:
// "<name> FILE COULD NOT BE OPENED (ERROR CODE =<code>)".
void OPENCH(int unit);

}  // namespace solvarion
