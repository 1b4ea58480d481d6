// Sums of squared deviations between plot expressions and experimental data
// files (SSD commands).
#pragma once
#include <vector>

namespace solvarion {

// Fills SSDValues and writes the "SUM OF SQUARED DEVIATIONS" block. Errors
// in ErrorText with the command in ErrorLine.
void SSDCALC();

// The times of the readings of every data file an SSD command names, for
// the integration to sample the solution there (SolutionSamples). A file
// that cannot be read adds nothing: SSDCALC reports it.
std::vector<double> SSDReadingTimes();

}  // namespace solvarion
