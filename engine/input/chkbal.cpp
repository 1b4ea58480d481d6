// Mass-balance test: do positive weights w exist with M w = 0? Phase one of
// the simplex method (largest-coefficient rule) on M (1 + v) = 0, v >= 0,
// with the artificial variables in the starting basis.
//
// A reaction names a handful of species, so the tableau starts sparse: a row
// holds its nonzero entries sorted by column until it fills up, then all its
// columns. Every entry gets the same operations in the same order as in a
// full tableau, so the pivots and the result are those of the full method;
// only the zeros of sparse rows are not visited.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

using Entry = std::pair<int, double>;  // stored column, value

// Single-precision constants widened to 64 bits.
const double Tolerance = static_cast<double>(1.0e-8f);
const double Lowest = static_cast<double>(-1.0e30f);

class Tableau {
 public:
  // rows[r - 1]: the nonzero M(r, s) of reaction r, s ascending (1..n).
  Tableau(int m, int n, std::vector<std::vector<Entry>> rows)
      : n_(n), sparse_(std::move(rows)), full_(static_cast<std::size_t>(m)),
        holders_(static_cast<std::size_t>(n) + 1), dropped_(static_cast<std::size_t>(n) + 1, 0),
        fullFrom_(static_cast<std::size_t>(n + 1) / 8 + 1) {}

  int rows() const { return static_cast<int>(sparse_.size()); }
  std::vector<Entry>& sparseRow(int r) { return sparse_[static_cast<std::size_t>(r - 1)]; }
  void noteHolder(int column, int r) { holders_[static_cast<std::size_t>(column)].push_back(r); }

  double value(int r, int column) const {
    const auto k = static_cast<std::size_t>(r - 1);
    if (!full_[k].empty()) return full_[k][static_cast<std::size_t>(column)];
    const std::vector<Entry>& row = sparse_[k];
    const auto it = std::lower_bound(row.begin(), row.end(), column,
                                     [](const Entry& e, int c) { return e.first < c; });
    return it != row.end() && it->first == column ? it->second : 0.0;
  }
  // The entry of an existing nonzero (or full-row) cell.
  double& cell(int r, int column) {
    const auto k = static_cast<std::size_t>(r - 1);
    if (!full_[k].empty()) return full_[k][static_cast<std::size_t>(column)];
    std::vector<Entry>& row = sparse_[k];
    return std::lower_bound(row.begin(), row.end(), column, [](const Entry& e, int c) { return e.first < c; })
        ->second;
  }

  // The rows whose entry in COLUMN is nonzero, ascending, with those entries.
  void column(int column, std::vector<Entry>& out) {
    out.clear();
    std::vector<int>& h = holders_[static_cast<std::size_t>(column)];
    std::sort(h.begin(), h.end());
    h.erase(std::unique(h.begin(), h.end()), h.end());
    std::size_t kept = 0;
    for (int r : h) {
      if (!full_[static_cast<std::size_t>(r - 1)].empty()) continue;  // listed below
      const double v = value(r, column);
      if (v == 0.0) continue;
      h[kept++] = r;
      out.emplace_back(r, v);
    }
    h.resize(kept);
    const std::size_t sparseCount = out.size();
    std::sort(fullRows_.begin(), fullRows_.end());
    for (int r : fullRows_) {
      const double v = full_[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(column)];
      if (v != 0.0) out.emplace_back(r, v);
    }
    std::inplace_merge(out.begin(), out.begin() + static_cast<long>(sparseCount), out.end(),
                       [](const Entry& a, const Entry& b) { return a.first < b.first; });
  }

  // The pivot row's entries that take part in an exchange on column cq.
  void pivotEntries(int p, int cq, double P, std::vector<int>& columns, std::vector<double>& factors) const {
    columns.clear();
    factors.clear();
    auto take = [&](int j, double v) {
      if (j == cq || dropped_[static_cast<std::size_t>(j)] || std::fabs(v) < Tolerance) return;
      columns.push_back(j);
      factors.push_back(v / P);
    };
    const auto k = static_cast<std::size_t>(p - 1);
    if (!full_[k].empty()) {
      for (int j = 0; j <= n_; ++j) take(j, full_[k][static_cast<std::size_t>(j)]);
    } else {
      for (const Entry& e : sparse_[k]) take(e.first, e.second);
    }
  }

  // T(r, j) = T(r, j) - f(j) * t for the pivot entries j, values below the
  // tolerance becoming 0.
  void eliminate(int r, double t, const std::vector<int>& columns, const std::vector<double>& factors) {
    const auto k = static_cast<std::size_t>(r - 1);
    const std::size_t count = columns.size();
    if (!full_[k].empty()) {
      double* row = full_[k].data();
      for (std::size_t e = 0; e < count; ++e) {
        double v = row[columns[e]] - factors[e] * t;
        if (std::fabs(v) < Tolerance) v = 0.0;
        row[columns[e]] = v;
      }
      return;
    }
    // Merge the sparse row with the pivot entries (both sorted by column).
    std::vector<Entry>& row = sparse_[k];
    merged_.clear();
    auto a = row.begin();
    const auto end = row.end();
    for (std::size_t e = 0; e < count; ++e) {
      const int j = columns[e];
      for (; a != end && a->first < j; ++a)
        if (!dropped_[static_cast<std::size_t>(a->first)]) merged_.push_back(*a);
      double old = 0.0;
      const bool present = a != end && a->first == j;
      if (present) old = (a++)->second;
      double v = old - factors[e] * t;
      if (std::fabs(v) < Tolerance) v = 0.0;
      if (v != 0.0) {
        merged_.emplace_back(j, v);
        if (!present) noteHolder(j, r);
      }
    }
    for (; a != end; ++a)
      if (!dropped_[static_cast<std::size_t>(a->first)]) merged_.push_back(*a);
    if (merged_.size() >= fullFrom_) {
      // Filled up: all columns from now on (the column lists no longer
      // track this row).
      full_[k].assign(static_cast<std::size_t>(n_) + 1, 0.0);
      for (const Entry& e : merged_) full_[k][static_cast<std::size_t>(e.first)] = e.second;
      row.clear();
      row.shrink_to_fit();
      fullRows_.push_back(r);
    } else {
      row.swap(merged_);
    }
  }

  void drop(int column) {
    dropped_[static_cast<std::size_t>(column)] = 1;
    std::vector<int>().swap(holders_[static_cast<std::size_t>(column)]);
  }

 private:
  int n_;
  std::vector<std::vector<Entry>> sparse_;
  std::vector<std::vector<double>> full_;  // empty: the row is sparse
  std::vector<int> fullRows_;
  std::vector<std::vector<int>> holders_;  // by stored column: sparse rows that may hold an entry
  std::vector<char> dropped_;
  std::size_t fullFrom_;  // a sparse row with this many entries becomes full
  std::vector<Entry> merged_;
};

void BalanceTest(int m, int n, std::vector<std::vector<Entry>> rows, int& RESULT) {
  Tableau T(m, n, std::move(rows));
  // Columns keep a stored number (0..n); the tableau's column j is stored
  // column at[j]. Dropping column q moves the last column's number into
  // place q, as a full tableau copies the column itself.
  std::vector<int> at(static_cast<std::size_t>(n) + 1);
  std::vector<int> variable(static_cast<std::size_t>(n) + 1);  // by stored column
  std::vector<double> D(static_cast<std::size_t>(n) + 1, 0.0);  // by stored column
  std::vector<int> rowBasic(static_cast<std::size_t>(m) + 1, 0);  // 0 = the row's artificial variable

  std::vector<double> sum(static_cast<std::size_t>(n) + 1, 0.0);
  for (int r = 1; r <= m; ++r) {
    // A large system takes a while here: a stop request of the run ends the
    // test (the run driver reports the stop, not this result).
    if (RunStopRequested()) {
      RESULT = 2;
      return;
    }
    std::vector<Entry>& row = T.sparseRow(r);
    long b = 0;
    for (const Entry& e : row) b += static_cast<long>(e.second);
    if (b != 0) row.insert(row.begin(), {0, static_cast<double>(b)});
    if (static_cast<double>(b) > 0.0)
      for (Entry& e : row) e.second = -e.second;
    for (const Entry& e : row) {
      sum[static_cast<std::size_t>(e.first)] += e.second;
      T.noteHolder(e.first, r);
    }
  }
  for (int j = 0; j <= n; ++j) {
    D[static_cast<std::size_t>(j)] = -sum[static_cast<std::size_t>(j)];
    at[static_cast<std::size_t>(j)] = j;
    variable[static_cast<std::size_t>(j)] = j;
  }
  int ncol = n;

  std::vector<Entry> columnQ;  // row, T(r, q)
  std::vector<int> columns;
  std::vector<double> factors;

  // The rule has no anti-cycling safeguard; a bound on the exchanges ends a
  // (theoretically possible) cycle with the result 2 instead of hanging.
  const long limit = 1000L + 50L * (static_cast<long>(m) + n);
  for (long iteration = 0;; ++iteration) {
    int q = 0;
    double dmin = -Tolerance;
    for (int j = 1; j <= ncol; ++j) {
      const double d = D[static_cast<std::size_t>(at[static_cast<std::size_t>(j)])];
      if (d < dmin) { dmin = d; q = j; }
    }
    if (q == 0) {
      RESULT = D[0] <= Tolerance ? 0 : 1;
      return;
    }
    RESULT = 2;
    if (iteration >= limit) return;
    if (RunStopRequested()) return;  // RESULT is 2 here

    const int cq = at[static_cast<std::size_t>(q)];
    T.column(cq, columnQ);
    int p = 0;
    double best = Lowest, P = 0.0;
    for (const auto& [r, t] : columnQ) {
      if (!(t > Tolerance)) continue;
      const double ratio = T.value(r, 0) / t;
      if (ratio > best || (p != 0 && ratio == best && t > P)) {
        best = ratio;
        p = r;
        P = t;
      }
    }
    if (p == 0) return;

    // Exchange.
    T.pivotEntries(p, cq, P, columns, factors);
    for (const auto& [r, t] : columnQ)
      if (r != p && std::fabs(t) > Tolerance) T.eliminate(r, t, columns, factors);
    const double Dq = D[static_cast<std::size_t>(cq)];
    for (std::size_t e = 0; e < columns.size(); ++e) {
      T.cell(p, columns[e]) = factors[e];
      double& d = D[static_cast<std::size_t>(columns[e])];
      d = d - factors[e] * Dq;
    }

    const int leaving = rowBasic[static_cast<std::size_t>(p)];
    rowBasic[static_cast<std::size_t>(p)] = variable[static_cast<std::size_t>(cq)];
    if (leaving == 0) {
      // An artificial variable left the basis: its column is dropped.
      T.drop(cq);
      at[static_cast<std::size_t>(q)] = at[static_cast<std::size_t>(ncol)];
      --ncol;
    } else {
      variable[static_cast<std::size_t>(cq)] = leaving;
      D[static_cast<std::size_t>(cq)] = -Dq / P;
      for (const auto& [r, t] : columnQ) {
        double& c = T.cell(r, cq);
        c = -c / P;
      }
      T.cell(p, cq) = 1.0 / P;
    }
  }
}

}  // namespace

void CHKBAL(int m, int n, const SparseIntMatrix& M, int& RESULT) {
  // Never read beyond the matrix handed in.
  m = std::max(0, std::min(m, M.ubound1()));
  n = std::max(0, std::min(n, M.ubound2()));
  std::vector<std::vector<Entry>> rows(static_cast<std::size_t>(m));
  for (int r = 1; r <= m; ++r) {
    std::vector<Entry>& row = rows[static_cast<std::size_t>(r - 1)];
    for (const auto& [s, v] : M.row(r)) {
      if (s > n) break;
      row.emplace_back(s, static_cast<double>(v));
    }
  }
  BalanceTest(m, n, std::move(rows), RESULT);
}

void CHKBAL(int m, int n, const Array2<int>& M, int& RESULT) {
  // Never read beyond the matrix handed in.
  m = std::max(0, std::min(m, M.ubound1()));
  n = std::max(0, std::min(n, M.ubound2()));
  std::vector<std::vector<Entry>> rows(static_cast<std::size_t>(m));
  // Column by column, as the matrix is stored; each row's entries come out
  // sorted by column.
  for (int s = 1; s <= n; ++s) {
    for (int r = 1; r <= m; ++r) {
      const int v = M(r, s);
      if (v != 0) rows[static_cast<std::size_t>(r - 1)].emplace_back(s, static_cast<double>(v));
    }
  }
  BalanceTest(m, n, std::move(rows), RESULT);
}

}  // namespace solvarion
