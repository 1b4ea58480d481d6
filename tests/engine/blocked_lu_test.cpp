// The engine's blocked full LU: the same bits for every thread count and
// every vector width, the same bits as textbook elimination, accurate
// solutions, the pivoting LAPACK does, and singular matrices refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/kinetics/lu.h"
#include "engine/kinetics/lu_sparse.h"
#include "tests/engine/random_matrices.h"

namespace solvarion {
namespace {

// An n x n matrix (column storage) of uniform values in [-1, 1].
std::vector<double> RandomMatrix(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (double& v : a) v = u(gen);
  return a;
}

std::vector<KernelPath> Paths() {
  std::vector<KernelPath> paths{KernelPath::Sse2};
  for (const KernelPath path : {KernelPath::Avx, KernelPath::Avx512})
    if (KernelPathAvailable(path)) paths.push_back(path);
  return paths;
}

bool SameBits(const std::vector<double>& x, const std::vector<double>& y) {
  return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
}

// Right-looking elimination one step at a time, with the blocked
// factorisation's pivot choice and scaling: the arithmetic every element of
// the blocked factors must repeat exactly.
bool TextbookLu(int n, std::vector<double>& a, std::vector<int>& pivots) {
  const auto at = [&](int i, int j) -> double& { return a[i + static_cast<std::size_t>(j) * n]; };
  bool regular = true;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
    pivots[k] = p + 1;
    if (at(p, k) == 0.0) {
      regular = false;
      continue;
    }
    for (int j = 0; j < n; ++j) std::swap(at(k, j), at(p, j));
    const double r = 1.0 / at(k, k);
    for (int i = k + 1; i < n; ++i) at(i, k) = at(i, k) * r;
    for (int j = k + 1; j < n; ++j)
      for (int i = k + 1; i < n; ++i) at(i, j) = at(i, j) - at(i, k) * at(k, j);
  }
  return regular;
}

struct Factored {
  std::vector<double> lu, x;
  std::vector<int> pivots;
  bool regular;
};

Factored FactorAndSolve(KernelPath path, int n, const std::vector<double>& a, const std::vector<double>& b,
                        int threads) {
  Factored f{a, b, std::vector<int>(n, 0), false};
  f.regular = FullLuFactorOn(path, n, f.lu.data(), f.pivots.data(), threads);
  if (f.regular) FullLuSolveOn(path, n, f.lu.data(), f.pivots.data(), f.x.data());
  return f;
}

// Orders below, at and across the panel width (64), none a multiple of it.
class BlockedLuOrders : public ::testing::TestWithParam<int> {};

TEST_P(BlockedLuOrders, SameBitsOnEveryThreadCountAndVectorWidthAsTextbookElimination) {
  const int n = GetParam();
  const auto a = RandomMatrix(n, 1234u + static_cast<unsigned>(n));
  const auto column = RandomMatrix(n, 99u);
  const std::vector<double> b(column.begin(), column.begin() + n);
  std::vector<double> textbook = a;
  std::vector<int> textbookPivots(n);
  ASSERT_TRUE(TextbookLu(n, textbook, textbookPivots));

  const Factored first = FactorAndSolve(KernelPath::Sse2, n, a, b, 1);
  ASSERT_TRUE(first.regular);
  EXPECT_EQ(first.pivots, textbookPivots);
  EXPECT_TRUE(SameBits(first.lu, textbook)) << "the blocked factors differ from plain elimination";
  for (const KernelPath path : Paths())
    for (const int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::string(KernelPathName(path)) + " on " + std::to_string(threads) + " threads");
      const Factored f = FactorAndSolve(path, n, a, b, threads);
      ASSERT_TRUE(f.regular);
      EXPECT_EQ(f.pivots, first.pivots);
      EXPECT_TRUE(SameBits(f.lu, first.lu));
      EXPECT_TRUE(SameBits(f.x, first.x));
    }
}

// The residual of the solution of a system with x = (1, 2, ..., n) is within
// a small multiple of n eps |A| |x| (infinity norms), and x itself close.
TEST_P(BlockedLuOrders, SolvesAKnownSystemToRoundoff) {
  const int n = GetParam();
  const auto a = RandomMatrix(n, 7u * static_cast<unsigned>(n));
  const auto at = [&](int i, int j) { return a[i + static_cast<std::size_t>(j) * n]; };
  std::vector<double> b(n, 0.0);
  double normA = 0.0;
  for (int i = 0; i < n; ++i) {
    long double sum = 0.0L, row = 0.0L;
    for (int j = 0; j < n; ++j) {
      sum += static_cast<long double>(at(i, j)) * (j + 1);
      row += std::fabs(at(i, j));
    }
    b[i] = static_cast<double>(sum);
    normA = std::max(normA, static_cast<double>(row));
  }
  const Factored f = FactorAndSolve(ActiveKernelPath(), n, a, b, 3);
  ASSERT_TRUE(f.regular);
  double residual = 0.0;
  for (int i = 0; i < n; ++i) {
    long double r = -static_cast<long double>(b[i]);
    for (int j = 0; j < n; ++j) r += static_cast<long double>(at(i, j)) * f.x[j];
    residual = std::max(residual, static_cast<double>(std::fabs(r)));
  }
  const double eps = std::numeric_limits<double>::epsilon();
  EXPECT_LE(residual, 10.0 * n * eps * normA * n) << "residual " << residual;
}

INSTANTIATE_TEST_SUITE_P(BlockedLu, BlockedLuOrders, ::testing::Values(1, 7, 97, 803));

TEST(BlockedLuTest, ExactAnswersWithPivotingPastZerosOnTheDiagonal) {
  // x = (1, 2, 3) for [[0 2 1] [1 0 0] [4 1 0]]: every diagonal entry zero
  // until rows are swapped; the first largest of equal magnitudes is taken.
  const int n = 3;
  const std::vector<double> a{0, 1, 4, 2, 0, 1, 1, 0, 0};  // by columns
  const std::vector<double> b{7, 1, 6};
  for (const KernelPath path : Paths()) {
    const Factored f = FactorAndSolve(path, n, a, b, 2);
    ASSERT_TRUE(f.regular);
    EXPECT_EQ(f.pivots, (std::vector<int>{3, 3, 3}));
    EXPECT_NEAR(f.x[0], 1.0, 1e-15);
    EXPECT_NEAR(f.x[1], 2.0, 1e-15);
    EXPECT_NEAR(f.x[2], 3.0, 1e-15);
  }
  // Ties: |-3| in row 2 and 3 in row 4 - the first, as LAPACK's idamax.
  const std::vector<double> tie{1, -3, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const Factored t = FactorAndSolve(KernelPath::Sse2, 4, tie, std::vector<double>(4, 1.0), 1);
  ASSERT_TRUE(t.regular);
  EXPECT_EQ(t.pivots[0], 2);
}

TEST(BlockedLuTest, LargeMatrixWithAZeroDiagonalIsSolved) {
  const int n = 150;
  auto a = RandomMatrix(n, 5u);
  for (int i = 0; i < n; ++i) a[i + static_cast<std::size_t>(i) * n] = 0.0;
  std::vector<double> b(n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) b[i] += a[i + static_cast<std::size_t>(j) * n] * (j + 1);
  const Factored f = FactorAndSolve(ActiveKernelPath(), n, a, b, 4);
  ASSERT_TRUE(f.regular);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(f.x[i], i + 1.0, 1e-8 * n) << "x(" << i + 1 << ")";
}

TEST(BlockedLuTest, SingularMatricesAreRefused) {
  // Exactly dependent rows, and a zero column beyond the first panel.
  std::vector<int> pivots(2);
  std::vector<double> twoByTwo{1, 2, 2, 4};
  EXPECT_FALSE(FullLuFactorOn(KernelPath::Sse2, 2, twoByTwo.data(), pivots.data(), 1));
  const int n = 97;
  for (const KernelPath path : Paths())
    for (const int threads : {1, 3}) {
      auto a = RandomMatrix(n, 11u);
      std::fill(a.begin() + 70 * n, a.begin() + 71 * n, 0.0);
      std::vector<int> p(n);
      EXPECT_FALSE(FullLuFactorOn(path, n, a.data(), p.data(), threads));
    }
}

TEST(BlockedLuTest, SparseSolverWithFullFactorsGivesTheSameBitsOnAnyThreadCount) {
  const RandomSparse m(900, 6, 21u, 0.05);  // small diagonal: rows are swapped
  std::vector<double> first;
  for (const int threads : {1, 2, 5, 8}) {
    SparseLu lu(m.pattern, SparseLu::Factors::Full);
    lu.setThreads(threads);
    ASSERT_TRUE(lu.fullFactors());
    ASSERT_TRUE(lu.factor(m.values.data()));
    std::vector<double> x = m.b;
    ASSERT_TRUE(lu.solve(x.data()));
    if (first.empty()) {
      first = x;
      for (int i = 0; i < 900; ++i) EXPECT_NEAR(x[i], i + 1.0, 1e-8 * (i + 1)) << "x(" << i + 1 << ")";
    } else {
      EXPECT_TRUE(SameBits(x, first)) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace solvarion
