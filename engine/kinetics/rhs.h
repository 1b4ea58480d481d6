// The right-hand side of the rate equations, its Jacobian and the
// negative-concentration monitor.
//
// Unknowns: the concentrations of all species in SpeciesNames order (1 to
// SpeciesCount), then the temperature when reaction heats are given
// (NEQ = UnknownCount > SpeciesCount). The vectors handed to F, JAC and
// NEGMONIT are 0-based C arrays: Y[i-1] is unknown i.
#pragma once
#include "engine/base/arrays.h"
#include "engine/base/negative_minima.h"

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

// Records negative concentrations of the chemical species (NEGTEST).
void NEGMONIT(double T, const double* Y);

// Number of exchange equations stored (the pre-scan count is an upper bound).
int ExchangeEquationCount();

// CLEANUP helper: releases RateConstants, ExchangeDependency and NegativeMinima.
void ReleaseRhsArrays();

}  // namespace solvarion
