// Sums of squared deviations between plot expressions and experimental data
// files (SSD commands).
#pragma once

namespace solvarion {

// Fills SSDValues and writes the "SUM OF SQUARED DEVIATIONS" block. Errors
// in ErrorText with the command in ErrorLine.
void SSDCALC();

}  // namespace solvarion
