// The output tables of the report: species, derivatives and refreshable
// parameters at the print times.
#pragma once

namespace solvarion {

// Writes the tables; a PRINTONLY / PRINTONLY_RP count of -1 is replaced by
// the full list. Errors of TABPRINT, F or RPVALUES are left in ErrorText.
void RESULTS();

}  // namespace solvarion
