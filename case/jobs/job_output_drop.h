// The removal of a job's set-aside outputs, done by a detached process of
// its own: a job of thousands of runs sets aside thousands of files, and
// their removal (the file system frees each file's blocks) takes seconds
// that neither a stop nor the program's end waits for. Called by
// job_outputs.cpp alone (and its tests).
#pragma once
#include <string>
#include <vector>

namespace solvarion {

// Removes FILES, then MARK (the note that says they are to be removed), in
// a detached process; at once here when none can be started.
void DropInTheBackground(const std::vector<std::string>& files, const std::string& mark);

// Waits until the removal started last has ended (a job of the same process
// sets aside files under the same names next).
void AwaitBackgroundDrop();

// For tests: the removal started next first reads a byte from HOLD (-1:
// none), the test's latch.
void HoldNextBackgroundDrop(int hold);

}  // namespace solvarion
