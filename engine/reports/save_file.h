// The restart save file: key numbers, final concentrations as "CON(" lines
// and the isotope block brought to the end of the run.
#pragma once

namespace solvarion {

// Writes the save file on channel SAVE_CHANNEL (opened by the run driver).
// A write that fails: ErrorText "SAVE FILE COULD NOT BE WRITTEN".
void ENDSAV();
// Writes the case's isotope block (case file on channel INPUT) with the
// activities and dose values at the end of the run.
void ISOSAVE();

}  // namespace solvarion
