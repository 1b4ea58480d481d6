// CVODE (BDF, Newton) on a generated mass-action case, with the analytic
// Jacobian either as a sparse matrix factored by KLU or as a dense matrix
// factored by LAPACK,
// over the case's beam-on/beam-off segments (a fresh start in each, as the
// engine's integration driver makes one).
#pragma once
#include <vector>

#include "scale_cases.h"

namespace bench {

enum class CvodeMatrix { Sparse, Dense };

struct CvodeResult {
  bool ok = false;
  double wallSeconds = 0.0, cpuSeconds = 0.0;
  long steps = 0, fevals = 0, jacobians = 0, setups = 0;
  long nonzeros = 0;        // of the Jacobian pattern (sparse)
  long factorNonzeros = 0;  // of KLU's last factorisation
  std::vector<double> yEnd;
};

// One integration with relative tolerance C.rtol and ATOL; the dense LU on
// BLASTHREADS threads as the runner's full LU (solvarion::FullLuFactor).
CvodeResult RunCvodeCase(const ScaleCase& c, CvodeMatrix matrix, double atol, int blasThreads);

}  // namespace bench
