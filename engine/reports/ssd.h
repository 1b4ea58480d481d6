// Sums of squared deviations between plot expressions and experimental data
// files (SSD commands).
#pragma once

namespace solvarion {

// Fills SSDValues and writes the "SUM OF SQUARED DEVIATIONS" block. Errors
// in ErrorText with the command in ErrorLine.
void SSDCALC();

// Reads every data file the case names (DFn lines), summed or only drawn,
// by the rule of the sums: a line that is no reading among or after the
// readings stops the run with "ERROR READING DATA FILE: LINE n OF <file>"
// and the DF line. A file that cannot be opened is left to the commands
// that use it.
void CHECK_DATA_FILES();

}  // namespace solvarion
