// The right-hand side of the rate equations, its Jacobian and the
// negative-concentration monitor.
//
// Unknowns: the concentrations of all species in SpeciesNames order (1 to
// SpeciesCount), then the temperature when reaction heats are given
// (NEQ = UnknownCount > SpeciesCount). The vectors handed to F, JAC and
// NEGMONIT are 0-based C arrays: Y[i-1] is unknown i.
#pragma once
#include <string>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/negative_minima.h"
#include "engine/kinetics/lu_sparse.h"

namespace solvarion {

// Rate constant of each reaction (1:reactions) at the temperature of the last
// F call. F creates it on its first call of a run; CLEANUP releases it.
extern Array1<double> RateConstants;

// Which unknowns each exchange equation reads: (1:exchange equations, 1:NEQ),
// nonzero = depends. Built by the first JAC call of a run (while
// RunParameters.ExchangeDependencyPending); CLEANUP releases it.
extern Array2<unsigned char> ExchangeDependency;

// NegativeMinima: engine/base/negative_minima.h.

// dy/dt of the NEQ unknowns at time T (Y and YDOT: NEQ values each).
// Also sets RateConstants, TEMP (temperature unknown or time-temperature
// table), CONVERT (when a refreshable parameter supplies it), HeatProduction,
// HeatCapacitySum and RPDerivativeValues. A failing refreshable parameter or
// exchange equation takes the error exit (ERRPRINT); a zero total heat
// capacity sets ErrorText and returns.
void F(int NEQ, double T, double* Y, double* YDOT);

// Adds df(i)/dy(j) into PD(i, j) = PD[(i-1) + (j-1)*NROWPD] (the solver clears
// PD first). Uses the rate constants and heat sums of the last F call.
void JAC(int NEQ, double T, double* Y, int ML, int MU, double* PD, int NROWPD);

// The Jacobian of large systems, kept sparse: where each of JAC's additions
// lands in the value array of the pattern.
struct SparseJacobianLayout {
  SparsePattern Pattern;           // every entry JAC can add to, the whole diagonal
  std::vector<int> TermPositions;  // two per rate term (second -1 without a second reactant)
  std::vector<int> HeatReactions;  // the reactions with a reaction heat
  std::vector<int> HeatPositions;  // two per such reaction in the heat-balance row
  std::vector<int> CapacityPositions;  // heat-balance row, chemical species 1..
  struct ExchangeEntry {
    int Equation, Unknown, Position;
  };
  std::vector<ExchangeEntry> ExchangeEntries;  // exchange rows (none with JT 3)
};
// The layout for NEQ unknowns of the translated case after the exchange
// equations are compiled. With JT 2 (difference quotients of F) the pattern
// also holds the temperature column, which every rate constant may read.
SparseJacobianLayout SparseJacobianSetUp(int NEQ);
// JAC on the sparse layout: adds the same values in the same order into
// VALUES (zero on entry) that JAC adds into the full matrix.
void SparseJAC(int NEQ, double T, double* Y, const SparseJacobianLayout& layout, double* VALUES);

// Records negative concentrations of the chemical species (NEGTEST).
void NEGMONIT(double T, const double* Y);

// Number of exchange equations stored (the pre-scan count is an upper bound).
int ExchangeEquationCount();
// F's message for an exchange equation that failed with the evaluator's
// TEXT ("F ERROR: " before it, cut to fit a message line).
std::string ExchangeErrorText(const std::string& text);

// CLEANUP helper: releases RateConstants, ExchangeDependency and NegativeMinima.
void ReleaseRhsArrays();

}  // namespace solvarion
