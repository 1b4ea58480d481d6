// Storage of the translated reaction system and the resizing family.
#include <algorithm>

#include "engine/base/common.h"
#include "engine/input/translation.h"

namespace solvarion {

Array1<std::string> SpeciesNames;
SparseIntMatrix StoichiometryMatrix;
Array1<int> ReactionNumbers;
Array2<int> ReactantTable;
Array1<SplineTable> RateLaws;
Array1<double> TemperatureExponents;
Array1<double> ActivationEnergies;
Array1<double> ReactionHeats;
Array1<ReactionTerm> ReactionTerms;

void R_RNA(int N) {
  if (!SpeciesNames.allocated()) {
    SpeciesNames.allocate(0, 0);
    SpeciesNames(0) = "TIME";
  }
  Array1<std::string> grown(0, std::max(N, 0));
  const int keep = std::min(SpeciesNames.ubound(), grown.ubound());
  for (int i = 0; i <= keep; ++i) grown(i) = std::move(SpeciesNames(i));
  SpeciesNames = std::move(grown);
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
