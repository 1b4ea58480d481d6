// The solver's inner loops against their definitions: the weighted norms on
// every length around the vector widths (NaN, zeros, infinities), the
// Nordsieck prediction for every order, and the
// full LU bit for bit against the same algorithm written one scalar
// operation at a time (the engine's arithmetic, not a BLAS library's).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/kinetics/lu.h"
#include "engine/kinetics/ode_solver_internal.h"

namespace solvarion {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

bool SameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SolverKernelsTest, MaxNormFindsTheLargestWeightedMagnitudeAtEveryPositionAndLength) {
  // Background values below the planted one; the planted entry -7.25 with
  // weight 2 gives 14.5 wherever it sits. A NaN elsewhere is passed over.
  struct Case {
    const char* what;
    double other;  // value planted at a second position (or none)
    double want;   // the norm
  };
  const Case cases[] = {{"largest alone", 0.0, 14.5},
                        {"NaN beside it", NaN, 14.5},
                        {"infinity beside it", -Inf, Inf},
                        {"negative zero beside it", -0.0, 14.5}};
  for (const Case& c : cases) {
    for (int n = c.other == 0.0 ? 1 : 2; n <= 19; ++n) {
      for (int p = 0; p < n; ++p) {
        std::vector<double> v(n), w(n);
        for (int i = 0; i < n; ++i) {
          v[i] = (i % 3 == 0 ? -1.0 : 1.0) * 0.125 * (i % 5);
          w[i] = 1.0 + 0.5 * (i % 4);
        }
        v[p] = -7.25;
        w[p] = 2.0;
        if (n > 1 && c.other != 0.0) {
          int q = (p + 1 + n / 2) % n;
          if (q == p) q = (p + 1) % n;
          v[q] = c.other;
        }
        EXPECT_TRUE(SameBits(DMNORM(n, v.data(), w.data()), c.want)) << c.what << ", n=" << n << " at " << p;
      }
    }
  }
}

TEST(SolverKernelsTest, MaxNormOfZerosAndNaNsIsPlusZero) {
  for (int n : {0, 1, 3, 4, 5, 8, 9, 33}) {
    for (double fill : {0.0, -0.0, NaN}) {
      std::vector<double> v(n, fill), w(n, 3.0);
      const double norm = DMNORM(n, v.data(), w.data());
      EXPECT_EQ(norm, 0.0) << "n=" << n << " fill=" << fill;
      EXPECT_FALSE(std::signbit(norm)) << "n=" << n << " fill=" << fill;
    }
  }
}

TEST(SolverKernelsTest, WeightsAreInvertedWithTheirNormOrStopAtTheFirstWeightNotPositive) {
  // Weights rtol |y| + atol; with rtol 1 and atol 0 a zero y gives a zero
  // weight: its 1-based index comes back, the weights before it inverted,
  // it and the ones after left as formed, and the norm untouched.
  for (int n = 1; n <= 9; ++n) {
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = (i % 2 ? -1.0 : 1.0) * (1.0 + 0.5 * i);
    for (int itol : {1, 2}) {
      const std::vector<double> rtol{0.5}, atol(static_cast<std::size_t>(n), 0.25);
      std::vector<double> ewt(n, -1.0);
      double norm = -1.0;
      ASSERT_EQ(WeightsAndNorm(n, itol, rtol, atol, y.data(), ewt.data(), norm), 0);
      double want = 0.0;
      for (int i = 0; i < n; ++i) {
        const double inverse = 1.0 / (0.5 * std::abs(y[i]) + 0.25);
        EXPECT_EQ(ewt[i], inverse) << "n=" << n << " i=" << i;
        want = std::max(want, std::abs(y[i]) * inverse);
      }
      EXPECT_EQ(norm, want) << "n=" << n;
    }
    for (int zero = 0; zero < n; ++zero) {
      auto yz = y;
      yz[zero] = 0.0;
      const std::vector<double> rtol{1.0}, atol{0.0};
      std::vector<double> ewt(n, -1.0);
      double norm = -1.0;
      EXPECT_EQ(WeightsAndNorm(n, 1, rtol, atol, yz.data(), ewt.data(), norm), zero + 1) << "n=" << n;
      EXPECT_EQ(norm, -1.0);
      for (int i = 0; i < n; ++i)
        EXPECT_EQ(ewt[i], i < zero ? 1.0 / std::abs(yz[i]) : std::abs(yz[i])) << "n=" << n << " zero at " << zero;
    }
  }
}

TEST(SolverKernelsTest, MatrixNormIsTheLargestWeightedRowSum) {
  // Rows of |A| (weights 1): 1+2+3 = 6, 4+5+6 = 15, 0+0+1 = 1.
  const std::vector<double> a{1.0, -4.0, 0.0, 2.0, 5.0, 0.0, -3.0, 6.0, 1.0};  // by columns
  const std::vector<double> ones{1.0, 1.0, 1.0};
  EXPECT_EQ(DFNORM(3, a.data(), ones.data()), 15.0);
  // Weights w: row i sums |a(i,j)| / w(j), times w(i).
  const std::vector<double> w{2.0, 4.0, 0.5};
  EXPECT_EQ(DFNORM(3, a.data(), w.data()), std::max({(0.5 + 0.5 + 6.0) * 2.0, (2.0 + 1.25 + 12.0) * 4.0, 2.0 * 0.5}));
  // Each row adds its terms in ascending column order, bit for bit.
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int n : {1, 2, 5, 16, 17, 31, 170}) {
    std::vector<double> m(static_cast<std::size_t>(n) * n), wt(n);
    for (double& x : m) x = u(gen) * std::pow(10.0, 6.0 * u(gen));
    for (double& x : wt) x = std::pow(10.0, 3.0 * u(gen));
    double want = 0.0;
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j) sum += std::abs(m[i + j * n]) / wt[j];
      want = std::max(want, sum * wt[i]);
    }
    EXPECT_TRUE(SameBits(DFNORM(n, m.data(), wt.data()), want)) << "n=" << n;
  }
}

TEST(SolverKernelsTest, PredictionIsPascalsTriangleForEveryOrderAndRowCount) {
  // Small integers keep every sum exact: column j becomes sum_k C(k, j) z_k,
  // columns above q stay, and the prediction with sign -1 gives the history
  // back exactly.
  for (int q = 1; q <= 12; ++q) {
    for (long nyh : {1L, 2L, 3L, 5L, 16L, 17L}) {
      std::vector<double> yh(static_cast<std::size_t>(nyh) * 13);
      for (std::size_t p = 0; p < yh.size(); ++p) yh[p] = static_cast<double>((7 * p + q) % 11) - 5.0;
      const auto before = yh;
      std::vector<double> want = before;
      for (long i = 0; i < nyh; ++i)
        for (int j = 0; j <= q; ++j) {
          double sum = 0.0, binomial = 1.0;  // C(k, j) for k = j, j+1, ...
          for (int k = j; k <= q; ++k) {
            sum += binomial * before[i + k * nyh];
            binomial = binomial * (k + 1) / (k + 1 - j);
          }
          want[i + j * nyh] = sum;
        }
      PredictHistory(q, nyh, 1.0, yh.data());
      EXPECT_EQ(yh, want) << "q=" << q << " nyh=" << nyh;
      PredictHistory(q, nyh, -1.0, yh.data());
      EXPECT_EQ(yh, before) << "undone, q=" << q << " nyh=" << nyh;
    }
  }
}

// The factorisation and solve as written, one scalar operation at a time:
// each product and each sum rounded on its own (this file is compiled
// without contraction into fused multiply-adds), the pivot the first of the
// largest magnitude (a NaN passed over unless it comes first), an infinite
// pivot clearing its multipliers, a zero multiplier leaving its column alone.
int WrittenPivot(int n, const double* x) {
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (std::abs(x[i]) > std::abs(x[best])) best = i;
  return best + 1;
}

void WrittenAxpy(int n, double a, const double* x, double* y) {
  if (a == 0.0) return;
  for (int i = 0; i < n; ++i) {
    const double product = a * x[i];
    y[i] = y[i] + product;
  }
}

void WrittenFactor(std::vector<double>& a, int n, std::vector<int>& ipvt, int& info) {
  auto at = [&](int i, int j) -> double& { return a[(i - 1) + static_cast<std::size_t>(j - 1) * n]; };
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    const int l = WrittenPivot(n - k + 1, &at(k, k)) + k - 1;
    ipvt[k - 1] = l;
    if (at(l, k) == 0.0) {
      info = k;
      continue;
    }
    if (l != k) std::swap(at(l, k), at(k, k));
    const double scale = -1.0 / at(k, k);
    for (int i = k + 1; i <= n; ++i) at(i, k) = scale == 0.0 ? 0.0 : at(i, k) * scale;
    for (int j = k + 1; j <= n; ++j) {
      const double t = at(l, j);
      if (l != k) {
        at(l, j) = at(k, j);
        at(k, j) = t;
      }
      WrittenAxpy(n - k, t, &at(k + 1, k), &at(k + 1, j));
    }
  }
  ipvt[n - 1] = n;
  if (at(n, n) == 0.0) info = n;
}

void WrittenSolve(std::vector<double>& a, int n, const std::vector<int>& ipvt, std::vector<double>& b) {
  auto at = [&](int i, int j) -> double& { return a[(i - 1) + static_cast<std::size_t>(j - 1) * n]; };
  for (int k = 1; k <= n - 1; ++k) {
    const int l = ipvt[k - 1];
    const double t = b[l - 1];
    if (l != k) {
      b[l - 1] = b[k - 1];
      b[k - 1] = t;
    }
    WrittenAxpy(n - k, t, &at(k + 1, k), &b[k]);
  }
  for (int k = n; k >= 1; --k) {
    b[k - 1] /= at(k, k);
    WrittenAxpy(k - 1, -b[k - 1], &at(1, k), b.data());
  }
}

// Every vector width gives the written arithmetic, whatever the processor
// (no fused multiply-add, no BLAS kernel chosen by the processor), on every
// order around the vector widths and the old hand-over to the library (32).
TEST(SolverKernelsTest, FullLuDoesTheWrittenArithmeticBitForBitOnEveryPath) {
  enum class Kind { Random, TiedMagnitudes, ZeroColumnsBelowInfinity, NaNEntry, NaNFirst, ZerosInRightSide };
  for (KernelPath path : {KernelPath::Sse2, KernelPath::Avx, KernelPath::Avx512}) {
    if (!KernelPathAvailable(path)) continue;
    std::mt19937 gen(77);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (Kind kind : {Kind::Random, Kind::TiedMagnitudes, Kind::ZeroColumnsBelowInfinity, Kind::NaNEntry,
                      Kind::NaNFirst, Kind::ZerosInRightSide}) {
      for (int n = 1; n <= 70; ++n) {
        std::vector<double> a(static_cast<std::size_t>(n) * n), b(n);
        for (double& x : a) x = u(gen) * std::pow(10.0, 4.0 * u(gen));
        for (double& x : b) x = u(gen);
        switch (kind) {
          case Kind::Random:
            break;
          case Kind::TiedMagnitudes:  // entries of equal magnitude and either sign: the first one pivots
            for (double& x : a) x = (u(gen) < 0.0 ? -1.0 : 1.0) * std::floor(1.0 + 3.0 * std::abs(u(gen)));
            break;
          case Kind::ZeroColumnsBelowInfinity:  // infinite pivots make zero and NaN multipliers
            a[0] = Inf;
            if (n > 1) {
              a[1] = Inf;
              a[static_cast<std::size_t>(n)] = 0.0;  // (1, 2): a zero multiplier for column 2
            }
            break;
          case Kind::NaNEntry:
            a[static_cast<std::size_t>(n * n / 2)] = NaN;
            break;
          case Kind::NaNFirst:  // a NaN on top of the first column pivots
            a[0] = NaN;
            break;
          case Kind::ZerosInRightSide:
            for (int i = 0; i < n; i += 2) b[i] = 0.0;
            break;
        }
        const std::string where = std::string(KernelPathName(path)) + " kind " +
                                  std::to_string(static_cast<int>(kind)) + " n=" + std::to_string(n);
        auto mine = a, written = a;
        std::vector<int> pMine(n), pWritten(n);
        int infoMine = -1, infoWritten = -1;
        FactorFullOn(path, mine.data(), n, n, pMine.data(), infoMine);
        WrittenFactor(written, n, pWritten, infoWritten);
        ASSERT_EQ(infoMine, infoWritten) << where;
        ASSERT_EQ(pMine, pWritten) << where;
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(SameBits(mine[i], written[i])) << where << " factor " << i;
        auto xMine = b, xWritten = b;
        SolveFullOn(path, mine.data(), n, n, pMine.data(), xMine.data());
        WrittenSolve(written, n, pWritten, xWritten);
        for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(xMine[i], xWritten[i])) << where << " x " << i;
        if (path == ActiveKernelPath()) {  // DGEFA and DGESL take that path
          auto viaDgefa = a;
          std::vector<int> p(n);
          int info = -1;
          DGEFA(viaDgefa.data(), n, n, p.data(), info);
          auto x = b;
          DGESL(viaDgefa.data(), n, n, p.data(), x.data(), 0);
          for (int i = 0; i < n; ++i) ASSERT_TRUE(SameBits(x[i], xWritten[i])) << where << " DGESL x " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace solvarion
