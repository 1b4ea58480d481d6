// The plot-row stores the integration fills and the reports, the graphics
// table and the error exit read or release. NU = RunParameters.UnknownCount.
#pragma once
#include "engine/base/arrays.h"

namespace solvarion {

// (0:MAXPLOTSTEPS, 0:NU): row r = plot row r; column 0 the time, columns
// 1..NU the unknowns. Rows 0..RunParameters.PlotStepCount are valid.
extern Array2<double> PlotStepStore;
// (0:MAXPLOTSTEPS, 1:NP): derivatives, at plot row r, of the NP unknowns whose
// derivatives plot expressions use (ascending order of the unknown).
extern Array2<double> PlotDerivativeStore;

}  // namespace solvarion
