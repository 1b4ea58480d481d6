// Where the user reads the case log's lines, for the summary of a case with
// input errors: the desktop program's log file, or (the runner, which keeps
// no log file) the lines printed above the summary.
#pragma once
#include <string>

namespace solvarion {

// Installed beside the log's sink (SetCaseLog); "See the log-file" unless set.
void SetCaseLogDirections(std::string text);
const std::string& CaseLogDirections();

}  // namespace solvarion
