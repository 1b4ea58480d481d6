// The columns of the plot rows that the graphics table reads (the maximum
// concentrations follow every step of the integration instead).
#include "engine/kinetics/plot_columns.h"

#include <algorithm>

#include "engine/base/common.h"
#include "engine/input/block_readers.h"
#include "engine/input/token_records.h"
#include "engine/input/translation.h"

namespace solvarion {

// Works out which columns of a plot row must be kept: column 0 is the time, column i unknown i.
// PlotStepColumns marks what PlotExpressionUnknowns finds in the compiled expressions, so PECode
// has to be compiled first. MaxconSpecies stands apart and matches listed names to species
// numbers.
std::vector<int> PlotExpressionUnknowns(int count) {
  const RunParametersRecord& rp = RunParameters;
  const int nu = rp.UnknownCount;
  std::vector<int> unknowns;
  if (count <= 0 || nu <= 0 || !PECode.allocated()) return unknowns;
  // With refreshable parameters every flag starts true and the token scan is skipped; slot 0 is
  // never reported.
  std::vector<bool> read(static_cast<std::size_t>(nu) + 1, rp.RPCount > 0);
  if (rp.RPCount <= 0) {
    // Band 0 of the operand codes (see TokenRecord): 1..NU are the unknowns.
    const int width = OperandBandWidth();
    for (int e = std::max(1, PECode.lbound()); e <= std::min(count, PECode.ubound()); ++e) {
      const TokenRecord& record = PECode(e);
      if (!record.TokenCodes.allocated()) continue;
      for (const int code : record.TokenCodes) {
        // With L = 10, code 13 is unknown 2 and code 11 gives 0, the time, which is left out;
        // codes up to L give negative values and drop out too.
        const int i = code - record.L - 1;
        if (i >= 1 && i <= width && i <= nu) read[static_cast<std::size_t>(i)] = true;
      }
    }
  }
  for (int i = 1; i <= nu; ++i)
    if (read[static_cast<std::size_t>(i)]) unknowns.push_back(i);
  return unknowns;
}

std::vector<int> MaxconSpecies(int last) {
  const RunParametersRecord& rp = RunParameters;
  const int entries = MaxconList.allocated() ? std::clamp(rp.MaxconCount, 0, MaxconList.ubound()) : 0;
  const int species = SpeciesNames.allocated() ? std::min({rp.SpeciesCount, last, SpeciesNames.ubound()}) : 0;
  std::vector<int> found(static_cast<std::size_t>(entries) + 1, 0);
  for (int e = std::max(1, MaxconList.lbound()); e <= entries; ++e) {
    const std::string entry = Trim(MaxconList(e));
    for (int j = std::max(1, SpeciesNames.lbound()); j <= species; ++j)
      if (Trim(SpeciesNames(j)) == entry) {
        // The first species of that name wins; an entry without a match keeps its 0.
        found[static_cast<std::size_t>(e)] = j;
        break;
      }
  }
  return found;
}

std::vector<int> PlotStepColumns(int nu, int count) {
  std::vector<bool> keep(static_cast<std::size_t>(std::max(nu, 0)) + 1, false);
  keep[0] = true;
  // The indices run up to RunParameters.UnknownCount, so nu must not be smaller than that.
  for (const int i : PlotExpressionUnknowns(count)) keep[static_cast<std::size_t>(i)] = true;
  std::vector<int> columns;
  for (std::size_t c = 0; c < keep.size(); ++c)
    if (keep[c]) columns.push_back(static_cast<int>(c));
  return columns;
}

}  // namespace solvarion
