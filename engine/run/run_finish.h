// What the run commands add to the files of a completed run once the worker
// has closed the report: the report's end line and the sums of squared
// deviations at the end of the graphics table. Shared by the headless
// runner and the desktop program's poll of a run.
#pragma once
#include <string>

namespace solvarion {

// Appends "----------------- End of Chem ------------------------" to the
// report. False when the report could not be opened or written.
bool AppendReportEndLine(const std::string& reportPath);

// Appends the SSD header and one line per SSD command with its value to the
// graphics table TABLEPATH, when the case has SSD commands and SSDValues
// holds their values. The table must exist; when it cannot be opened the
// warning "Error opening SSD file" is shown and nothing is appended.
// True when nothing had to be written or all was written.
bool AppendSSDLines(const std::string& tablePath);

}  // namespace solvarion
