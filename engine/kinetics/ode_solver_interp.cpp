// Dense output: the interpolating polynomial of the history array and its
// derivatives anywhere within the last step.
#include <algorithm>
#include <cmath>

#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/solver_messages.h"

namespace solvarion {

void DINTDY(double T, int K, std::span<const double> YH, int NYH, std::span<double> DKY, int& IFLAG) {
  const SolverStateRecord& S = SolverState;
  IFLAG = 0;
  const int nq = S.order;
  if (K < 0 || K > nq) {
    XERRWD("DINTDY--  K (=I1) ILLEGAL", 30, 0, 1, K, 0, 0, 0.0, 0.0);
    IFLAG = -1;
    return;
  }
  // The window is widened by a few roundoffs on the far side of the step,
  // in the direction of integration, whatever the sign of the times.
  const double tp = S.TCUR - S.HU - 100.0 * S.unitRoundoff * std::copysign(std::abs(S.TCUR) + std::abs(S.HU), S.HU);
  if ((T - tp) * (T - S.TCUR) > 0.0) {
    XERRWD("DINTDY--  T (=R1) ILLEGAL", 30, 0, 0, 0, 0, 1, T, 0.0);
    XERRWD("      T NOT IN INTERVAL TCUR - HU (= R1) TO TCUR (=R2)", 60, 0, 0, 0, 0, 2, tp, S.TCUR);
    IFLAG = -2;
    return;
  }
  // Never past the result vector the caller handed in.
  const int n = std::min(S.equationCount, static_cast<int>(DKY.size()));
  const double s = (T - S.TCUR) / S.H;
  auto col = [&](int j) { return YH.data() + static_cast<long>(j - 1) * NYH; };
  // Product of the integers lo..hi (1 when K = 0).
  auto factor = [&](int j) {
    double c = 1.0;
    if (K != 0)
      for (int jj = j + 1 - K; jj <= j; ++jj) c *= jj;
    return c;
  };
  {
    const double c = factor(nq);
    const double* y = col(nq + 1);
    for (int i = 0; i < n; ++i) DKY[i] = c * y[i];
  }
  for (int j = nq - 1; j >= K; --j) {
    const double c = factor(j);
    const double* y = col(j + 1);
    for (int i = 0; i < n; ++i) DKY[i] = c * y[i] + s * DKY[i];
  }
  if (K == 0) return;
  const double r = std::pow(S.H, -K);
  for (int i = 0; i < n; ++i) DKY[i] *= r;
}

}  // namespace solvarion
