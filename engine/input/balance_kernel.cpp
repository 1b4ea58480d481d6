// The balance decided from the kernel of the stoichiometric matrix, for
// systems whose weights span a range no floating-point number holds (chains
// whose weights grow as Fibonacci's numbers, say). Exact sparse elimination
// gives every weight meeting the reactions as a combination of the weights
// of the few species left free, w = K c; whether some c makes every weight
// positive is then a problem of that few unknowns, decided by the simplex
// method in exact arithmetic on its dual: some z >= 0, summing to 1, with
// K^T z = 0 exists exactly when no c does. Both answers come with their
// proof in whole numbers, checked on the reactions themselves: the weights
// K c, or multipliers of the reactions whose combination is the net change
// z of one sign (a species made from nothing). Fast wherever the
// elimination fills in little and few species stay free, whatever the size
// of the numbers; elsewhere it gives up early and leaves the verdict open.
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

// The most free species (unknowns of the small problem) taken.
constexpr int Widest = 24;
// The elimination gives up when its rows come to hold more entries than
// this many per entry of the system (plus a floor).
constexpr long FillFactor = 16, FillFloor = 100000;
// Degenerate exchanges in a row before Bland's rule takes over.
constexpr int DegenerateRun = 20;

// Solves A x = RHS (A square, K x K, nonsingular) exactly; false when it
// is singular.
bool SolveSmall(std::vector<std::vector<mpq_class>> a, std::vector<mpq_class> rhs, std::vector<mpq_class>& x) {
  const std::size_t k = a.size();
  for (std::size_t col = 0; col < k; ++col) {
    std::size_t p = col;
    while (p < k && a[p][col] == 0) ++p;
    if (p == k) return false;
    std::swap(a[p], a[col]);
    std::swap(rhs[p], rhs[col]);
    for (std::size_t r = 0; r < k; ++r) {
      if (r == col || a[r][col] == 0) continue;
      const mpq_class f = a[r][col] / a[col][col];
      for (std::size_t c = col; c < k; ++c) a[r][c] -= f * a[col][c];
      rhs[r] -= f * rhs[col];
    }
  }
  x.resize(k);
  for (std::size_t r = 0; r < k; ++r) x[r] = rhs[r] / a[r][r];
  return true;
}

// The positive common denominator of X and X as whole numbers over it.
std::vector<mpz_class> Whole(const std::vector<mpq_class>& x) {
  mpz_class common = 1;
  for (const mpq_class& v : x) mpz_lcm(common.get_mpz_t(), common.get_mpz_t(), v.get_den_mpz_t());
  std::vector<mpz_class> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = x[i].get_num() * (common / x[i].get_den());
  return out;
}

// The dual problem: columns 1..n (species: the entries of K, then 1),
// n + 1 + i the artificial variable of row i; rows 0..k-1 sum to 0, row k
// to 1. Phase one of the simplex method from the artificial basis, the
// basis kept as its K + 1 columns and solved afresh at each exchange.
class Dual {
 public:
  Dual(int n, int k, const std::vector<std::vector<mpz_class>>& kernel) : n_(n), k_(k), kernel_(kernel) {
    for (int i = 0; i <= k; ++i) basic_.push_back(n + 1 + i);
  }

  // Entry of column J in row I.
  mpz_class entry(int i, int j) const {
    if (j > n_) return j - n_ - 1 == i ? 1 : 0;
    return i == k_ ? mpz_class(1) : kernel_[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
  }

  // Runs the method: true at its optimum, false when the run asked to stop
  // (or, never expected, a singular basis).
  bool run() {
    int degenerate = 0;
    for (;;) {
      if (RunStopRequested()) return false;
      if (!multipliers() || !values(b(), xB_)) return false;
      // Reduced costs of the species: -(pi . column), scaled by a positive
      // common denominator; artificial variables never enter again.
      const std::vector<mpz_class> pi = Whole(pi_);
      int q = 0;
      mpz_class best, price;
      const bool bland = degenerate >= DegenerateRun;
      for (int j = 1; j <= n_; ++j) {
        if (inBasis(j)) continue;
        price = pi[static_cast<std::size_t>(k_)];
        for (int i = 0; i < k_; ++i) price += pi[static_cast<std::size_t>(i)] * kernel_[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
        if (price <= 0) continue;  // reduced cost not negative
        if (q == 0 || (!bland && price > best)) {
          q = j;
          best = price;
          if (bland) break;
        }
      }
      if (q == 0) return true;
      std::vector<mpq_class> direction;
      std::vector<mpq_class> column(static_cast<std::size_t>(k_) + 1);
      for (int i = 0; i <= k_; ++i) column[static_cast<std::size_t>(i)] = entry(i, q);
      if (!values(column, direction)) return false;
      int p = -1;
      mpq_class ratio, least;
      for (int i = 0; i <= k_; ++i) {
        const mpq_class& d = direction[static_cast<std::size_t>(i)];
        if (d <= 0) continue;
        ratio = xB_[static_cast<std::size_t>(i)] / d;
        const auto rank = [&](int row) {
          const int v = basic_[static_cast<std::size_t>(row)];
          return v > n_ ? -1 : v;  // an artificial variable leaves first
        };
        if (p < 0 || ratio < least || (ratio == least && rank(i) < rank(p))) {
          p = i;
          least = ratio;
        }
      }
      if (p < 0) return false;  // phase one is bounded: never
      degenerate = least == 0 ? degenerate + 1 : 0;
      basic_[static_cast<std::size_t>(p)] = q;
    }
  }

  // At the optimum: the sum of the artificial variables (pi . b).
  const mpq_class& objective() const { return pi_[static_cast<std::size_t>(k_)]; }
  // The multipliers of the rows.
  const std::vector<mpq_class>& pi() const { return pi_; }
  // The value of species S (0 outside the basis).
  mpq_class value(int s) const {
    for (int i = 0; i <= k_; ++i)
      if (basic_[static_cast<std::size_t>(i)] == s) return xB_[static_cast<std::size_t>(i)];
    return 0;
  }

 private:
  bool inBasis(int j) const { return std::find(basic_.begin(), basic_.end(), j) != basic_.end(); }
  std::vector<mpq_class> b() const {
    std::vector<mpq_class> rhs(static_cast<std::size_t>(k_) + 1, 0);
    rhs[static_cast<std::size_t>(k_)] = 1;
    return rhs;
  }
  // B x = RHS.
  bool values(const std::vector<mpq_class>& rhs, std::vector<mpq_class>& x) const {
    std::vector<std::vector<mpq_class>> a(static_cast<std::size_t>(k_) + 1, std::vector<mpq_class>(static_cast<std::size_t>(k_) + 1));
    for (int i = 0; i <= k_; ++i)
      for (int c = 0; c <= k_; ++c) a[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] = entry(i, basic_[static_cast<std::size_t>(c)]);
    return SolveSmall(std::move(a), rhs, x);
  }
  // B^T pi = cost of the basic columns (1 for an artificial variable).
  bool multipliers() {
    std::vector<std::vector<mpq_class>> a(static_cast<std::size_t>(k_) + 1, std::vector<mpq_class>(static_cast<std::size_t>(k_) + 1));
    std::vector<mpq_class> cost(static_cast<std::size_t>(k_) + 1);
    for (int c = 0; c <= k_; ++c) {
      const int j = basic_[static_cast<std::size_t>(c)];
      cost[static_cast<std::size_t>(c)] = j > n_ ? 1 : 0;
      for (int i = 0; i <= k_; ++i) a[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = entry(i, j);
    }
    return SolveSmall(std::move(a), std::move(cost), pi_);
  }

  int n_, k_;
  const std::vector<std::vector<mpz_class>>& kernel_;
  std::vector<int> basic_;  // by row: the basic column
  std::vector<mpq_class> pi_, xB_;
};

}  // namespace

int BalanceByKernel(int n, const Rows& rows) {
  if (n <= 0) return BalanceBalanced;
  // The reactions as primitive rows of species 1..n; rows of zeros say
  // nothing.
  std::vector<Row> T;
  long entries = 0;
  for (const auto& source : rows) {
    Row row;
    for (const auto& [s, v] : source) {
      if (s < 1 || s > n) return BalanceUndecided;
      if (v == 0) continue;
      if (!row.empty() && row.back().first == s) row.back().second += Big(v);
      else row.emplace_back(s, Big(v));
    }
    row.erase(std::remove_if(row.begin(), row.end(), [](const Entry& e) { return e.second == 0; }), row.end());
    if (row.empty()) continue;
    if (!std::is_sorted(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; }))
      return BalanceUndecided;
    Primitive(row);
    entries += static_cast<long>(row.size());
    T.push_back(std::move(row));
  }
  std::vector<Row> reduced = T;
  std::vector<std::pair<int, int>> order;
  if (!Reduce(n, reduced, order, FillFactor * entries + FillFloor))
    return RunStopRequested() ? BalanceStopped : BalanceUndecided;
  std::vector<int> step(static_cast<std::size_t>(n) + 1, -1);
  for (std::size_t j = 0; j < order.size(); ++j) step[static_cast<std::size_t>(order[j].second)] = static_cast<int>(j);
  std::vector<int> free;
  for (int s = 1; s <= n; ++s)
    if (step[static_cast<std::size_t>(s)] < 0) free.push_back(s);
  const int k = static_cast<int>(free.size());
  if (k > Widest) return BalanceUndecided;

  // The weights meeting every reaction: w(s) = sum of kernel[s][i] c(i),
  // by back-substitution from the free species (c(i) the weight of free
  // species i); each column then made whole.
  std::vector<std::vector<mpz_class>> kernel(static_cast<std::size_t>(n) + 1, std::vector<mpz_class>(static_cast<std::size_t>(k)));
  {
    std::vector<std::vector<mpq_class>> K(static_cast<std::size_t>(n) + 1, std::vector<mpq_class>(static_cast<std::size_t>(k), 0));
    for (int i = 0; i < k; ++i) K[static_cast<std::size_t>(free[static_cast<std::size_t>(i)])][static_cast<std::size_t>(i)] = 1;
    std::vector<mpq_class> sum(static_cast<std::size_t>(k));
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (RunStopRequested()) return BalanceStopped;
      const auto [p, q] = *it;
      std::fill(sum.begin(), sum.end(), 0);
      mpz_class a;
      for (const auto& [c, v] : reduced[static_cast<std::size_t>(p)]) {
        if (c == q) {
          a = v;
          continue;
        }
        for (int i = 0; i < k; ++i) sum[static_cast<std::size_t>(i)] -= v * K[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
      }
      for (int i = 0; i < k; ++i) {
        mpq_class& x = K[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)];
        x = sum[static_cast<std::size_t>(i)] / a;
        x.canonicalize();
      }
    }
    for (int i = 0; i < k; ++i) {
      std::vector<mpq_class> column(static_cast<std::size_t>(n));
      for (int s = 1; s <= n; ++s) column[static_cast<std::size_t>(s - 1)] = K[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)];
      const std::vector<mpz_class> whole = Whole(column);
      for (int s = 1; s <= n; ++s) kernel[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] = whole[static_cast<std::size_t>(s - 1)];
    }
  }

  Dual dual(n, k, kernel);
  if (!dual.run()) return RunStopRequested() ? BalanceStopped : BalanceUndecided;

  if (dual.objective() > 0) {
    // Every species' row of K times c = -pi(0..k-1) is at least pi(k) > 0:
    // positive weights, checked on every reaction.
    std::vector<mpq_class> c(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) c[static_cast<std::size_t>(i)] = -dual.pi()[static_cast<std::size_t>(i)];
    const std::vector<mpz_class> whole = Whole(c);
    std::vector<mpz_class> w(static_cast<std::size_t>(n) + 1);
    for (int s = 1; s <= n; ++s) {
      for (int i = 0; i < k; ++i) w[static_cast<std::size_t>(s)] += kernel[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] * whole[static_cast<std::size_t>(i)];
      if (w[static_cast<std::size_t>(s)] <= 0) return BalanceUndecided;
    }
    mpz_class sum;
    for (const Row& row : T) {
      sum = 0;
      for (const auto& [s, v] : row) sum += v * w[static_cast<std::size_t>(s)];
      if (sum != 0) return BalanceUndecided;
    }
    return BalanceBalanced;
  }

  // z >= 0, not 0, at right angles to every weighting that meets the
  // reactions: the net change of some combination y of the reactions. y on
  // the rows of the elimination's steps solves the equations of their
  // species; its net change, checked on every species, is of one sign.
  std::vector<mpq_class> z(static_cast<std::size_t>(n));
  for (int s = 1; s <= n; ++s) z[static_cast<std::size_t>(s - 1)] = dual.value(s);
  const std::vector<mpz_class> net = Whole(z);
  std::vector<int> unknown(T.size(), 0);
  for (std::size_t j = 0; j < order.size(); ++j) unknown[static_cast<std::size_t>(order[j].first)] = static_cast<int>(j) + 1;
  std::vector<Row> equations(order.size());
  for (std::size_t r = 0; r < T.size(); ++r) {
    if (unknown[r] == 0) continue;
    for (const auto& [s, v] : T[r]) {
      const int e = step[static_cast<std::size_t>(s)];
      if (e >= 0) equations[static_cast<std::size_t>(e)].emplace_back(unknown[r], v);
    }
  }
  for (std::size_t e = 0; e < equations.size(); ++e) {
    Row& row = equations[e];
    const mpz_class& rhs = net[static_cast<std::size_t>(order[e].second - 1)];
    if (rhs != 0) row.emplace_back(0, rhs);
    std::sort(row.begin(), row.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
  }
  std::vector<mpq_class> y(order.size() + 1, 0);
  if (!Solve(static_cast<int>(order.size()), std::move(equations), y))
    return RunStopRequested() ? BalanceStopped : BalanceUndecided;
  std::vector<mpq_class> change(static_cast<std::size_t>(n) + 1, 0);
  for (std::size_t r = 0; r < T.size(); ++r) {
    if (unknown[r] == 0) continue;
    for (const auto& [s, v] : T[r]) change[static_cast<std::size_t>(s)] += v * y[static_cast<std::size_t>(unknown[r])];
  }
  bool made = false, destroyed = false;
  for (int s = 1; s <= n; ++s) {
    made = made || change[static_cast<std::size_t>(s)] > 0;
    destroyed = destroyed || change[static_cast<std::size_t>(s)] < 0;
  }
  return made != destroyed ? BalanceUnbalanced : BalanceUndecided;
}

}  // namespace solvarion
