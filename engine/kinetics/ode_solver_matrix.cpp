// The stiff corrector's iteration matrix P = I - h*l0*J (full or banded,
// J from the caller or by difference quotients), its factorisation and solve;
// the sparse matrix is in ode_solver_sparse.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/kinetics/lu.h"
#include "engine/kinetics/ode_solver_internal.h"

namespace solvarion {

// Builds the corrector's iteration matrix in WM and factors it in place, leaving the pivots in IWM
// from index 20; DSOLSY then solves with those factors, so it must run after this and with the
// same iterationKind. For difference quotients SAVF must already hold F at (TCUR, Y). ACOR is
// overwritten as scratch, and a singular factorisation is reported through matrixFailed.
void DPRJA(int NEQ, StepWorkspace& w, const OdeRhs& F, const OdeJac& JAC) {
  if (w.sparse) {
    SparseDPRJA(NEQ, w, F);
    return;
  }
  SolverStateRecord& S = SolverState;
  const int n = S.equationCount;
  double* y = w.Y;
  double* wm = w.WM;
  double* ftem = w.ACOR;  // scratch
  S.jacobianEvaluations += 1;
  S.matrixFailed = 0;
  S.jacobianCurrent = 1;
  const double hl0 = S.H * S.matrixCoefficient;
  double* pd = wm + 2;  // matrix from element 3 of the area
  const int kind = S.iterationKind;

  if (kind == 1 || kind == 2) {
    const long lenp = static_cast<long>(n) * n;
    if (kind == 1) {
      std::fill(pd, pd + lenp, 0.0);
      JAC(NEQ, S.TCUR, y, 0, 0, pd, n);
      const double con = -hl0;
      for (long i = 0; i < lenp; ++i) pd[i] *= con;
    } else {
      const double fac0 = DMNORM(n, w.SAVF, w.EWT);
      // EWT holds inverted weights, so r0 / EWT[j] is a floor proportional to the component's
      // error weight and keeps the increment nonzero when y[j] is 0. If SAVF is all zero, r0
      // becomes 1 and the floor is the weight itself.
      double r0 = 1000.0 * std::abs(S.H) * S.unitRoundoff * n * fac0;
      if (r0 == 0.0) r0 = 1.0;
      const double srur = wm[0];
      for (int j = 0; j < n; ++j) {
        const double yj = y[j];
        const double r = std::max(srur * std::abs(yj), r0 / w.EWT[j]);
        y[j] += r;
        const double fac = -hl0 / r;
        F(NEQ, S.TCUR, y, ftem);
        double* col = pd + static_cast<long>(j) * n;
        for (int i = 0; i < n; ++i) col[i] = (ftem[i] - w.SAVF[i]) * fac;
        y[j] = yj;
      }
      S.functionEvaluations += n;
    }
    // The entries already carry the factor -hl0 but not yet the identity, so dividing by |hl0|
    // gives the norm of J itself. Adding the diagonal first would spoil it.
    S.jacobianNorm = DFNORM(n, pd, w.EWT) / std::abs(hl0);
    for (int i = 0; i < n; ++i) pd[i + static_cast<long>(i) * n] += 1.0;
    int info = 0;
    DGEFA(pd, n, n, w.IWM + 20, info);
    if (info != 0) S.matrixFailed = 1;
    return;
  }

  // Banded: leading dimension MEBAND, element (i,j) in row i-j+ML+MU+1.
  const int ml = w.IWM[0];
  const int mu = w.IWM[1];
  const int mband = ml + mu + 1;
  const int meband = mband + ml;
  const long lenp = static_cast<long>(meband) * n;
  // With ml = 1 and mu = 2, meband is 5 and element (3,2) sits at pd[4 + 5] = pd[9]. The top ml
  // rows of each column are room for fill-in from pivoting.
  auto band = [&](int i, int j) -> double& {  // 1-based matrix element
    return pd[(i - j + ml + mu) + static_cast<long>(j - 1) * meband];
  };
  if (kind == 4) {
    std::fill(pd, pd + lenp, 0.0);
    JAC(NEQ, S.TCUR, y, ml, mu, pd + ml, meband);
    const double con = -hl0;
    for (long i = 0; i < lenp; ++i) pd[i] *= con;
  } else {
    const int mba = std::min(mband, n);
    const double fac0 = DMNORM(n, w.SAVF, w.EWT);
    double r0 = 1000.0 * std::abs(S.H) * S.unitRoundoff * n * fac0;
    if (r0 == 0.0) r0 = 1.0;
    const double srur = wm[0];
    // Columns mband apart share no row, so one F call serves a whole group. A tridiagonal matrix
    // (mband 3) with n = 7 perturbs 1, 4, 7 together and needs 3 calls, not 7.
    for (int j = 1; j <= mba; ++j) {
      for (int i = j; i <= n; i += mband) {
        const double yi = y[i - 1];
        y[i - 1] = yi + std::max(srur * std::abs(yi), r0 / w.EWT[i - 1]);
      }
      F(NEQ, S.TCUR, y, ftem);
      for (int jj = j; jj <= n; jj += mband) {
        // Restores from the first history column, so Y must equal that column on entry; r then
        // comes out as the increment applied above.
        y[jj - 1] = w.YH[jj - 1];
        const double yjj = y[jj - 1];
        const double r = std::max(srur * std::abs(yjj), r0 / w.EWT[jj - 1]);
        const double fac = -hl0 / r;
        const int i1 = std::max(jj - mu, 1);
        const int i2 = std::min(jj + ml, n);
        for (int i = i1; i <= i2; ++i) band(i, jj) = (ftem[i - 1] - w.SAVF[i - 1]) * fac;
      }
    }
    S.functionEvaluations += mba;
  }
  S.jacobianNorm = DBNORM(n, pd + ml, meband, ml, mu, w.EWT) / std::abs(hl0);
  for (int j = 1; j <= n; ++j) band(j, j) += 1.0;
  int info = 0;
  DGBFA(pd, meband, n, ml, mu, w.IWM + 20, info);
  if (info != 0) S.matrixFailed = 1;
}

void DSOLSY(StepWorkspace& w, double* X) {
  if (w.sparse) {
    SparseDSOLSY(w, X);
    return;
  }
  SolverStateRecord& S = SolverState;
  S.solveFailed = 0;
  const int n = S.equationCount;
  const double* pd = w.WM + 2;
  if (S.iterationKind == 4 || S.iterationKind == 5) {
    const int ml = w.IWM[0];
    const int mu = w.IWM[1];
    // The leading dimension must match meband in DPRJA.
    DGBSL(pd, 2 * ml + mu + 1, n, ml, mu, w.IWM + 20, X, 0);
    return;
  }
  DGESL(pd, n, n, w.IWM + 20, X, 0);
}

}  // namespace solvarion
