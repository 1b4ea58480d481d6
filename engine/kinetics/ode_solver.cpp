// The solver's entry: checks and set-up of a call, the first step size, the
// loop of steps until the task is done, method-switch bookkeeping, return
// codes and messages.
#include "engine/kinetics/ode_solver.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/kinetics/ode_solver_internal.h"
#include "engine/kinetics/solver_messages.h"

namespace solvarion {

// Advances a system of ordinary differential equations from T towards TOUT, one DSTODA step at a
// time, switching between Adams and BDF formulas. DLSODA first runs the checks and set-up, which
// end in one of five outcomes, then loops over steps until the task given by ITASK is met, and
// leaves through a common failure or success return. What must survive between calls lives in this
// one global record and in the caller's RWORK and IWORK, where the record keeps only offsets. A
// continuation call therefore needs the same arrays with their contents intact, and starting
// another problem overwrites the record of the first.
SolverStateRecord SolverState;

namespace {

// Every solver text is written to a fixed length of 30, 40, 50 or 60.
int writtenLength(std::string_view text) {
  // Rounds the length up to the next ten and then clamps it: 43 characters give 50, 12 give 20 and
  // so 30, 64 give 70 and so 60.
  const int len = static_cast<int>(text.size());
  return std::clamp((len + 9) / 10 * 10, 30, 60);
}
// NI and NR say how many of the integers and reals are to be printed. A message of several lines
// is sent as several calls, with its values usually on the last one.
void msg(std::string_view text, int ni = 0, int i1 = 0, int i2 = 0, int nr = 0, double r1 = 0.0, double r2 = 0.0,
         int level = 0) {
  XERRWD(text, writtenLength(text), level, ni, i1, i2, nr, r1, r2);
}
// A work array became too small at time t; the steps taken so far stand.
void msgTooSmall(std::string_view firstLine, double t) {
  msg(firstLine);
  msg("      TO PROCEED.  THE INTEGRATION WAS OTHERWISE SUCCESSFUL.", 0, 0, 0, 1, t);
}

// How the checks of a call end: take steps, return at once leaving
// everything unchanged, illegal input, a failure return, or a success
// without a step.
enum class Exit { Steps, Unchanged, Illegal, Failure, Success };

}  // namespace

// The larger of the Adams need (13 history columns) and the BDF need (6 columns plus the matrix),
// then three vectors of NEQ. For NEQ = 10 and a full matrix: lmat = 102, max(150, 182) + 30 = 212.
// With JT = 4 and ML = MU = 1 the matrix takes 42, so Adams decides: max(150, 122) + 30 = 180.
int DlsodaRworkLength(int NEQ, int JT, int ML, int MU) {
  const int lmat = (JT >= 4) ? (2 * ML + MU + 1) * NEQ + 2 : NEQ * NEQ + 2;
  return std::max(20 + 13 * NEQ, 20 + 6 * NEQ + lmat) + 3 * NEQ;
}

// ISTATE comes in as 1 (new problem), 2 (continue unchanged) or 3 (continue with changed inputs).
// It goes out as 2 on success, -3 for illegal input, or another negative code for a failure that
// still hands back the solution reached so far.
void DLSODA(const OdeRhs& F, int NEQ, std::span<double> Y, double& T, double TOUT, int ITOL,
            std::span<const double> RTOL, std::span<const double> ATOL, int ITASK, int& ISTATE,
            int IOPT, std::span<double> RWORK, int LRW, std::span<int> IWORK, int LIW,
            const OdeJac& JAC, int JT, SparseIterationMatrix* SPARSE) {
  SolverStateRecord& S = SolverState;
  // Never address beyond the memory really handed in, whatever LRW/LIW say.
  LRW = std::min<long>(LRW, static_cast<long>(RWORK.size()));
  LIW = std::min<long>(LIW, static_cast<long>(IWORK.size()));
  // Positions are 1-based, as in the messages and the storage scheme. Reading beyond the array
  // gives 0, which the optional inputs take as "use the default", and writing beyond it is
  // dropped, so a short array loses outputs but is not overrun here.
  auto rget = [&](int k) { return k <= static_cast<int>(RWORK.size()) ? RWORK[k - 1] : 0.0; };
  auto iget = [&](int k) { return k <= static_cast<int>(IWORK.size()) ? IWORK[k - 1] : 0; };
  auto rset = [&](int k, double v) { if (k <= static_cast<int>(RWORK.size())) RWORK[k - 1] = v; };
  auto iset = [&](int k, int v) { if (k <= static_cast<int>(IWORK.size())) IWORK[k - 1] = v; };

  double tcrit = 0.0;
  double h0 = 0.0;
  double tolsf = 0.0;
  bool tcritHit = false;
  bool interpolated = false;  // Y already holds the answer at TOUT
  int failCode = 0;
  int n = 0;

  StepWorkspace w;
  // Turns the stored offsets into pointers. It has to run on each call that goes on to use the
  // work arrays, because the caller may pass them at another address, and only after the offsets
  // are set.
  auto layout = [&] {
    w.Y = Y.data();
    w.YH = RWORK.data() + (S.historyStart - 1);
    w.NYH = S.historyRows;
    w.WM = RWORK.data() + (S.matrixStart - 1);
    w.EWT = RWORK.data() + (S.weightStart - 1);
    w.SAVF = RWORK.data() + (S.savedFStart - 1);
    w.ACOR = RWORK.data() + (S.correctionStart - 1);
    w.IWM = IWORK.data() + (S.pivotStart - 1);
    w.sparse = S.sparseMatrix ? SPARSE : nullptr;
  };
  // Column j of the history, counted from 1 and NYH apart even when fewer equations are in use.
  // Column 1 is the solution at TCUR, column 2 the derivative times the step size.
  auto yh = [&](int j) { return w.YH + static_cast<long>(j - 1) * w.NYH; };
  // ITOL picks scalars or arrays: 1 both scalar, 2 ATOL an array, 3 RTOL an array, 4 both arrays.
  auto rtolAt = [&](int i) { return (ITOL == 3 || ITOL == 4) ? RTOL[i - 1] : RTOL[0]; };
  auto atolAt = [&](int i) { return (ITOL == 2 || ITOL == 4) ? ATOL[i - 1] : ATOL[0]; };
  // Forms and inverts the weights from column 1; the first index with a
  // weight <= 0, or 0.
  auto setWeights = [&]() -> int {
    DEWSET(n, ITOL, RTOL, ATOL, w.YH, w.EWT);
    return InvertWeights(n, w.EWT);
  };
  // HU is the step last used and H the one to try next; likewise lastOrder and methodUsed against
  // order and method. RWORK(14) and IWORK(16) to IWORK(18) are not touched here, they are set
  // where their values arise.
  auto writeOutputs = [&] {
    rset(11, S.HU);
    rset(12, S.H);
    rset(13, S.TCUR);
    rset(15, S.lastSwitchTime);
    iset(11, S.NST);
    iset(12, S.functionEvaluations);
    iset(13, S.jacobianEvaluations);
    iset(14, S.lastOrder);
    iset(15, S.order);
    iset(19, S.methodUsed);
    iset(20, S.method);
  };
  auto interpolateAtTout = [&]() -> bool {
    int iflag = 0;
    DINTDY(TOUT, 0, std::span<const double>(w.YH, RWORK.size() - (S.historyStart - 1)), w.NYH,
           Y, iflag);
    return iflag == 0;
  };
  // Tasks 4 and 5: has TCRIT been reached? Otherwise keep the next step short of it.
  auto reachedTcrit = [&] {
    // The tolerance grows with the size of T and H, so the test also works far from 0: at TCUR = 1
    // and H = 0.1, with a roundoff of 2.2E-16, anything within about 2.4E-14 of TCRIT counts as
    // reached.
    const double hmx = std::abs(S.TCUR) + std::abs(S.H);
    return std::abs(S.TCUR - tcrit) <= 100.0 * S.unitRoundoff * hmx;
  };
  auto limitToTcrit = [&](bool fromEntry) {
    // Multiplying by H makes the comparison hold for both directions of integration. From TCUR =
    // 0.9 with H = 0.3 and TCRIT = 1 the step would end near 1.2, so H is cut to about 0.1; the
    // factor just below 1 keeps rounding from carrying the step past TCRIT.
    const double tnext = S.TCUR + S.H * (1.0 + 4.0 * S.unitRoundoff);
    if ((tnext - tcrit) * S.H <= 0.0) return;
    S.H = (tcrit - S.TCUR) * (1.0 - 4.0 * S.unitRoundoff);
    // Tells DSTODA that only H has changed. A pending -1, left by a method switch or by ISTATE =
    // 3, is kept, since it announces more than a new step size.
    if ((!fromEntry || ISTATE == 2) && S.startMode >= 0) S.startMode = -2;
  };

  Exit exit = Exit::Steps;
  bool firstCall = false;

  // The checks run in a lambda called on the spot, so that a return at any depth ends them with
  // the outcome left in exit; falling through means Exit::Steps.
  [&] {
    // A. Entry.
    if (ISTATE < 1 || ISTATE > 3) {
      msg("DLSODA-  ISTATE (=I1) ILLEGAL.", 1, ISTATE);
      if (ISTATE < 0) {
        msg("DLSODA-  RUN ABORTED.. APPARENT INFINITE LOOP.", 0, 0, 0, 0, 0.0, 0.0, 2);
        exit = Exit::Unchanged;  // ISTATE stays as it came
        return;
      }
      exit = Exit::Illegal;
      return;
    }
    if (ITASK < 1 || ITASK > 5) {
      msg("DLSODA-  ITASK (=I1) ILLEGAL.", 1, ITASK);
      exit = Exit::Illegal;
      return;
    }
    if (ISTATE == 1) {
      // Cleared before the TOUT == T return and set again only after a successful step. A call
      // that returns here, or fails before its first step, must therefore be followed by another
      // with ISTATE = 1.
      S.initialised = 0;
      if (TOUT == T) {
        exit = Exit::Unchanged;
        return;
      }
    } else if (S.initialised == 0) {
      msg("DLSODA-  ISTATE .GT. 1 BUT DLSODA NOT INITIALIZED.");
      exit = Exit::Illegal;
      return;
    }
    firstCall = ISTATE == 1;

    if (ISTATE != 2) {
      // B. Checks and set-up for ISTATE 1 and 3.
      if (NEQ < 1) {
        msg("DLSODA-  NEQ (=I1) .LT. 1", 1, NEQ);
        exit = Exit::Illegal;
        return;
      }
      // The system may shrink but not grow: the history keeps the row count of the first call and
      // has no room for more equations.
      if (ISTATE == 3 && NEQ > S.equationCount) {
        msg("DLSODA-  ISTATE = 3 AND NEQ INCREASED (I1 TO I2).", 2, S.equationCount, NEQ);
        exit = Exit::Illegal;
        return;
      }
      n = NEQ;
      if (ITOL < 1 || ITOL > 4) {
        msg("DLSODA-  ITOL (=I1) ILLEGAL.", 1, ITOL);
        exit = Exit::Illegal;
        return;
      }
      if (IOPT < 0 || IOPT > 1) {
        msg("DLSODA-  IOPT (=I1) ILLEGAL.", 1, IOPT);
        exit = Exit::Illegal;
        return;
      }
      // 1 and 2 stand for a full matrix, 4 and 5 for a banded one whose half-bandwidths are read
      // from IWORK(1) and IWORK(2).
      if (JT == 3 || JT < 1 || JT > 5) {
        msg("DLSODA-  JT (=I1) ILLEGAL.", 1, JT);
        exit = Exit::Illegal;
        return;
      }
      // Tolerance arrays shorter than the equations would be read past their end.
      const std::size_t rtolNeed = (ITOL == 3 || ITOL == 4) ? static_cast<std::size_t>(n) : 1;
      const std::size_t atolNeed = (ITOL == 2 || ITOL == 4) ? static_cast<std::size_t>(n) : 1;
      if (RTOL.size() < rtolNeed || ATOL.size() < atolNeed || Y.size() < static_cast<std::size_t>(n)) {
        msg("DLSODA-  ITOL (=I1) ILLEGAL.", 1, ITOL);
        exit = Exit::Illegal;
        return;
      }
      int ml = 0, mu = 0;
      if (JT > 2) {
        ml = iget(1);
        mu = iget(2);
        if (ml < 0 || ml >= n) {
          msg("DLSODA-  ML (=I1) ILLEGAL: .LT.0 OR .GE.NEQ (=I2)", 2, ml, n);
          exit = Exit::Illegal;
          return;
        }
        if (mu < 0 || mu >= n) {
          msg("DLSODA-  MU (=I1) ILLEGAL: .LT.0 OR .GE.NEQ (=I2)", 2, mu, n);
          exit = Exit::Illegal;
          return;
        }
      }
      // Optional inputs.
      double hmax = 0.0;
      if (IOPT == 0) {
        S.IXPR = 0;
        S.MXSTEP = 500;
        S.MXHNIL = 10;
        S.inverseHmax = 0.0;
        S.HMIN = 0.0;
        // The order limits and the first step are taken on the first call only. The limits fix
        // where the matrix and the vectors lie in RWORK, so changing them on ISTATE = 3 would
        // shift the layout under a live history.
        if (ISTATE == 1) {
          h0 = 0.0;
          S.MXORDN = 12;
          S.MXORDS = 5;
        }
      } else {
        const int ixpr = iget(5);
        if (ixpr < 0 || ixpr > 1) {
          msg("DLSODA-  IXPR (=I1) ILLEGAL.", 1, ixpr);
          exit = Exit::Illegal;
          return;
        }
        const int mxstep = iget(6);
        if (mxstep < 0) {
          msg("DLSODA-  MXSTEP (=I1) .LT. 0", 1, mxstep);
          exit = Exit::Illegal;
          return;
        }
        const int mxhnil = iget(7);
        if (mxhnil < 0) {
          msg("DLSODA-  MXHNIL (=I1) .LT. 0", 1, mxhnil);
          exit = Exit::Illegal;
          return;
        }
        S.IXPR = ixpr;
        S.MXSTEP = mxstep == 0 ? 500 : mxstep;
        S.MXHNIL = mxhnil == 0 ? 10 : mxhnil;
        if (ISTATE == 1) {
          h0 = rget(5);
          int mxordn = iget(8);
          if (mxordn < 0) {
            msg("DLSODA-  MXORDN (=I1) .LT. 0", 1, mxordn);
            exit = Exit::Illegal;
            return;
          }
          // 0 asks for the default: it becomes 100 and is then cut to 12, the highest Adams order.
          // The BDF limit below works the same way with 5.
          if (mxordn == 0) mxordn = 100;
          S.MXORDN = std::min(mxordn, 12);
          int mxords = iget(9);
          if (mxords < 0) {
            msg("DLSODA-  MXORDS (=I1) .LT. 0", 1, mxords);
            exit = Exit::Illegal;
            return;
          }
          if (mxords == 0) mxords = 100;
          S.MXORDS = std::min(mxords, 5);
          // A given first step must point towards TOUT. H0 = 0 passes, as the product is then 0,
          // and a step is computed later.
          if ((TOUT - T) * h0 < 0.0) {
            msg("DLSODA-  TOUT (=R1) BEHIND T (=R2)", 0, 0, 0, 2, TOUT, T);
            msg("      INTEGRATION DIRECTION IS GIVEN BY H0 (=R1)", 0, 0, 0, 1, h0);
            exit = Exit::Illegal;
            return;
          }
        }
        hmax = rget(6);
        if (hmax < 0.0) {
          msg("DLSODA-  HMAX (=R1) .LT. 0.0", 0, 0, 0, 1, hmax);
          exit = Exit::Illegal;
          return;
        }
        // Kept as a reciprocal so that 0 can mean "no limit" without a special case where step
        // sizes are compared with it.
        S.inverseHmax = hmax > 0.0 ? 1.0 / hmax : 0.0;
        const double hmin = rget(7);
        if (hmin < 0.0) {
          msg("DLSODA-  HMIN (=R1) .LT. 0.0", 0, 0, 0, 1, hmin);
          exit = Exit::Illegal;
          return;
        }
        S.HMIN = hmin;
      }
      S.JT = JT;
      // Work arrays. The history part is sized by its rows (N at the first
      // call), so a reduced N on ISTATE = 3 never lets the vectors overlap it.
      if (ISTATE == 1) {
        S.method = 1;
        S.historyRows = n;
      }
      S.equationCount = n;
      const int nyh = S.historyRows;
      S.historyStart = 21;
      // The matrix starts right behind the BDF columns and so shares memory with the higher Adams
      // columns. With 10 equations and default orders the history starts at 21 and the matrix at
      // 81, while the Adams history runs to 150. Only the active method's use of that stretch is
      // valid.
      S.matrixStart = S.historyStart + (S.MXORDS + 1) * nyh;
      // A sparse matrix lives outside RWORK: only the two leading elements.
      const bool sparse = SPARSE != nullptr && JT <= 2 && SPARSE->order() == n;
      const int lmat = sparse ? 2 : JT <= 2 ? n * n + 2 : (2 * ml + mu + 1) * n + 2;
      S.sparseMatrix = sparse;
      const int lenA = 20 + (S.MXORDN + 1) * nyh;
      const int lenB = 20 + (S.MXORDS + 1) * nyh + lmat;
      const int lenrw = std::max(lenA, lenB) + 3 * n;
      const int leniw = 20 + n;
      iset(17, lenrw);
      iset(18, leniw);
      // What the active method needs now, as against lenrw for either method. With 10 equations
      // and a full matrix lenA = 150 and lenB = 182, so an Adams start gets by with 180 elements
      // while 212 cover a switch to BDF. The pivots in IWORK are likewise needed by BDF only.
      const int lenCurrent = (S.method == 1 ? lenA : lenB);
      const int leniwCurrent = S.method == 1 ? 20 : leniw;
      // A work array too short: illegal on the first call, later a failure return.
      auto tooShort = [&](std::string_view neededText, int needed, int given, std::string_view tooSmallText) {
        if (ISTATE == 1) {
          msg(neededText, 2, needed, given);
          return Exit::Illegal;
        }
        failCode = -7;
        msgTooSmall(tooSmallText, S.TCUR);
        // The failure return copies the solution out of the history, so the pointers must be set
        // even though no step follows.
        layout();
        return Exit::Failure;
      };
      if (LRW < lenCurrent + 3 * n) {
        exit = tooShort("DLSODA-  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)", lenrw, LRW,
                        "DLSODA-  AT CURRENT T(=R1), RWORK LENGTH TOO SMALL");
        return;
      }
      if (LIW < leniwCurrent) {
        exit = tooShort("DLSODA-  IWORK LENGTH NEEDED, LENIW (=I1), EXCEEDS LIW (=I2)", leniw, LIW,
                        "DLSODA-  AT CURRENT T(=R1), IWORK LENGTH TOO SMALL");
        return;
      }
      S.weightStart = std::max(lenA, lenB) + 1;
      S.rworkShortage = 0;
      if (LRW < lenrw) {
        // 2 means enough for the current method only, and the vectors are packed directly behind
        // its part. The next method switch lowers the mark to 1, which stops the step loop before
        // the new method writes over them.
        S.rworkShortage = 2;
        S.weightStart = lenCurrent + 1;
        msg("DLSODA-  WARNING.. RWORK LENGTH IS SUFFICIENT FOR NOW, BUT");
        msg("      MAY NOT BE LATER.  INTEGRATION WILL PROCEED ANYWAY.");
        msg("      LENGTH NEEDED IS LENRW = I1, WHILE LRW = I2.", 2, lenrw, LRW);
      }
      S.savedFStart = S.weightStart + n;
      S.correctionStart = S.savedFStart + n;
      S.pivotStart = 1;
      S.iworkShortage = 0;
      if (LIW < leniw) {
        S.iworkShortage = 2;
        msg("DLSODA-  WARNING.. IWORK LENGTH IS SUFFICIENT FOR NOW, BUT");
        msg("      MAY NOT BE LATER.  INTEGRATION WILL PROCEED ANYWAY.");
        msg("      LENGTH NEEDED IS LENIW = I1, WHILE LIW = I2.", 2, leniw, LIW);
      }
      // Tolerances.
      for (int i = 1; i <= n; ++i) {
        // Zero is allowed here. A component whose weight comes out as zero is caught when the
        // weights are formed.
        if (rtolAt(i) < 0.0) {
          msg("DLSODA-  RTOL(I1) IS R1 .LT. 0.0", 1, i, 0, 1, rtolAt(i));
          exit = Exit::Illegal;
          return;
        }
        if (atolAt(i) < 0.0) {
          msg("DLSODA-  ATOL(I1) IS R1 .LT. 0.0", 1, i, 0, 1, atolAt(i));
          exit = Exit::Illegal;
          return;
        }
      }
      layout();
      if (ISTATE == 3) {
        // Makes DSTODA take up the changed inputs before its next step.
        S.startMode = -1;
        if (n != S.historyRows) {
          // With fewer equations than rows, the columns above the current order are cleared. For
          // order 2, maxOrder 12 and 5 rows that is 36 to 85, columns 4 to 13. maxOrder follows
          // the active method, so under BDF the clearing stops short of the matrix.
          const long i1 = S.historyStart + static_cast<long>(S.order + 1) * S.historyRows;
          const long i2 = S.historyStart - 1 + static_cast<long>(S.maxOrder + 1) * S.historyRows;
          for (long i = i1; i <= i2; ++i) RWORK[i - 1] = 0.0;
        }
      }
    } else {
      // The size comes from the record, since none of the checks above ran. The tolerance values
      // are not checked again either; the weights formed from them are, before each step.
      n = S.equationCount;
      if (S.sparseMatrix && SPARSE == nullptr) {
        // RWORK has no room for the full matrix this problem was set up without.
        msg("DLSODA-  ISTATE .GT. 1 BUT DLSODA NOT INITIALIZED.");
        exit = Exit::Illegal;
        return;
      }
      layout();
    }

    if (firstCall) {
      // C. First call.
      S.unitRoundoff = DUMACH();
      S.TCUR = T;
      S.lastSwitchTime = T;
      S.maxOrder = S.MXORDN;
      if (ITASK == 4 || ITASK == 5) {
        tcrit = rget(1);
        // Negative when TCRIT lies before TOUT in the direction of integration: T = 0, TOUT = 10
        // and TCRIT = 8 give -2 * 10.
        if ((tcrit - TOUT) * (TOUT - T) < 0.0) {
          msg("DLSODA-  ITASK = 4 OR 5 AND TCRIT (=R1) BEHIND TOUT (=R2)", 0, 0, 0, 2, tcrit, TOUT);
          exit = Exit::Illegal;
          return;
        }
        if (h0 != 0.0 && (T + h0 - tcrit) * h0 > 0.0) h0 = tcrit - T;
      }
      S.startMode = 0;
      S.tPlusHWarnings = 0;
      S.NST = 0;
      S.jacobianEvaluations = 0;
      S.stepsAtCallStart = 0;
      S.lastOrder = 0;
      S.methodUsed = 0;
      S.iterationKind = 0;
      S.HU = 0.0;
      S.matrixRefreshThreshold = 0.3;
      S.maxCorrections = 3;
      S.maxStepsBetweenMatrices = 20;
      S.maxConvergenceFailures = 10;
      std::copy(Y.begin(), Y.begin() + n, w.YH);
      {
        // F is given a copy of the time, and its result goes to column 2 unscaled. That fits the
        // provisional H = 1 set below until the real first step is known.
        const double t0 = T;
        F(NEQ, t0, Y.data(), yh(2));
      }
      S.functionEvaluations = 1;
      S.order = 1;
      S.H = 1.0;
      if (const int bad = setWeights()) {
        msg("DLSODA-  EWT(I1) IS R1 .LE. 0.0", 1, bad, 0, 1, w.EWT[bad - 1]);
        exit = Exit::Illegal;
        return;
      }
      if (h0 == 0.0) {
        const double tdist = std::abs(TOUT - T);
        const double tround = std::max(std::abs(T), std::abs(TOUT));
        if (tdist < 2.0 * S.unitRoundoff * tround) {
          msg("DLSODA-  TOUT(=R1) TOO CLOSE TO T(=R2) TO START INTEGRATION.", 0, 0, 0, 2, TOUT, T);
          exit = Exit::Illegal;
          return;
        }
        double tol = RTOL[0];
        // The largest relative tolerance governs the first step. If all are zero, one is derived
        // from ATOL over the size of each nonzero component: 1E-6 against 0.01 gives 1E-4. The
        // result is then held between 100 roundoffs and 0.001.
        if (ITOL > 2)
          for (int i = 2; i <= n; ++i) tol = std::max(tol, RTOL[i - 1]);
        if (tol <= 0.0) {
          for (int i = 1; i <= n; ++i) {
            const double ayi = std::abs(Y[i - 1]);
            if (ayi != 0.0) tol = std::max(tol, atolAt(i) / ayi);
          }
        }
        tol = std::max(tol, 100.0 * S.unitRoundoff);
        tol = std::min(tol, 0.001);
        // The step from the problem's own scales, never from the size of T:
        // the distance to go and the start derivative set the step the
        // accuracy allows, the fastest relaxation the one the Adams start
        // can take (its stability bound at order 1). A quasi-steady state
        // at T = 1E6 thus starts as the same state at 0 does.
        const double sum = DMNORM(n, yh(2), w.EWT);
        // Close to the smaller of sqrt(tol) * tdist and 1 / (sqrt(tol) * sum). With tol = 1E-4 and
        // tdist = 10, sum = 5 gives about 0.1 and sum = 1E4 about 0.00995. A zero derivative does
        // no harm, as the first term stays positive.
        h0 = 1.0 / std::sqrt(1.0 / (tol * tdist * tdist) + tol * sum * sum);
        // History column 3 is free before the first step (there is one
        // whenever an order above 1 is allowed).
        const double rate = std::max(S.MXORDN, S.MXORDS) >= 2
                                ? StartRelaxationRate(n, T, Y.data(), yh(2), w.EWT, yh(3), w.SAVF, w.ACOR, F,
                                                      S.functionEvaluations)
                                : 0.0;
        if (rate > 0.0) h0 = std::min(h0, adamsStabilityBounds[1] / rate);
        h0 = std::min(h0, tdist);
        h0 = std::copysign(h0, TOUT - T);
      }
      // The ratio of the step to HMAX: 0.5 against a limit of 0.1 gives 5, and dividing by it
      // leaves 0.1. Without a limit it is 0.
      const double rh = std::abs(h0) * S.inverseHmax;
      if (rh > 1.0) h0 /= rh;
      S.H = h0;
      double* c2 = yh(2);
      // Brings column 2 to its stored form, step size times derivative. It must use the same h0
      // that went into S.H.
      for (int i = 0; i < n; ++i) c2[i] *= h0;
      return;
    }

    // D. Continuation.
    S.stepsAtCallStart = S.NST;
    // TOUT already passed: the answer is interpolated there.
    auto answerAtTout = [&] {
      if (!interpolateAtTout()) {
        msg("DLSODA-  TROUBLE IN DINTDY.  ITASK = I1, TOUT = R1", 1, ITASK, 0, 1, TOUT);
        return Exit::Illegal;
      }
      T = TOUT;
      interpolated = true;
      return Exit::Success;
    };
    // Tasks 4 and 5 take TCRIT, which must not lie behind TCUR.
    auto takeTcrit = [&] {
      tcrit = rget(1);
      if ((S.TCUR - tcrit) * S.H > 0.0) {
        msg("DLSODA-  ITASK = 4 OR 5 AND TCRIT (=R1) BEHIND TCUR (=R2)", 0, 0, 0, 2, tcrit, S.TCUR);
        return false;
      }
      return true;
    };
    switch (ITASK) {
      case 1:
        // Steps may run past TOUT, so the next TOUT can already lie behind TCUR; the answer then
        // costs no step.
        if ((S.TCUR - TOUT) * S.H >= 0.0) exit = answerAtTout();
        return;
      case 2:
        return;
      case 3: {
        // Where the last step began, with a small margin. A TOUT before that point is rejected;
        // one between it and TCUR returns at once with the solution at TCUR, since this task does
        // not interpolate.
        const double tp = S.TCUR - S.HU * (1.0 + 100.0 * S.unitRoundoff);
        if ((tp - TOUT) * S.H > 0.0) {
          msg("DLSODA-  ITASK = I1 AND TOUT (=R1) BEHIND TCUR - HU (= R2)", 1, ITASK, 0, 2, TOUT, tp);
          exit = Exit::Illegal;
          return;
        }
        if ((S.TCUR - TOUT) * S.H >= 0.0) exit = Exit::Success;
        return;
      }
      case 4:
        if (!takeTcrit()) {
          exit = Exit::Illegal;
          return;
        }
        if ((tcrit - TOUT) * S.H < 0.0) {
          msg("DLSODA-  ITASK = 4 OR 5 AND TCRIT (=R1) BEHIND TOUT (=R2)", 0, 0, 0, 2, tcrit, TOUT);
          exit = Exit::Illegal;
          return;
        }
        if ((S.TCUR - TOUT) * S.H >= 0.0) {
          exit = answerAtTout();
          return;
        }
        break;
      default:  // 5
        if (!takeTcrit()) {
          exit = Exit::Illegal;
          return;
        }
        break;
    }
    // Approach test of tasks 4 and 5.
    if (reachedTcrit()) {
      tcritHit = true;
      exit = Exit::Success;
      return;
    }
    limitToTcrit(true);
  }();

  if (exit == Exit::Unchanged) return;
  if (exit == Exit::Illegal) {
    // Only ISTATE reports the error; the optional outputs are not refreshed and T stays as it was.
    ISTATE = -3;
    return;
  }

  // E. The step loop (the first step of a problem enters at the accuracy test).
  if (exit == Exit::Steps) {
    bool first = firstCall;
    double historyNorm = 0.0;  // DMNORM of the first history column with the new weights
    for (;;) {
      if (!first) {
        // The last step asked for a change of method that the next one would carry out. This is
        // the last point at which a work array too short for the new method can be noticed.
        if (S.method != S.methodUsed) {
          if (S.rworkShortage == 1) {
            msgTooSmall("DLSODA-  AT CURRENT T(=R1), RWORK LENGTH TOO SMALL", S.TCUR);
            failCode = -7;
            break;
          }
          if (S.iworkShortage == 1) {
            msgTooSmall("DLSODA-  AT CURRENT T(=R1), IWORK LENGTH TOO SMALL", S.TCUR);
            failCode = -7;
            break;
          }
        }
        // Counted from the start of this call, so a caller who continues after -1 gets a fresh
        // allowance of MXSTEP steps.
        if (S.NST - S.stepsAtCallStart >= S.MXSTEP) {
          msg("DLSODA-  AT CURRENT T (=R1), MXSTEP (=I1) STEPS");
          msg("      TAKEN ON THIS CALL BEFORE REACHING TOUT", 1, S.MXSTEP, 0, 1, S.TCUR);
          failCode = -1;
          break;
        }
        const int bad = WeightsAndNorm(n, ITOL, RTOL, ATOL, w.YH, w.EWT, historyNorm);
        if (bad != 0) {
          msg("DLSODA-  AT T (=R1), EWT(I1) HAS BECOME R2 .LE. 0.", 1, bad, 0, 2, S.TCUR, w.EWT[bad - 1]);
          failCode = -6;
          break;
        }
      } else {
        // The set-up has already formed and checked the weights of the first step, so only the
        // norm is missing.
        historyNorm = DMNORM(n, w.YH, w.EWT);
      }
      first = false;
      // Above 1 the tolerances ask for less than the rounding error of the solution itself. Twice
      // the ratio goes to RWORK(14) as the factor by which to loosen them: a norm of 1E17 gives
      // about 22, reported as 44.
      tolsf = S.unitRoundoff * historyNorm;
      if (tolsf > 1.0) {
        tolsf *= 2.0;
        rset(14, tolsf);
        if (S.NST == 0) {
          msg("DLSODA-  AT START OF PROBLEM, TOO MUCH ACCURACY");
          msg("      REQUESTED FOR PRECISION OF MACHINE..  SEE TOLSF (=R1)", 0, 0, 0, 1, tolsf);
          // Before any step this counts as illegal input, so it leaves directly, without the
          // failure return and its outputs.
          ISTATE = -3;
          return;
        }
        msg("DLSODA-  AT T (=R1), TOO MUCH ACCURACY REQUESTED");
        msg("      FOR PRECISION OF MACHINE..  SEE TOLSF (=R2)", 0, 0, 0, 2, S.TCUR, tolsf);
        failCode = -2;
        break;
      }
      // H is lost in rounding when added to TCUR. The step is taken all the same, and the warning
      // stops after MXHNIL times.
      if (S.TCUR + S.H == S.TCUR) {
        S.tPlusHWarnings += 1;
        if (S.tPlusHWarnings <= S.MXHNIL) {
          msg("DLSODA-  WARNING..INTERNAL T (=R1) AND H (=R2) ARE");
          msg("      SUCH THAT IN THE MACHINE, T + H = T ON THE NEXT STEP");
          msg("     (H = STEP SIZE). SOLVER WILL CONTINUE ANYWAY.", 0, 0, 0, 2, S.TCUR, S.H);
          if (S.tPlusHWarnings == S.MXHNIL) {
            msg("DLSODA-  ABOVE WARNING HAS BEEN ISSUED I1 TIMES.");
            msg("     IT WILL NOT BE ISSUED AGAIN FOR THIS PROBLEM.", 1, S.MXHNIL);
          }
        }
      }

      // The outcome comes back through the record: stepResult, the new TCUR and H, and the method
      // wanted for the next step.
      DSTODA(NEQ, w, F, JAC);

      if (S.stepResult == -1) {
        msg("DLSODA-  AT T(=R1) AND STEP SIZE H(=R2), THE ERROR");
        msg("      TEST FAILED REPEATEDLY OR WITH ABS(H) = HMIN", 0, 0, 0, 2, S.TCUR, S.H);
        failCode = -4;
        break;
      }
      if (S.stepResult == -2) {
        msg("DLSODA-  AT T (=R1) AND STEP SIZE H (=R2), THE");
        msg("      CORRECTOR CONVERGENCE FAILED REPEATEDLY");
        msg("      OR WITH ABS(H) = HMIN", 0, 0, 0, 2, S.TCUR, S.H);
        failCode = -5;
        break;
      }

      // F. After a successful step.
      S.initialised = 1;
      if (S.method != S.methodUsed) {
        S.lastSwitchTime = S.TCUR;
        S.maxOrder = S.method == 2 ? S.MXORDS : S.MXORDN;
        // Written at the switch and not at set-up, because under Adams this element can belong to
        // a history column.
        if (S.method == 2) w.WM[0] = std::sqrt(S.unitRoundoff);
        // Lowers 2 to 1 and leaves 0 alone, so only an array that was too short for the other
        // method stops the loop.
        S.rworkShortage = std::min(S.rworkShortage, 1);
        S.iworkShortage = std::min(S.iworkShortage, 1);
        S.startMode = -1;
        if (S.IXPR == 1) {
          if (S.method == 2) msg("DLSODA- A SWITCH TO THE BDF (STIFF) METHOD HAS OCCURRED");
          else msg("DLSODA- A SWITCH TO THE ADAMS (NONSTIFF) METHOD HAS OCCURRED");
          msg("     AT T = R1,  TENTATIVE STEP SIZE H = R2,  STEP NST = I1", 1, S.NST, 0, 2, S.TCUR, S.H);
        }
      }
      bool done = false;
      switch (ITASK) {
        case 1:
          if ((S.TCUR - TOUT) * S.H >= 0.0) {
            // TCUR may lie beyond TOUT; Y is interpolated back to it while the history stays at
            // TCUR for the next call.
            interpolateAtTout();
            T = TOUT;
            interpolated = true;
            done = true;
          }
          break;
        case 2:
          done = true;
          break;
        case 3:
          done = (S.TCUR - TOUT) * S.H >= 0.0;
          break;
        case 4:
          if ((S.TCUR - TOUT) * S.H >= 0.0) {
            interpolateAtTout();
            T = TOUT;
            interpolated = true;
            done = true;
          } else if (reachedTcrit()) {
            tcritHit = true;
            done = true;
          } else {
            // TCRIT is still ahead, so the next step is shortened if it would cross it.
            limitToTcrit(false);
          }
          break;
        default:  // 5
          // This task returns after each step and only notes whether TCRIT was reached.
          tcritHit = reachedTcrit();
          done = true;
          break;
      }
      if (done) break;
    }
  }

  if (failCode != 0) {
    // H. Failure return: the solution reached so far.
    if (failCode == -4 || failCode == -5) {
      double big = 0.0;
      int imxer = 1;
      for (int i = 0; i < n; ++i) {
        // The weights are stored inverted, so the product is the error relative to its tolerance.
        // The component with the largest one goes to IWORK(16); the first wins a tie, and 1 is
        // reported if all are zero.
        const double size = std::abs(w.ACOR[i] * w.EWT[i]);
        if (big < size) {
          big = size;
          imxer = i + 1;
        }
      }
      iset(16, imxer);
    }
    std::copy(w.YH, w.YH + n, Y.begin());
    T = S.TCUR;
    ISTATE = failCode;
    writeOutputs();
    return;
  }
  // G. Successful return.
  if (!interpolated) {
    std::copy(w.YH, w.YH + n, Y.begin());
    T = S.TCUR;
    // TCRIT counts as reached within a tolerance, so T is set to its exact value and the caller
    // can compare the two for equality.
    if ((ITASK == 4 || ITASK == 5) && tcritHit) T = tcrit;
  }
  // The caller can move TOUT on and call again without touching ISTATE.
  ISTATE = 2;
  writeOutputs();
}

}  // namespace solvarion
