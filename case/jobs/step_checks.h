// Step consistency of a job: every step's case must have the species, plot
// expressions and plot commands of step 1, in the same order, so that the
// save file of one step fits the next and the graphics tables line up.
#pragma once

namespace solvarion {

// Compare the case in memory with the job's reference lists; true when it
// conforms. FIX: make the case's list equal to the reference list instead
// (the case document only; the case is not marked changed).
bool CHECK_RNA(bool fix);
bool CHECK_PE(bool fix);
bool CHECK_PLOTS(bool fix);

// The job's reference lists taken from the case in memory.
void TakeReferenceSpecies();
void TakeReferencePlotExpressions();
void TakeReferencePlotCommands();

// Loads every step's case in order and checks it against step 1 (species
// refused, plot expressions and plot commands corrected when the user
// agrees, the corrected case then saved). True when every step conforms;
// the last step's case stays loaded.
// A step whose case the reader refuses is named with the case file and, when
// TELLREADERERROR, the reader's first error (where the reader's own lines
// were shown already, as the runner shows them, the name is enough).
bool JOB_CHECK(bool tellReaderError = true);

}  // namespace solvarion
