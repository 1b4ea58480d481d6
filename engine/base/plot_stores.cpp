// Storage of the plot-row stores.
#include "engine/base/plot_stores.h"

namespace solvarion {

Array2<double> PlotStepStore;
Array2<double> PlotDerivativeStore;

}  // namespace solvarion
