// The negative-concentration monitor's state area: created by the case
// reader, filled by the right-hand side, reported by the run driver.
#pragma once
#include "engine/base/arrays.h"

namespace solvarion {

// Per chemical species (1:ChemicalSpeciesCount) the most negative value seen
// and its time. The case reader creates it for every case with allocate();
// only NEGMONIT changes it (and only with NEGTEST). The overall minimum lives in
// RunParameters.NegativeMinimum / NegativeMinimumTime / NegativeMinimumSpecies.
struct NegativeMinimaArrays {
  Array1<double> Value;          // most negative concentration, 0.0 = none
  Array1<double> Time;           // simulation time of it
  Array1<unsigned char> Marked;  // 1 once the species has gone negative
  void allocate(int chemicalSpecies);  // all zero
  void release();
  bool allocated() const { return Value.allocated(); }
};
extern NegativeMinimaArrays NegativeMinima;

}  // namespace solvarion
