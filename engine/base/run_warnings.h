// Warnings of the run in progress that are no message box: each goes into
// the report where it arises and, through the run protocol, to the log of
// whoever started the run (the window's log, the runner's standard error).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace solvarion {

// Writes TEXT ("&" breaks lines) into the report and keeps it. Worker only.
void RUNWARNING(std::string_view text);
// The warnings kept since the last call, each on one line ("&" a blank);
// the run protocol calls it before a run (so every run starts with none)
// and after it.
std::vector<std::string> TakeRunWarnings();

}  // namespace solvarion
