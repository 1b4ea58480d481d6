// The balance of a system decided in exact integer arithmetic: phase one of
// the simplex method on M v = -M 1, v >= 0 (w = 1 + v > 0), with artificial
// variables in the starting basis, or from a basis of the floating-point
// tableau: its species made basic by exact elimination, a row whose value
// would come out negative handed back to its artificial variable (the same
// question, started near its end). Every decision reads only signs and
// ratios within one row, so each row is kept as a primitive integer vector
// (a positive multiple of the real tableau row): no rounding, no tolerance,
// the same verdict on every processor. The largest-coefficient rule picks
// the entering column; a run of degenerate exchanges switches to Bland's
// rule (smallest indices), which cannot cycle, until the sum of the
// artificial variables falls again.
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

// Degenerate exchanges in a row before Bland's rule takes over.
constexpr int DegenerateRun = 50;

// Phase one from the rows T (each a positive multiple of its real row,
// right-hand side b >= 0 at column 0) and their basic variables BASIC (0:
// the row's artificial variable), the basic species' columns empty in every
// other row.
int Pivoting(int n, std::vector<Row> T, std::vector<int> basic) {
  const std::size_t m = T.size();
  // The cost row: reduced costs -sum of the column, right-hand side -sum b,
  // over the rows whose artificial variable is basic (minus the sum of the
  // artificial variables, which is to reach 0).
  Row cost;
  {
    std::vector<mpz_class> sum(static_cast<std::size_t>(n) + 1);
    for (std::size_t r = 0; r < m; ++r)
      if (basic[r] == 0)
        for (const auto& [c, v] : T[r]) sum[static_cast<std::size_t>(c)] -= v;
    for (int c = 0; c <= n; ++c)
      if (sum[static_cast<std::size_t>(c)] != 0) cost.emplace_back(c, sum[static_cast<std::size_t>(c)]);
  }
  // holders[c]: the rows that may hold an entry in column c.
  std::vector<std::vector<int>> holders(static_cast<std::size_t>(n) + 1);
  for (std::size_t r = 0; r < m; ++r)
    for (const auto& [c, v] : T[r]) holders[static_cast<std::size_t>(c)].push_back(static_cast<int>(r));

  Row scratch;
  std::vector<int> added;
  std::vector<std::pair<int, mpz_class>> column;
  int degenerate = 0;
  for (;;) {
    if (!cost.empty() && cost.front().first == 0 && cost.front().second != 0) {
      // Some artificial variable is still positive.
    } else {
      return BalanceBalanced;
    }
    if (RunStopRequested()) return BalanceStopped;
    const bool bland = degenerate >= DegenerateRun;
    int q = 0;
    const mpz_class* most = nullptr;
    for (const auto& [c, v] : cost) {
      if (c == 0 || v >= 0) continue;
      if (bland) {
        q = c;
        break;
      }
      if (!most || v < *most) {
        most = &v;
        q = c;
      }
    }
    if (q == 0) return BalanceUnbalanced;  // the least sum of artificial variables is above 0

    // The rows holding column q, and among those with a positive entry the
    // least ratio b / T(r, q) (ties: an artificial variable leaves first,
    // then the smallest variable number).
    auto& held = holders[static_cast<std::size_t>(q)];
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    column.clear();
    std::size_t kept = 0;
    for (int r : held) {
      const mpz_class* t = Find(T[static_cast<std::size_t>(r)], q);
      if (!t) continue;
      held[kept++] = r;
      column.emplace_back(r, *t);
    }
    held.resize(kept);
    int p = -1;
    const mpz_class* bp = nullptr;
    const mpz_class* ap = nullptr;
    static const mpz_class zero = 0;
    for (const auto& [r, t] : column) {
      if (t <= 0) continue;
      const mpz_class* b = Find(T[static_cast<std::size_t>(r)], 0);
      if (!b) b = &zero;
      bool better = p < 0;
      if (!better) {
        const int order = cmp((*b) * (*ap), (*bp) * t);
        const auto rank = [&](int row) {
          const int v = basic[static_cast<std::size_t>(row)];
          return v == 0 ? -1 : v;
        };
        better = order < 0 || (order == 0 && rank(r) < rank(p));
      }
      if (better) {
        p = r;
        bp = b;
        ap = &t;
      }
    }
    // Phase one is bounded below: a column with a negative reduced cost has
    // a positive entry in some row.
    if (p < 0) return BalanceUnbalanced;
    degenerate = *bp == 0 ? degenerate + 1 : 0;

    // Exchange: every other row and the cost row lose their entry in q.
    const mpz_class a = *ap;
    const Row& pivot = T[static_cast<std::size_t>(p)];
    for (const auto& [r, t] : column) {
      if (r == p) continue;
      added.clear();
      Eliminate(T[static_cast<std::size_t>(r)], a, t, pivot, scratch, &added);
      for (int c : added) holders[static_cast<std::size_t>(c)].push_back(r);
    }
    if (const mpz_class* t = Find(cost, q)) {
      const mpz_class f = *t;
      Eliminate(cost, a, f, pivot, scratch, nullptr);
    }
    basic[static_cast<std::size_t>(p)] = q;
  }
}

}  // namespace

int BalanceExactly(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows) {
  // Rows with a right-hand side b = -(sum of the row) >= 0; a row that is
  // all zeros says nothing and is left out.
  std::vector<Row> T;
  std::vector<int> basic;  // by row: the basic variable, 0 for the row's artificial one
  for (const auto& source : rows) {
    mpz_class b = 0;
    for (const auto& [c, v] : source) b -= Big(v);
    Row row;
    if (b != 0) row.emplace_back(0, b);
    for (const auto& [c, v] : source)
      if (v != 0) row.emplace_back(c, Big(v));
    if (row.empty()) continue;
    std::sort(row.begin(), row.end(), [](const Entry& x, const Entry& y) { return x.first < y.first; });
    if (b < 0)
      for (auto& [c, v] : row) v = -v;
    Primitive(row);
    T.push_back(std::move(row));
    basic.push_back(0);
  }
  const std::size_t m = T.size();
  // A species of one reaction starts in the basis in place of that row's
  // artificial variable where its value b / T(r, s) is not negative (a row
  // with b = 0 may change its sign): fewer exchanges to make.
  {
    std::vector<int> uses(static_cast<std::size_t>(n) + 1, 0);
    for (const Row& row : T)
      for (const auto& [c, v] : row) ++uses[static_cast<std::size_t>(c)];
    for (std::size_t r = 0; r < m; ++r) {
      Row& row = T[r];
      const bool free = row.front().first != 0;  // b = 0
      for (const auto& [c, v] : row) {
        if (c == 0 || uses[static_cast<std::size_t>(c)] != 1 || (v < 0 && !free)) continue;
        if (v < 0)
          for (auto& e : row) e.second = -e.second;
        basic[r] = c;
        break;
      }
    }
  }
  return Pivoting(n, std::move(T), std::move(basic));
}

namespace {

// The rows T (right-hand side at column 0) pivoted on: each CHOSEN species
// made basic in one of the ELIGIBLE rows by elimination from every other
// row, then phase one from there.
int FromElimination(int n, std::vector<Row> T, std::vector<char> chosen, const std::vector<char>& eligible) {
  const std::size_t m = T.size();
  // Each chosen species made basic by elimination from the rows still free:
  // first the one held by the fewest of them, in the shortest (little
  // fill-in). One that no free row holds stays outside. Then, last pivot
  // first, each basic species eliminated from the earlier pivot rows: the
  // fill-in of the rows already pivoted stays that of the end.
  std::vector<std::vector<int>> holders;
  std::vector<int> count;
  IndexColumns(T, n, &eligible, holders, count);
  const auto tally = [&](const Row& row, int by) {
    for (const auto& [c, v] : row)
      if (c > 0) count[static_cast<std::size_t>(c)] += by;
  };
  std::vector<int> basic(m, 0);
  Row scratch;
  std::vector<int> added, others;
  std::vector<std::pair<int, int>> order;  // (row, species) of each pivot
  std::vector<int> step(m, -1);            // by row: its place in ORDER
  for (;;) {
    if (RunStopRequested()) return BalanceStopped;
    const int q = FewestHeld(n, count, [&](int c) { return chosen[static_cast<std::size_t>(c)] != 0; }, holders);
    if (q == 0) break;
    chosen[static_cast<std::size_t>(q)] = 0;
    const auto& held = holders[static_cast<std::size_t>(q)];
    int p = -1;
    others.clear();
    for (int r : held) {
      if (basic[static_cast<std::size_t>(r)] != 0 || !Find(T[static_cast<std::size_t>(r)], q)) continue;
      others.push_back(r);
      if (eligible[static_cast<std::size_t>(r)] &&
          (p < 0 || T[static_cast<std::size_t>(r)].size() < T[static_cast<std::size_t>(p)].size()))
        p = r;
    }
    if (p < 0) continue;
    Row& pivot = T[static_cast<std::size_t>(p)];
    if (*Find(pivot, q) < 0)
      for (auto& e : pivot) e.second = -e.second;
    const mpz_class a = *Find(pivot, q);
    for (int r : others) {
      if (r == p) continue;
      Row& row = T[static_cast<std::size_t>(r)];
      const bool free = eligible[static_cast<std::size_t>(r)];
      if (free) tally(row, -1);
      const mpz_class t = *Find(row, q);
      added.clear();
      Eliminate(row, a, t, pivot, scratch, &added);
      for (int c : added) holders[static_cast<std::size_t>(c)].push_back(r);
      if (free) tally(row, 1);
    }
    tally(pivot, -1);
    basic[static_cast<std::size_t>(p)] = q;
    step[static_cast<std::size_t>(p)] = static_cast<int>(order.size());
    order.emplace_back(p, q);
  }
  for (std::size_t k = order.size(); k-- > 0;) {
    if (RunStopRequested()) return BalanceStopped;
    const auto [p, q] = order[k];
    const Row& pivot = T[static_cast<std::size_t>(p)];
    const mpz_class a = *Find(pivot, q);
    for (int r : holders[static_cast<std::size_t>(q)]) {
      const int at = step[static_cast<std::size_t>(r)];
      if (at < 0 || static_cast<std::size_t>(at) >= k) continue;
      Row& row = T[static_cast<std::size_t>(r)];
      const mpz_class* t = Find(row, q);
      if (!t) continue;
      const mpz_class f = *t;
      Eliminate(row, a, f, pivot, scratch, nullptr);
    }
  }
  // A basic species whose value b / T(p, q) came out negative leaves its
  // row to the artificial variable; every row of an artificial variable
  // turned to b >= 0; rows of zeros left out.
  std::vector<Row> kept;
  std::vector<int> keptBasic;
  for (std::size_t r = 0; r < m; ++r) {
    Row& row = T[r];
    if (row.empty()) continue;
    const bool negative = row.front().first == 0 && row.front().second < 0;
    if (negative) {
      basic[r] = 0;
      for (auto& e : row) e.second = -e.second;
    }
    kept.push_back(std::move(row));
    keptBasic.push_back(basic[r]);
  }
  return Pivoting(n, std::move(kept), std::move(keptBasic));
}

// The reactions with their right-hand sides b = -(sum of the row), sorted,
// primitive; empty when a species lies outside 1..n.
std::vector<Row> Tableau(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows) {
  std::vector<Row> T(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    mpz_class b = 0;
    for (const auto& [c, v] : rows[r]) {
      if (c < 1 || c > n) return {};
      b -= Big(v);
      if (v != 0) T[r].emplace_back(c, Big(v));
    }
    if (b != 0) T[r].emplace_back(0, b);
    std::sort(T[r].begin(), T[r].end(), [](const Entry& x, const Entry& y) { return x.first < y.first; });
    Primitive(T[r]);
  }
  return T;
}

}  // namespace

int BalanceExactlyFrom(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows,
                       const std::vector<int>& basis) {
  const std::size_t m = rows.size();
  std::vector<Row> T = Tableau(n, rows);
  if (basis.size() != m || T.size() != m) return BalanceExactly(n, rows);
  std::vector<char> chosen(static_cast<std::size_t>(n) + 1, 0);
  for (int s : basis)
    if (s >= 1 && s <= n) chosen[static_cast<std::size_t>(s)] = 1;
  return FromElimination(n, std::move(T), std::move(chosen), std::vector<char>(m, 1));
}

int BalanceExactlyFromKept(int n, const std::vector<std::vector<std::pair<int, long long>>>& rows) {
  const std::size_t m = rows.size();
  std::vector<Row> T = Tableau(n, rows);
  if (T.size() != m) return BalanceExactly(n, rows);
  // b = 0: any basic species keeps every right-hand side as it is.
  std::vector<char> kept(m);
  for (std::size_t r = 0; r < m; ++r) kept[r] = T[r].empty() || T[r].front().first != 0;
  return FromElimination(n, std::move(T), std::vector<char>(static_cast<std::size_t>(n) + 1, 1), kept);
}

}  // namespace solvarion
