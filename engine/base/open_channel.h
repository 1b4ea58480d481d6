// Opening the engine's files by channel number, under the names derived from
// the case file (report stages, the integration and the run driver use it).
#pragma once
#include <string>

namespace solvarion {

// Opens channel UNIT (SAVE_CHANNEL, PLOT_TABLE, INPUT, DLSODA_MESSAGE or
// EXPERIMENTAL) under its file name. On failure fills ErrorText:
// "<name> FILE COULD NOT BE OPENED (ERROR CODE =<code>)".
void OPENCH(int unit);

// The file the run's output channel UNIT (PLOT_TABLE or SAVE_CHANNEL) is
// written to, as OPENCH names it; blank when the run writes none (a case
// without plot expressions, without SAVE).
std::string RunOutputFile(int unit);

}  // namespace solvarion
