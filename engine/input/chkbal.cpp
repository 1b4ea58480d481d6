// Mass-balance test: do positive weights w exist with M w = 0? Every
// verdict is proven exactly, whatever the size of the system, the order of
// its reactions or the processor: species tied by reactions of two species
// are merged first (exact ratios; that alone settles chains and most edits
// of a large system), reactions met by a species of their own are peeled
// off (balance_peel.cpp), a large system is then offered positive integer
// weights checked reaction by reaction. A system mostly of reactions that
// keep the sum of their species goes to the exact simplex method started
// from those reactions (balance_exact.cpp); what is left goes to phase one
// of the simplex method in floating point (balance_tableau.cpp), whose final
// basis is turned into exact weights or an exact combination of reactions
// that makes a species from nothing (balance_basis.cpp). Where no basis
// proves either, in four orders of reactions and species (weights beyond the
// range of a double, say), the weights meeting the reactions are found by
// exact elimination as combinations of a few free ones, and the sign
// question over those few decided exactly (balance_kernel.cpp); where more
// species stay free, the exact simplex method goes on from the last basis
// (balance_exact.cpp). Coefficients too large for the tableau go to the
// kernel, then to the exact simplex method from the start.
#include <algorithm>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/balance_proof.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

using Rows = std::vector<std::vector<std::pair<int, int>>>;

// Systems left with at least this many cells (reactions x (species + 1))
// after the merging try integer weights before the exact simplex: found in
// about linear time, they spare it a long pivoting.
constexpr long WeightsFrom = 100000;

// Orders of reactions and species the tableau is run in before the exact
// pivoting: its rounding, and so its basis, depends on them.
constexpr int Attempts = 4;

// The verdict on ROWS (any integer coefficients), proven exactly.
template <typename Coefficient>
int Decide(int n, const std::vector<std::vector<std::pair<int, Coefficient>>>& rows) {
  constexpr long long Exact = 1LL << 40;  // coefficients a double holds with room to spare
  bool small = true;
  // Each row's species ascending, each once, as the tableau takes them.
  std::vector<std::vector<std::pair<int, long long>>> wide(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::map<int, long long> row;
    for (const auto& [s, v] : rows[r]) row[s] += static_cast<long long>(v);
    for (const auto& [s, v] : row) {
      small = small && v < Exact && v > -Exact;
      if (v != 0) wide[r].emplace_back(s, v);
    }
  }
  // Mostly reactions that keep the sum of their species (A + B = C + D): the
  // tableau's exchanges are then mostly degenerate and fill it in, while
  // exact elimination leaves only the other reactions to pivot on.
  const auto kept = std::count_if(wide.begin(), wide.end(), [](const auto& row) {
    __int128 sum = 0;
    for (const auto& [s, v] : row) sum += v;
    return sum == 0;
  });
  if (2 * static_cast<std::size_t>(kept) >= wide.size()) return BalanceExactlyFromKept(n, wide);
  if (small) {
    // As given, reversed, then shuffled (the same way on every machine).
    std::vector<std::size_t> order(rows.size());
    std::vector<int> renamed(static_cast<std::size_t>(n) + 1);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::iota(renamed.begin(), renamed.end(), 0);
    unsigned seed = 12345u;
    const auto shuffle = [&seed](auto first, std::size_t size) {
      for (std::size_t i = size; i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(first[i - 1], first[(seed >> 8) % i]);
      }
    };
    std::vector<std::vector<std::pair<int, long long>>> ordered;
    std::vector<int> basis;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
      if (attempt == 1) {
        std::reverse(order.begin(), order.end());
        std::reverse(renamed.begin() + 1, renamed.end());
      } else if (attempt > 1) {
        shuffle(order.begin(), order.size());
        shuffle(renamed.begin() + 1, static_cast<std::size_t>(n));
      }
      std::vector<std::vector<std::pair<int, double>>> real(rows.size());
      ordered.assign(rows.size(), {});
      for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto& [s, v] : wide[order[r]]) ordered[r].emplace_back(renamed[static_cast<std::size_t>(s)], v);
        std::sort(ordered[r].begin(), ordered[r].end());
        for (const auto& [s, v] : ordered[r]) real[r].emplace_back(s, static_cast<double>(v));
      }
      const int quick = BalanceByTableau(static_cast<int>(rows.size()), n, std::move(real), &basis);
      if (quick == BalanceStopped) return BalanceStopped;
      const int proven = BalanceByBasis(n, ordered, basis);
      if (proven != BalanceUndecided) return proven;
      if (attempt + 1 == Attempts) {
        if (const int kernel = BalanceByKernel(n, wide); kernel != BalanceUndecided) return kernel;
        return BalanceExactlyFrom(n, ordered, basis);
      }
    }
  }
  if (const int kernel = BalanceByKernel(n, wide); kernel != BalanceUndecided) return kernel;
  return BalanceExactly(n, wide);
}

// rows[r - 1]: the nonzero M(r, s) of reaction r, s ascending (1..n).
int BalanceTest(int n, const Rows& rows) {
  // A large system takes a while: a stop request of the run ends the test
  // (the run driver reports the stop, not this result).
  if (RunStopRequested()) return BalanceStopped;
  MergedSystem left;
  if (const int merged = BalanceByMerging(n, rows, &left); merged != BalanceUndecided) return merged;
  if (left.rows.empty()) {
    // The merged coefficients outgrew 64 bits: the system as it stands.
    left.n = n;
    for (const auto& row : rows) left.rows.emplace_back(row.begin(), row.end());
  }
  if (const int peeled = BalanceByPeeling(left); peeled != BalanceUndecided) return peeled;
  const auto cells = [](std::size_t rows, int columns) { return static_cast<long>(rows) * (columns + 1); };
  if (cells(left.rows.size(), left.n) >= WeightsFrom && cells(rows.size(), n) >= WeightsFrom &&
      !BalanceWeights(n, rows).empty())
    return BalanceBalanced;
  return Decide(left.n, left.rows);
}

}  // namespace

void CHKBAL(int m, int n, const SparseIntMatrix& M, int& RESULT) {
  // Never read beyond the matrix handed in.
  m = std::max(0, std::min(m, M.ubound1()));
  n = std::max(0, std::min(n, M.ubound2()));
  // The matrix's rows as they stand when they are the system (every row,
  // every entry within the N species, as a translation leaves them): no
  // copy of 100,000 rows.
  if (m == M.extent1() && std::all_of(M.rows().begin(), M.rows().end(), [n](const auto& row) {
        return row.empty() || row.back().first <= n;
      })) {
    RESULT = BalanceTest(n, M.rows());
    return;
  }
  Rows rows(static_cast<std::size_t>(m));
  for (int r = 1; r <= m; ++r) {
    auto& row = rows[static_cast<std::size_t>(r - 1)];
    row.reserve(M.row(r).size());  // one allocation a reaction
    for (const auto& [s, v] : M.row(r)) {
      if (s > n) break;
      if (v != 0) row.emplace_back(s, v);
    }
  }
  RESULT = BalanceTest(n, rows);
}

void CHKBAL(int m, int n, const Array2<int>& M, int& RESULT) {
  // Never read beyond the matrix handed in.
  m = std::max(0, std::min(m, M.ubound1()));
  n = std::max(0, std::min(n, M.ubound2()));
  Rows rows(static_cast<std::size_t>(m));
  // Column by column, as the matrix is stored; each row's entries come out
  // sorted by column.
  for (int s = 1; s <= n; ++s) {
    for (int r = 1; r <= m; ++r) {
      const int v = M(r, s);
      if (v != 0) rows[static_cast<std::size_t>(r - 1)].emplace_back(s, v);
    }
  }
  RESULT = BalanceTest(n, rows);
}

}  // namespace solvarion
