// The ODE solver's message writer (on/off flag and output channel), and the
// unit roundoff the solver works with.
#pragma once
#include <string_view>

namespace solvarion {

struct SolverMessageSettingsRecord {
  int messageFlag = 1;  // 1: messages are written; 0: suppressed
  int messageUnit = 6;  // channel number (the integration sets DLSODA_MESSAGE)
};
extern SolverMessageSettingsRecord SolverMessageSettings;

// Writes " " + the first min(NMES,60) characters of MSG, then NI (0..2)
// integer values and NR (0..2) real values on their own lines. LEVEL 2 is a
// fatal message; the solver returns after it all the same.
void XERRWD(std::string_view MSG, int NMES, int LEVEL, int NI, int I1, int I2, int NR, double R1, double R2);
void XSETF(int MFLAG);   // 0 or 1, other values ignored
void XSETUN(int LUN);    // positive unit, other values ignored

// Unit roundoff: 2.22044604925031E-16.
double DUMACH();

}  // namespace solvarion
