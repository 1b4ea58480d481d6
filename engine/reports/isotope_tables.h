// The isotope tables of the report: accumulated doses, dose rates, selected
// dose rates and (DECAYPRINT) activities and amounts on an even time grid,
// all from the closed-form decay chains.
#pragma once
#include "engine/base/arrays.h"
#include "engine/input/isotope_reader.h"  // InitialActivities

namespace solvarion {

// With SAVE: activity of every isotope at the end of the run (TEND), set by
// ISORESUL together with InitialActivities (activity at t = 0) for the
// save file's isotope block. Released by ReleaseIsotopeResults.
extern Array1<double> FinalActivities;

// Writes the tables to the report. Sets no error.
void ISORESUL();
// Releases FinalActivities (InitialActivities belongs to the reader).
void ReleaseIsotopeResults();

}  // namespace solvarion
