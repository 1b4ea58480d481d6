// The integration driver: integrates a translated case from TSTART to TEND
// through the beam-on and beam-off segments of the pulse train and leaves the
// results in the stores below for the report writers.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/base/arrays.h"
#include "engine/base/plot_stores.h"

namespace solvarion {

// ---- Result stores (kept until CLEANUP) ----
// NU = RunParameters.UnknownCount.
// (0:NU, 0:PRINTS): column k = print k; row 0 the print time, rows 1..NU the
// unknowns. Column 0 is the start (TSTART and the start values).
extern Array2<double> PrintTable;
// (1:DerivativeCount, 0:PRINTS): derivative of each DERIVATIVE unknown, in
// list order, at the start (column 0) and at each print time.
extern Array2<double> DerivativeTable;
// PlotStepStore and PlotDerivativeStore: engine/base/plot_stores.h.

// ---- Derivative position maps (created here, read by the evaluator) ----
// (1:NU): for an unknown whose derivative plot expressions use, its column in
// PlotDerivativeStore; 0 for the others.
extern Array1<int> PEDerivativeIndex;
// (1:ND): the unknowns whose derivatives refreshable parameters use, ascending.
extern Array1<int> RPDerivativeUnknowns;
// (1:NU): for such an unknown its position in RPDerivativeUnknowns; else 0.
extern Array1<int> RPDerivativeIndex;
// (1:ND): derivatives of RPDerivativeUnknowns, refreshed by every F call.
extern Array1<double> RPDerivativeValues;

// The state at the end of the integration, whatever PRINTS is: the restart
// save file and job runs take their final values from here (with PRINTS = 0
// the print table holds only the start column).
struct FinalStateRecord {
  bool Valid = false;        // set by a complete integration
  double Time = 0.0;         // time reached (TEND)
  Array1<double> Values;     // (1:NU) the unknowns at Time
  double Temperature = 0.0;  // TEMP at Time
  void release() { Valid = false; Time = 0.0; Temperature = 0.0; Values.release(); }
};
extern FinalStateRecord FinalState;

// Internal settings of the integration (not case input).
struct IntegrationTuningRecord {
  // From this many unknowns on, the stiff corrector's matrix is kept sparse
  // (by the pattern of the rate equations, factorised by KLU, or by blocked
  // full LU where the factors would fill in) instead of full: below it the
  // full matrix is as fast and keeps earlier results to the last digit
  // (measured: chains, random networks and copies of the water system break
  // even between 50 and 120 unknowns). Tests move it to force either path.
  int SparseMatrixThreshold = 150;
};
extern IntegrationTuningRecord IntegrationTuning;

// Reason texts of a failed solver call, indexed by -ISTATE (1..7).
extern const std::array<std::string, 8> IntegrationFailureReasons;

// The single-precision constants of the driver, widened to 64 bits.
constexpr double AbsoluteTolerance = 1.0000000036274937E-15;  // ATOL
constexpr double NoPrintTime = 1.0000000150474662E+30;         // "1.0E30"

// Integrates the case (no arguments). Returns with ErrorText blank after a
// complete integration, else as soon as ErrorText is set (what was stored so
// far stays). "Calculation stopped by user" when StopRequest is seen.
void INTEGRAT();
// The checks of INTEGRAT's set-up that judge the case's input - the plot,
// exchange and refreshable expressions compile, the print lists name what
// exists, TEND differs from TSTART when there are prints - without the
// integration: what a run of the translated case would refuse before its
// first step. Outcome in ErrorText. Leaves the compiled codes behind.
void CheckIntegrationInput();

// CLEANUP helper: releases the result stores and FinalState.
void ReleaseIntegrationResults();

// ---- The irradiation schedule (exposed for the reports and the tests) ----
struct IntegrationSegment {
  double TOUT;  // end of the segment
  bool BeamOn;  // inside a pulse
};
// The segments from the TSTART/TEND/NRR/RADTIME/TTRAIN of RunParameters.
std::vector<IntegrationSegment> IntegrationSegments();
// The print times PT(1..PRINTS) (element 0 unused).
std::vector<double> PrintTimes();
// The same, measured from TSTART: the solver's own time, in which a late
// TSTART keeps the resolution of a start at 0.
std::vector<IntegrationSegment> ShiftedIntegrationSegments();
std::vector<double> ShiftedPrintTimes();

}  // namespace solvarion
