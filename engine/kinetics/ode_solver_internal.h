// Routines shared inside the ODE solver: the step, the method coefficients,
// the error weights and norms, the iteration matrix and its solve. Vectors
// are 0-based pointers; matrix positions follow the solver's 1-based layout.
#pragma once
#include "engine/kinetics/ode_solver.h"

namespace solvarion {

// Everything one step works on: the history array YH (NYH rows, column j at
// YH + (j-1)*NYH), the inverted weights, f scratch, the correction sum, the
// iteration matrix area WM (WM[0] = relative increment, matrix from WM[2])
// and the integer area IWM (IWM[0] = ML, IWM[1] = MU, pivots from IWM[20]).
struct StepWorkspace {
  double* Y = nullptr;
  double* YH = nullptr;
  int NYH = 0;
  double* EWT = nullptr;
  double* SAVF = nullptr;
  double* ACOR = nullptr;
  double* WM = nullptr;
  int* IWM = nullptr;
  SparseIterationMatrix* sparse = nullptr;  // the iteration matrix when sparse
};

void DSTODA(int NEQ, StepWorkspace& w, const OdeRhs& F, const OdeJac& JAC);
// The Nordsieck prediction of history columns 0..q (column j at yh + j*nyh):
// column j becomes the sum over k = j..q of C(k, j) times column k, by
// repeated additions; SIGN -1 undoes it.
void PredictHistory(int q, long nyh, double sign, double* yh);
void DCFODE(int METH, std::array<std::array<double, 14>, 13>& ELCO,
            std::array<std::array<double, 4>, 13>& TESCO);
void DEWSET(int N, int ITOL, std::span<const double> RTOL, std::span<const double> ATOL,
            const double* YCUR, double* EWT);
// Replaces each weight by its inverse up to the first one <= 0, whose 1-based
// index it returns (that weight and the ones after it left as they are);
// 0 when all are positive (or NaN).
int InvertWeights(int N, double* EWT);
// DEWSET on YCUR and InvertWeights, whose answer it returns; when that is 0
// (every weight positive) also NORM = DMNORM(N, YCUR, EWT) with the inverted
// weights. One pass over the vectors in the common case.
int WeightsAndNorm(int N, int ITOL, std::span<const double> RTOL, std::span<const double> ATOL,
                   const double* YCUR, double* EWT, double& NORM);
double DMNORM(int N, const double* V, const double* W);
// Full N x N matrix A (column storage, leading dimension N).
double DFNORM(int N, const double* A, const double* W);
// Band matrix A, leading dimension NRA, element (i,j) in row i-j+MU+1.
double DBNORM(int N, const double* A, int NRA, int ML, int MU, const double* W);
void DPRJA(int NEQ, StepWorkspace& w, const OdeRhs& F, const OdeJac& JAC);
// DPRJA and DSOLSY for a sparse iteration matrix (w.sparse).
void SparseDPRJA(int NEQ, StepWorkspace& w, const OdeRhs& F);
void SparseDSOLSY(StepWorkspace& w, double* X);
void DSOLSY(StepWorkspace& w, double* X);

// The rate (1/s) of the fastest relaxation of F at (T, Y) in the weighted
// max-norm (INVERSEWEIGHTS), estimated from a few difference quotients; 0
// when none can be made. TRIAL, FTRIAL and Z are scratch vectors of N; F0 is
// F at (T, Y). EVALUATIONS counts the calls of F.
double StartRelaxationRate(int n, double t, const double* y, const double* f0, const double* inverseWeights,
                           double* trial, double* ftrial, double* z, const OdeRhs& F, int& evaluations);

// Adams stability bounds by order (index 1..12).
inline constexpr double adamsStabilityBounds[13] = {0.0,   0.5,  0.575, 0.55,  0.45,  0.35, 0.25,
                                                    0.20,  0.15, 0.10,  0.075, 0.050, 0.025};

}  // namespace solvarion
