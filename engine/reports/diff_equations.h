// The printed rate equations of the chemical species (option DIFFEQ).
#pragma once

namespace solvarion {

// Appends the "DIFFERENTIAL EQUATION SYSTEM" block to the report. A line
// that overflows its LINELE + 8 characters: ErrorText
// "STRINGS TOO LONG IN PRDIFFEQ", lines written so far stay.
void PRDIFFEQ();

}  // namespace solvarion
