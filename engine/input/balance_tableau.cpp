// The balance test's quick answer: phase one of the simplex method
// (largest-coefficient rule) in floating point on M (1 + v) = 0, v >= 0, with
// the artificial variables in the starting basis. The pivot row is chosen by
// a two-pass ratio test: the least ratio with every right-hand side relaxed
// by a small amount, then among the rows within it the largest pivot. Small
// pivots are what let the rounding drift into a basis that proves nothing.
//
// A reaction names a handful of species, so the tableau starts sparse: each
// row holds its nonzero entries sorted by column. When the exchanges have
// filled it in, the rest runs on a full column-major tableau, which then
// touches only the entries an exchange changes. Both forms give every entry
// the same operations in the same order, so the pivots and the result are
// those of the full method from the start; the sparse form only skips the
// zeros.
#include "engine/input/balance_proof.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/memory_limit.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

using Entry = std::pair<int, double>;  // stored column, value

// Single-precision constants widened to 64 bits.
const double Tolerance = static_cast<double>(1.0e-8f);
const double Lowest = static_cast<double>(-1.0e30f);

// The full tableau takes over when more than 1/FullFrom of its cells are
// nonzero and it fits in memory: merging whole rows then costs more than
// updating the full tableau's changed entries. At 1/FilledFrom it takes over
// in any case (the sparse rows then take as much memory).
constexpr long FullFrom = 64, FilledFrom = 16;

// How far the ratio test relaxes each right-hand side.
const double Relaxed = 1.0e-7;

// The pivot row among the rows (r, T(r, q)) of column q: of those with
// T(r, q) above the tolerance, the largest pivot among the ratios within
// the relaxed least one (the right-hand sides, at column 0, are not
// positive); 0 when there is none.
template <typename Rows, typename Rhs>
int PivotRow(const Rows& column, const Rhs& rhs) {
  double bound = Lowest;
  for (const auto& [r, t] : column)
    if (t > Tolerance) bound = std::max(bound, (rhs(r) - Relaxed) / t);
  int p = 0;
  double P = 0.0;
  for (const auto& [r, t] : column)
    if (t > Tolerance && rhs(r) / t >= bound && t > P) {
      p = r;
      P = t;
    }
  return p;
}

// Where the method stands: basis, costs, columns. Columns keep a stored
// number (0..n); the tableau's column j is stored column at[j] (dropping
// column q moves the last column's number into place q, as the full tableau
// copies the column itself).
struct State {
  int m = 0, ncol = 0;
  std::vector<int> at, variable;  // variable: by stored column
  std::vector<double> D;          // by stored column
  std::vector<int> rowBasic;      // by row; 0 = the row's artificial variable
  long iteration = 0, limit = 0;
};

// The pivot column: the first j in 1..ncol with the smallest D below
// -Tolerance, 0 when there is none.
int PivotColumn(const State& s, const double* D, bool stored) {
  int q = 0;
  double dmin = -Tolerance;
  for (int j = 1; j <= s.ncol; ++j) {
    const double d = D[stored ? s.at[static_cast<std::size_t>(j)] : j];
    if (d < dmin) { dmin = d; q = j; }
  }
  return q;
}

// Whether the method ends before exchanging on pivot column Q (0: none
// left), with RESULT: 0 or 1 at the optimum (cost D0), 2 at the bound of
// exchanges, or stopped.
bool Ended(const State& s, int q, double d0, int& RESULT) {
  if (q == 0) {
    RESULT = d0 <= Tolerance ? 0 : 1;
    return true;
  }
  RESULT = 2;
  if (s.iteration >= s.limit) return true;
  if (RunStopRequested()) {
    RESULT = BalanceStopped;
    return true;
  }
  return false;
}

// The rest of the method on the full tableau T (rows 1..m, columns 0..ncol in
// tableau order, column-major), D and variables also in tableau order.
void FullTableau(State& s, std::vector<double>& T, std::vector<double>& D, std::vector<int>& variable, int& RESULT) {
  const std::size_t m = static_cast<std::size_t>(s.m);
  auto t = [&](int r, int j) -> double& { return T[static_cast<std::size_t>(r - 1) + m * static_cast<std::size_t>(j)]; };
  std::vector<int> rows;
  std::vector<std::pair<int, double>> column;  // rows with a positive entry in column q
  for (;; ++s.iteration) {
    const int q = PivotColumn(s, D.data(), false);
    if (Ended(s, q, D[0], RESULT)) return;

    column.clear();
    for (int r = 1; r <= s.m; ++r)
      if (t(r, q) > Tolerance) column.emplace_back(r, t(r, q));
    const int p = PivotRow(column, [&](int r) { return t(r, 0); });
    if (p == 0) return;

    // Exchange.
    const double P = t(p, q);
    rows.clear();
    for (int r = 1; r <= s.m; ++r)
      if (r != p && std::fabs(t(r, q)) > Tolerance) rows.push_back(r);
    const double* columnQ = &t(1, q) - 1;  // columnQ[r] = T(r, q)
    for (int j = 0; j <= s.ncol; ++j) {
      if (j == q || std::fabs(t(p, j)) < Tolerance) continue;
      const double f = t(p, j) / P;
      double* column = &t(1, j) - 1;
      for (int r : rows) {
        double v = column[r] - f * columnQ[r];
        if (std::fabs(v) < Tolerance) v = 0.0;
        column[r] = v;
      }
      t(p, j) = f;
      D[static_cast<std::size_t>(j)] = D[static_cast<std::size_t>(j)] - f * D[static_cast<std::size_t>(q)];
    }
    const int leaving = s.rowBasic[static_cast<std::size_t>(p)];
    s.rowBasic[static_cast<std::size_t>(p)] = variable[static_cast<std::size_t>(q)];
    if (leaving == 0) {
      // An artificial variable left the basis: its column is dropped.
      for (int r = 1; r <= s.m; ++r) t(r, q) = t(r, s.ncol);
      variable[static_cast<std::size_t>(q)] = variable[static_cast<std::size_t>(s.ncol)];
      D[static_cast<std::size_t>(q)] = D[static_cast<std::size_t>(s.ncol)];
      --s.ncol;
    } else {
      variable[static_cast<std::size_t>(q)] = leaving;
      D[static_cast<std::size_t>(q)] = -D[static_cast<std::size_t>(q)] / P;
      for (int r = 1; r <= s.m; ++r) t(r, q) = -t(r, q) / P;
      t(p, q) = 1.0 / P;
    }
  }
}

class SparseTableau {
 public:
  // rows[r - 1]: row r's nonzero entries sorted by column.
  SparseTableau(int n, std::vector<std::vector<Entry>> rows)
      : rows_(std::move(rows)), holders_(static_cast<std::size_t>(n) + 1), dropped_(static_cast<std::size_t>(n) + 1, 0) {
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      entries_ += static_cast<long>(rows_[k].size());
      for (const Entry& e : rows_[k]) holders_[static_cast<std::size_t>(e.first)].push_back(static_cast<int>(k) + 1);
    }
  }

  long entries() const { return entries_; }
  const std::vector<Entry>& row(int r) const { return rows_[static_cast<std::size_t>(r - 1)]; }

  double value(int r, int column) const {
    const std::vector<Entry>& row = rows_[static_cast<std::size_t>(r - 1)];
    const auto it = std::lower_bound(row.begin(), row.end(), column,
                                     [](const Entry& e, int c) { return e.first < c; });
    return it != row.end() && it->first == column ? it->second : 0.0;
  }
  // An entry that is stored (nonzero).
  double& cell(int r, int column) {
    std::vector<Entry>& row = rows_[static_cast<std::size_t>(r - 1)];
    return std::lower_bound(row.begin(), row.end(), column, [](const Entry& e, int c) { return e.first < c; })
        ->second;
  }

  // The rows whose entry in COLUMN is nonzero, ascending, with the entries.
  void column(int column, std::vector<Entry>& out) {
    out.clear();
    std::vector<int>& h = holders_[static_cast<std::size_t>(column)];
    std::sort(h.begin(), h.end());
    h.erase(std::unique(h.begin(), h.end()), h.end());
    std::size_t kept = 0;
    for (int r : h) {
      const double v = value(r, column);
      if (v == 0.0) continue;
      h[kept++] = r;
      out.emplace_back(r, v);
    }
    h.resize(kept);
  }

  // The pivot row's entries that take part in an exchange on column cq.
  void pivotEntries(int p, int cq, double P, std::vector<Entry>& out) const {
    out.clear();
    for (const Entry& e : rows_[static_cast<std::size_t>(p - 1)]) {
      if (e.first == cq || dropped_[static_cast<std::size_t>(e.first)] || std::fabs(e.second) < Tolerance) continue;
      out.emplace_back(e.first, e.second / P);
    }
  }

  // T(r, j) = T(r, j) - f(j) * t for the pivot entries (j, f(j)), values
  // below the tolerance becoming 0: row r merged with the pivot entries.
  void eliminate(int r, double t, const std::vector<Entry>& pivot) {
    std::vector<Entry>& row = rows_[static_cast<std::size_t>(r - 1)];
    merged_.clear();
    auto a = row.begin();
    const auto end = row.end();
    for (const auto& [j, f] : pivot) {
      for (; a != end && a->first < j; ++a)
        if (!dropped_[static_cast<std::size_t>(a->first)]) merged_.push_back(*a);
      double old = 0.0;
      const bool present = a != end && a->first == j;
      if (present) old = (a++)->second;
      double v = old - f * t;
      if (std::fabs(v) < Tolerance) v = 0.0;
      if (v != 0.0) {
        merged_.emplace_back(j, v);
        if (!present) holders_[static_cast<std::size_t>(j)].push_back(r);
      }
    }
    for (; a != end; ++a)
      if (!dropped_[static_cast<std::size_t>(a->first)]) merged_.push_back(*a);
    entries_ += static_cast<long>(merged_.size()) - static_cast<long>(row.size());
    row.swap(merged_);
  }

  void drop(int column) {
    dropped_[static_cast<std::size_t>(column)] = 1;
    std::vector<int>().swap(holders_[static_cast<std::size_t>(column)]);
  }

 private:
  std::vector<std::vector<Entry>> rows_;
  std::vector<std::vector<int>> holders_;  // by stored column: rows that may hold an entry
  std::vector<char> dropped_;
  long entries_ = 0;  // stored entries, dropped columns' ones included until their row is merged
  std::vector<Entry> merged_;
};

void Tableau(int m, int n, std::vector<std::vector<Entry>> rows, int& RESULT, std::vector<int>* basis) {
  State s;
  // However the method ends, the caller may read the basis it reached.
  struct Basis {
    const State& s;
    std::vector<int>* out;
    ~Basis() {
      if (out) out->assign(s.rowBasic.begin() + 1, s.rowBasic.end());
    }
  } reached{s, basis};
  s.m = m;
  s.ncol = n;
  s.at.resize(static_cast<std::size_t>(n) + 1);
  s.variable.resize(static_cast<std::size_t>(n) + 1);
  s.D.assign(static_cast<std::size_t>(n) + 1, 0.0);
  s.rowBasic.assign(static_cast<std::size_t>(m) + 1, 0);
  // The rule has no anti-cycling safeguard; a bound on the exchanges ends a
  // (theoretically possible) cycle with the result 2 instead of hanging.
  s.limit = 1000L + 50L * (static_cast<long>(m) + n);

  std::vector<double> sum(static_cast<std::size_t>(n) + 1, 0.0);
  for (int r = 1; r <= m; ++r) {
    // A large system takes a while here: a stop request of the run ends the
    // test (the run driver reports the stop, not this result).
    if (RunStopRequested()) {
      RESULT = BalanceStopped;
      return;
    }
    std::vector<Entry>& row = rows[static_cast<std::size_t>(r - 1)];
    long b = 0;
    for (const Entry& e : row) b += static_cast<long>(e.second);
    if (b != 0) row.insert(row.begin(), {0, static_cast<double>(b)});
    if (static_cast<double>(b) > 0.0)
      for (Entry& e : row) e.second = -e.second;
    for (const Entry& e : row) sum[static_cast<std::size_t>(e.first)] += e.second;
  }
  for (int j = 0; j <= n; ++j) {
    s.D[static_cast<std::size_t>(j)] = -sum[static_cast<std::size_t>(j)];
    s.at[static_cast<std::size_t>(j)] = j;
    s.variable[static_cast<std::size_t>(j)] = j;
  }
  // A species of one reaction whose entry there passes the ratio test
  // enters the basis first in place of that row's artificial variable: no
  // other row changes, and the pivoting has that many exchanges fewer.
  std::vector<std::pair<int, int>> crash;  // (row, stored column)
  {
    std::vector<int> uses(static_cast<std::size_t>(n) + 1, 0);
    for (const auto& row : rows)
      for (const Entry& e : row) ++uses[static_cast<std::size_t>(e.first)];
    for (int r = 1; r <= m; ++r)
      for (const Entry& e : rows[static_cast<std::size_t>(r - 1)])
        if (e.first > 0 && uses[static_cast<std::size_t>(e.first)] == 1 && e.second > Tolerance) {
          crash.emplace_back(r, e.first);
          break;
        }
  }
  SparseTableau T(n, std::move(rows));

  std::vector<Entry> columnQ;  // row, T(r, q)
  std::vector<Entry> pivot;    // column, f
  bool fits = true;  // the full tableau, as far as known
  std::size_t crashed = 0;
  for (;; ++s.iteration) {
    const long cells = static_cast<long>(m) * (s.ncol + 1);
    bool filled = T.entries() > cells / FilledFrom;
    if (!filled && fits && T.entries() > cells / FullFrom)
      filled = fits = FitsInMemory(static_cast<double>(cells) * sizeof(double));
    if (filled) {
      // Filled in: the rest on the full tableau, in tableau order.
      RequireMemory(static_cast<double>(cells), sizeof(double));
      std::vector<int> position(static_cast<std::size_t>(n) + 1, -1);  // stored column -> tableau column
      for (int j = 0; j <= s.ncol; ++j) position[static_cast<std::size_t>(s.at[static_cast<std::size_t>(j)])] = j;
      std::vector<double> full(static_cast<std::size_t>(cells), 0.0);
      for (int r = 1; r <= m; ++r)
        for (const auto& [c, v] : T.row(r)) {
          const int j = position[static_cast<std::size_t>(c)];
          if (j >= 0) full[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(m) * static_cast<std::size_t>(j)] = v;
        }
      T = SparseTableau(0, {});
      std::vector<double> D(static_cast<std::size_t>(s.ncol) + 1);
      std::vector<int> variable(static_cast<std::size_t>(s.ncol) + 1);
      for (int j = 0; j <= s.ncol; ++j) {
        D[static_cast<std::size_t>(j)] = s.D[static_cast<std::size_t>(s.at[static_cast<std::size_t>(j)])];
        variable[static_cast<std::size_t>(j)] = s.variable[static_cast<std::size_t>(s.at[static_cast<std::size_t>(j)])];
      }
      FullTableau(s, full, D, variable, RESULT);
      return;
    }

    int q = 0;
    if (crashed < crash.size()) {
      const int stored = crash[crashed++].second;
      while (s.at[static_cast<std::size_t>(++q)] != stored) {}
    } else {
      q = PivotColumn(s, s.D.data(), true);
    }
    if (Ended(s, q, s.D[0], RESULT)) return;

    const int cq = s.at[static_cast<std::size_t>(q)];
    T.column(cq, columnQ);
    const int p = PivotRow(columnQ, [&T](int r) { return T.value(r, 0); });
    if (p == 0) return;
    const double P = T.value(p, cq);

    // Exchange.
    T.pivotEntries(p, cq, P, pivot);
    for (const auto& [r, t] : columnQ)
      if (r != p && std::fabs(t) > Tolerance) T.eliminate(r, t, pivot);
    const double Dq = s.D[static_cast<std::size_t>(cq)];
    for (const auto& [j, f] : pivot) {
      T.cell(p, j) = f;
      double& d = s.D[static_cast<std::size_t>(j)];
      d = d - f * Dq;
    }

    const int leaving = s.rowBasic[static_cast<std::size_t>(p)];
    s.rowBasic[static_cast<std::size_t>(p)] = s.variable[static_cast<std::size_t>(cq)];
    if (leaving == 0) {
      // An artificial variable left the basis: its column is dropped.
      T.drop(cq);
      s.at[static_cast<std::size_t>(q)] = s.at[static_cast<std::size_t>(s.ncol)];
      --s.ncol;
    } else {
      s.variable[static_cast<std::size_t>(cq)] = leaving;
      s.D[static_cast<std::size_t>(cq)] = -Dq / P;
      for (const auto& [r, t] : columnQ) {
        double& c = T.cell(r, cq);
        c = -c / P;
      }
      T.cell(p, cq) = 1.0 / P;
    }
  }
}

}  // namespace

int BalanceByTableau(int m, int n, std::vector<std::vector<std::pair<int, double>>> rows, std::vector<int>* basis) {
  int result = 2;
  Tableau(m, n, std::move(rows), result, basis);
  return result;
}

}  // namespace solvarion
