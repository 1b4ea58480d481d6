// Cubic spline fit and evaluation (Forsythe, Malcolm and Moler's end
// conditions: the third derivative at each end matches the cubic through
// the four nearest points).
#include "engine/base/splines.h"

namespace solvarion {

void SplineTable::resize(int n) {
  N = n;
  X.allocate(1, n);
  Y.allocate(1, n);
  B.allocate(1, n);
  C.allocate(1, n);
  D.allocate(1, n);
}

void CSPLIN(int N, const Array1<double>& X, const Array1<double>& Y, int /*OPT*/,
            Array1<double>& B, Array1<double>& C, Array1<double>& D) {
  // Only the end conditions every caller asks for (OPT 2) are offered.
  if (N < 2) return;
  if (N == 2) {
    B(1) = (Y(2) - Y(1)) / (X(2) - X(1));
    B(2) = B(1);
    C(1) = C(2) = D(1) = D(2) = 0.0;
    return;
  }
  const int nm1 = N - 1;
  // Tridiagonal system: diagonal in B, h(i) in D, right sides in C.
  D(1) = X(2) - X(1);
  C(2) = (Y(2) - Y(1)) / D(1);
  for (int i = 2; i <= nm1; ++i) {
    D(i) = X(i + 1) - X(i);
    B(i) = 2.0 * (D(i - 1) + D(i));
    C(i + 1) = (Y(i + 1) - Y(i)) / D(i);
    C(i) = C(i + 1) - C(i);
  }
  B(1) = -D(1);
  B(N) = -D(N - 1);
  C(1) = 0.0;
  C(N) = 0.0;
  if (N > 3) {
    C(1) = C(3) / (X(4) - X(2)) - C(2) / (X(3) - X(1));
    C(N) = C(N - 1) / (X(N) - X(N - 2)) - C(N - 2) / (X(N - 1) - X(N - 3));
    C(1) = C(1) * D(1) * D(1) / (X(4) - X(1));
    C(N) = -C(N) * D(N - 1) * D(N - 1) / (X(N) - X(N - 3));
  }
  // Elimination without pivoting, then back substitution.
  for (int i = 2; i <= N; ++i) {
    const double t = D(i - 1) / B(i - 1);
    B(i) = B(i) - t * D(i - 1);
    C(i) = C(i) - t * C(i - 1);
  }
  C(N) = C(N) / B(N);
  for (int i = nm1; i >= 1; --i) C(i) = (C(i) - D(i) * C(i + 1)) / B(i);
  // Polynomial coefficients.
  B(N) = (Y(N) - Y(nm1)) / D(nm1) + D(nm1) * (C(nm1) + 2.0 * C(N));
  for (int i = 1; i <= nm1; ++i) {
    B(i) = (Y(i + 1) - Y(i)) / D(i) - D(i) * (C(i + 1) + 2.0 * C(i));
    D(i) = (C(i + 1) - C(i)) / D(i);
    C(i) = 3.0 * C(i);
  }
  C(N) = 3.0 * C(N);
  D(N) = D(nm1);
}

void CSPLIN(SplineTable& t) { CSPLIN(t.N, t.X, t.Y, 2, t.B, t.C, t.D); }

namespace {
// The plain SEVAL's remembered interval: one per thread, so the worker and
// the window's table drawing never disturb each other.
thread_local SplineCursor threadCursor;
}  // namespace

double SEVAL(int N, double U, const Array1<double>& X, const Array1<double>& Y,
             const Array1<double>& B, const Array1<double>& C, const Array1<double>& D,
             SplineCursor& cursor) {
  // Callers pass N >= 2; a shorter table is constant (or 0) rather than
  // read beyond its points.
  if (N < 2) return N == 1 ? Y(1) : 0.0;
  int i = cursor.I;
  if (i < 1 || i >= N) i = 1;
  if (X(i) <= U && U <= X(i + 1)) {
    // remembered interval
  } else if (N >= 3 && X(2) <= U && U <= X(3)) {
    i = 2;
  } else if (X(1) <= U && U <= X(2)) {
    i = 1;
  } else {
    // Bisection: 1 below X(1), N at or above X(N). A NaN abscissa ends
    // here too (every comparison false), giving a NaN value.
    i = 1;
    int j = N + 1;
    do {
      const int k = (i + j) / 2;
      if (U < X(k)) j = k; else i = k;
    } while (j > i + 1);
  }
  const double dx = U - X(i);
  cursor.I = i;
  return Y(i) + dx * (B(i) + dx * (C(i) + dx * D(i)));
}

void SEVAL(int N, double U, const Array1<double>& X, const Array1<double>& Y,
           const Array1<double>& B, const Array1<double>& C, const Array1<double>& D,
           double& VALUE) {
  VALUE = SEVAL(N, U, X, Y, B, C, D, threadCursor);
}

double SEVAL(const SplineTable& t, double U) {
  return SEVAL(t.N, U, t.X, t.Y, t.B, t.C, t.D, threadCursor);
}

double SEVAL(const SplineTable& t, double U, SplineCursor& cursor) {
  return SEVAL(t.N, U, t.X, t.Y, t.B, t.C, t.D, cursor);
}

}  // namespace solvarion
