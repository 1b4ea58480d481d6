// The floating-point tableau's verdict made exact: its final basis fixes two
// square systems, solved here in rational arithmetic. The weights of the
// basis (w = 1 for the species outside it, the basic ones such that the
// reactions of the basic rows are met) prove the system balanced when they
// are positive and meet every reaction. The simplex multipliers y of the
// basis (1 for a row whose artificial variable is basic, the others such
// that the basic species' net change vanishes) prove it unbalanced when the
// net change z = M^T y of every species has one sign and some is not 0: the
// reactions combined by y then make or destroy a species from nothing, which
// no positive weights allow. Only signs read from exact values decide, so a
// drift of the tableau can cost a proof, never give a wrong one.
#include <gmpxx.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/balance_proof.h"
#include "engine/input/exact_rows.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

using namespace exact_rows;
using Rows = std::vector<std::vector<std::pair<int, long long>>>;

Row Sorted(Row row) {
  std::sort(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  return row;
}

}  // namespace

int BalanceByBasis(int n, const Rows& rows, const std::vector<int>& basis) {
  const std::size_t m = rows.size();
  if (basis.size() != m) return BalanceUndecided;
  // unknown[r]: the row's number among the basic rows; column[s]: the basic
  // species' number (the same, the basis pairing them).
  std::vector<int> unknown(m, 0), column(static_cast<std::size_t>(n) + 1, 0);
  int k = 0;
  for (std::size_t r = 0; r < m; ++r) {
    const int s = basis[r];
    if (s == 0) continue;
    if (s < 0 || s > n || column[static_cast<std::size_t>(s)] != 0) return BalanceUndecided;
    unknown[r] = column[static_cast<std::size_t>(s)] = ++k;
  }
  // The rows' reactions by species; a row whose net change is positive
  // stands negated in the tableau.
  std::vector<std::vector<std::pair<int, long long>>> bySpecies(static_cast<std::size_t>(n) + 1);
  std::vector<int> sign(m, 1);
  for (std::size_t r = 0; r < m; ++r) {
    long long sum = 0;
    for (const auto& [s, v] : rows[r]) {
      if (s < 1 || s > n) return BalanceUndecided;
      bySpecies[static_cast<std::size_t>(s)].emplace_back(static_cast<int>(r), v);
      sum += v;
    }
    if (sum > 0) sign[r] = -1;
  }

  // The weights: w(s) = 1 outside the basis; the basic rows' reactions met.
  std::vector<Row> equations;
  for (std::size_t r = 0; r < m; ++r) {
    if (unknown[r] == 0) continue;
    Row row;
    mpz_class rest = 0;
    for (const auto& [s, v] : rows[r]) {
      if (column[static_cast<std::size_t>(s)] != 0) row.emplace_back(column[static_cast<std::size_t>(s)], Big(v));
      else rest -= Big(v);
    }
    if (rest != 0) row.emplace_back(0, rest);
    equations.push_back(Sorted(std::move(row)));
  }
  std::vector<mpq_class> x(static_cast<std::size_t>(k) + 1, 1);
  if (Solve(k, std::move(equations), x)) {
    std::vector<mpq_class> w(static_cast<std::size_t>(n) + 1, 1);
    for (int s = 1; s <= n; ++s)
      if (column[static_cast<std::size_t>(s)] != 0) w[static_cast<std::size_t>(s)] = x[static_cast<std::size_t>(column[static_cast<std::size_t>(s)])];
    bool proven = std::all_of(w.begin() + 1, w.end(), [](const mpq_class& v) { return v > 0; });
    mpq_class sum;
    for (std::size_t r = 0; r < m && proven; ++r) {
      sum = 0;
      for (const auto& [s, v] : rows[r]) sum += Big(v) * w[static_cast<std::size_t>(s)];
      proven = sum == 0;
    }
    if (proven) return BalanceBalanced;
  }
  if (RunStopRequested()) return BalanceStopped;

  // The multipliers: y(r) = sign of row r where its artificial variable is
  // basic; the basic species' net change 0.
  equations.clear();
  for (int s = 1; s <= n; ++s) {
    if (column[static_cast<std::size_t>(s)] == 0) continue;
    Row row;
    mpz_class rest = 0;
    for (const auto& [r, v] : bySpecies[static_cast<std::size_t>(s)]) {
      if (unknown[static_cast<std::size_t>(r)] != 0) row.emplace_back(unknown[static_cast<std::size_t>(r)], Big(v));
      else rest -= Big(v) * sign[static_cast<std::size_t>(r)];
    }
    if (rest != 0) row.emplace_back(0, rest);
    equations.push_back(Sorted(std::move(row)));
  }
  for (std::size_t r = 0; r < m; ++r)
    if (unknown[r] != 0) x[static_cast<std::size_t>(unknown[r])] = sign[r];
  if (Solve(k, std::move(equations), x)) {
    std::vector<mpq_class> y(m);
    for (std::size_t r = 0; r < m; ++r) y[r] = unknown[r] != 0 ? x[static_cast<std::size_t>(unknown[r])] : mpq_class(sign[r]);
    bool below = false, above = false;
    mpq_class z;
    for (int s = 1; s <= n; ++s) {
      z = 0;
      for (const auto& [r, v] : bySpecies[static_cast<std::size_t>(s)]) z += Big(v) * y[static_cast<std::size_t>(r)];
      below = below || z < 0;
      above = above || z > 0;
    }
    if (below != above) return BalanceUnbalanced;
  }
  if (RunStopRequested()) return BalanceStopped;
  return BalanceUndecided;
}

}  // namespace solvarion
