// The stiffness the first step of a call must respect: an estimate of how
// fast the fastest mode of F relaxes at the start state, by a short power
// iteration on difference quotients (as explicit stiff-aware solvers
// estimate a spectral radius). The first step starts on the Adams method,
// whose corrector iteration converges only for steps within its stability
// bound of that rate: a state on a slow manifold (a quasi-steady state at
// a restart) has a small derivative and would otherwise start with a step
// thousands of times too large.
#include <algorithm>
#include <cmath>

#include "engine/kinetics/ode_solver_internal.h"

namespace solvarion {

double StartRelaxationRate(int n, double t, const double* y, const double* f0, const double* inverseWeights,
                           double* trial, double* ftrial, double* z, const OdeRhs& F, int& evaluations) {
  // Every round starts from a non-negative vector (concentrations stay at or
  // above their start values, so no rate law meets a negative argument): at
  // first one tolerance unit in every component.
  for (int i = 0; i < n; ++i) z[i] = 1.0 / inverseWeights[i];
  constexpr int Rounds = 3;
  double rate = 0.0;
  for (int round = 1; round <= Rounds; ++round) {
    const double size = DMNORM(n, z, inverseWeights);
    if (!(size > 0.0) || !std::isfinite(size)) break;
    const double scale = 1.0 / size;  // the perturbation: one tolerance unit at its largest
    for (int i = 0; i < n; ++i) trial[i] = y[i] + scale * z[i];
    F(n, t, trial, ftrial);
    ++evaluations;
    for (int i = 0; i < n; ++i) ftrial[i] = std::fabs(ftrial[i] - f0[i]) / scale;
    const double grown = DMNORM(n, ftrial, inverseWeights);
    if (!std::isfinite(grown)) return 0.0;
    // The quotient of the last round: the earlier ones still carry the
    // start vector's share of slow and coupling terms.
    rate = grown * scale;
    std::copy(ftrial, ftrial + n, z);
  }
  return rate;
}

}  // namespace solvarion
