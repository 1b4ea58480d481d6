// RESULTS: the species, derivative and refreshable-parameter tables at the
// print times, laid out by TABPRINT.
#include "engine/reports/output_tables.h"

#include <algorithm>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/input/translation.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/rhs.h"
#include "engine/reports/column_tables.h"

namespace solvarion {

namespace {

// Position of NAME in LIST(1..count), the last match counting; 0 when none.
int Position(const Array1<std::string>& list, int first, int count, const std::string& name) {
  // The search does not stop at a match, which is what makes the last one count. Both names are
  // trimmed, so blank padding does not matter, and the 0 for an unknown name becomes a column of
  // zeros in RESULTS.
  int found = 0;
  const std::string wanted = Trim(name);
  for (int j = first; j <= std::min(count, list.ubound()); ++j)
    if (Trim(list(j)) == wanted) found = j;
  return found;
}

}  // namespace

// Builds up to three tables from PrintTable, whose row 0 holds the print times and whose rows from
// 1 on hold the unknowns, one column per print time. The species and derivative tables only need
// stored values; the refreshable parameters are evaluated again at each print time.
void RESULTS() {
  RunParametersRecord& rp = RunParameters;
  Channel& out = CH(OUTPUT);
  const int prints = rp.PRINTS;
  const int unknowns = rp.UnknownCount;

  Array1<double> times(0, prints);
  for (int r = 0; r <= prints; ++r) times(r) = PrintTable(0, r);

  if (unknowns != 0) {
    out.write("(/,/,1X,8('='),' OUTPUT TABLES: CHEMICAL AND OTHER SPECIES ',8('='))");
    std::vector<int> idx;
    // A count of -1 means the case made no selection. Count and list are both filled in, because
    // TABPRINT takes its column names from the list and idx must match it entry by entry.
    if (rp.PrintOnlyCount == -1) {
      rp.PrintOnlyCount = unknowns;
      PrintOnlyList.allocate(unknowns);
      for (int k = 1; k <= unknowns; ++k) {
        PrintOnlyList(k) = Trim(SpeciesNames(k));
        idx.push_back(k);
      }
    } else {
      for (int i = 1; i <= rp.PrintOnlyCount; ++i) idx.push_back(Position(SpeciesNames, 1, unknowns, PrintOnlyList(i)));
    }
    const int n = static_cast<int>(idx.size());
    Array2<double> values;
    // The bound is at least 1 so that the array has a valid range even when the selection is
    // empty.
    values.allocate(1, std::max(n, 1), 0, prints);
    for (int k = 1; k <= n; ++k)
      for (int r = 0; r <= prints; ++r)
        values(k, r) = idx[static_cast<std::size_t>(k - 1)] > 0 ? PrintTable(idx[static_cast<std::size_t>(k - 1)], r) : 0.0;
    TABPRINT(n, PrintOnlyList, times, values, "RESULT TABLE");
  }

  if (unknowns != 0 && rp.DerivativeCount != 0) {
    out.write("(/,/,1X,15('='),' OUTPUT TABLES: DERIVATIVES ',16('='))");
    TABPRINT(rp.DerivativeCount, DerivativeList, times, DerivativeTable, "DERIVATIVE TABLE");
  }

  if (rp.RPCount != 0) {
    out.write("(/,/,1X,15('='),' OUTPUT TABLES: REFRESHABLES ',15('='))");
    std::vector<int> idx;
    if (rp.PrintOnlyRPCount == -1) {
      rp.PrintOnlyRPCount = rp.RPCount;
      PrintOnlyRPList.allocate(rp.RPCount);
      for (int k = 1; k <= rp.RPCount; ++k) {
        PrintOnlyRPList(k) = Trim(RPNames(k));
        idx.push_back(k);
      }
    } else {
      for (int i = 1; i <= rp.PrintOnlyRPCount; ++i) idx.push_back(Position(RPNames, 1, rp.RPCount, PrintOnlyRPList(i)));
    }
    const int n = static_cast<int>(idx.size());
    Array2<double> values;
    values.allocate(1, std::max(n, 1), 0, prints);
    // At least one element is kept so that F gets a valid pointer in a case without unknowns.
    std::vector<double> y(static_cast<std::size_t>(std::max(unknowns, 1)), 0.0);
    std::vector<double> ydot(y.size(), 0.0);
    for (int r = 0; r <= prints; ++r) {
      // A stop leaves before TABPRINT, so a partly filled table is never printed; only the section
      // heading is already out.
      if (RunStopRequested()) return;  // the run driver reports the stop
      const double t = PrintTable(0, r);
      for (int i = 1; i <= unknowns; ++i) y[static_cast<std::size_t>(i - 1)] = PrintTable(i, r);
      F(unknowns, t, y.data(), ydot.data());
      RPVALUES(t, std::span<const double>(y.data(), static_cast<std::size_t>(unknowns)));
      // RPValues holds the parameters for one time only, so they are copied before the next print
      // time replaces them.
      for (int k = 1; k <= n; ++k) {
        const int j = idx[static_cast<std::size_t>(k - 1)];
        values(k, r) = j > 0 ? RPValues(j) : 0.0;
      }
    }
    TABPRINT(n, PrintOnlyRPList, times, values, "RP TABLE");
  }
}

}  // namespace solvarion
