// Sums of squared deviations between plot expressions and experimental data
// files (SSD commands).
#pragma once

namespace solvarion {

// Fills SSDValues and writes the "SUM OF SQUARED DEVIATIONS" block. Errors
// in ErrorText with the command in ErrorLine.
void SSDCALC();
// The SSD commands resolved as SSDCALC resolves them (their data file and
// plot expression must be there), before any integration: the first that
// is not, in ErrorText with the command in ErrorLine.
void CheckSSDCommands();

}  // namespace solvarion
