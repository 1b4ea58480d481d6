// Storage of the translated reaction system and the resizing family.
#include <algorithm>

#include "engine/base/common.h"
#include "engine/base/memory_limit.h"
#include "engine/input/translation.h"

namespace solvarion {

Array1<std::string> SpeciesNames;
SparseIntMatrix StoichiometryMatrix;
Array1<int> ReactionNumbers;
Array2<int> ReactantTable;
Array1<RateLaw> RateLaws;
Array1<double> TemperatureExponents;
Array1<double> ActivationEnergies;
Array1<double> ReactionHeats;
Array1<ReactionTerm> ReactionTerms;

void R_RNA(int N) {
  if (!SpeciesNames.allocated()) {
    SpeciesNames.allocate(0, 0);
    SpeciesNames(0) = "TIME";
  }
  // Entries 0..min(old, N) are kept (moved when the list grows), new ones
  // are blank.
  RequireMemory(static_cast<double>(std::max(N, 0)) + 1.0, sizeof(std::string));
  SpeciesNames.vec().resize(static_cast<std::size_t>(std::max(N, 0)) + 1);
}

void R_IETERM(int N) {
  if (!ReactionTerms.allocated()) ReactionTerms.allocate(1, 0);
  ReactionTerms.vec().resize(static_cast<std::size_t>(std::max(N, 0)));
}

void ReleaseTranslation() {
  SpeciesNames.release();
  StoichiometryMatrix.release();
  ReactionNumbers.release();
  ReactantTable.release();
  RateLaws.release();
  TemperatureExponents.release();
  ActivationEnergies.release();
  ReactionHeats.release();
  ReactionTerms.release();
}

}  // namespace solvarion
