// One step of the solver: predict from the history array, correct (functional
// iteration for Adams, chord iteration for BDF), test the local error, choose
// the next step size and order, and every 20 steps weigh a method switch.
#include <algorithm>
#include <cmath>

#include "engine/kinetics/ode_solver_internal.h"
#include "engine/kinetics/ode_solver_vectors.h"

namespace solvarion {
namespace {

// Step ratio allowed by an error estimate e for the exponent k.
inline double errorRatio(double e, double k) { return 1.0 / (1.2 * std::pow(e, k) + 0.0000012); }

// The Nordsieck prediction on history columns 0..Q (column j at yh + j*nyh):
// Q sweeps, sweep jb adding to each of the columns Q-jb..Q-1 the next column
// as it stood before the sweep (UNDO subtracts it instead). Done two rows at
// a time with the rows' Q+1 values held in registers, instead of a pass over
// the memory per sweep: every value still gets the same additions in the
// same order.
template <int Q, bool Undo>
void PredictRows(long nyh, double* yh) {
  long i = 0;
  // Two rows per round, because a Pair holds one value from each of two neighbouring rows; the
  // loop further down takes the last row when nyh is odd.
  for (; i + 2 <= nyh; i += 2) {
    Pair z[Q + 1];
    for (int j = 0; j <= Q; ++j) z[j] = LoadPair(yh + i + j * nyh);
    // j ascends, so z[j + 1] still has its value from before the sweep. For Q = 2 and values a, b,
    // c, the first sweep gives b + c, the second a + b + c and b + 2c. Descending j would add
    // terms twice.
    for (int jb = 1; jb <= Q; ++jb)
      for (int j = Q - jb; j < Q; ++j) z[j] = Undo ? z[j] - z[j + 1] : z[j] + z[j + 1];
    // Column Q is read by the sweeps but not changed by them, so it is not written back.
    for (int j = 0; j < Q; ++j) StorePair(yh + i + j * nyh, z[j]);
  }
  for (; i < nyh; ++i) {
    double z[Q + 1];
    for (int j = 0; j <= Q; ++j) z[j] = yh[i + j * nyh];
    for (int jb = 1; jb <= Q; ++jb)
      for (int j = Q - jb; j < Q; ++j) z[j] = Undo ? z[j] - z[j + 1] : z[j] + z[j + 1];
    for (int j = 0; j < Q; ++j) yh[i + j * nyh] = z[j];
  }
}
// The orders the solver has (false for any other q).
template <bool Undo>
bool PredictByRows(int q, long nyh, double* yh) {
  // Turns the run-time order into a template argument, so that the sweeps have fixed lengths.
  // False means that nothing was touched and the caller can still run the general loop.
  switch (q) {
    case 1: PredictRows<1, Undo>(nyh, yh); return true;
    case 2: PredictRows<2, Undo>(nyh, yh); return true;
    case 3: PredictRows<3, Undo>(nyh, yh); return true;
    case 4: PredictRows<4, Undo>(nyh, yh); return true;
    case 5: PredictRows<5, Undo>(nyh, yh); return true;
    case 6: PredictRows<6, Undo>(nyh, yh); return true;
    case 7: PredictRows<7, Undo>(nyh, yh); return true;
    case 8: PredictRows<8, Undo>(nyh, yh); return true;
    case 9: PredictRows<9, Undo>(nyh, yh); return true;
    case 10: PredictRows<10, Undo>(nyh, yh); return true;
    case 11: PredictRows<11, Undo>(nyh, yh); return true;
    case 12: PredictRows<12, Undo>(nyh, yh); return true;
    default: return false;
  }
}

// The corrector's element-wise steps (the vectors never overlap), each
// returning the weighted max-norm of the correction it computes and setting
// ACORNORM to that of the new acor (the local error test's).
// Functional iteration: savf = h savf - yh2; the change savf - acor (its
// norm); y = yh + l1 savf, acor = savf.
double AdamsIteration(int n, double h, double l1, const double* __restrict yh, const double* __restrict yh2,
                      const double* __restrict ewt, double* __restrict savf, double* __restrict acor,
                      double* __restrict y, double& acorNorm) {
  MaxNorm norm, newNorm;
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    // On entry savf holds F at the current y and is overwritten here, so F has to be evaluated
    // again before each further call.
    const Pair s = h * LoadPair(savf + i) - LoadPair(yh2 + i);
    StorePair(savf + i, s);
    const Pair w = LoadPair(ewt + i);
    // The change is taken against the old acor, which must be read before the store below replaces
    // it.
    norm.add(s - LoadPair(acor + i), w);
    newNorm.add(s, w);
    StorePair(y + i, LoadPair(yh + i) + l1 * s);
    StorePair(acor + i, s);
  }
  for (; i < n; ++i) {
    savf[i] = h * savf[i] - yh2[i];
    norm.addOne(savf[i] - acor[i], ewt[i]);
    newNorm.addOne(savf[i], ewt[i]);
    y[i] = yh[i] + l1 * savf[i];
    acor[i] = savf[i];
  }
  acorNorm = newNorm.result();
  return norm.result();
}
// Chord iteration: y = h savf - (yh2 + acor), the right side of the solve.
void ChordResidual(int n, double h, const double* __restrict savf, const double* __restrict yh2,
                   const double* __restrict acor, double* __restrict y) {
  // savf stays as F left it. y is only a carrier here: it holds the residual, the solve replaces
  // that by the correction, and ChordUpdate turns it back into a solution.
  for (int i = 0; i < n; ++i) y[i] = h * savf[i] - (yh2[i] + acor[i]);
}
// Chord iteration after the solve: the norm of the solution y; acor += y,
// y = yh + l1 acor.
double ChordUpdate(int n, double l1, const double* __restrict yh, const double* __restrict ewt,
                   double* __restrict acor, double* __restrict y, double& acorNorm) {
  MaxNorm norm, newNorm;
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    // The correction must be read out of y before the new iterate is stored over it.
    const Pair d = LoadPair(y + i);
    const Pair w = LoadPair(ewt + i);
    norm.add(d, w);
    const Pair a = LoadPair(acor + i) + d;
    newNorm.add(a, w);
    StorePair(acor + i, a);
    StorePair(y + i, LoadPair(yh + i) + l1 * a);
  }
  for (; i < n; ++i) {
    norm.addOne(y[i], ewt[i]);
    acor[i] += y[i];
    newNorm.addOne(acor[i], ewt[i]);
    y[i] = yh[i] + l1 * acor[i];
  }
  acorNorm = newNorm.result();
  return norm.result();
}

// After a successful step: history column j (1..Q1, at yh + (j-1)*nyh) +=
// l(j) acor, a block of rows of all columns at a time so that the block of
// acor stays in the nearest cache.
void AddToColumn(int m, double l, const double* __restrict acor, double* __restrict c) {
  for (int i = 0; i < m; ++i) c[i] += l * acor[i];
}
// l counts from 1 like the columns, so column 1 receives l[1] * acor, the same sum that made the
// corrected y. The columns must still hold the prediction when this runs.
void UpdateHistory(int n, long nyh, int q1, const double* l, const double* acor, double* yh) {
  constexpr int Block = 512;
  for (int i0 = 0; i0 < n; i0 += Block) {
    const int m = std::min(Block, n - i0);
    // i0 shifts acor and the column alike, and m shortens the last block: n = 1000 gives blocks of
    // 512 and 488 rows.
    for (int j = 1; j <= q1; ++j) AddToColumn(m, l[j], acor + i0, yh + (j - 1) * nyh + i0);
  }
}

// Where the step goes next (the algorithm's labelled blocks).
enum class Next { NewCoefficients, CompareStep, ClampRatio, Rescale, Predict, StartCorrector, End, EndNoScale };

}  // namespace

void PredictHistory(int q, long nyh, double sign, double* yh) {
  // x + (+1 * y) is x + y and x + (-1 * y) is x - y exactly: the product by
  // the sign can be left out.
  if (sign == 1.0 && PredictByRows<false>(q, nyh, yh)) return;
  if (sign == -1.0 && PredictByRows<true>(q, nyh, yh)) return;
  // General path for other signs or orders. Columns are contiguous, so sweep jb is one run from
  // column q - jb to the end of column q - 1; ascending i reads each right-hand neighbour before
  // it is updated.
  const long nqnyh = q * nyh;
  long i1 = nqnyh;
  for (int jb = 1; jb <= q; ++jb) {
    i1 -= nyh;
    for (long i = i1; i < nqnyh; ++i) yh[i] += sign * yh[i + nyh];
  }
}

// Tries a step until it succeeds or must be given up, as a state machine over Next. startMode
// selects the entry: 0 first step, positive plain continuation, -1 changed parameters or method,
// -2 step comparison only. stepResult reports 0 for success, -1 for repeated error test failures
// or failure at the minimum step, -2 for no convergence, -3 for a fatal matrix or solve error. On
// the failing exits TCUR and the prediction have been taken back.
void DSTODA(int NEQ, StepWorkspace& w, const OdeRhs& F, const OdeJac& JAC) {
  SolverStateRecord& S = SolverState;
  const int n = S.equationCount;
  const int nyh = w.NYH;
  double* yh = w.YH;
  double* y = w.Y;
  double* ewt = w.EWT;
  double* savf = w.SAVF;
  double* acor = w.ACOR;
  // Columns count from 1: col(1) is the solution, and col(j) carries the factor H^(j-1), which is
  // why a change of H must rescale them.
  auto col = [&](int j) { return yh + static_cast<long>(j - 1) * nyh; };
  auto& el = S.coefficients;
  auto& tesco = S.testCoefficients;

  // Also serves as the counter of error test failures during the attempts: -1 after the first, -2
  // after the second, and so on.
  S.stepResult = 0;
  double told = S.TCUR;
  int ncf = 0;
  S.matrixFailed = S.solveFailed = S.jacobianCurrent = S.convergenceFailed = 0;
  double delp = 0.0;
  double del = 0.0, dsm = 0.0, pnorm = 0.0, rate = 0.0;
  double acorNorm = 0.0;  // DMNORM of acor after the last corrector iteration
  double rh = 0.0;
  int redo = 0;        // 0 none, 1 convergence failure, 2 error test failure, 3 h changed outside
  int returnTo = 0;    // after new coefficients: 1 compare step, 2 clamp ratio, 3 predict
  int m = 0;
  double pdh = 0.0;

  // Binomial prediction of the history array, and its undoing.
  auto predict = [&](double sign) { PredictHistory(S.order, nyh, sign, yh); };

  Next next;
  if (S.startMode > 0) {
    next = Next::Predict;
  } else if (S.startMode == -1) {
    // iterationKind is 0 for functional iteration, so this request asks for a matrix only when the
    // corrector uses one.
    S.matrixUpdateRequest = S.iterationKind;
    S.maxOrderPlusOne = S.maxOrder + 1;
    // At 1 the next success would compare acor with the copy saved in column maxOrderPlusOne, and
    // that column may just have moved. At 2 the next success saves a new copy first.
    if (S.stepsBeforeChange == 1) S.stepsBeforeChange = 2;
    // methodUsed is the method of the last successful step, so a switch decided at the end of that
    // step shows up here and gets its coefficients loaded.
    if (S.method != S.methodUsed) {
      DCFODE(S.method, S.coefficientTable, S.testCoefficients);
      S.stepsBeforeChange = S.order + 1;
      returnTo = 1;
      next = Next::NewCoefficients;
    } else {
      next = Next::CompareStep;
    }
  } else if (S.startMode == -2) {
    next = Next::CompareStep;
  } else {
    // First step of a problem.
    S.maxOrderPlusOne = S.maxOrder + 1;
    S.order = 1;
    S.stepsBeforeChange = 2;
    // Lets a very small first step grow quickly. The first rescaling after a success lowers the
    // limit to 10, and a failure lowers it to 2.
    S.maxStepRatio = 10000.0;
    S.matrixStepRatio = 0.0;
    S.matrixCoefficient = 1.0;
    S.convergenceRate = 0.7;
    S.previousStep = S.H;
    S.stepsAtLastMatrix = 0;
    S.matrixUpdateRequest = S.iterationKind;
    S.switchCountdown = 20;
    S.stabilityLimited = 0;
    S.lipschitzEstimate = 0.0;
    S.lastLipschitzEstimate = 0.0;
    S.switchRatio = 5.0;
    // The BDF table is loaded just to derive its error constants. The Adams table must come
    // second, because it stays loaded for the first step.
    DCFODE(2, S.coefficientTable, S.testCoefficients);
    for (int i = 1; i <= 5; ++i) S.bdfErrorConstants[i] = tesco[i][2] * S.coefficientTable[i][i + 1];
    DCFODE(1, S.coefficientTable, S.testCoefficients);
    for (int i = 1; i <= 12; ++i) S.adamsErrorConstants[i] = tesco[i][2] * S.coefficientTable[i][i + 1];
    returnTo = 3;
    next = Next::NewCoefficients;
  }

  for (;;) {
    switch (next) {
      case Next::NewCoefficients: {
        for (int i = 1; i <= S.order + 1; ++i) el[i] = S.coefficientTable[S.order][i];
        // matrixStepRatio follows H * el[1] relative to its value when the matrix was formed. New
        // coefficients change el[1], so the ratio changes by new over old, while Rescale
        // contributes the factor from H.
        S.matrixStepRatio = S.matrixStepRatio * el[1] / S.matrixCoefficient;
        S.matrixCoefficient = el[1];
        S.convergenceConstant = 0.5 / (S.order + 2);
        next = returnTo == 1 ? Next::CompareStep : returnTo == 2 ? Next::ClampRatio : Next::Predict;
        break;
      }
      case Next::CompareStep: {
        if (S.H == S.previousStep) {
          next = Next::Predict;
          break;
        }
        // H goes back to the step the history is scaled for, and Rescale applies the ratio to
        // both. With previousStep 0.01 and H 0.02, rh is 2, H returns to 0.01 and is then doubled
        // together with the columns.
        rh = S.H / S.previousStep;
        S.H = S.previousStep;
        redo = 3;
        next = Next::Rescale;
        break;
      }
      case Next::ClampRatio: {
        // Raises the ratio where needed so that |H| * rh does not fall below HMIN.
        rh = std::max(rh, S.HMIN / std::abs(S.H));
        next = Next::Rescale;
        break;
      }
      case Next::Rescale: {
        rh = std::min(rh, S.maxStepRatio);
        // Keeps the new step within the maximum: with |H| = 0.5, rh = 4 and inverseHmax = 1 the
        // divisor is 2, so rh becomes 2 and |H| becomes 1. An inverseHmax of 0 leaves rh
        // unchanged.
        rh = rh / std::max(1.0, std::abs(S.H) * S.inverseHmax * rh);
        if (S.method == 1) {
          S.stabilityLimited = 0;
          // The floor keeps the division below defined while there is no Lipschitz estimate yet.
          pdh = std::max(std::abs(S.H) * S.lastLipschitzEstimate, 0.000001);
          if (rh * pdh * 1.00001 >= adamsStabilityBounds[S.order]) {
            rh = adamsStabilityBounds[S.order] / pdh;
            // Remembered for the switch test, which may move to BDF on this flag when it has no
            // usable error or rate estimate.
            S.stabilityLimited = 1;
          }
        }
        double r = 1.0;
        // Column j is multiplied by rh^(j-1): for rh = 0.5, column 2 by 0.5 and column 3 by 0.25.
        // Column 1 does not depend on the step.
        for (int j = 2; j <= S.order + 1; ++j) {
          r *= rh;
          double* c = col(j);
          for (int i = 0; i < nyh; ++i) c[i] *= r;
        }
        S.H *= rh;
        S.matrixStepRatio *= rh;
        S.stepsBeforeChange = S.order + 1;
        // redo 0 means the step has already succeeded and the rescaling was for the next one; any
        // other value means this step still has to be computed.
        if (redo == 0) {
          S.maxStepRatio = 10.0;
          next = Next::End;
        } else {
          next = Next::Predict;
        }
        break;
      }
      case Next::Predict: {
        // The matrix contains H * el[1], so it is renewed once that product has drifted too far,
        // or below once it has served too many steps.
        if (std::abs(S.matrixStepRatio - 1.0) > S.matrixRefreshThreshold) S.matrixUpdateRequest = S.iterationKind;
        if (S.NST >= S.stepsAtLastMatrix + S.maxStepsBetweenMatrices) S.matrixUpdateRequest = S.iterationKind;
        // Kept because a failure must restore the time and undo the prediction made in place in
        // yh.
        told = S.TCUR;
        S.TCUR += S.H;
        predict(+1.0);
        pnorm = DMNORM(n, yh, ewt);
        next = Next::StartCorrector;
        break;
      }
      case Next::StartCorrector: {
        m = 0;
        rate = 0.0;
        del = 0.0;
        // A retry with a new matrix enters here too: yh still holds the prediction, so resetting y
        // is enough and no second prediction may be made.
        std::copy(yh, yh + n, y);
        F(NEQ, S.TCUR, y, savf);
        S.functionEvaluations += 1;
        bool failed = false;  // corrector failure: reduce the step
        bool retry = false;   // failure with an old matrix: new matrix, same step
        if (S.matrixUpdateRequest > 0) {
          // Must follow the evaluation of F, since the difference quotients are taken against savf
          // at the predicted y. It must precede the clearing of acor, which the sparse routine
          // uses as scratch.
          DPRJA(NEQ, w, F, JAC);
          S.matrixUpdateRequest = 0;
          S.matrixStepRatio = 1.0;
          S.stepsAtLastMatrix = S.NST;
          S.convergenceRate = 0.7;
          if (S.matrixFailed != 0) failed = true;
        }
        bool converged = false;
        if (!failed) {
          std::fill(acor, acor + n, 0.0);
          const double* yh2 = col(2);
          for (;;) {
            if (S.iterationKind == 0) {
              del = AdamsIteration(n, S.H, el[1], yh, yh2, ewt, savf, acor, y, acorNorm);
            } else {
              ChordResidual(n, S.H, savf, yh2, acor, y);
              DSOLSY(w, y);
              if (S.solveFailed < 0) {
                failed = true;
                break;
              }
              if (S.solveFailed > 0) {
                // A failed solve with an old Jacobian earns a new matrix at the same step size;
                // with a current one the step has to shrink.
                retry = S.jacobianCurrent == 0;
                failed = !retry;
                break;
              }
              del = ChordUpdate(n, el[1], yh, ewt, acor, y, acorNorm);
            }
            // Convergence test.
            if (del <= 100.0 * pnorm * S.unitRoundoff) {
              converged = true;
              break;
            }
            // The first Adams iteration is not tested, because a second one is needed to measure a
            // convergence rate, the source of the Lipschitz estimate.
            if (!(m == 0 && S.method == 1)) {
              if (m != 0) {
                double rm = 1024.0;
                if (del <= 1024.0 * delp) rm = del / delp;
                rate = std::max(rate, rm);
                // The remembered rate falls by at most a factor of 5 per iteration: from 0.7 with
                // rm = 0.05 it becomes 0.14, not 0.05.
                S.convergenceRate = std::max(0.2 * S.convergenceRate, rm);
              }
              const double dcon = del * std::min(1.0, 1.5 * S.convergenceRate) / (tesco[S.order][2] * S.convergenceConstant);
              if (dcon <= 1.0) {
                // The iteration contracts by about |H * el[1]| times the Lipschitz constant, so
                // dividing it out gives the constant: rate 0.3 with H = 0.01 and el[1] = 0.5 gives
                // 60.
                S.lipschitzEstimate = std::max(S.lipschitzEstimate, rate / std::abs(S.H * el[1]));
                if (S.lipschitzEstimate != 0.0) S.lastLipschitzEstimate = S.lipschitzEstimate;
                converged = true;
                break;
              }
            }
            ++m;
            // Gives up at the iteration limit, or earlier when a correction is more than twice the
            // one before it.
            if (m == S.maxCorrections || (m >= 2 && del > 2.0 * delp)) {
              retry = S.iterationKind != 0 && S.jacobianCurrent == 0;
              failed = !retry;
              break;
            }
            delp = del;
            F(NEQ, S.TCUR, y, savf);
            S.functionEvaluations += 1;
          }
        }
        if (retry) {
          S.convergenceFailed = 1;
          S.matrixUpdateRequest = S.iterationKind;
          next = Next::StartCorrector;
          break;
        }
        if (failed || !converged) {
          // Reduce the step after non-convergence.
          S.convergenceFailed = 2;
          ++ncf;
          S.maxStepRatio = 2.0;
          S.TCUR = told;
          // Must run before any rescaling, while the columns still match the H and order they were
          // predicted with.
          predict(-1.0);
          if (S.matrixFailed < 0 || S.solveFailed < 0) {
            S.stepResult = -3;
            next = Next::EndNoScale;
            break;
          }
          if (std::abs(S.H) <= S.HMIN * 1.00001 || ncf == S.maxConvergenceFailures) {
            S.stepResult = -2;
            next = Next::EndNoScale;
            break;
          }
          rh = 0.25;
          S.matrixUpdateRequest = S.iterationKind;
          // Nonzero redo sends Rescale back to Predict, so the same step is tried again with a
          // quarter of H, subject to the limits there.
          redo = 1;
          next = Next::ClampRatio;
          break;
        }

        // Converged: the local error test.
        S.jacobianCurrent = 0;
        // With m = 0 acor started from zero, so its norm is the size of the single correction,
        // del.
        dsm = (m == 0) ? del / tesco[S.order][2] : acorNorm / tesco[S.order][2];
        bool afterFailure = false;
        if (dsm > 1.0) {
          // Error test failure.
          S.stepResult -= 1;
          S.TCUR = told;
          predict(-1.0);
          S.maxStepRatio = 2.0;
          if (std::abs(S.H) <= S.HMIN * 1.00001) {
            S.stepResult = -1;
            next = Next::EndNoScale;
            break;
          }
          if (S.stepResult > -3) {
            redo = 2;
            afterFailure = true;
          } else {
            // Third and later failures: restart from order 1 with a smaller step.
            if (S.stepResult == -10) {
              S.stepResult = -1;
              next = Next::EndNoScale;
              break;
            }
            // After three failures the higher columns are not relied on any more: H drops to a
            // tenth, but not below HMIN, and column 2 is rebuilt from a new F at the restored
            // start state.
            rh = std::max(S.HMIN / std::abs(S.H), 0.1);
            S.H *= rh;
            std::copy(yh, yh + n, y);
            F(NEQ, S.TCUR, y, savf);
            S.functionEvaluations += 1;
            double* yh2 = col(2);
            for (int i = 0; i < n; ++i) yh2[i] = S.H * savf[i];
            // H was changed here without Rescale, so matrixStepRatio does not reflect it; the
            // forced update resets the ratio.
            S.matrixUpdateRequest = S.iterationKind;
            S.stepsBeforeChange = 5;
            if (S.order == 1) {
              next = Next::Predict;
            } else {
              S.order = 1;
              returnTo = 3;
              next = Next::NewCoefficients;
            }
            break;
          }
        } else {
          // Success.
          S.stepResult = 0;
          redo = 0;
          S.NST += 1;
          S.HU = S.H;
          S.lastOrder = S.order;
          S.methodUsed = S.method;
          UpdateHistory(n, nyh, S.order + 1, el.data(), acor, yh);
          // Starting from 20, the count first goes negative at the 21st success. It then stays
          // negative, so the test runs after every success until a switch sets it back to 20.
          S.switchCountdown -= 1;
          if (S.switchCountdown < 0) {
            // Switch test.
            const double k = 1.0 / (S.order + 1);
            bool doSwitch = false;
            if (S.method == 1) {
              // BDF error constants exist for orders 1 to 5 only, so no comparison is made above
              // that.
              if (S.order <= 5) {
                double rB = 0.0;
                int qB = 0;
                if (dsm > 100.0 * pnorm * S.unitRoundoff && S.lipschitzEstimate != 0.0) {
                  double rA = errorRatio(dsm, k);
                  const double s = S.lastLipschitzEstimate * std::abs(S.H);
                  // The Adams step is limited by stability as well as accuracy. The threshold
                  // avoids dividing by a vanishing s.
                  if (s * rA > 0.00001) rA = std::min(rA, adamsStabilityBounds[S.order] / s);
                  if (S.order > S.MXORDS) {
                    qB = S.MXORDS;
                    // The order must drop to MXORDS, so the error is estimated from the history
                    // column that order would leave out. It exists because the current order is
                    // higher.
                    const double eB = DMNORM(n, col(S.MXORDS + 2), ewt) / S.bdfErrorConstants[S.MXORDS];
                    rB = errorRatio(eB, 1.0 / (S.MXORDS + 1));
                  } else {
                    qB = S.order;
                    const double eB = dsm * (S.adamsErrorConstants[S.order] / S.bdfErrorConstants[S.order]);
                    rB = errorRatio(eB, k);
                  }
                  // BDF must promise a step switchRatio times larger: at 5, an Adams ratio of 0.5
                  // requires at least 2.5.
                  doSwitch = rB >= S.switchRatio * rA;
                } else if (S.stabilityLimited == 1) {
                  rB = 2.0;
                  qB = std::min(S.order, S.MXORDS);
                  doSwitch = true;
                }
                if (doSwitch) {
                  rh = rB;
                  S.switchCountdown = 20;
                  S.method = 2;
                  S.iterationKind = S.JT;
                  S.lastLipschitzEstimate = 0.0;
                  S.order = qB;
                }
              }
            } else {
              int qA;
              double kA, eA;
              if (S.MXORDN < S.order) {
                qA = S.MXORDN;
                kA = 1.0 / (S.MXORDN + 1);
                eA = DMNORM(n, col(S.MXORDN + 2), ewt) / S.adamsErrorConstants[S.MXORDN];
              } else {
                qA = S.order;
                kA = k;
                eA = dsm * (S.bdfErrorConstants[S.order] / S.adamsErrorConstants[S.order]);
              }
              double rA = errorRatio(eA, kA);
              const double s = S.jacobianNorm * std::abs(S.H);
              if (s * rA > 0.00001) rA = std::min(rA, adamsStabilityBounds[qA] / s);
              const double rB = errorRatio(dsm, k);
              // With switchRatio 5 Adams wins as soon as its step is no smaller than that of BDF,
              // unlike the fivefold gain required in the other direction.
              if (!(rA * S.switchRatio < 5.0 * rB)) {
                const double alpha = std::max(0.001, rA);
                // Refuses the switch when the Adams error estimate at the new step would sink
                // towards rounding level.
                if (std::pow(alpha, kA) * eA > 1000.0 * S.unitRoundoff * pnorm) {
                  doSwitch = true;
                  rh = rA;
                  S.switchCountdown = 20;
                  S.method = 1;
                  S.iterationKind = 0;
                  S.lastLipschitzEstimate = 0.0;
                  S.order = qA;
                }
              }
            }
            if (doSwitch) {
              // Only the history is rescaled now; the coefficients of the new method are loaded at
              // the next entry with startMode -1.
              next = Next::ClampRatio;
              break;
            }
          }
          S.stepsBeforeChange -= 1;
          if (S.stepsBeforeChange != 0) {
            // Saves acor one step ahead of the order selection, which needs the difference of two
            // successive corrections. The column is free because the current order uses only
            // columns up to order + 1.
            if (S.stepsBeforeChange == 1 && S.order + 1 < S.maxOrderPlusOne)
              std::copy(acor, acor + n, col(S.maxOrderPlusOne));
            next = Next::End;
            break;
          }
        }

        // Step size and order selection (after an error test failure without
        // the order increase).
        double rhup = 0.0;
        const int l = S.order + 1;
        if (!afterFailure && l < S.maxOrderPlusOne) {
          const double* cmax = col(S.maxOrderPlusOne);
          for (int i = 0; i < n; ++i) savf[i] = acor[i] - cmax[i];
          const double dup = DMNORM(n, savf, ewt) / tesco[S.order][3];
          rhup = 1.0 / (1.4 * std::pow(dup, 1.0 / (l + 1)) + 0.0000014);
        }
        // The safety factors favour the present order: error estimates of 1 give ratios of about
        // 0.83 for keeping it, 0.77 for lowering and 0.71 for raising.
        double rhsm = errorRatio(dsm, 1.0 / l);
        double rhdn = 0.0;
        if (S.order > 1) {
          const double ddn = DMNORM(n, col(l), ewt) / tesco[S.order][1];
          rhdn = 1.0 / (1.3 * std::pow(ddn, 1.0 / S.order) + 0.0000013);
        }
        if (S.method == 1) {
          pdh = std::max(std::abs(S.H) * S.lastLipschitzEstimate, 0.000001);
          if (l < S.maxOrderPlusOne) rhup = std::min(rhup, adamsStabilityBounds[l] / pdh);
          rhsm = std::min(rhsm, adamsStabilityBounds[S.order] / pdh);
          if (S.order > 1) rhdn = std::min(rhdn, adamsStabilityBounds[S.order - 1] / pdh);
          // Starts a new maximum for the coming steps; lastLipschitzEstimate keeps the old value
          // until a nonzero one replaces it.
          S.lipschitzEstimate = 0.0;
        }
        int newq;
        bool raise = false;
        if (rhsm >= rhup) {
          if (rhsm < rhdn) {
            newq = S.order - 1;
            rh = rhdn;
            // A retry after an error test failure must not use a larger step, even if the lower
            // order would allow it.
            if (S.stepResult < 0 && rh > 1.0) rh = 1.0;
          } else {
            newq = S.order;
            rh = rhsm;
          }
        } else if (rhup > rhdn) {
          newq = l;
          rh = rhup;
          raise = true;
        } else {
          newq = S.order - 1;
          rh = rhdn;
          if (S.stepResult < 0 && rh > 1.0) rh = 1.0;
        }
        if (raise) {
          // A gain below 10 percent does not repay the change, so the choice is put off for three
          // more steps.
          if (rh < 1.1) {
            S.stepsBeforeChange = 3;
            next = Next::End;
            break;
          }
          // The higher order needs one more history column, built from acor before Rescale applies
          // its power of rh to it.
          const double r = el[l] / l;
          double* c = col(newq + 1);
          for (int i = 0; i < n; ++i) c[i] = acor[i] * r;
        } else {
          // When stability sets the limit, the change goes ahead even below 1.1, since staying put
          // could keep a step beyond the bound.
          const bool stabilityBound = S.method == 1 && rh * pdh * 1.00001 >= adamsStabilityBounds[newq];
          if (!stabilityBound && S.stepResult == 0 && rh < 1.1) {
            S.stepsBeforeChange = 3;
            next = Next::End;
            break;
          }
          if (S.stepResult <= -2) rh = std::min(rh, 0.2);
          if (newq == S.order) {
            next = Next::ClampRatio;
            break;
          }
        }
        S.order = newq;
        returnTo = 2;
        next = Next::NewCoefficients;
        break;
      }
      case Next::End: {
        // Turns acor into the local error estimate of the finished step. lastOrder is used because
        // order may already be the one chosen for the next step.
        const double r = 1.0 / tesco[S.lastOrder][2];
        for (int i = 0; i < n; ++i) acor[i] *= r;
        [[fallthrough]];
      }
      case Next::EndNoScale:
        // The history is now scaled for this H, so a different H set before a later entry can be
        // detected by CompareStep.
        S.previousStep = S.H;
        S.startMode = 1;
        return;
    }
  }
}

}  // namespace solvarion
