/*
 * Runs the DLSODA integrator and its helpers DINTDY, XERRWD, XSETF, XSETUN and DUMACH on small
 * problems, most with a closed-form solution. Problem owns the arguments and work arrays of one
 * integration; its call() hands them to the solver, which updates y, t and istate in place, so a
 * second call continues where the first one stopped. Optional inputs are written into the work
 * object beforehand and take effect through iopt = 1. Results are judged by istate, by y against
 * the exact solution, and by the counters kept in the work object. Message texts are read through
 * a MessageCapture, which has to exist before the call that writes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/ode_solver_work.h"
#include "engine/kinetics/solver_messages.h"
#include "tests/engine/solver_messages_util.h"

namespace solvarion {
namespace {

using testing::MessageCapture;

// One problem with its work arrays, called like the integration calls it.
struct Problem {
  int neq;
  OdeRhs f;
  OdeJac jac;
  std::vector<double> y;
  // Vectors, because itol decides which of the two is read per component: 1 takes one value of
  // each, 2 an atol per component, 3 an rtol per component. A test that lengthens one of them has
  // to set itol to match.
  std::vector<double> rtol{1e-6}, atol{1e-10};
  int itol = 1;
  int jt = 2;
  DlsodaWork work;
  double t = 0.0;
  // Both input and output: 1 starts a problem, 2 continues it, 3 continues it with changed inputs.
  // The solver leaves 2 after success and a negative code after a failure, so a test that goes on
  // after a failure sets it again itself.
  int istate = 1;
  int fCalls = 0;

  Problem(int n, OdeRhs rhs, std::vector<double> y0, int jtype = 2, int ml = 0, int mu = 0)
      : neq(n), y(std::move(y0)), jt(jtype) {
    // Counts the calls independently of the solver, so that tests can hold the solver's own count
    // against it. The lambda keeps the address of this object: a Problem must stay where it was
    // built, since a copy would go on counting in the original. The rhs itself is captured by
    // value and may be a temporary.
    f = [this, rhs](int N, double T, double* Y, double* YD) {
      ++fCalls;
      rhs(N, T, Y, YD);
    };
    work = DlsodaWork(n, jt, ml, mu);
    work.setBandwidths(ml, mu);
  }
  // itask 1 integrates to tout and interpolates there, 2 takes one step, 3 stops at the first step
  // at or past tout, 4 and 5 are 1 and 2 held within the critical time. With iopt = 0 the optional
  // inputs, such as the step limit, are ignored, so a test that sets one passes 1.
  void call(double tout, int itask = 1, int iopt = 0) {
    DLSODA(f, neq, y, t, tout, itol, rtol, atol, itask, istate, iopt, work, jac, jt);
  }
  int nst() const { return work.numSteps(); }
  int nfe() const { return work.numRhsEvals(); }
  int nje() const { return work.numJacEvals(); }
  int methodUsed() const { return work.lastMethod(); }
};

// ---------------------------------------------------------------- analytic

TEST(OdeSolverTest, ExponentialDecayMatchesTheAnalyticSolution) {
  const double k = 0.8;
  Problem p(1, [k](int, double, double* y, double* yd) { yd[0] = -k * y[0]; }, {2.0});
  p.rtol = {1e-9};
  p.atol = {1e-14};
  for (double tout : {0.1, 0.5, 1.0, 2.5, 10.0}) {
    p.call(tout);
    ASSERT_EQ(p.istate, 2) << tout;
    EXPECT_EQ(p.t, tout);
    // The bound is relative to the exact value. At tout = 10 that value is 2 e^-8, about 6.7e-4,
    // which allows an error of about 1.3e-11; atol = 1e-14 is far below that, so rtol governs the
    // whole run.
    EXPECT_NEAR(p.y[0], 2.0 * std::exp(-k * tout), 2e-8 * 2.0 * std::exp(-k * tout)) << tout;
  }
  // Method 1 is Adams, 2 is BDF.
  EXPECT_EQ(p.methodUsed(), 1);  // never stiff
  EXPECT_GT(p.work.lastOrder(), 3);  // Adams raised its order on a smooth problem
  EXPECT_EQ(p.nfe(), p.fCalls);
}

TEST(OdeSolverTest, BackwardIntegrationIsAllowed) {
  Problem p(1, [](int, double, double* y, double* yd) { yd[0] = y[0]; }, {1.0});
  p.rtol = {1e-8};
  p.atol = {1e-12};
  // The direction comes from the sign of tout - t, with no option needed. Going back from 0 to -3
  // the solution e^t shrinks from 1 to about 0.05, and the steps taken are negative.
  p.call(-3.0);
  ASSERT_EQ(p.istate, 2);
  EXPECT_NEAR(p.y[0], std::exp(-3.0), 1e-8);
  EXPECT_LT(p.work.lastStep(), 0.0);
}

// y1' = -y1, y2' = 1000 (y1 - y2), y(0) = (1, 1):
// y1 = e^-t, y2 = (1000/999) e^-t + (1 - 1000/999) e^-1000t.
void StiffLinearRhs(int, double, double* y, double* yd) {
  yd[0] = -y[0];
  yd[1] = 1000.0 * (y[0] - y[1]);
}
// Fills pd, stored column by column with nrowpd rows. The entries are added rather than assigned,
// which relies on pd arriving zeroed, as DLSODA promises its Jacobian routine. Entry (1,2) is zero
// and is therefore left out.
void StiffLinearJac(int, double, double*, int ml, int mu, double* pd, int nrowpd) {
  // Adds df(i)/dy(j) at row i-j+mu+1 (banded) or row i (full) of column j.
  auto add = [&](int i, int j, double v) {
    // The routine is not told jt, so it recognises full storage by zero bandwidths and two rows.
    // In the banded case with ml = 1, mu = 0, entry (2,1) goes to row 2 - 1 + 0 + 1 = 2 of column
    // 1, and the diagonal entries (1,1) and (2,2) both go to row 1 of their columns.
    const int row = (ml == 0 && mu == 0 && nrowpd == 2) ? i : i - j + mu + 1;
    pd[(row - 1) + (j - 1) * nrowpd] += v;
  };
  add(1, 1, -1.0);
  add(2, 1, 1000.0);
  add(2, 2, -1000.0);
}

TEST(OdeSolverTest, StiffLinearSystemWithEveryJacobianType) {
  struct Case { int jt, ml, mu; };
  // jt 1 and 2 use a full matrix, 4 and 5 a banded one; 1 and 4 call the supplied Jacobian, 2 and
  // 5 form it by differences of the right-hand side. The matrix is lower bidiagonal, so ml = 1, mu
  // = 0 holds it exactly; the last case adds an upper diagonal that is zero.
  for (const Case c : {Case{1, 0, 0}, Case{2, 0, 0}, Case{4, 1, 0}, Case{5, 1, 0}, Case{5, 1, 1}}) {
    Problem p(2, StiffLinearRhs, {1.0, 1.0}, c.jt, c.ml, c.mu);
    int jacCalls = 0;
    p.jac = [&jacCalls](int n, double t, double* y, int ml, int mu, double* pd, int nrowpd) {
      ++jacCalls;
      StiffLinearJac(n, t, y, ml, mu, pd, nrowpd);
    };
    p.rtol = {1e-8};
    p.atol = {1e-12};
    for (double tout : {0.001, 0.01, 1.0, 5.0, 20.0}) {
      p.call(tout);
      ASSERT_EQ(p.istate, 2) << "jt " << c.jt;
      const double y1 = std::exp(-tout);
      const double y2 = 1000.0 / 999.0 * y1 + (1.0 - 1000.0 / 999.0) * std::exp(-1000.0 * tout);
      EXPECT_NEAR(p.y[0], y1, 1e-6 * y1 + 1e-11) << "jt " << c.jt << " t " << tout;
      EXPECT_NEAR(p.y[1], y2, 1e-6 * y2 + 1e-11) << "jt " << c.jt << " t " << tout;
    }
    EXPECT_EQ(p.methodUsed(), 2) << "jt " << c.jt;  // stiff at the end
    EXPECT_GT(p.nje(), 0);
    // For stability Adams would be held to steps of roughly 1/1000 here, some 20000 of them up to
    // t = 20. Staying below 1500 is possible only if the switch to BDF comes early.
    EXPECT_LT(p.nst(), 1500) << "jt " << c.jt;  // no crawling with Adams
    // The supplied routine has to run once for each Jacobian the solver counts with jt 1 and 4.
    // With 2 and 5 it is set as well but must never be called, though nje() is still above zero.
    EXPECT_EQ(jacCalls, (c.jt == 1 || c.jt == 4) ? p.nje() : 0) << "jt " << c.jt;
    EXPECT_EQ(p.nfe(), p.fCalls);
  }
}

// Robertson's chemical kinetics, the classic stiff test to t = 1e11.
void RobertsonRhs(int, double, double* y, double* yd) {
  yd[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
  yd[2] = 3e7 * y[1] * y[1];
  // Taken as minus the other two, so that the derivatives sum to zero and total mass is conserved.
  // It has to come after yd[0] and yd[2] are set.
  yd[1] = -yd[0] - yd[2];
}
// Full storage only: entry (i, j), counted from 0, is at pd[i + j * n], and the bandwidths are
// ignored, so this goes with jt = 1. Each column sums to zero, as the conserved total demands; in
// the second, 1e4 y[2] - 1e4 y[2] - 6e7 y[1] + 6e7 y[1] = 0.
void RobertsonJac(int, double, double* y, int, int, double* pd, int n) {
  pd[0] += -0.04;
  pd[1] += 0.04;
  pd[0 + n] += 1e4 * y[2];
  pd[1 + n] += -1e4 * y[2] - 6e7 * y[1];
  pd[2 + n] += 6e7 * y[1];
  pd[0 + 2 * n] += 1e4 * y[1];
  pd[1 + 2 * n] += -1e4 * y[1];
}

TEST(OdeSolverTest, RobertsonReachesThePublishedReferenceAt1e11) {
  for (int jt : {1, 2}) {
    MessageCapture messages;
    Problem p(3, RobertsonRhs, {1.0, 0.0, 0.0}, jt);
    p.jac = RobertsonJac;
    p.itol = 2;
    p.rtol = {1e-10};
    // One absolute tolerance cannot serve all three components: at the end they are about 2e-8,
    // 8e-14 and 1. The second therefore gets the smallest value, 1e-22, or its error would hardly
    // be controlled.
    p.atol = {1e-16, 1e-22, 1e-14};
    p.work.setSwitchMessages(1);
    p.work.setMaxNumSteps(20000);
    p.call(1e11, 1, 1);
    ASSERT_EQ(p.istate, 2) << messages.text();
    // Reference values (Test Set for IVP Solvers, problem ROBER).
    EXPECT_NEAR(p.y[0], 0.2083340149701255e-07, 1e-4 * 0.2083340149701255e-07);
    EXPECT_NEAR(p.y[1], 0.8333360770334713e-13, 1e-4 * 0.8333360770334713e-13);
    EXPECT_NEAR(p.y[2], 0.9999999791665050, 1e-9);
    EXPECT_EQ(p.methodUsed(), 2);
    EXPECT_GT(p.work.lastSwitchTime(), 0.0);
    EXPECT_NE(messages.text().find(" DLSODA- A SWITCH TO THE BDF (STIFF) METHOD HAS OCCURRED"), std::string::npos);
  }
}

// A stiff pair at its quasi-steady state: y1 relaxes onto y2 at 1e6 1/s, y2
// decays at 1e-6 1/s, so y1 = y2 (1 - 1e-12) and both follow exp(-1e-6 t).
// The start derivative is tiny: a first step taken from it (and from the
// size of T) lies far outside what the Adams start can take, and the run
// failed with repeated convergence failures. The same state starts alike at
// 0 and at 1e6 (the problem does not depend on t), and reaches the decay.
TEST(OdeSolverTest, QuasiSteadyStateStartsAlikeAtAnyTime) {
  const auto rhs = [](int, double, double* y, double* yd) {
    yd[0] = -1e6 * (y[0] - y[1]);
    yd[1] = -1e-6 * y[1];
  };
  std::vector<double> firstSteps;
  for (double t0 : {0.0, 1e6, 4.32e5, 1e9}) {
    MessageCapture messages;
    // Both start derivatives are about 1e-6 in size: 1e6 times the offset of 1e-12 for the first,
    // 1e-6 times 1 for the second. Nothing in them shows the fast rate of 1e6.
    Problem p(2, rhs, {1.0 - 1e-12, 1.0});
    p.t = t0;
    p.work.setMaxNumSteps(20000);
    // Stopping after a single step makes the solver's own first step size readable through
    // lastStep(). The next call finds istate = 2 and carries on from there to the same tout.
    p.call(t0 + 1e5, 2, 1);  // one step
    ASSERT_EQ(p.istate, 2) << t0 << messages.text();
    firstSteps.push_back(p.work.lastStep());
    p.call(t0 + 1e5, 1, 1);
    ASSERT_EQ(p.istate, 2) << t0 << messages.text();
    const double y = std::exp(-1e-6 * 1e5);
    EXPECT_NEAR(p.y[1], y, 1e-5 * y) << t0;
    EXPECT_NEAR(p.y[0], y, 1e-5 * y) << t0;
    EXPECT_EQ(p.nfe(), p.fCalls);
  }
  // Compared exactly, not within a tolerance: any dependence of the starting step on t0 would
  // show, even in the last bit.
  for (double h : firstSteps) EXPECT_EQ(h, firstSteps[0]);
  EXPECT_LT(firstSteps[0], 1e-5);  // within the fast mode's time scale
}

// y' = -lambda(t) (y - sin t) + cos t, y(0) = 0, has y = sin t for every
// lambda; lambda rises to 1e4 around t = 40 and falls again, so the problem
// turns stiff and back.
TEST(OdeSolverTest, SwitchesToBdfAndBackWhenStiffnessComesAndGoes) {
  MessageCapture messages;
  // At t = 0 and t = 80 the exponent is -25 and lambda is practically 1; at t = 40 it is 10001.
  // The problem is thus mild at both ends and stiff in the middle.
  auto lambda = [](double t) { return 1.0 + 1e4 * std::exp(-std::pow((t - 40.0) / 8.0, 2)); };
  Problem p(1, [lambda](int, double t, double* y, double* yd) { yd[0] = -lambda(t) * (y[0] - std::sin(t)) + std::cos(t); },
            {0.0});
  p.rtol = {1e-7};
  p.atol = {1e-9};
  p.work.setSwitchMessages(1);
  p.work.setMaxNumSteps(100000);
  std::vector<int> methods;
  double worst = 0.0;
  for (double tout = 1.0; tout <= 80.0; tout += 1.0) {
    p.call(tout, 1, 1);
    ASSERT_EQ(p.istate, 2) << tout;
    worst = std::max(worst, std::abs(p.y[0] - std::sin(tout)));
    // Records a method only when it differs from the last one recorded, so the list shows the
    // sequence of changes and not 80 entries. It looks at the output points only; a switch there
    // and back between two of them would not appear.
    if (methods.empty() || methods.back() != p.methodUsed()) methods.push_back(p.methodUsed());
  }
  EXPECT_LT(worst, 2e-5);
  ASSERT_GE(methods.size(), 3u);
  EXPECT_EQ(methods[0], 1);
  EXPECT_EQ(methods[1], 2);
  EXPECT_EQ(methods[2], 1);
  const std::string text = messages.text();
  EXPECT_NE(text.find("DLSODA- A SWITCH TO THE BDF (STIFF) METHOD HAS OCCURRED"), std::string::npos);
  EXPECT_NE(text.find("DLSODA- A SWITCH TO THE ADAMS (NONSTIFF) METHOD HAS OCCURRED"), std::string::npos);
  EXPECT_NE(text.find("     AT T = R1,  TENTATIVE STEP SIZE H = R2,  STEP NST = I1"), std::string::npos);
}

// ---------------------------------------------------------------- tasks

TEST(OdeSolverTest, Task5NeverStepsPastTcritAndReturnsItExactly) {
  double latest = 0.0;
  Problem p(1, [&latest](int, double t, double* y, double* yd) {
    // Sees each time at which the solver evaluates the right-hand side, trial steps included,
    // which is stricter than looking at the accepted steps. This matters for a right-hand side
    // that is undefined beyond the critical time.
    latest = std::max(latest, t);
    yd[0] = -y[0];
  }, {1.0});
  const double tcrit = 0.7;
  p.work.setCriticalTime(tcrit);
  int calls = 0;
  // Task 5 returns after every step, so the loop repeats it until t is tcrit to the last bit. The
  // comparison can be exact because the solver hands back tcrit itself on arrival; its internal
  // time may differ by rounding, hence the 1e-12 below. The limit of 1000 calls turns a run that
  // never arrives into a failed test.
  while (p.t != tcrit && calls < 1000) {
    p.call(tcrit, 5, 1);
    ASSERT_EQ(p.istate, 2);
    ++calls;
  }
  EXPECT_EQ(p.t, tcrit);
  EXPECT_LE(latest, tcrit);
  EXPECT_NEAR(p.y[0], std::exp(-tcrit), 1e-5);
  EXPECT_NEAR(p.work.currentTime(), tcrit, 1e-12);
}

TEST(OdeSolverTest, Task2TakesOneStepAndTask3StopsAtTheFirstStepPastTout) {
  Problem p(1, [](int, double, double* y, double* yd) { yd[0] = -y[0]; }, {1.0});
  p.call(10.0, 2);
  ASSERT_EQ(p.istate, 2);
  EXPECT_EQ(p.nst(), 1);
  EXPECT_EQ(p.t, p.work.currentTime());
  p.call(1.0, 3);
  ASSERT_EQ(p.istate, 2);
  EXPECT_GE(p.t, 1.0);
  // Subtracting the last step gives the previous mesh point. If the run stopped at 1.2 after a
  // step of 0.3, that point is 0.9, and stopping there would have been too early.
  EXPECT_LT(p.t - p.work.lastStep(), 1.0);  // the step before had not reached TOUT
  EXPECT_NEAR(p.y[0], std::exp(-p.t), 1e-5);
}

TEST(OdeSolverTest, FirstCallWithToutEqualToTChangesNothing) {
  Problem p(1, [](int, double, double* y, double* yd) { yd[0] = -y[0]; }, {1.0});
  p.t = 3.0;
  p.call(3.0);
  EXPECT_EQ(p.istate, 1);
  EXPECT_EQ(p.fCalls, 0);
  EXPECT_EQ(p.y[0], 1.0);
  MessageCapture messages;
  // Claims a continuation although the call before returned without starting anything. The refusal
  // with -3 shows that a first call with tout equal to t leaves the solver uninitialised, so
  // istate has to stay 1 until a real start.
  p.istate = 2;
  p.call(4.0);
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(messages.lines(), std::vector<std::string>{" DLSODA-  ISTATE .GT. 1 BUT DLSODA NOT INITIALIZED."});
}

TEST(OdeSolverTest, DenseOutputReproducesTheHistoryAndRefusesBadArguments) {
  Problem p(2, StiffLinearRhs, {1.0, 1.0});
  p.call(0.5, 2);
  for (int i = 0; i < 200 && p.t < 0.5; ++i) p.call(0.5, 2);
  ASSERT_EQ(p.istate, 2);
  // The history is stored by columns of neq values: yh[0] and yh[1] are the solution, yh[2] and
  // yh[3] the first derivatives times the step size.
  const double* yh = p.work.history().data();
  std::vector<double> dky(2);
  int iflag = 1;
  DINTDY(p.work.currentTime(), 0, p.work.history(), 2, dky, iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_EQ(dky[0], yh[0]);
  EXPECT_EQ(dky[1], yh[1]);
  DINTDY(p.work.currentTime(), 1, p.work.history(), 2, dky, iflag);
  EXPECT_EQ(iflag, 0);
  // Dividing by the current step, not the last one, undoes the scaling, since the history is
  // rescaled whenever the solver picks a new step size.
  EXPECT_DOUBLE_EQ(dky[0], yh[2] / p.work.currentStep());
  // Inside the last step: close to the analytic solution.
  const double tm = p.work.currentTime() - 0.5 * p.work.lastStep();
  DINTDY(tm, 0, p.work.history(), 2, dky, iflag);
  EXPECT_EQ(iflag, 0);
  EXPECT_NEAR(dky[0], std::exp(-tm), 1e-4);

  MessageCapture messages;
  const int q = p.work.currentOrder();
  // The history of a method of order q carries derivatives 0 to q, so q + 1 is the first one
  // refused. This call writes two lines; the next, with a time beyond the current one, writes
  // four, which makes the six checked below.
  DINTDY(p.work.currentTime(), q + 1, p.work.history(), 2, dky, iflag);
  EXPECT_EQ(iflag, -1);
  DINTDY(p.work.currentTime() + 0.1 * std::abs(p.work.lastStep()), 0, p.work.history(), 2, dky, iflag);
  EXPECT_EQ(iflag, -2);
  const auto lines = messages.lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], " DINTDY--  K (=I1) ILLEGAL");
  // rawLines() keeps the trailing blanks that lines() drops, so the full printed width is checked
  // here.
  EXPECT_EQ(messages.rawLines()[0].size(), 31u);  // a blank and the text's 30 characters
  EXPECT_EQ(messages.rawLines()[4].size(), 61u);
  // The integer fills ten characters after the equals sign. For q + 1 = 4 that is the blank in the
  // literal, eight more blanks and the digit.
  EXPECT_EQ(lines[1], "      IN ABOVE MESSAGE,  I1 = " + std::string(9 - std::to_string(q + 1).size(), ' ') +
                          std::to_string(q + 1));
  EXPECT_EQ(lines[2], " DINTDY--  T (=R1) ILLEGAL");
  EXPECT_EQ(lines[3].rfind("      IN ABOVE MESSAGE,  R1 =", 0), 0u);
  EXPECT_EQ(lines[4], "       T NOT IN INTERVAL TCUR - HU (= R1) TO TCUR (=R2)");
  EXPECT_EQ(lines[5].rfind("      IN ABOVE,  R1 =", 0), 0u);
}

TEST(OdeSolverTest, DenseOutputReachesBackToTheLastStepForNegativeTimesAndBackwardRuns) {
  // The window of the last step includes its left end whatever the signs.
  struct Case { double t0, tout; };
  for (const Case c : {Case{-10.0, -5.0}, Case{5.0, 1.0}, Case{-1.0, -6.0}}) {
    Problem p(1, [](int, double, double* y, double* yd) { yd[0] = -0.3 * y[0]; }, {1.0});
    p.t = c.t0;
    for (int i = 0; i < 6; ++i) p.call(c.tout, 2);
    ASSERT_EQ(p.istate, 2);
    std::vector<double> dky(1);
    int iflag = 1;
    // In a backward run the last step is negative, so this point lies at a larger t than the
    // current time. From 5 towards 1, with the solver at 4.9 after a step of -0.1, it is 5.0. The
    // interpolation has to accept this end although the difference is rounded.
    const double left = p.work.currentTime() - p.work.lastStep();
    DINTDY(left, 0, p.work.history(), 1, dky, iflag);
    EXPECT_EQ(iflag, 0) << c.t0 << " -> " << c.tout;
    EXPECT_NEAR(dky[0], std::exp(-0.3 * (left - c.t0)), 1e-5);
  }
}

TEST(OdeSolverTest, Istate3TakesChangedInputsAndFewerEquations) {
  // Two decoupled decays and a third equation that is dropped half-way.
  Problem p(3, [](int n, double, double* y, double* yd) {
    yd[0] = -y[0];
    yd[1] = -2.0 * y[1];
    if (n > 2) yd[2] = -50.0 * y[2];
  }, {1.0, 1.0, 1.0});
  p.rtol = {1e-8};
  p.atol = {1e-12};
  p.call(1.0);
  ASSERT_EQ(p.istate, 2);
  // Tells the solver that inputs have changed without restarting the integration. With neq lowered
  // to 2 the right-hand side receives n = 2 and must not touch the third component, which is why
  // it tests n.
  p.istate = 3;
  p.neq = 2;
  p.rtol = {1e-9};
  p.call(3.0);
  ASSERT_EQ(p.istate, 2);
  EXPECT_NEAR(p.y[0], std::exp(-3.0), 1e-7);
  EXPECT_NEAR(p.y[1], std::exp(-6.0), 1e-8);
  MessageCapture messages;
  p.istate = 3;
  // The limit is the number of equations in use, now 2, and not the 3 the problem began with: the
  // dropped component has no current history to continue from.
  p.neq = 3;
  p.call(4.0);
  EXPECT_EQ(p.istate, -3);
  EXPECT_EQ(messages.lines()[0], " DLSODA-  ISTATE = 3 AND NEQ INCREASED (I1 TO I2).");
}

// ---------------------------------------------------------------- errors

TEST(OdeSolverTest, IllegalInputIsRefusedWithItsMessage) {
  struct Case {
    const char* what;
    std::function<void(Problem&, int& itask, int& iopt)> setup;
    const char* message;
  };
  auto rhs = [](int, double, double* y, double* yd) { yd[0] = -y[0]; yd[1] = 0.0; };
  // Each setup spoils one thing in an otherwise valid problem with t = 0 and tout = 1. For "lrw",
  // 30 elements are fewer than the 20 + 16 * 2 = 52 that Adams needs. For "ewt", a zero component
  // with zero atol gets weight 1e-6 * 0 + 0 = 0. For "accuracy", an rtol of 1e-17 lies below the
  // rounding unit of about 2.2e-16.
  const std::vector<Case> cases = {
      {"itask", [](Problem&, int& itask, int&) { itask = 6; }, " DLSODA-  ITASK (=I1) ILLEGAL."},
      {"istate", [](Problem& p, int&, int&) { p.istate = 4; }, " DLSODA-  ISTATE (=I1) ILLEGAL."},
      {"neq", [](Problem& p, int&, int&) { p.neq = 0; }, " DLSODA-  NEQ (=I1) .LT. 1"},
      {"itol", [](Problem& p, int&, int&) { p.itol = 5; }, " DLSODA-  ITOL (=I1) ILLEGAL."},
      {"iopt", [](Problem&, int&, int& iopt) { iopt = 2; }, " DLSODA-  IOPT (=I1) ILLEGAL."},
      {"jt3", [](Problem& p, int&, int&) { p.jt = 3; }, " DLSODA-  JT (=I1) ILLEGAL."},
      {"ml", [](Problem& p, int&, int&) { p.jt = 5; p.work.setBandwidths(2, 0); },
       " DLSODA-  ML (=I1) ILLEGAL: .LT.0 OR .GE.NEQ (=I2)"},
      {"mu", [](Problem& p, int&, int&) { p.jt = 4; p.work.setBandwidths(0, -1); },
       " DLSODA-  MU (=I1) ILLEGAL: .LT.0 OR .GE.NEQ (=I2)"},
      {"ixpr", [](Problem& p, int&, int& iopt) { iopt = 1; p.work.setSwitchMessages(2); }, " DLSODA-  IXPR (=I1) ILLEGAL."},
      {"mxstep", [](Problem& p, int&, int& iopt) { iopt = 1; p.work.setMaxNumSteps(-1); }, " DLSODA-  MXSTEP (=I1) .LT. 0"},
      {"mxords", [](Problem& p, int&, int& iopt) { iopt = 1; p.work.setMaxOrders(0, -2); }, " DLSODA-  MXORDS (=I1) .LT. 0"},
      {"h0 direction", [](Problem& p, int&, int& iopt) { iopt = 1; p.work.setInitStep(-0.1); },
       " DLSODA-  TOUT (=R1) BEHIND T (=R2)"},
      {"hmax", [](Problem& p, int&, int& iopt) { iopt = 1; p.work.setMaxStep(-1.0); }, " DLSODA-  HMAX (=R1) .LT. 0.0"},
      {"lrw", [](Problem& p, int&, int&) { p.work.rwork.resize(30); },
       " DLSODA-  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)"},
      {"rtol", [](Problem& p, int&, int&) { p.itol = 3; p.rtol = {1e-6, -1e-6}; }, " DLSODA-  RTOL(I1) IS R1 .LT. 0.0"},
      {"atol", [](Problem& p, int&, int&) { p.atol = {-1.0}; }, " DLSODA-  ATOL(I1) IS R1 .LT. 0.0"},
      {"tcrit", [](Problem& p, int& itask, int&) { itask = 4; p.work.setCriticalTime(0.5); },
       " DLSODA-  ITASK = 4 OR 5 AND TCRIT (=R1) BEHIND TOUT (=R2)"},
      {"ewt", [](Problem& p, int&, int&) { p.atol = {0.0}; p.y = {1.0, 0.0}; }, " DLSODA-  EWT(I1) IS R1 .LE. 0.0"},
      {"close", [](Problem& p, int&, int&) { p.t = std::nextafter(1.0, 0.0); }, " DLSODA-  TOUT(=R1) TOO CLOSE TO T(=R2) TO START INTEGRATION."},
      {"accuracy", [](Problem& p, int&, int&) { p.rtol = {1e-17}; p.atol = {1e-30}; },
       " DLSODA-  AT START OF PROBLEM, TOO MUCH ACCURACY"},
  };
  for (const auto& c : cases) {
    Problem p(2, rhs, {1.0, 1.0});
    int itask = 1, iopt = 0;
    c.setup(p, itask, iopt);
    // Copied after setup, because some cases change y or t themselves; a refused call has to leave
    // both exactly as it received them.
    const std::vector<double> y0 = p.y;
    const double t0 = p.t;
    MessageCapture messages;
    DLSODA(p.f, p.neq, p.y, p.t, 1.0, p.itol, p.rtol, p.atol, itask, p.istate, iopt, p.work, p.jac, p.jt);
    EXPECT_EQ(p.istate, -3) << c.what;
    EXPECT_EQ(p.y, y0) << c.what;
    EXPECT_EQ(p.t, t0) << c.what;
    const auto lines = messages.lines();
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines[0], c.message) << c.what;
  }
}

TEST(OdeSolverTest, MessageLayoutOfValueLines) {
  MessageCapture messages;
  Problem p(2, [](int, double, double* y, double* yd) { yd[0] = -y[0]; yd[1] = 0.0; }, {1.0, 1.0});
  p.rtol = {1e-6, -2.5};
  p.itol = 3;
  p.call(1.0);
  EXPECT_EQ(p.istate, -3);
  const auto lines = messages.rawLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " DLSODA-  RTOL(I1) IS R1 .LT. 0.0        ");
  EXPECT_EQ(lines[1], "      IN ABOVE MESSAGE,  I1 =         2");
  EXPECT_EQ(lines[2].substr(0, 29), "      IN ABOVE MESSAGE,  R1 =");
  EXPECT_EQ(lines[2].size(), 29u + 21u);
  // Fortran D format with 13 digits and a mantissa below one: -2.5 is written as -0.25 times 10^1,
  // hence the exponent +01. The number is right-aligned in the 21 characters checked above.
  EXPECT_NE(lines[2].find("2500000000000D+01"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find('-'), std::string::npos);
}

TEST(OdeSolverTest, NegativeIstateIsAnAbortedLoopAndStaysUnchanged) {
  MessageCapture messages;
  Problem p(1, [](int, double, double* y, double* yd) { yd[0] = -y[0]; }, {1.0});
  // Stands for a caller that loops on without looking at a failure code. The code is kept instead
  // of becoming -3 as for other illegal input.
  p.istate = -1;
  p.call(1.0);
  EXPECT_EQ(p.istate, -1);
  const auto lines = messages.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " DLSODA-  ISTATE (=I1) ILLEGAL.");
  EXPECT_EQ(lines[2], " DLSODA-  RUN ABORTED.. APPARENT INFINITE LOOP.");
}

TEST(OdeSolverTest, TooMuchWorkReturnsMinus1AndCanContinue) {
  MessageCapture messages;
  Problem p(1, [](int, double t, double*, double* yd) { yd[0] = std::cos(20.0 * t); }, {0.0});
  p.atol = {1e-12};
  p.rtol = {1e-10};
  p.work.setMaxNumSteps(7);
  p.call(5.0, 1, 1);
  EXPECT_EQ(p.istate, -1);
  EXPECT_EQ(p.nst(), 7);
  EXPECT_EQ(p.t, p.work.currentTime());
  EXPECT_NEAR(p.y[0], std::sin(20.0 * p.t) / 20.0, 1e-8);
  const auto text = messages.text();
  EXPECT_NE(text.find(" DLSODA-  AT CURRENT T (=R1), MXSTEP (=I1) STEPS\n"
                      "       TAKEN ON THIS CALL BEFORE REACHING TOUT\n"
                      "      IN ABOVE MESSAGE,  I1 =         7\n"),
            std::string::npos)
      << text;
  // The step limit counts per call, so every round may take seven more steps. Setting istate from
  // -1 back to 2 is all that is needed to go on, since t, y and the history are still those of the
  // last step.
  for (int i = 0; i < 1000 && p.istate != 2; ++i) {
    p.istate = 2;
    p.call(5.0, 1, 1);
  }
  EXPECT_EQ(p.istate, 2);
  EXPECT_NEAR(p.y[0], std::sin(100.0) / 20.0, 1e-7);
}

TEST(OdeSolverTest, TooMuchAccuracyDuringTheRunReturnsMinus2) {
  MessageCapture messages;
  Problem p(1, [](int, double, double*, double* yd) { yd[0] = 1.0; }, {0.1});
  p.rtol = {0.0};
  // Rounding in y is about 2.2e-16 times its size. At y = 0.1 that is 2.2e-17, below the tolerance
  // of 1e-16, so the start is accepted; as y grows past about 0.45 the request can no longer be
  // met, and the failure comes during the run.
  p.atol = {1e-16};
  p.call(10.0);
  EXPECT_EQ(p.istate, -2);
  EXPECT_GT(p.work.tolScaleFactor(), 1.0);
  EXPECT_NE(messages.text().find(" DLSODA-  AT T (=R1), TOO MUCH ACCURACY REQUESTED"), std::string::npos);
}

TEST(OdeSolverTest, RepeatedFailuresAtHminReturnMinus4AndMinus5) {
  {  // the error test cannot pass at a step pinned to HMIN
    MessageCapture messages;
    Problem p(1, [](int, double t, double*, double* yd) { yd[0] = std::cos(5.0 * t); }, {0.0});
    p.rtol = {1e-10};
    p.atol = {1e-12};
    p.work.setInitStep(1.0);
    // With the smallest step equal to the first one the solver cannot shorten it after a failed
    // error test. No step is ever accepted, so t stays at 0.
    p.work.setMinStep(1.0);
    p.call(10.0, 1, 1);
    EXPECT_EQ(p.istate, -4);
    EXPECT_EQ(p.work.largestErrorComponent(), 1);
    EXPECT_EQ(p.t, 0.0);
    EXPECT_NE(messages.text().find(" DLSODA-  AT T(=R1) AND STEP SIZE H(=R2), THE ERROR"), std::string::npos);
  }
  {  // functional iteration diverges on a stiff problem at HMIN
    MessageCapture messages;
    Problem p(1, [](int, double, double* y, double* yd) { yd[0] = -1e4 * y[0]; }, {1.0});
    // Functional iteration converges only while the step times the rate is below about one; here
    // it is 0.5 * 1e4 = 5000, and the minimum step forbids reducing it.
    p.work.setInitStep(0.5);
    p.work.setMinStep(0.5);
    p.call(10.0, 1, 1);
    EXPECT_EQ(p.istate, -5);
    EXPECT_NE(messages.text().find(" DLSODA-  AT T (=R1) AND STEP SIZE H (=R2), THE\n"
                                   "       CORRECTOR CONVERGENCE FAILED REPEATEDLY\n"
                                   "       OR WITH ABS(H) = HMIN"),
              std::string::npos)
        << messages.text();
  }
}

TEST(OdeSolverTest, WeightVanishingDuringTheRunReturnsMinus6) {
  MessageCapture messages;
  // Pure relative control on y = 1 - t, taken in exact steps of 0.25, so
  // that y is exactly zero at t = 1.
  Problem p(1, [](int, double, double*, double* yd) { yd[0] = -1.0; }, {1.0});
  p.rtol = {1e-6};
  // Without an absolute part the error weight is rtol * |y|, which becomes zero together with y
  // and cannot be divided by. Since tout = 2 lies beyond that point, the solver meets it on the
  // way.
  p.atol = {0.0};
  p.work.setInitStep(0.25);
  p.work.setMaxStep(0.25);
  p.call(2.0, 1, 1);
  EXPECT_EQ(p.istate, -6);
  EXPECT_EQ(p.y[0], 0.0);
  EXPECT_EQ(p.t, 1.0);
  const auto lines = messages.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " DLSODA-  AT T (=R1), EWT(I1) HAS BECOME R2 .LE. 0.");
  EXPECT_EQ(lines[1], "      IN ABOVE MESSAGE,  I1 =         1");
}

TEST(OdeSolverTest, WorkArrayLongEnoughOnlyForAdamsFailsAtTheSwitch) {
  const int n = 10;
  auto rhs = [](int N, double, double* y, double* yd) {
    for (int i = 0; i < N; ++i) yd[i] = -std::pow(3.0, i) * y[i];
  };
  Problem p(n, rhs, std::vector<double>(n, 1.0));
  // Space for Adams alone: 20 fixed elements, 13 history columns for orders up to 12, and 3 work
  // vectors, or 180 for n = 10. BDF also needs room for its iteration matrix. The rates run from 1
  // to 3^9 = 19683, stiff enough to call for the switch, so the run starts with a warning and
  // fails later.
  const int adams = 20 + 13 * n + 3 * n;
  ASSERT_LT(adams, p.work.lrw());
  p.work.rwork.resize(adams);
  p.work.setMaxNumSteps(100000);
  MessageCapture messages;
  p.call(100.0, 1, 1);
  EXPECT_EQ(p.istate, -7);
  EXPECT_GT(p.nst(), 0);
  const auto text = messages.text();
  EXPECT_NE(text.find(" DLSODA-  WARNING.. RWORK LENGTH IS SUFFICIENT FOR NOW, BUT"), std::string::npos);
  EXPECT_NE(text.find(" DLSODA-  AT CURRENT T(=R1), RWORK LENGTH TOO SMALL"), std::string::npos);
  EXPECT_EQ(p.t, p.work.currentTime());
}

TEST(OdeSolverTest, TPlusHWarningIsRepeatedMxhnilTimesOnly) {
  MessageCapture messages;
  // A tiny first step at a huge time: T + H = T.
  Problem p(1, [](int, double, double* y, double* yd) { yd[0] = -y[0]; }, {1.0});
  p.t = 1e20;
  // Doubles near 1e20 are 16384 apart, so adding 1 leaves t unchanged. Six steps are allowed but
  // just two warnings, followed by the notice that no more will come.
  p.work.setInitStep(1.0);
  p.work.setMaxHnilWarns(2);
  p.work.setMaxNumSteps(6);
  p.call(2e20, 1, 1);
  const auto text = messages.text();
  std::size_t count = 0;
  for (std::size_t at = text.find("T + H = T ON THE NEXT STEP"); at != std::string::npos;
       at = text.find("T + H = T ON THE NEXT STEP", at + 1))
    ++count;
  EXPECT_EQ(count, 2u);
  EXPECT_NE(text.find(" DLSODA-  ABOVE WARNING HAS BEEN ISSUED I1 TIMES."), std::string::npos);
}

TEST(OdeSolverTest, MessagesCanBeSwitchedOffAndSettingsIgnoreBadValues) {
  MessageCapture messages;
  // The flag accepts 0 or 1 and the unit only positive numbers; other values are ignored, not
  // clamped, so the capture's settings survive these three calls.
  XSETF(2);
  XSETUN(0);
  XSETUN(-4);
  EXPECT_EQ(SolverMessageSettings.messageFlag, 1);
  EXPECT_EQ(SolverMessageSettings.messageUnit, MessageCapture::kUnit);
  XSETF(0);
  XERRWD("DLSODA-  ITASK (=I1) ILLEGAL.", 30, 2, 1, 5, 0, 0, 0.0, 0.0);
  // The settings are shared by all solver messages in the process, so the flag is turned on again
  // before the next message. The suppressed one leaves no line, which is why three are counted
  // below.
  XSETF(1);
  XERRWD("DLSODA-  ITASK (=I1) ILLEGAL.", 30, 0, 2, 5, -12, 2, 1.5, -2.0);
  const auto lines = messages.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " DLSODA-  ITASK (=I1) ILLEGAL.");
  EXPECT_EQ(lines[1], "      IN ABOVE MESSAGE,  I1 =         5   I2 =       -12");
  EXPECT_EQ(lines[2].substr(0, 21), "      IN ABOVE,  R1 =");
  EXPECT_EQ(lines[2].size(), 21u + 21u + 3u + 4u + 21u);
  EXPECT_EQ(DUMACH(), 2.22044604925031E-16);
  // The constant has 15 significant digits and is therefore not exactly 2^-52. Replacing it by the
  // library's epsilon would shift the tolerances derived from it in their last bits.
  EXPECT_NE(DUMACH(), std::ldexp(1.0, -52));
}

}  // namespace
}  // namespace solvarion
