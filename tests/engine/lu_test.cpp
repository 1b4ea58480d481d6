/*
 * Tests of a dense and a banded LU factorisation with their solvers, run against systems whose
 * solution is known beforehand. The helpers build a matrix, multiply it by a chosen solution to
 * get the right-hand side, and compare what the solver returns with that solution. Factoring
 * overwrites the matrix, so right-hand sides come from an unfactored copy, and the factors and
 * pivots must reach the solver together. The closing cases check which step is reported when a
 * pivot is zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/kinetics/lu.h"

namespace solvarion {
namespace {

// A random, well-conditioned n x n matrix (column storage) with the given
// half-bandwidths: off-diagonal entries in [-1, 1], pivoting needed (the
// diagonal is not the largest entry of every column), yet far from singular.
std::vector<double> RandomBanded(int n, int ml, int mu, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = std::max(0, j - mu); i <= std::min(n - 1, j + ml); ++i)
      a[i + j * n] = u(gen);
  // Indices 0, 3, 6 and so on get only 0.3, leaving a diagonal between -0.7 and 1.3 that an
  // off-diagonal entry can exceed, which forces interchanges. The others end up between 2 and 4.
  for (int i = 0; i < n; ++i) a[i + i * n] += (i % 3 == 0) ? 0.3 : 3.0;
  return a;
}

std::vector<double> MatVec(const std::vector<double>& a, int n, const std::vector<double>& x, bool transpose) {
  std::vector<double> b(n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // For the transpose, column j is dotted with x to give b[j], so the same storage serves both
      // products.
      if (transpose) b[j] += a[i + j * n] * x[i];
      else b[i] += a[i + j * n] * x[j];
    }
  return b;
}

// Band storage of a full matrix: element (i,j) in row i-j+ML+MU+1, leading
// dimension 2*ML+MU+1 (the top ML rows left as garbage on purpose).
std::vector<double> ToBand(const std::vector<double>& a, int n, int ml, int mu) {
  // The extra ML rows on top take the fill that row interchanges create. With ML=2 and MU=1 there
  // are 6 rows, and the diagonal sits at zero-based row 3.
  const int lda = 2 * ml + mu + 1;
  std::vector<double> abd(static_cast<std::size_t>(lda) * n, 12345.0);
  for (int j = 1; j <= n; ++j)
    for (int i = std::max(1, j - mu); i <= std::min(n, j + ml); ++i)
      abd[(i - j + ml + mu) + (j - 1) * lda] = a[(i - 1) + (j - 1) * n];
  return abd;
}

void ExpectSolves(const std::vector<double>& x, const std::vector<double>& want, double tol) {
  // A fatal assertion leaves only this helper, but that is enough to keep the loop from indexing
  // past the shorter vector.
  ASSERT_EQ(x.size(), want.size());
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], want[i], tol) << "component " << i + 1;
}

TEST(LuTest, FullFactorSolvesRandomSystemsAndTheirTransposes) {
  for (int n : {1, 2, 5, 17, 40}) {
    const auto a = RandomBanded(n, n - 1, n - 1, 100u + n);
    std::vector<double> want(n);
    for (int i = 0; i < n; ++i) want[i] = std::sin(i + 1.0) + 0.5;
    for (int job : {0, 1}) {
      auto lu = a;
      std::vector<int> ipvt(n);
      // Starting at -1 makes a routine that never sets info fail the check for 0.
      int info = -1;
      DGEFA(lu.data(), n, n, ipvt.data(), info);
      ASSERT_EQ(info, 0);
      // Pivots are 1-based row numbers. The last step has no row below to swap with, so its pivot
      // is n itself.
      EXPECT_EQ(ipvt[n - 1], n);
      auto b = MatVec(a, n, want, job != 0);
      DGESL(lu.data(), n, n, ipvt.data(), b.data(), job);
      ExpectSolves(b, want, 1e-11);
    }
  }
}

TEST(LuTest, FullFactorHonoursALeadingDimensionAboveN) {
  const int n = 4, lda = 7;
  const auto a = RandomBanded(n, 3, 3, 7u);
  // Rows 4 to 6 of each column are padding. The sentinel shows at the end that neither routine
  // wrote there.
  std::vector<double> padded(static_cast<std::size_t>(lda) * n, -99.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) padded[i + j * lda] = a[i + j * n];
  std::vector<int> ipvt(n);
  int info = -1;
  DGEFA(padded.data(), lda, n, ipvt.data(), info);
  ASSERT_EQ(info, 0);
  const std::vector<double> want{1.0, -2.0, 3.0, -4.0};
  auto b = MatVec(a, n, want, false);
  DGESL(padded.data(), lda, n, ipvt.data(), b.data(), 0);
  ExpectSolves(b, want, 1e-12);
  for (int j = 0; j < n; ++j)
    for (int i = n; i < lda; ++i) EXPECT_EQ(padded[i + j * lda], -99.0);
}

TEST(LuTest, BandedAgreesWithFullStorage) {
  struct Case { int n, ml, mu; };
  for (const Case c : {Case{1, 0, 0}, Case{6, 0, 0}, Case{9, 1, 1}, Case{12, 2, 1}, Case{12, 1, 3}, Case{30, 4, 2},
                       Case{5, 4, 4}}) {
    const auto a = RandomBanded(c.n, c.ml, c.mu, 31u * c.n + c.ml);
    const int lda = 2 * c.ml + c.mu + 1;
    auto full = a;
    auto band = ToBand(a, c.n, c.ml, c.mu);
    std::vector<int> pf(c.n), pb(c.n);
    int infoF = -1, infoB = -1;
    DGEFA(full.data(), c.n, c.n, pf.data(), infoF);
    DGBFA(band.data(), lda, c.n, c.ml, c.mu, pb.data(), infoB);
    ASSERT_EQ(infoF, 0);
    ASSERT_EQ(infoB, 0);
    // Both storages hold the same matrix, so partial pivoting must pick the same rows, numbered by
    // matrix row and not by band row.
    EXPECT_EQ(pf, pb) << "n=" << c.n << " ml=" << c.ml << " mu=" << c.mu;
    std::vector<double> want(c.n);
    for (int i = 0; i < c.n; ++i) want[i] = 1.0 + 0.25 * i;
    for (int job : {0, 1}) {
      auto bf = MatVec(a, c.n, want, job != 0);
      auto bb = bf;
      DGESL(full.data(), c.n, c.n, pf.data(), bf.data(), job);
      DGBSL(band.data(), lda, c.n, c.ml, c.mu, pb.data(), bb.data(), job);
      ExpectSolves(bb, want, 1e-11);
      ExpectSolves(bb, bf, 1e-12);
    }
  }
}

TEST(LuTest, TransposedSolveDiffersForANonSymmetricMatrix) {
  // A = [[2, 1], [0, 1]]: A x = (3, 1) gives (1, 1); A' x = (3, 1) gives (1.5, -0.5).
  std::vector<double> a{2.0, 0.0, 1.0, 1.0};
  std::vector<int> ipvt(2);
  int info = -1;
  DGEFA(a.data(), 2, 2, ipvt.data(), info);
  ASSERT_EQ(info, 0);
  std::vector<double> b{3.0, 1.0}, bt{3.0, 1.0};
  DGESL(a.data(), 2, 2, ipvt.data(), b.data(), 0);
  DGESL(a.data(), 2, 2, ipvt.data(), bt.data(), 1);
  ExpectSolves(b, {1.0, 1.0}, 1e-15);
  ExpectSolves(bt, {1.5, -0.5}, 1e-15);
}

TEST(LuTest, ZeroPivotsAreReportedWithoutStopping) {
  {  // 1 x 1
    std::vector<double> a{0.0};
    std::vector<int> ipvt(1, 0);
    int info = -1;
    DGEFA(a.data(), 1, 1, ipvt.data(), info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt[0], 1);
    a[0] = 4.0;
    DGEFA(a.data(), 1, 1, ipvt.data(), info);
    EXPECT_EQ(info, 0);
    std::vector<double> b{2.0};
    DGESL(a.data(), 1, 1, ipvt.data(), b.data(), 0);
    EXPECT_EQ(b[0], 0.5);
  }
  {  // zero first column: step 1 has no pivot, the rest is still eliminated
    // Stored by columns: (0,0,0), (1,2,3), (4,5,7). After rows 2 and 3 swap, the last pivot is 5 -
    // (2/3)*7 = 1/3, not zero, so info stays at 1.
    std::vector<double> a{0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 7.0};
    std::vector<int> ipvt(3);
    int info = -1;
    DGEFA(a.data(), 3, 3, ipvt.data(), info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt[0], 1);
    EXPECT_EQ(ipvt[1], 3);  // the largest of 2, 3 in column 2
    EXPECT_DOUBLE_EQ(a[4 + 0], 3.0);  // U(2,2) after the interchange
  }
  {  // diagonal band with a zero: only the diagonal is looked at
    std::vector<double> d{2.0, 0.0, 5.0};
    std::vector<int> ipvt(3);
    int info = -1;
    DGBFA(d.data(), 1, 3, 0, 0, ipvt.data(), info);
    EXPECT_EQ(info, 2);
    d[1] = 4.0;
    DGBFA(d.data(), 1, 3, 0, 0, ipvt.data(), info);
    EXPECT_EQ(info, 0);
    std::vector<double> b{2.0, 2.0, 10.0};
    DGBSL(d.data(), 1, 3, 0, 0, ipvt.data(), b.data(), 0);
    // 2/2, 2/4 and 10/5 are exact in binary, so a zero tolerance holds.
    ExpectSolves(b, {1.0, 0.5, 2.0}, 0.0);
  }
  {  // singular last step
    // Row 2 is the pivot row, and elimination leaves 2 - 0.5*4 = 0 as the last pivot, reported as
    // step 2.
    std::vector<double> a{1.0, 2.0, 2.0, 4.0};
    std::vector<int> ipvt(2);
    int info = -1;
    DGEFA(a.data(), 2, 2, ipvt.data(), info);
    EXPECT_EQ(info, 2);
  }
}

}  // namespace
}  // namespace solvarion
