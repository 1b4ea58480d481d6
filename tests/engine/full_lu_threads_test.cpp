// The full LU of large fill-heavy matrices on several threads: the same bits
// as on one thread, for a single system and for a whole stiff
// integration, and the thread count the engine chooses and tunes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/kinetics/lu_sparse.h"
#include "engine/kinetics/ode_solver.h"
#include "engine/kinetics/ode_solver_work.h"
#include "tests/engine/random_matrices.h"

namespace solvarion {
namespace {

// Sets an environment variable for the scope, restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(FullLuThreadsTest, ChosenCountStaysWithinTheCoresAndHonoursTheVariable) {
  const int cores = AvailableCores();
  ASSERT_GE(cores, 1);
  ScopedVariable omp("OMP_NUM_THREADS", nullptr);
  {
    ScopedVariable none("OPENBLAS_NUM_THREADS", nullptr);
    const int chosen = FullLuThreads();
    EXPECT_GE(chosen, 1);
    EXPECT_LE(chosen, std::min(cores, 8));
  }
  struct Case {
    const char* value;
    int atMost;
  };
  for (const Case& c : {Case{"1", 1}, Case{"2", 2}, Case{"64", 8}, Case{"0", 8}, Case{"many", 8}}) {
    ScopedVariable set("OPENBLAS_NUM_THREADS", c.value);
    const int chosen = FullLuThreads();
    EXPECT_GE(chosen, 1) << c.value;
    EXPECT_LE(chosen, std::min(cores, c.atMost)) << c.value;
  }
}

// The thread count follows the factorisations' times (the very first one
// aside): halved while that is faster, back to the last faster count when not, halved again when a
// factorisation takes over twice the fastest one.
TEST(FullLuThreadsTest, ThreadCountFollowsTheFactorisationTimes) {
  struct Step {
    double seconds;  // of a factorisation on the threads then set
    int after;       // threads for the next one
  };
  struct Case {
    const char* what;
    int from;
    std::vector<Step> steps;
  };
  // Each starts with the very first factorisation, which only warms up.
  const Case cases[] = {
      {"idle cores: all threads stay", 8, {{0.045, 8}, {0.030, 4}, {0.037, 8}, {0.031, 8}, {0.055, 8}}},
      {"busy cores: down to where it stops helping",
       8,
       {{0.9, 8}, {0.5, 4}, {0.1, 2}, {0.08, 1}, {0.12, 2}, {0.09, 2}, {0.17, 1}, {0.4, 1}}},
      {"down to one thread", 4, {{0.01, 4}, {0.2, 2}, {0.1, 1}, {0.09, 1}, {0.5, 1}}},
      {"another process starts later",
       4,
       {{0.05, 4}, {0.04, 2}, {0.06, 4}, {0.05, 4}, {0.09, 2}, {0.07, 2}, {0.2, 1}}},
      {"one thread from the start", 1, {{0.1, 1}, {0.1, 1}, {0.5, 1}}},
  };
  for (const Case& c : cases) {
    SparseLu lu(SparsePattern::withDiagonal(2, {}));
    lu.tuneThreadsFrom(c.from);
    int k = 0;
    for (const Step& s : c.steps) {
      lu.tuneThreads(s.seconds);
      EXPECT_EQ(lu.threads(), s.after) << c.what << ", step " << k++;
    }
  }
  // A count set by hand is kept whatever the times.
  SparseLu fixed(SparsePattern::withDiagonal(2, {}));
  fixed.setThreads(4);
  for (double seconds : {0.1, 0.5, 2.0}) fixed.tuneThreads(seconds);
  EXPECT_EQ(fixed.threads(), 4);
}

TEST(FullLuThreadsTest, ThreadedFactorsSolveLikeTheOneThreadFactors) {
  const int n = 1200;
  const RandomSparse a(n, 8, 3, 0.25);  // the diagonal mostly not the largest: rows are swapped
  const double tol = 1e-9 * n;  // the matrix is not dominant: some roundoff growth
  std::vector<std::vector<double>> solutions;
  for (int threads : {1, 3}) {
    SparseLu lu(a.pattern);
    ASSERT_TRUE(lu.fullFactors());
    lu.setThreads(threads);
    EXPECT_EQ(lu.threads(), threads);
    // Twice: the second factorisation starts from the first one's factors
    // left in the matrix, which must not leak into it.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(lu.factor(a.values.data())) << threads;
      std::vector<double> x = a.b;
      ASSERT_TRUE(lu.solve(x.data())) << threads;
      for (int i = 0; i < n; ++i) ASSERT_NEAR(x[i], i + 1.0, tol) << threads << " threads, row " << i;
      if (round == 1) solutions.push_back(x);
    }
  }
  // Not merely close: the same bits.
  for (int i = 0; i < n; ++i) ASSERT_EQ(solutions[1][i], solutions[0][i]) << i;
}

// A stiff, mass-conserving random network of bimolecular exchanges
// A(a) + A(b) -> A(c) + A(d) with rate constants over four decades: every
// reaction couples four species to two, so the iteration matrix's LU fills
// in and is factorised as a full matrix.
struct ExchangeNetwork {
  struct Reaction {
    int a, b, c, d;
    double k;
  };
  int n;
  std::vector<Reaction> reactions;
  ExchangeNetwork(int species, int count, unsigned seed) : n(species) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::uniform_real_distribution<double> decade(0.0, 4.0);
    for (int r = 0; r < count; ++r) reactions.push_back({pick(gen), pick(gen), pick(gen), pick(gen), std::pow(10.0, decade(gen))});
  }
  void f(const double* y, double* yd) const {
    std::fill(yd, yd + n, 0.0);
    for (const Reaction& r : reactions) {
      const double rate = r.k * y[r.a] * y[r.b];
      yd[r.a] -= rate, yd[r.b] -= rate, yd[r.c] += rate, yd[r.d] += rate;
    }
  }
  template <class Add>
  void jacobian(const double* y, Add add) const {
    for (const Reaction& r : reactions)
      for (const auto& [column, partial] : {std::pair{r.a, r.k * y[r.b]}, std::pair{r.b, r.k * y[r.a]}}) {
        add(r.a, column, -partial);
        add(r.b, column, -partial);
        add(r.c, column, partial);
        add(r.d, column, partial);
      }
  }
};

TEST(FullLuThreadsTest, StiffNetworkIntegratesToTheSameBitsOnOneAndOnSeveralThreads) {
  const ExchangeNetwork net(900, 2700, 17);
  const int n = net.n;
  std::vector<std::pair<int, int>> entries;
  net.jacobian(std::vector<double>(n, 1.0).data(), [&](int i, int j, double) { entries.emplace_back(i, j); });
  const SparsePattern pattern = SparsePattern::withDiagonal(n, entries);
  const OdeRhs rhs = [&net](int, double, double* y, double* yd) { net.f(y, yd); };
  const OdeSparseJac jac = [&net, &pattern](int, double, double* y, double* values) {
    net.jacobian(y, [&](int i, int j, double v) { values[pattern.find(i, j)] += v; });
  };
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(0.5, 1.5);
  std::vector<double> y0(n);
  for (double& v : y0) v = u(gen);
  const double total = std::accumulate(y0.begin(), y0.end(), 0.0);

  const std::vector<double> rtol{1e-8}, atol{1e-14};
  std::vector<std::vector<double>> ends;
  for (int threads : {1, 2, 5}) {
    DlsodaWork work(n, pattern, jac);
    ASSERT_NE(work.sparseMatrix(), nullptr);
    SparseLu& lu = work.sparseMatrix()->lu;
    ASSERT_TRUE(lu.fullFactors());
    lu.setThreads(threads);
    work.setMaxNumSteps(100000);
    std::vector<double> y = y0;
    double t = 0.0;
    int istate = 1;
    DLSODA(rhs, n, y, t, 0.05, 1, rtol, atol, 1, istate, 1, work, OdeJac{}, 1);
    ASSERT_EQ(istate, 2) << threads << " threads";
    EXPECT_EQ(work.lastMethod(), 2) << "the network must be stiff";
    EXPECT_GT(lu.freshFactorisations(), 5);
    // Exchanges keep the total: only the tolerance may move it.
    EXPECT_NEAR(std::accumulate(y.begin(), y.end(), 0.0), total, 1e-6 * total) << threads << " threads";
    ends.push_back(std::move(y));
  }
  // The thread count is a matter of speed only: the very same end state.
  for (std::size_t k = 1; k < ends.size(); ++k)
    for (int i = 0; i < n; ++i) ASSERT_EQ(ends[k][i], ends[0][i]) << "species " << i << ", run " << k;
}

}  // namespace
}  // namespace solvarion
