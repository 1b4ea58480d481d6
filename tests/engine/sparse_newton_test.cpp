// The sparse iteration matrix of the ODE solver: the pattern, the KLU
// factorisation and its refactoring, the matrix against the full one, and
// whole integrations against published and analytic answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/kinetics/lu.h"
#include "engine/kinetics/lu_sparse.h"
#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/ode_solver_internal.h"
#include "engine/kinetics/ode_solver_work.h"
#include "engine/kinetics/solver_messages.h"
#include "tests/engine/random_matrices.h"
#include "tests/engine/solver_messages_util.h"

namespace solvarion {
namespace {

using testing::MessageCapture;

// ---------------------------------------------------------------- pattern

TEST(SparsePatternTest, EntriesAreSortedByColumnWithTheDiagonalAndNoRepeats) {
  const SparsePattern p = SparsePattern::withDiagonal(4, {{3, 0}, {1, 2}, {3, 0}, {0, 3}, {2, 0}, {1, 1}});
  EXPECT_EQ(p.N, 4);
  EXPECT_EQ(p.ColumnStarts, (std::vector<int>{0, 3, 4, 6, 8}));
  EXPECT_EQ(p.RowIndices, (std::vector<int>{0, 2, 3, 1, 1, 2, 0, 3}));
  EXPECT_EQ(p.find(2, 0), 1);
  EXPECT_EQ(p.find(1, 2), 4);
  EXPECT_EQ(p.find(3, 3), 7);
  EXPECT_EQ(p.find(1, 0), -1);  // not stored
  EXPECT_EQ(p.find(0, 4), -1);  // outside
  EXPECT_THROW(SparsePattern::withDiagonal(2, {{2, 0}}), std::out_of_range);
}

// ---------------------------------------------------------------- KLU

// A 2 x 2 full pattern: values by column (a11, a21, a12, a22).
struct TwoByTwo {
  SparseLu lu{SparsePattern::withDiagonal(2, {{1, 0}, {0, 1}})};
  // Solves with the matrix [[a11, a12], [a21, a22]] for b = A (1, 2)'.
  bool solveKnown(double a11, double a21, double a12, double a22, double tol) {
    const double values[4] = {a11, a21, a12, a22};
    if (!lu.factor(values)) return false;
    double b[2] = {a11 + 2.0 * a12, a21 + 2.0 * a22};
    EXPECT_TRUE(lu.solve(b));
    EXPECT_NEAR(b[0], 1.0, tol);
    EXPECT_NEAR(b[1], 2.0, tol);
    return true;
  }
};

TEST(SparseLuTest, RefactorsWithTheOldPivotsUntilTheyTurnPoorThenPivotsAfresh) {
  TwoByTwo m;
  ASSERT_TRUE(m.solveKnown(4.0, 1.0, 1.0, 3.0, 1e-14));
  EXPECT_EQ(m.lu.freshFactorisations(), 1);
  // Same pattern, new values: the old pivot sequence serves.
  ASSERT_TRUE(m.solveKnown(5.0, -1.0, 2.0, 6.0, 1e-14));
  EXPECT_EQ(m.lu.freshFactorisations(), 1);
  EXPECT_EQ(m.lu.refactorisations(), 1);
  // A tiny (1, 1) entry: the old diagonal pivot would leave a growth of 1e30;
  // a fresh factorisation swaps the rows and stays exact.
  ASSERT_TRUE(m.solveKnown(1e-30, 1.0, 1.0, 1.0, 1e-14));
  EXPECT_EQ(m.lu.freshFactorisations(), 2);
  EXPECT_EQ(m.lu.refactorisations(), 1);
  // A zero (1, 1) entry cannot even be refactored with a diagonal pivot.
  TwoByTwo z;
  ASSERT_TRUE(z.solveKnown(4.0, 1.0, 1.0, 3.0, 1e-14));
  ASSERT_TRUE(z.solveKnown(0.0, 1.0, 1.0, 1.0, 1e-14));
  EXPECT_EQ(z.lu.freshFactorisations(), 2);
  EXPECT_EQ(z.lu.refactorisations(), 0);
}

TEST(SparseLuTest, SingularMatrixIsRefusedAndLeavesNothingToSolveWith) {
  TwoByTwo m;
  EXPECT_FALSE(m.solveKnown(1.0, 2.0, 2.0, 4.0, 0.0));
  double b[2] = {1.0, 1.0};
  EXPECT_FALSE(m.lu.solve(b));
  // A sound matrix afterwards is factorised afresh.
  EXPECT_TRUE(m.solveKnown(2.0, 1.0, 1.0, 2.0, 1e-14));
  // Singular after a good one: refactoring fails, and so does pivoting anew.
  EXPECT_FALSE(m.solveKnown(1.0, 1.0, 1.0, 1.0, 0.0));
  EXPECT_FALSE(m.lu.solve(b));
}

TEST(SparseLuTest, FullFactorsForPatternsThatFillInAndTheSameSolutionEitherWay) {
  struct Row {
    const char* what;
    int n, per;
    bool fullChosen;
    bool otherWayToo;  // also factorised the way not chosen
  };
  const Row rows[] = {
      {"long chain", 20000, 0, false, false},
      {"small random network", 300, 8, false, true},  // KLU stays faster below some 800 rows
      {"large random network", 800, 6, true, true},  // factors nearly full
  };
  for (const Row& r : rows) {
    const RandomSparse a(r.n, r.per, 5);
    std::vector<SparseLu::Factors> kinds = {SparseLu::Factors::Choose};
    if (r.otherWayToo) kinds.push_back(r.fullChosen ? SparseLu::Factors::Sparse : SparseLu::Factors::Full);
    for (auto factors : kinds) {
      SparseLu lu(a.pattern, factors);
      EXPECT_EQ(lu.fullFactors(), factors == SparseLu::Factors::Choose ? r.fullChosen : !r.fullChosen) << r.what;
      ASSERT_TRUE(lu.factor(a.values.data())) << r.what;
      std::vector<double> x = a.b;
      ASSERT_TRUE(lu.solve(x.data())) << r.what;
      for (int i = 0; i < r.n; i += 97) EXPECT_NEAR(x[i], i + 1.0, 1e-9 * (i + 1.0)) << r.what << " " << i;
    }
  }
  // Full factors of a singular matrix are refused too.
  SparseLu full(SparsePattern::withDiagonal(2, {{1, 0}, {0, 1}}), SparseLu::Factors::Full);
  const double singular[4] = {1.0, 2.0, 2.0, 4.0};
  EXPECT_FALSE(full.factor(singular));
  double b[2] = {1.0, 1.0};
  EXPECT_FALSE(full.solve(b));
}

// ---------------------------------------------------------------- matrix

// A nonlinear sparse system: f(i) = -a(i) y(i)^2 + b(i) y(p(i)) + c(i) y(q(i)) y(i)
// with random couplings p, q. Its Jacobian goes through one adder so that
// the full and the sparse matrix receive the same additions in the same order.
struct CoupledSystem {
  int n;
  std::vector<double> a, b, c;
  std::vector<int> p, q;
  explicit CoupledSystem(int size, unsigned seed) : n(size) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0.5, 2.0);
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int i = 0; i < n; ++i) {
      a.push_back(1e3 * u(gen));
      b.push_back(u(gen));
      c.push_back(-u(gen));
      p.push_back(pick(gen));
      q.push_back(pick(gen));
    }
  }
  void f(const double* y, double* yd) const {
    for (int i = 0; i < n; ++i) yd[i] = -a[i] * y[i] * y[i] + b[i] * y[p[i]] + c[i] * y[q[i]] * y[i];
  }
  template <class Add>
  void jacobian(const double* y, Add add) const {
    for (int i = 0; i < n; ++i) {
      add(i, i, -2.0 * a[i] * y[i]);
      add(i, p[i], b[i]);
      add(i, q[i], c[i] * y[i]);
      add(i, i, c[i] * y[q[i]]);
    }
  }
  SparsePattern pattern() const {
    std::vector<std::pair<int, int>> e;
    jacobian(std::vector<double>(n, 1.0).data(), [&](int i, int j, double) { e.emplace_back(i, j); });
    return SparsePattern::withDiagonal(n, e);
  }
};

// One iteration matrix formed both ways from the same solver state.
TEST(SparseIterationMatrixTest, ValuesAndNormEqualTheFullMatrixBitForBit) {
  const int n = 40;
  const CoupledSystem sys(n, 7);
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(0.1, 1.0);
  std::vector<double> y0(n), ewt(n), rhs(n);
  for (int i = 0; i < n; ++i) {
    y0[i] = u(gen);
    ewt[i] = 1.0 / (1e-6 * y0[i] + 1e-10);  // inverted weights, as the solver keeps them
    rhs[i] = u(gen) - 0.5;
  }
  const OdeRhs F = [&](int, double, double* y, double* yd) { sys.f(y, yd); };
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind == 1 ? "JAC" : "difference quotients");
    SolverStateRecord& S = SolverState;
    auto prepare = [&](StepWorkspace& w, std::vector<double>& y, std::vector<double>& savf,
                       std::vector<double>& scratch, std::vector<double>& wm) {
      S = SolverStateRecord{};
      S.equationCount = n;
      S.unitRoundoff = DUMACH();
      S.H = 2.5e-3;
      S.matrixCoefficient = 0.6;
      S.iterationKind = kind;
      y = y0;
      savf.assign(n, 0.0);
      sys.f(y.data(), savf.data());
      scratch.assign(n, 0.0);
      wm[0] = std::sqrt(S.unitRoundoff);
      w.Y = y.data();
      w.YH = y0.data();  // the first history column
      w.NYH = n;
      w.EWT = ewt.data();
      w.SAVF = savf.data();
      w.ACOR = scratch.data();
      w.WM = wm.data();
    };

    std::vector<double> yd, savfd, acord, wmd(static_cast<std::size_t>(n) * n + 2);
    std::vector<int> iwm(20 + n);
    StepWorkspace dense;
    prepare(dense, yd, savfd, acord, wmd);
    dense.IWM = iwm.data();
    const OdeJac JAC = [&](int, double, double* y, int, int, double* pd, int ld) {
      sys.jacobian(y, [&](int i, int j, double v) { pd[i + static_cast<long>(j) * ld] += v; });
    };
    DPRJA(n, dense, F, JAC);
    const double denseNorm = S.jacobianNorm;
    const int denseEvaluations = S.functionEvaluations;
    ASSERT_EQ(S.matrixFailed, 0);
    std::vector<double> xd = rhs;
    DSOLSY(dense, xd.data());

    const SparsePattern pattern = sys.pattern();
    SparseIterationMatrix matrix(pattern, [&](int, double, double* y, double* values) {
      sys.jacobian(y, [&](int i, int j, double v) { values[pattern.find(i, j)] += v; });
    });
    std::vector<double> ys, savfs, acors, wms(2);
    StepWorkspace sparse;
    prepare(sparse, ys, savfs, acors, wms);
    sparse.sparse = &matrix;
    DPRJA(n, sparse, F, JAC);
    ASSERT_EQ(S.matrixFailed, 0);
    EXPECT_EQ(S.jacobianNorm, denseNorm);
    EXPECT_EQ(S.jacobianEvaluations, 1);
    EXPECT_EQ(ys, y0);  // Y is given back as it came
    if (kind == 2) {
      // One F call per group of columns without a common row, far fewer than n.
      const int groups = static_cast<int>(matrix.groupStarts.size()) - 1;
      EXPECT_EQ(S.functionEvaluations, groups);
      EXPECT_LT(groups, n / 3);
      EXPECT_EQ(denseEvaluations, n);
    }
    std::vector<double> xs = rhs;
    DSOLSY(sparse, xs.data());
    EXPECT_EQ(S.solveFailed, 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(xs[i], xd[i], 1e-12 * std::max(1.0, std::fabs(xd[i]))) << i;
  }
  SolverState = SolverStateRecord{};
}

TEST(SparseIterationMatrixTest, PatternMustMatchTheEquationsAndHoldTheDiagonal) {
  EXPECT_THROW(DlsodaWork(3, SparsePattern::withDiagonal(2, {}), nullptr), std::invalid_argument);
  SparsePattern noDiagonal;
  noDiagonal.N = 2;
  noDiagonal.ColumnStarts = {0, 1, 2};
  noDiagonal.RowIndices = {1, 0};
  EXPECT_THROW(DlsodaWork(2, noDiagonal, nullptr), std::invalid_argument);
  const DlsodaWork work(1000, SparsePattern::withDiagonal(1000, {{1, 0}}), nullptr);
  EXPECT_EQ(work.lrw(), DlsodaSparseRworkLength(1000));
  EXPECT_LT(work.lrw(), 20 * 1000);  // no room for a full matrix
}

// ---------------------------------------------------------------- integration

// One problem integrated with a full and with a sparse iteration matrix.
struct TwoWays {
  int n;
  OdeRhs f;
  OdeJac jac;                 // full
  SparsePattern pattern;
  OdeSparseJac sparseJac;     // on PATTERN
  std::vector<double> y0, rtol{1e-8}, atol{1e-14};
  int itol = 1;

  // The full and the sparse Jacobian from JACOBIAN(t, y, add), which hands
  // each entry to add(i, j, value); the pattern is what it adds at t = 0 with
  // every y = 1 (and the diagonal). N must be set first.
  template <class Jacobian>
  void setJacobian(Jacobian jacobian) {
    jac = [jacobian](int, double t, double* y, int, int, double* pd, int ld) {
      jacobian(t, y, [&](int i, int j, double v) { pd[i + static_cast<long>(j) * ld] += v; });
    };
    std::vector<std::pair<int, int>> entries;
    jacobian(0.0, std::vector<double>(n, 1.0).data(), [&](int i, int j, double) { entries.emplace_back(i, j); });
    pattern = SparsePattern::withDiagonal(n, entries);
    sparseJac = [jacobian, pattern = pattern](int, double t, double* y, double* values) {
      jacobian(t, y, [&](int i, int j, double v) { values[pattern.find(i, j)] += v; });
    };
  }

  struct Result {
    std::vector<double> y;
    int istate = 0, steps = 0, jacobians = 0, method = 0;
  };
  Result run(bool sparse, int jt, double tout, int maxSteps = 100000) const {
    DlsodaWork work = sparse ? DlsodaWork(n, pattern, jt == 1 ? sparseJac : OdeSparseJac{}) : DlsodaWork(n, jt);
    work.setMaxNumSteps(maxSteps);
    Result r;
    r.y = y0;
    double t = 0.0;
    r.istate = 1;
    DLSODA(f, n, r.y, t, tout, itol, rtol, atol, 1, r.istate, 1, work, jac, jt);
    r.steps = work.numSteps();
    r.jacobians = work.numJacEvals();
    r.method = work.lastMethod();
    return r;
  }
};

TEST(SparseSolverTest, RobertsonReachesThePublishedReferenceWithEitherMatrix) {
  TwoWays p;
  p.n = 3;
  p.f = [](int, double, double* y, double* yd) {
    yd[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
    yd[2] = 3e7 * y[1] * y[1];
    yd[1] = -yd[0] - yd[2];
  };
  p.setJacobian([](double, const double* y, auto add) {
    add(0, 0, -0.04);
    add(1, 0, 0.04);
    add(0, 1, 1e4 * y[2]);
    add(1, 1, -1e4 * y[2] - 6e7 * y[1]);
    add(2, 1, 6e7 * y[1]);
    add(0, 2, 1e4 * y[1]);
    add(1, 2, -1e4 * y[1]);
  });
  p.y0 = {1.0, 0.0, 0.0};
  p.itol = 2;
  p.rtol = {1e-10};
  p.atol = {1e-16, 1e-22, 1e-14};
  for (int jt : {1, 2}) {
    const auto dense = p.run(false, jt, 1e11);
    const auto sparse = p.run(true, jt, 1e11);
    for (const auto* r : {&dense, &sparse}) {
      ASSERT_EQ(r->istate, 2) << "JT " << jt;
      // Test Set for IVP Solvers, problem ROBER.
      EXPECT_NEAR(r->y[0], 0.2083340149701255e-07, 1e-4 * 0.2083340149701255e-07) << "JT " << jt;
      EXPECT_NEAR(r->y[1], 0.8333360770334713e-13, 1e-4 * 0.8333360770334713e-13) << "JT " << jt;
      EXPECT_NEAR(r->y[2], 0.9999999791665050, 1e-9) << "JT " << jt;
      EXPECT_EQ(r->method, 2);
    }
    // Only roundoff apart. (Roundoff alone moves the step counts by some
    // 10 %; a wrong matrix would cost far more.)
    EXPECT_NEAR(sparse.steps, dense.steps, 0.25 * dense.steps) << "JT " << jt;
  }
}

// A long first-order chain A1 -> A2 -> ... with one rate constant k has
// A(i) = (kt)^(i-1)/(i-1)! exp(-kt); a fast reversible pair B <-> C beside
// it (B = (1 + exp(-2Kt))/2) makes the system stiff, so that the chain is
// carried by the BDF methods and their iteration matrix.
TEST(SparseSolverTest, StiffChainFollowsItsClosedFormWithEitherMatrixAndEitherJacobian) {
  const int chain = 300;
  const double k = 1.0, fast = 1e4;
  TwoWays p;
  p.n = chain + 2;
  p.f = [=](int, double, double* y, double* yd) {
    yd[0] = -k * y[0];
    for (int i = 1; i < chain; ++i) yd[i] = k * y[i - 1] - k * y[i];
    yd[chain] = -fast * y[chain] + fast * y[chain + 1];
    yd[chain + 1] = fast * y[chain] - fast * y[chain + 1];
  };
  p.setJacobian([=](double, const double*, auto add) {
    for (int i = 0; i < chain; ++i) {
      add(i, i, -k);
      if (i > 0) add(i, i - 1, k);
    }
    add(chain, chain, -fast);
    add(chain, chain + 1, fast);
    add(chain + 1, chain, fast);
    add(chain + 1, chain + 1, -fast);
  });
  p.y0.assign(p.n, 0.0);
  p.y0[0] = 1.0;
  p.y0[chain] = 1.0;
  p.rtol = {1e-8};
  p.atol = {1e-14};
  const double t = 20.0;
  for (int jt : {1, 2}) {
    const auto dense = p.run(false, jt, t);
    const auto sparse = p.run(true, jt, t);
    for (const auto* r : {&dense, &sparse}) {
      ASSERT_EQ(r->istate, 2);
      EXPECT_EQ(r->method, 2);
      EXPECT_GT(r->jacobians, 0);
      double logTerm = -k * t;  // log of (kt)^(i-1)/(i-1)! exp(-kt)
      for (int i = 0; i < chain; ++i) {
        if (i > 0) logTerm += std::log(k * t / i);
        const double exact = std::exp(logTerm);
        EXPECT_NEAR(r->y[i], exact, 1e-5 * exact + 1e-11) << "JT " << jt << " species " << i + 1;
      }
      EXPECT_NEAR(r->y[chain], 0.5, 1e-8);
      EXPECT_NEAR(r->y[chain + 1], 0.5, 1e-8);
    }
    EXPECT_NEAR(sparse.steps, dense.steps, 0.25 * dense.steps) << "JT " << jt;
  }
}

// From t = 0.5 on the Jacobian makes I - h*l0*J exactly singular (a zero
// column), whatever step the solver tries: both matrices fail the same way,
// through the corrector's convergence failures, with the same message.
TEST(SparseSolverTest, SingularIterationMatrixEndsLikeTheFullOne) {
  TwoWays p;
  p.n = 2;
  p.f = [](int, double, double* y, double* yd) {
    yd[0] = -y[0];
    yd[1] = 1000.0 * (y[0] - y[1]);
  };
  // The diagonal entry d with 1 + (-h*l0)*d == 0 exactly.
  auto singularEntry = [] {
    const double hl0 = SolverState.H * SolverState.matrixCoefficient;
    auto scaled = [hl0](double d) {
      volatile double v = d * (-hl0);  // as the solver scales J, never fused with the + 1
      return static_cast<double>(v);
    };
    double d = 1.0 / hl0;
    for (int tries = 0; tries < 8 && scaled(d) != -1.0; ++tries) d = std::nextafter(d, scaled(d) < -1.0 ? 0.0 : 2.0 * d);
    return d;
  };
  p.setJacobian([singularEntry](double t, const double*, auto add) {
    if (t > 0.5) {
      add(0, 0, singularEntry());
      add(1, 0, 1.0);
      return;
    }
    add(0, 0, -1.0);
    add(1, 0, 1000.0);
    add(1, 1, -1000.0);
  });
  p.y0 = {1.0, 1.0};
  std::vector<std::string> messages[2];
  for (bool sparse : {false, true}) {
    MessageCapture file;
    const auto r = p.run(sparse, 1, 5.0);
    EXPECT_EQ(r.istate, -5) << (sparse ? "sparse" : "full");
    messages[sparse] = file.lines();
  }
  for (const auto& lines : messages) {
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], " DLSODA-  AT T (=R1) AND STEP SIZE H (=R2), THE");
    EXPECT_EQ(lines[1], "       CORRECTOR CONVERGENCE FAILED REPEATEDLY");
    EXPECT_EQ(lines[2], "       OR WITH ABS(H) = HMIN");
    EXPECT_EQ(lines[3].rfind("      IN ABOVE,  R1 =", 0), 0u) << lines[3];
  }
}

TEST(SparseSolverTest, ContinuingWithoutTheSparseMatrixIsRefused) {
  const OdeRhs f = [](int, double, double* y, double* yd) { yd[0] = -y[0]; yd[1] = -2.0 * y[1]; };
  DlsodaWork work(2, SparsePattern::withDiagonal(2, {}), nullptr);
  std::vector<double> y = {1.0, 1.0};
  double t = 0.0;
  int istate = 1;
  const std::vector<double> rtol{1e-6}, atol{1e-10};
  DLSODA(f, 2, y, t, 1.0, 1, rtol, atol, 1, istate, 0, work, nullptr, 2);
  ASSERT_EQ(istate, 2);
  MessageCapture file;
  // The same arrays without the sparse matrix have no room for a full one.
  DLSODA(f, 2, y, t, 2.0, 1, rtol, atol, 1, istate, 0, work.rwork, work.lrw(), work.iwork, work.liw(), nullptr, 2);
  EXPECT_EQ(istate, -3);
  EXPECT_EQ(file.lines().at(0), " DLSODA-  ISTATE .GT. 1 BUT DLSODA NOT INITIALIZED.");
}

}  // namespace
}  // namespace solvarion
