// The caller's work arrays of DLSODA with its optional inputs and its
// outputs by name, so that no code outside the solver needs to know where
// in RWORK and IWORK each of them sits.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "engine/kinetics/ode_solver.h"

namespace solvarion {

class DlsodaWork {
 public:
  // The arrays as DLSODA takes them. They are public for the callers (and
  // tests) that hand the solver arrays of their own length.
  std::vector<double> rwork;
  std::vector<int> iwork;

  DlsodaWork() = default;
  // Zero-filled arrays of the lengths needed for NEQ equations (JT 1, 2:
  // full iteration matrix; 4, 5: banded with ML, MU, which are stored).
  DlsodaWork(int NEQ, int JT, int ML = 0, int MU = 0);
  // Arrays for NEQ equations whose iteration matrix is sparse with PATTERN
  // (of df/dy, the whole diagonal included: SparsePattern::withDiagonal):
  // JAC fills it (JT 1), or difference quotients do (JT 2, or JT 1 without
  // JAC). No NEQ x NEQ array anywhere. std::invalid_argument for a pattern
  // of another order or without its diagonal.
  DlsodaWork(int NEQ, SparsePattern pattern, OdeSparseJac jac);

  int lrw() const { return static_cast<int>(rwork.size()); }
  int liw() const { return static_cast<int>(iwork.size()); }

  // ---- Optional inputs (read when IOPT = 1; TCRIT also with IOPT = 0) ----
  void setCriticalTime(double tcrit) { r(1) = tcrit; }  // ITASK 4, 5
  void setInitStep(double h0) { r(5) = h0; }             // 0: the solver's choice
  void setMaxStep(double hmax) { r(6) = hmax; }          // 0: unlimited
  void setMinStep(double hmin) { r(7) = hmin; }
  void setBandwidths(int ml, int mu) { i(1) = ml; i(2) = mu; }
  void setSwitchMessages(int ixpr) { i(5) = ixpr; }     // IXPR 1: a message at every method switch
  void setMaxNumSteps(int mxstep) { i(6) = mxstep; }     // per call; 0: 500
  void setMaxHnilWarns(int mxhnil) { i(7) = mxhnil; }    // T + H = T warnings; 0: 10
  void setMaxOrders(int adams, int bdf) { i(8) = adams; i(9) = bdf; }  // 0: 12 and 5

  // ---- Outputs after a call ----
  double lastStep() const { return r(11); }        // HU, step size of the last step
  double currentStep() const { return r(12); }     // H, the step to be tried next
  double currentTime() const { return r(13); }     // TCUR, the solver's own time
  double tolScaleFactor() const { return r(14); }  // TOLSF, after a return -2 (or -3 at the start)
  double lastSwitchTime() const { return r(15); }  // time of the last method switch
  int numSteps() const { return i(11); }           // NST since the start of the problem
  int numRhsEvals() const { return i(12); }
  int numJacEvals() const { return i(13); }
  int lastOrder() const { return i(14); }      // order of the last step
  int currentOrder() const { return i(15); }   // order to be tried next
  int largestErrorComponent() const { return i(16); }  // 1-based, after returns -4, -5
  int requiredRworkLength() const { return i(17); }
  int requiredIworkLength() const { return i(18); }
  int lastMethod() const { return i(19); }     // 1 Adams, 2 BDF
  int currentMethod() const { return i(20); }  // method to be tried next

  // The history array (Nordsieck columns, NEQ rows each) for DINTDY.
  std::span<const double> history() const;

  // The sparse iteration matrix, or null when it is full or banded.
  SparseIterationMatrix* sparseMatrix() { return sparse_.get(); }
  const SparseIterationMatrix* sparseMatrix() const { return sparse_.get(); }

 private:
  // 1-based positions as the solver's interface numbers them.
  double& r(int k) { return rwork.at(static_cast<std::size_t>(k - 1)); }
  double r(int k) const { return rwork.at(static_cast<std::size_t>(k - 1)); }
  int& i(int k) { return iwork.at(static_cast<std::size_t>(k - 1)); }
  int i(int k) const { return iwork.at(static_cast<std::size_t>(k - 1)); }

  std::unique_ptr<SparseIterationMatrix> sparse_;
};

// DLSODA on the arrays of WORK (their full lengths as LRW, LIW) and its
// sparse matrix if it has one.
void DLSODA(const OdeRhs& F, int NEQ, std::span<double> Y, double& T, double TOUT, int ITOL,
            std::span<const double> RTOL, std::span<const double> ATOL, int ITASK, int& ISTATE, int IOPT,
            DlsodaWork& work, const OdeJac& JAC, int JT);

}  // namespace solvarion
