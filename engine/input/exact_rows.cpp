// Sparse exact elimination shared by the balance test's exact decisions:
// forward elimination in the order that keeps the fill-in small, and the
// solution of square systems by it.
#include "engine/input/exact_rows.h"

#include <algorithm>

#include "engine/base/common.h"

namespace solvarion::exact_rows {

// Solves sparse integer systems without rounding. Reduce eliminates in place and records in ORDER
// which row determines which unknown; Solve walks that list backwards to get rational values.
// COUNT follows exactly the rows not yet used as pivots, while HOLDERS may name rows too many.
bool Reduce(int k, std::vector<Row>& rows, std::vector<std::pair<int, int>>& order, long limit) {
  const std::size_t m = rows.size();
  std::vector<std::vector<int>> holders;
  std::vector<int> count;
  IndexColumns(rows, k, nullptr, holders, count);
  std::vector<char> done(m, 0), solved(static_cast<std::size_t>(k) + 1, 0);
  long entries = 0;
  for (const Row& row : rows) entries += static_cast<long>(row.size());
  order.clear();
  Row scratch;
  std::vector<int> others;
  const auto tally = [&](const Row& row, int by) {
    for (const auto& [c, v] : row)
      if (c > 0) count[static_cast<std::size_t>(c)] += by;
  };
  for (int step = 0; step < k; ++step) {
    if (RunStopRequested()) return false;
    const int q = FewestHeld(k, count, [&](int c) { return !solved[static_cast<std::size_t>(c)]; }, holders);
    if (q == 0) break;  // the unknowns left are free
    const auto& held = holders[static_cast<std::size_t>(q)];
    int p = -1;
    others.clear();
    // No row leaves HOLDERS when its entry cancels or when it has served as a pivot, so both kinds
    // are passed over here. COUNT is at least 1 for q, so some row remains and p gets set.
    for (int r : held) {
      if (done[static_cast<std::size_t>(r)] || !Find(rows[static_cast<std::size_t>(r)], q)) continue;
      others.push_back(r);
      if (p < 0 || rows[static_cast<std::size_t>(r)].size() < rows[static_cast<std::size_t>(p)].size()) p = r;
    }
    const Row& pivot = rows[static_cast<std::size_t>(p)];
    const mpz_class a = *Find(pivot, q);
    for (int r : others) {
      if (r == p) continue;
      Row& row = rows[static_cast<std::size_t>(r)];
      tally(row, -1);
      entries -= static_cast<long>(row.size());
      const mpz_class t = *Find(row, q);
      // With pivot 2x + 3y = 8 and row 4x + 5y = 14, a = 2 and t = 4 give -2y = -4, stored as -y =
      // -2.
      Eliminate(row, a, t, pivot, scratch, nullptr);
      entries += static_cast<long>(row.size());
      tally(row, 1);
      for (const auto& [c, v] : row)
        if (c > 0) holders[static_cast<std::size_t>(c)].push_back(r);
    }
    if (limit > 0 && entries > limit) return false;
    tally(pivot, -1);
    done[static_cast<std::size_t>(p)] = 1;
    solved[static_cast<std::size_t>(q)] = 1;
    order.emplace_back(p, q);
  }
  return true;
}

bool Solve(int k, std::vector<Row> rows, std::vector<mpq_class>& x) {
  x.resize(static_cast<std::size_t>(k) + 1);
  std::vector<std::pair<int, int>> order;
  if (!Reduce(k, rows, order)) return false;
  mpq_class sum;
  // The row of a step may hold unknowns of later steps, so the last step is solved first. In the
  // example above y = -2 / -1 = 2, then x = (8 - 3 * 2) / 2 = 1.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto [p, q] = *it;
    sum = 0;
    mpz_class a;
    for (const auto& [c, v] : rows[static_cast<std::size_t>(p)]) {
      if (c == 0) sum += v;
      else if (c == q) a = v;
      else sum -= v * x[static_cast<std::size_t>(c)];
    }
    x[static_cast<std::size_t>(q)] = sum / a;
    x[static_cast<std::size_t>(q)].canonicalize();
  }
  return true;
}

}  // namespace solvarion::exact_rows
