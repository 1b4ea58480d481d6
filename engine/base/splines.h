// Interpolating cubic splines (end conditions: the third derivative at each
// end is that of the cubic through the four nearest points) and an indirect
// integer sort. Used for tabulated rate constants, the temperature-time
// tables, the duplicate-reaction test and the table drawing of the window.
#pragma once
#include "engine/base/arrays.h"

namespace solvarion {

// One tabulated function and its spline. On [X(i), X(i+1)]:
//   S(u) = Y(i) + B(i)*dx + C(i)*dx^2 + D(i)*dx^3,  dx = u - X(i).
// Arrays are 1-based with N entries.
struct SplineTable {
  int N = 0;
  double A = 0.0;
  Array1<double> X, Y, B, C, D;

  // Fresh arrays of n entries each (earlier ones released); sets N.
  void resize(int n);
};

// Fits the spline through (X(i), Y(i)), i = 1..N, X strictly increasing.
// OPT 2 (every caller): end conditions as above. N < 2 leaves B, C, D alone.
void CSPLIN(int N, const Array1<double>& X, const Array1<double>& Y, int OPT,
            Array1<double>& B, Array1<double>& C, Array1<double>& D);
// Fits the record's own arrays (OPT 2).
void CSPLIN(SplineTable& table);

// The index of the interval a caller used last. Each caller keeps its own,
// so threads never share it; any value is checked against the table at
// hand, so a cursor used for several tables only costs a search.
struct SplineCursor {
  int I = 1;
};

// Value of the spline at U (N >= 2; a one-point table gives its ordinate).
// Extrapolates with the end pieces.
// Without a cursor argument the calling thread's own cursor is used.
void SEVAL(int N, double U, const Array1<double>& X, const Array1<double>& Y,
           const Array1<double>& B, const Array1<double>& C, const Array1<double>& D,
           double& VALUE);
double SEVAL(int N, double U, const Array1<double>& X, const Array1<double>& Y,
             const Array1<double>& B, const Array1<double>& C, const Array1<double>& D,
             SplineCursor& cursor);
double SEVAL(const SplineTable& table, double U);
double SEVAL(const SplineTable& table, double U, SplineCursor& cursor);

// Indirect sort: INDEX(1..N) receives the permutation of 1..N that puts
// KEY(INDEX(1)) <= ... <= KEY(INDEX(N)); KEY is not changed. Not stable,
// but the order among equal keys is fixed by the algorithm.
void INSORT(int N, const Array1<int>& KEY, Array1<int>& INDEX);
// Same on plain arrays: key[0..N-1] is KEY(1..N), index[0..N-1] receives
// the 1-based permutation.
void INSORT(int N, const int* key, int* index);

}  // namespace solvarion
