// The ODE solver: the LSODA method (variable step and order, Nordsieck
// history) that starts with the non-stiff Adams methods (orders 1..12,
// functional iteration) and switches automatically to the stiff BDF methods
// (orders 1..5, chord iteration with an iteration matrix) and back.
//
// Arrays are passed as spans over 0-based memory; positions named in the
// comments count from 1 as the solver's interface numbers them:
// RWORK(k) is RWORK[k-1], Y(i) is Y[i-1].
//
// Optional inputs (IOPT = 1): RWORK(1) TCRIT (ITASK 4, 5), RWORK(5) H0,
// RWORK(6) HMAX, RWORK(7) HMIN; IWORK(1) ML, IWORK(2) MU (JT 4, 5),
// IWORK(5) IXPR, IWORK(6) MXSTEP, IWORK(7) MXHNIL, IWORK(8) MXORDN,
// IWORK(9) MXORDS.
// Outputs: RWORK(11) HU, (12) H, (13) TCUR, (14) TOLSF, (15) time of the last
// method switch; IWORK(11) NST, (12) F evaluations, (13) Jacobian
// evaluations, (14) last order, (15) next order, (16) index of the largest
// weighted error (returns -4, -5), (17) LENRW, (18) LENIW, (19) last method,
// (20) next method. The history array starts at RWORK(21) with NEQ rows
// (historyRows) and is read by DINTDY for output between steps.
//
// ISTATE on return: 2 success; -1 too much work (MXSTEP steps); -2 too much
// accuracy requested; -3 illegal input; -4 repeated error test failures;
// -5 repeated corrector failures; -6 an error weight became <= 0;
// -7 work array too short to carry out a method switch.
#pragma once
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "engine/kinetics/lu_sparse.h"

namespace solvarion {

// F(NEQ, T, Y, YDOT): YDOT = f(T, Y); Y and YDOT hold NEQ values (0-based).
using OdeRhs = std::function<void(int NEQ, double T, double* Y, double* YDOT)>;
// JAC(NEQ, T, Y, ML, MU, PD, NROWPD): adds df(i)/dy(j) into PD (column
// storage, leading dimension NROWPD; banded: row i-j+MU+1 of column j).
// PD is zero on entry.
using OdeJac = std::function<void(int NEQ, double T, double* Y, int ML, int MU, double* PD, int NROWPD)>;

// Sparse Jacobian: adds df(i)/dy(j) into VALUES at the position of (i, j) in
// the pattern it was set up with (VALUES are zero on entry).
using OdeSparseJac = std::function<void(int NEQ, double T, double* Y, double* VALUES)>;

// The stiff corrector's iteration matrix P = I - h*l0*J kept sparse (large
// systems): the pattern of J with the whole diagonal, J from the caller's
// routine or, without one, by difference quotients of F in groups of
// columns that share no row. Memory and work grow with the entries, not
// with NEQ squared. Handed to DLSODA with JT 1 (routine) or 2 (quotients).
struct SparseIterationMatrix {
  SparseIterationMatrix(SparsePattern pattern, OdeSparseJac jac);
  int order() const { return lu.pattern().N; }

  SparseLu lu;                 // owns the pattern
  OdeSparseJac jac;            // may be empty (difference quotients)
  std::vector<double> values;  // P by the pattern
  std::vector<int> diagonal;   // position of (j, j) in column j
  std::vector<int> groups;     // difference quotients: column groups by
  std::vector<int> groupStarts;  // compressed lists (columns of group g)
  std::vector<double> rowSums;   // scratch of the matrix norm
};

// The solver's persistent state (one instance; survives between calls).
struct SolverStateRecord {
  // Entry routine
  int initialised = 0;
  double unitRoundoff = 0;
  double TCUR = 0, H = 0, HU = 0;
  double HMIN = 0, inverseHmax = 0;
  int MXSTEP = 500, MXHNIL = 10;
  int tPlusHWarnings = 0;
  int stepsAtCallStart = 0;
  int historyRows = 0;
  int equationCount = 0;
  int NST = 0;
  int functionEvaluations = 0, jacobianEvaluations = 0;
  int method = 1, methodUsed = 0;
  int maxOrder = 12;
  int MXORDN = 12, MXORDS = 5;
  int JT = 2;
  int IXPR = 0;
  int iterationKind = 0;
  int startMode = 0;
  int stepResult = 0;
  double lastSwitchTime = 0;
  int rworkShortage = 0, iworkShortage = 0;
  int historyStart = 21, matrixStart = 0, weightStart = 0, savedFStart = 0, correctionStart = 0;
  int pivotStart = 1;
  bool sparseMatrix = false;  // the iteration matrix is a SparseIterationMatrix

  // Step routine (index 0 of the 1-based tables is unused)
  int order = 1, lastOrder = 0, maxOrderPlusOne = 13;
  int stepsBeforeChange = 2;
  double previousStep = 0, maxStepRatio = 10000;
  std::array<double, 14> coefficients{};                      // l(1..13)
  std::array<std::array<double, 14>, 13> coefficientTable{};  // [q][i], q = 1..12, i = 1..13
  std::array<std::array<double, 4>, 13> testCoefficients{};   // [q][k], q = 1..12, k = 1..3
  double convergenceConstant = 0, convergenceRate = 0.7;
  double matrixRefreshThreshold = 0.3, matrixCoefficient = 1, matrixStepRatio = 0;
  int matrixUpdateRequest = 0, stepsAtLastMatrix = 0;
  int maxCorrections = 3, maxStepsBetweenMatrices = 20, maxConvergenceFailures = 10;
  int convergenceFailed = 0, matrixFailed = 0, solveFailed = 0, jacobianCurrent = 0;
  double lipschitzEstimate = 0, lastLipschitzEstimate = 0;
  double switchRatio = 5;
  std::array<double, 13> adamsErrorConstants{};  // 1..12
  std::array<double, 6> bdfErrorConstants{};     // 1..5
  int switchCountdown = 20, stabilityLimited = 0;
  double jacobianNorm = 0;
};
extern SolverStateRecord SolverState;

// Integrates dy/dt = F(t, y) from T towards TOUT (see the header comment for
// the work-array positions and return codes). ITOL: 1 RTOL, ATOL scalars;
// 2 ATOL array; 3 RTOL array; 4 both arrays. ITASK: 1 output at TOUT by
// interpolation; 2 one step; 3 stop at the first step reaching TOUT; 4 as 1
// but never past TCRIT; 5 one step, never past TCRIT. JT: 1 full Jacobian
// from JAC, 2 full by difference quotients, 4 banded from JAC, 5 banded by
// difference quotients. With SPARSE (of order NEQ, same object on every
// call of the problem) JT 1 and 2 keep the iteration matrix there instead
// of in RWORK (SPARSE->jac instead of JAC for JT 1; JT 2 groups the
// difference quotients by its pattern). Messages go through XERRWD.
void DLSODA(const OdeRhs& F, int NEQ, std::span<double> Y, double& T, double TOUT, int ITOL,
            std::span<const double> RTOL, std::span<const double> ATOL, int ITASK, int& ISTATE,
            int IOPT, std::span<double> RWORK, int LRW, std::span<int> IWORK, int LIW,
            const OdeJac& JAC, int JT, SparseIterationMatrix* SPARSE = nullptr);

// Work-array lengths needed for both methods with the default orders
// (MXORDN 12, MXORDS 5): full (JT 1, 2) or banded (JT 4, 5) iteration matrix.
int DlsodaRworkLength(int NEQ, int JT, int ML = 0, int MU = 0);
inline int DlsodaIworkLength(int NEQ) { return 20 + NEQ; }
// RWORK length with a sparse iteration matrix (kept outside the array).
inline int DlsodaSparseRworkLength(int NEQ) { return 20 + 16 * NEQ; }

// K-th derivative of the interpolating polynomial at T from the history
// array YH (RWORK from position 21, NYH rows) into DKY (NEQ values).
// IFLAG: 0; -1 K illegal; -2 T outside the last step.
void DINTDY(double T, int K, std::span<const double> YH, int NYH, std::span<double> DKY, int& IFLAG);

}  // namespace solvarion
