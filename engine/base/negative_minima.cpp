// Storage of the negative-concentration monitor's state area.
#include "engine/base/negative_minima.h"

namespace solvarion {

NegativeMinimaArrays NegativeMinima;

void NegativeMinimaArrays::allocate(int chemicalSpecies) {
  Value.allocate(1, chemicalSpecies);
  Time.allocate(1, chemicalSpecies);
  Marked.allocate(1, chemicalSpecies);
}

void NegativeMinimaArrays::release() {
  Value.release();
  Time.release();
  Marked.release();
}

}  // namespace solvarion
