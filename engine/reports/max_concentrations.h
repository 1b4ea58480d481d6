// The "MAXIMUM CONCENTRATIONS" block (MAXCON species).
#pragma once

namespace solvarion {

// Appends the block; a failed refinement ends it with MAXTRI's message.
void MAXICONC();
// Maximum of the parabola through (T(0..2), Y(0..2)) when it lies strictly
// inside and above the three points, else the largest point. Times not
// strictly increasing: ErrorText "UNEXPECTED ERROR IN SUBROUTINE MAXTRI",
// TMAX and YMAX unchanged.
void MAXTRI(const double T[3], const double Y[3], double& TMAX, double& YMAX);

}  // namespace solvarion
