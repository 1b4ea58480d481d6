// Standard stiff test problems for the solver benchmark (Robertson, HIRES,
// OREGO and the 20-species air pollution model of the Test Set for IVP
// Solvers, with its published reference solutions), and a generated
// reaction chain for the scaling run. Mass-action systems are given as
// reaction lists so that the right-hand side and the exact Jacobian come
// from one description.
#pragma once
#include <string>
#include <vector>

namespace bench {

// One mass-action reaction: rate = k * y[a] (* y[b] when b >= 0); the
// reactants are consumed, each product gains its coefficient.
struct Reaction {
  double k;
  int a, b;
  std::vector<std::pair<int, double>> products;
};

// A stretch of the time span with the irradiation on or off.
struct Segment {
  double tout;
  bool beamOn;
};

struct Problem {
  std::string name;
  int n = 0;
  double t0 = 0.0, tend = 0.0;
  std::vector<double> y0, reference;
  double atolFactor = 1.0;  // atol = rtol * atolFactor
  int ml = -1, mu = -1;     // half-bandwidths of the Jacobian (-1: full)
  // Either a reaction list or hand-written functions.
  std::vector<Reaction> reactions;
  void (*rhs)(int n, double t, const double* y, double* ydot) = nullptr;
  // Dense Jacobian, column storage with leading dimension ld, added into pd.
  void (*jac)(int n, double t, const double* y, double* pd, int ld) = nullptr;
  // Segments of a case with irradiation pulses (empty: one segment to
  // tend), and the switch of the source terms between them.
  std::vector<Segment> segments;
  void (*beam)(bool on) = nullptr;
  // Components whose reference value is at most this are left out of the
  // correct-digits measure.
  double digitsFloor = 1e-15;

  std::vector<Segment> Segments() const {
    return segments.empty() ? std::vector<Segment>{{tend, false}} : segments;
  }

  void f(double t, const double* y, double* ydot) const;
  // df(i)/dy(j) added at pd[row(i,j) + (j)*ld] with row(i,j) = i (dense) or
  // i - j + mu (band storage, 0-based).
  void jacobian(double t, const double* y, double* pd, int ld, bool banded) const;
};

std::vector<Problem> StandardProblems();
Problem ReactionChain(int n);

}  // namespace bench
