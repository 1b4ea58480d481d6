// Mass-balance test: do positive weights w exist with M w = 0? Phase one of
// the simplex method (largest-coefficient rule) on M (1 + v) = 0, v >= 0,
// with the artificial variables in the starting basis.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/translation.h"

namespace solvarion {

void CHKBAL(int m, int n, const Array2<int>& M, int& RESULT) {
  // Single-precision constants widened to 64 bits.
  const double tol = static_cast<double>(1.0e-8f);
  const double lowest = static_cast<double>(-1.0e30f);
  // Never read beyond the matrix handed in.
  m = std::max(0, std::min(m, M.ubound1()));
  n = std::max(0, std::min(n, M.ubound2()));

  Array2<double> T;
  T.allocate(1, m, 0, n);
  Array1<double> D(0, n);
  Array1<int> columnVariable(0, n);  // species number a column stands for
  Array1<int> rowBasic(1, m);        // 0 = the row's artificial variable
  for (int r = 1; r <= m; ++r) {
    // A large system takes seconds here: a stop request of the run ends the
    // test (the run driver reports the stop, not this result).
    if (RunStopRequested()) {
      RESULT = 2;
      return;
    }
    long b = 0;
    for (int s = 1; s <= n; ++s) {
      T(r, s) = M(r, s);
      b += M(r, s);
    }
    T(r, 0) = static_cast<double>(b);
    if (T(r, 0) > 0.0)
      for (int j = 0; j <= n; ++j) T(r, j) = -T(r, j);
  }
  for (int j = 0; j <= n; ++j) {
    if (RunStopRequested()) {
      RESULT = 2;
      return;
    }
    double sum = 0.0;
    for (int r = 1; r <= m; ++r) sum += T(r, j);
    D(j) = -sum;
    columnVariable(j) = j;
  }
  int ncol = n;

  // The rule has no anti-cycling safeguard; a bound on the exchanges ends a
  // (theoretically possible) cycle with the result 2 instead of hanging.
  const long limit = 1000L + 50L * (static_cast<long>(m) + n);
  std::vector<int> rows;
  for (long iteration = 0;; ++iteration) {
    int q = 0;
    double dmin = -tol;
    for (int j = 1; j <= ncol; ++j)
      if (D(j) < dmin) { dmin = D(j); q = j; }
    if (q == 0) {
      RESULT = D(0) <= tol ? 0 : 1;
      return;
    }
    RESULT = 2;
    if (iteration >= limit) return;
    if (RunStopRequested()) return;  // RESULT is 2 here

    int p = 0;
    double best = lowest;
    for (int r = 1; r <= m; ++r) {
      if (!(T(r, q) > tol)) continue;
      const double ratio = T(r, 0) / T(r, q);
      if (ratio > best || (p != 0 && ratio == best && T(r, q) > T(p, q))) {
        best = ratio;
        p = r;
      }
    }
    if (p == 0) return;

    // Exchange.
    const double P = T(p, q);
    rows.clear();
    for (int r = 1; r <= m; ++r)
      if (r != p && std::fabs(T(r, q)) > tol) rows.push_back(r);
    for (int j = 0; j <= ncol; ++j) {
      if (j == q || std::fabs(T(p, j)) < tol) continue;
      const double f = T(p, j) / P;
      for (int r : rows) {
        double v = T(r, j) - f * T(r, q);
        if (std::fabs(v) < tol) v = 0.0;
        T(r, j) = v;
      }
      T(p, j) = f;
      D(j) = D(j) - f * D(q);
    }
    const int leaving = rowBasic(p);
    rowBasic(p) = columnVariable(q);
    if (leaving == 0) {
      // An artificial variable left the basis: its column is dropped.
      for (int r = 1; r <= m; ++r) T(r, q) = T(r, ncol);
      columnVariable(q) = columnVariable(ncol);
      D(q) = D(ncol);
      --ncol;
    } else {
      columnVariable(q) = leaving;
      D(q) = -D(q) / P;
      for (int r = 1; r <= m; ++r) T(r, q) = -T(r, q) / P;
      T(p, q) = 1.0 / P;
    }
  }
}

}  // namespace solvarion
