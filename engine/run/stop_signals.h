// Ctrl-C, SIGTERM and SIGHUP for a program without a window (the headless
// runner): the first asks the run to stop the way the Stop button does, so
// its report gets its error block; a second ends the program at once,
// leaving no temporary file beside the results and every finished result
// file as it was.
#pragma once

namespace solvarion {

// Installs the handler for SIGINT, SIGTERM and SIGHUP and unblocks them (a
// parent that blocked them before the start loses no early stop).
void InstallStopSignals();

}  // namespace solvarion
