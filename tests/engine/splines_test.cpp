/*
 * Checks cubic spline fitting and evaluation against functions with known values, and an index
 * sort against fixed and scrambled key lists. The spline tests build their tables through one
 * helper, which copies the points and then computes the coefficients, so evaluation always sees a
 * fitted table. Data from polynomials up to degree three must come back to roundoff, sine data
 * within a fourth-order bound. Later tests evaluate shared tables in changing order and from two
 * threads. The sorting tests compare 1-based positions into the keys, not rearranged keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "engine/base/splines.h"

namespace solvarion {
namespace {

// The table counts from 1 and the vectors from 0, hence the shift by one. Y needs at least as many
// entries as x, since x alone sets the size.
SplineTable Fit(const std::vector<double>& x, const std::vector<double>& y) {
  SplineTable t;
  t.resize(static_cast<int>(x.size()));
  for (int i = 1; i <= t.N; ++i) {
    t.X(i) = x[i - 1];
    t.Y(i) = y[i - 1];
  }
  // Works from the points already in the table, so it must follow the loop.
  CSPLIN(t);
  return t;
}

TEST(SplinesTest, TwoPointsGiveTheStraightLineEverywhere) {
  SplineTable t = Fit({280.0, 320.0}, {1.0e9, 3.0e9});
  // The slope is (3.0e9 - 1.0e9) / (320 - 280) = 5.0e7, so 200 must give -3.0e9: the line goes on
  // beyond both points.
  for (double u : {200.0, 280.0, 290.0, 300.0, 320.0, 400.0})
    EXPECT_NEAR(SEVAL(t, u), 1.0e9 + (u - 280.0) * 5.0e7, 1.0e-3) << u;
}

TEST(SplinesTest, ThreePointsGiveTheParabolaThroughThem) {
  // y = 2 - 3x + 0.5x^2 at unevenly spaced points.
  auto p = [](double x) { return 2.0 - 3.0 * x + 0.5 * x * x; };
  SplineTable t = Fit({-1.0, 0.5, 3.0}, {p(-1.0), p(0.5), p(3.0)});
  for (double u : {-4.0, -1.0, 0.0, 0.5, 1.7, 3.0, 6.0})
    EXPECT_NEAR(SEVAL(t, u), p(u), 1.0e-12) << u;
}

// Exact cubics rule out end conditions that force the second derivative to zero, because x^3 has
// the value 24 there at x = 4.
TEST(SplinesTest, CubicDataIsReproducedExactlyAlsoOutsideTheTable) {
  SplineTable t = Fit({0, 1, 2, 3, 4}, {0, 1, 8, 27, 64});
  EXPECT_NEAR(SEVAL(t, 2.5), 15.625, 1e-12);
  EXPECT_NEAR(SEVAL(t, -1.0), -1.0, 1e-12);
  EXPECT_NEAR(SEVAL(t, 6.0), 216.0, 1e-11);
  // A general cubic on uneven abscissas: value and coefficients.
  auto c = [](double x) { return 1.0 - 2.0 * x + 0.75 * x * x - 0.125 * x * x * x; };
  std::vector<double> xs{-2.0, -0.5, 0.1, 1.0, 2.5, 2.9, 4.0};
  std::vector<double> ys;
  for (double x : xs) ys.push_back(c(x));
  SplineTable u = Fit(xs, ys);
  // The step 0.0625 is a power of two, so x carries no rounding and the loop does reach 5.0.
  for (double x = -3.0; x <= 5.0; x += 0.0625) EXPECT_NEAR(SEVAL(u, x), c(x), 1e-11) << x;
  for (int i = 1; i <= u.N; ++i) {
    const double x = xs[i - 1];
    EXPECT_NEAR(u.B(i), -2.0 + 1.5 * x - 0.375 * x * x, 1e-11);  // first derivative
    EXPECT_NEAR(u.C(i), 0.75 - 0.375 * x, 1e-11);                  // half the second
    EXPECT_NEAR(u.D(i), -0.125, 1e-11);                            // a sixth of the third
  }
}

// Largest error of the spline through n+1 equally spaced points of sin on [0, pi].
double SineError(int n) {
  const double pi = std::acos(-1.0);
  std::vector<double> xs, ys;
  for (int i = 0; i <= n; ++i) {
    xs.push_back(pi * i / n);
    ys.push_back(std::sin(xs.back()));
  }
  SplineTable t = Fit(xs, ys);
  double worst = 0.0;
  // For the n used here (20, 40, 80) the samples include the knots and at least 49 points inside
  // each interval, where the error is largest.
  for (int k = 0; k <= 4000; ++k) {
    const double u = pi * k / 4000.0;
    worst = std::max(worst, std::fabs(SEVAL(t, u) - std::sin(u)));
  }
  return worst;
}

TEST(SplinesTest, SineIsInterpolatedToFourthOrderAccuracy) {
  // Error bound of a cubic spline: 5/384 h^4 max|f| (max|f| = 1).
  const double pi = std::acos(-1.0);
  for (int n : {20, 40}) {
    const double h = pi / n;
    const double e = SineError(n);
    EXPECT_LT(e, 5.0 / 384.0 * std::pow(h, 4)) << n;
    EXPECT_GT(e, 1.0e-12) << n;  // an interpolation, not the function itself
    // Halving the spacing divides the error by 2^4 at least.
    EXPECT_GT(e / SineError(2 * n), 15.0) << n;
  }
}

TEST(SplinesTest, KnotsGiveTheirOrdinatesInAnyCallOrder) {
  SplineTable a = Fit({0, 1, 2, 3, 4, 5}, {1, -2, 0.5, 7, 3, 3});
  SplineTable b = Fit({10, 20, 40}, {5, 1, 9});
  for (int rep = 0; rep < 2; ++rep) {
    // Downwards in one table and upwards in the other, so a lookup cannot rely on arguments that
    // only grow.
    for (int i = a.N; i >= 1; --i) EXPECT_NEAR(SEVAL(a, a.X(i)), a.Y(i), 1e-12);
    for (int i = 1; i <= b.N; ++i) EXPECT_NEAR(SEVAL(b, b.X(i)), b.Y(i), 1e-12);
  }
  // Alternating between tables gives what each table alone gives.
  SplineCursor ca, cb;
  for (double u = -1.0; u <= 6.0; u += 0.37) {
    const double alone = SEVAL(a, u, ca);
    (void)SEVAL(b, 10.0 + 5.0 * u);
    EXPECT_DOUBLE_EQ(SEVAL(a, u), alone);
    EXPECT_DOUBLE_EQ(SEVAL(b, 10.0 + 5.0 * u, cb), SEVAL(b, 10.0 + 5.0 * u));
  }
}

TEST(SplinesTest, TwoThreadsEvaluatingTogetherGetExactValues) {
  SplineTable t = Fit({0, 1, 2, 3, 4}, {0, 1, 8, 27, 64});
  auto work = [&t](double offset, bool& ok) {
    ok = true;
    for (int n = 0; n < 20000; ++n) {
      // Stays in [0, 4), inside the table, and sweeps it about 65 times; the offsets 0 and 2 start
      // the threads in different intervals.
      const double u = std::fmod(offset + n * 0.013, 4.0);
      if (std::fabs(SEVAL(t, u) - u * u * u) > 1e-10) ok = false;
    }
  };
  bool ok1 = false, ok2 = false;
  // Each thread writes only its own flag, which is read after the join. The flags start false, so
  // success must be reported by the thread itself.
  std::thread t1(work, 0.0, std::ref(ok1)), t2(work, 2.0, std::ref(ok2));
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

// Entry k of the result is the 1-based position of the k-th smallest key: {5, 3, 9, 1, 7} gives 4
// first, as the 1 stands fourth.
std::vector<int> Sort(const std::vector<int>& keys) {
  const int n = static_cast<int>(keys.size());
  Array1<int> key(1, n), index(1, n);
  for (int i = 1; i <= n; ++i) key(i) = keys[i - 1];
  INSORT(n, key, index);
  return index.vec();
}

TEST(IndexSortTest, KnownPermutations) {
  EXPECT_EQ(Sort({7}), (std::vector<int>{1}));
  EXPECT_EQ(Sort({5, 3, 9, 1, 7}), (std::vector<int>{4, 2, 1, 5, 3}));
  // Equal keys need not keep their order: the zeros at 3 and 8 come out as 8, 3. This pins the
  // exact order of ties.
  EXPECT_EQ(Sort({3, 1, 0, 2, 3, 4, 2, 0, 2, 4, 3}),
            (std::vector<int>{8, 3, 2, 4, 9, 7, 1, 11, 5, 10, 6}));
  EXPECT_EQ(Sort({1, 2, 3, 4, 5, 6}), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Sort({4, 4, 4, 4, 4}), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(IndexSortTest, ScrambledListsComeOutAscendingAsPermutations) {
  unsigned seed = 12345;
  for (int n : {2, 3, 10, 33, 100, 1000}) {
    for (int range : {2, 5, 1000000}) {
      std::vector<int> keys;
      for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, so the keys are the same on each run.
        seed = seed * 1103515245u + 12345u;
        keys.push_back(static_cast<int>((seed >> 8) % static_cast<unsigned>(range)));
      }
      const std::vector<int> keep = keys;
      std::vector<int> idx = Sort(keys);
      EXPECT_EQ(keys, keep);
      std::vector<int> seen(n + 1, 0);
      for (int i = 0; i < n; ++i) {
        // These bounds must stop the test before the position is used as an index below.
        ASSERT_GE(idx[i], 1);
        ASSERT_LE(idx[i], n);
        ++seen[idx[i]];
        if (i > 0) {
          EXPECT_LE(keys[idx[i - 1] - 1], keys[idx[i] - 1]) << n << " " << range;
        }
      }
      for (int i = 1; i <= n; ++i) EXPECT_EQ(seen[i], 1);
    }
  }
}

}  // namespace
}  // namespace solvarion
