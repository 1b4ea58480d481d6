#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/balance_proof.h"
#include "engine/input/translation.h"
#include "tests/support/balance_systems.h"
#include "tests/support/c_numbers.h"

namespace solvarion {
namespace {

// Charge test of the given lines: the failing line, or "" when all pass.
std::string ChargeFailure(const std::vector<std::string>& lines) {
  RunParameters = RunParametersRecord{};
  ErrorText.clear();
  ErrorLine.clear();
  RunParameters.ErrorColumn = 17;
  ReactionLines.allocate(1, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) ReactionLines(static_cast<int>(i) + 1) = lines[i];
  RunParameters.ReactionLineCount = static_cast<int>(lines.size());
  CHARGE();
  if (!ErrorSet()) return "";
  EXPECT_EQ(ErrorText, "ELECTRO NEUTRALITY VIOLATED OR BAD SYNTAX IN REACTION:");
  EXPECT_EQ(RunParameters.ErrorColumn, 17);  // left alone
  return ErrorLine;
}

TEST(ChargeTest, BalancedAndUnbalancedLines) {
  struct Case { std::string line; bool passes; };
  const std::vector<Case> cases{
      {"RE1:Fe[++]+OH[-]=Fe[+++]+OH[--];A=1", true},
      {"RE1:Fe[++]+OH[-]=Fe[+++]+OH[-];A=1", false},
      {"RE1:H2O=2*H[+]+O[--];A=1", true},
      {"RE1:H2O=H[+]+O[--];A=1", false},
      {"RE1:2*e[-]=H2+2*OH[-]+e[-];A=1", false},
      {"RE1:2*e[-]=H2+2*OH[-];A=1", true},
      {"RE1:N[15]+X=N[15]X;A=1", true},
      {"RE1:A+B=C;A=1", true},
      {"RE1:A=B[+];A=1!C[-]", false},
      {"RE1:A=B[+];A=<k[-]", true},  // a sign group after ";" counts as a product charge
      {"", true},
  };
  for (const Case& c : cases) {
    const std::string failed = ChargeFailure({c.line});
    EXPECT_EQ(failed.empty(), c.passes) << c.line;
    if (!c.passes) {
      EXPECT_EQ(failed, c.line);
    }
  }
  // The first unbalanced line is reported.
  EXPECT_EQ(ChargeFailure({"RE1:A=B;A=1", "RE2:X[+]=Y;A=1", "RE3:X=Y[-];A=1"}), "RE2:X[+]=Y;A=1");
}

// A digit in a charge group is the newcomer's usual slip: the message goes on
// with what to write instead.
TEST(ChargeTest, DigitInAChargeSaysWhatToWrite) {
  const std::string message = "ELECTRO NEUTRALITY VIOLATED OR BAD SYNTAX IN REACTION:";
  const std::string rule = "A CHARGE IS WRITTEN AS SIGNS ONLY, AS IN Fe[++] OR SO4[--]";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"RE1:Fe[2+]+OH=Fe[3+]+OH[-];A=3E8", "&WRITE [++] FOR [2+]: " + rule},
      {"RE1:S2O8[2-]+e[-]=SO4[--]+SO4[-];A=1E10", "&WRITE [--] FOR [2-]: " + rule},
      {"RE1:Ce[+4]+e[-]=Ce[+++];A=1", "&WRITE [++++] FOR [+4]: " + rule},
      {"RE1:X[2+2]=Y[++];A=1", "&" + rule},
      {"RE1:A=B[+];A=1", ""},  // unbalanced, no digit: the message alone
  };
  for (const auto& [line, hint] : cases) {
    RunParameters = RunParametersRecord{};
    ReactionLines.allocate(1, 1);
    ReactionLines(1) = line;
    RunParameters.ReactionLineCount = 1;
    ErrorText.clear();
    CHARGE();
    EXPECT_EQ(ErrorText, message + hint) << line;
    EXPECT_EQ(ErrorLine, line);
  }
}

TEST(ChargeTest, MalformedLinesAreRefusedWithoutReadingPastThem) {
  for (const std::string line : {"RE1:A=B[+", "RE1:A=B[", "[", "RE1:A[+-]=B;A=1", "RE1:A=B[+x];A=1",
                                 "RE1:A=x*B[+];A=1", "*[+]=X", "RE1:A=B];A=1["}) {
    EXPECT_EQ(ChargeFailure({line}), line);
  }
}

int Balance(const std::vector<std::vector<int>>& rows) {
  const int m = static_cast<int>(rows.size());
  const int n = m > 0 ? static_cast<int>(rows[0].size()) : 0;
  Array2<int> M;
  M.allocate(1, m, 1, n);
  for (int r = 1; r <= m; ++r)
    for (int s = 1; s <= n; ++s) M(r, s) = rows[r - 1][s - 1];
  int result = -1;
  CHKBAL(m, n, M, result);
  return result;
}

using balance_systems::Draws;

TEST(BalanceTest, KnownSystems) {
  EXPECT_EQ(Balance({}), 0);                                       // no reactions
  EXPECT_EQ(Balance({{}, {}}), 0);                                 // no species
  EXPECT_EQ(Balance({{-1, 1, 0}, {0, -1, 1}, {1, 0, -1}}), 0);     // A=B, B=C, C=A
  EXPECT_EQ(Balance({{-1, 2}, {1, -1}}), 1);                       // A=2*B, B=A
  EXPECT_EQ(Balance({{-1, -1, 1}}), 0);                            // A+B=C
  EXPECT_EQ(Balance({{-1, 1, 1}}), 0);                             // A=B+C
  EXPECT_EQ(Balance({{0, 1}}), 1);                                 // A=A+B
  EXPECT_EQ(Balance({{-2, 1}}), 0);                                // 2*A=B
  EXPECT_EQ(Balance({{-2, 1}, {1, 0}}), 1);                        // 2*A=B, ...=A from nothing
}

TEST(BalanceTest, WaterRadiolysisLikeSystem) {
  // Species: H2O, H, OH, H2, H2O2, O2, HO2 — weights by oxygen+hydrogen mass exist.
  const std::vector<std::vector<int>> rows{
      {-1, 1, 1, 0, 0, 0, 0},    // H2O = H + OH
      {0, -2, 0, 1, 0, 0, 0},    // H + H = H2
      {0, 0, -2, 0, 1, 0, 0},    // OH + OH = H2O2
      {1, -1, -1, 0, 0, 0, 0},   // H + OH = H2O
      {1, 0, -1, 0, -1, 0, 1},   // OH + H2O2 = HO2 + H2O
      {0, 0, 0, 0, 1, 1, -2},    // HO2 + HO2 = H2O2 + O2
      {0, 1, -1, -1, 0, 0, 0},   // OH + H2 = H + ... (H2O missing: unbalanced)
  };
  EXPECT_EQ(Balance(std::vector<std::vector<int>>(rows.begin(), rows.end() - 1)), 0);
  EXPECT_EQ(Balance(rows), 1);
}

TEST(BalanceTest, ScrambledSystemsAlwaysEnd) {
  // Random small matrices: the test must end with a defined result, and
  // systems built from known positive weights must be balanced.
  unsigned seed = 99;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 10) % static_cast<unsigned>(range));
  };
  for (int trial = 0; trial < 300; ++trial) {
    const int m = 1 + next(8), n = 1 + next(8);
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n)));
    for (auto& row : rows)
      for (int& v : row) v = next(5) - 2;
    const int r = Balance(rows);
    EXPECT_TRUE(r == 0 || r == 1 || r == 2);

    // Reactions A_i -> A_j with weights 1: row = e_j - e_i, always balanced.
    std::vector<std::vector<int>> chain(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n + 1), 0));
    for (auto& row : chain) {
      const int a = next(n + 1), b = next(n + 1);
      row[static_cast<std::size_t>(a)] -= 1;
      row[static_cast<std::size_t>(b)] += 1;
    }
    EXPECT_EQ(Balance(chain), 0);
  }
}

// The balance test on a full tableau, step by step as the method reads
// (the sparse tableau of CHKBAL must reach the same pivots and result).
int FullTableauBalance(const std::vector<std::vector<int>>& M) {
  const double tol = static_cast<double>(1.0e-8f), lowest = static_cast<double>(-1.0e30f);
  const int m = static_cast<int>(M.size()), n = m > 0 ? static_cast<int>(M[0].size()) : 0;
  std::vector<std::vector<double>> T(static_cast<std::size_t>(m) + 1, std::vector<double>(static_cast<std::size_t>(n) + 1));
  std::vector<double> D(static_cast<std::size_t>(n) + 1);
  std::vector<int> var(static_cast<std::size_t>(n) + 1), basic(static_cast<std::size_t>(m) + 1, 0);
  for (int r = 1; r <= m; ++r) {
    long b = 0;
    for (int s = 1; s <= n; ++s) b += M[r - 1][s - 1];
    T[r][0] = static_cast<double>(b);
    for (int s = 1; s <= n; ++s) T[r][s] = M[r - 1][s - 1];
    if (T[r][0] > 0.0)
      for (double& v : T[r]) v = -v;
  }
  for (int j = 0; j <= n; ++j) {
    double sum = 0.0;
    for (int r = 1; r <= m; ++r) sum += T[r][j];
    D[j] = -sum;
    var[j] = j;
  }
  int ncol = n;
  for (long it = 0;; ++it) {
    int q = 0;
    double dmin = -tol;
    for (int j = 1; j <= ncol; ++j)
      if (D[j] < dmin) { dmin = D[j]; q = j; }
    if (q == 0) return D[0] <= tol ? 0 : 1;
    if (it >= 1000L + 50L * (m + n)) return 2;
    int p = 0;
    double best = lowest;
    for (int r = 1; r <= m; ++r) {
      if (!(T[r][q] > tol)) continue;
      const double ratio = T[r][0] / T[r][q];
      if (ratio > best || (p != 0 && ratio == best && T[r][q] > T[p][q])) { best = ratio; p = r; }
    }
    if (p == 0) return 2;
    const double P = T[p][q];
    std::vector<int> rows;
    for (int r = 1; r <= m; ++r)
      if (r != p && std::fabs(T[r][q]) > tol) rows.push_back(r);
    for (int j = 0; j <= ncol; ++j) {
      if (j == q || std::fabs(T[p][j]) < tol) continue;
      const double f = T[p][j] / P;
      for (int r : rows) {
        double v = T[r][j] - f * T[r][q];
        if (std::fabs(v) < tol) v = 0.0;
        T[r][j] = v;
      }
      T[p][j] = f;
      D[j] = D[j] - f * D[q];
    }
    const int leaving = basic[p];
    basic[p] = var[q];
    if (leaving == 0) {
      for (int r = 1; r <= m; ++r) T[r][q] = T[r][ncol];
      var[q] = var[ncol];
      D[q] = D[ncol];
      --ncol;
    } else {
      var[q] = leaving;
      D[q] = -D[q] / P;
      for (int r = 1; r <= m; ++r) T[r][q] = -T[r][q] / P;
      T[p][q] = 1.0 / P;
    }
  }
}

TEST(BalanceTest, SparseTableauReachesTheFullTableausResult) {
  // Random systems, sparse and dense, and networks that conserve random
  // species masses (long pivot sequences with fill-in, rows that fill up).
  Draws next(7);
  int balanced = 0, unbalanced = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 2 + next(trial < 300 ? 12 : 150), m = 1 + next(3 * n);
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n), 0));
    if (trial % 2 == 0) {
      const int spread = 1 + next(n);  // entries per row
      for (auto& row : rows)
        for (int k = 0; k < spread; ++k) row[static_cast<std::size_t>(next(n))] += next(5) - 2;
    } else {
      std::vector<int> mass(static_cast<std::size_t>(n));
      for (int& w : mass) w = 1 + next(6);
      for (auto& row : rows) {
        // a + b -> c + d with mass(a) + mass(b) = mass(c) + mass(d) when one fits
        const int a = next(n), b = next(n), c = next(n);
        const int rest = mass[static_cast<std::size_t>(a)] + mass[static_cast<std::size_t>(b)] - mass[static_cast<std::size_t>(c)];
        int d = -1;
        for (int k = 0; k < n && d < 0; ++k)
          if (mass[static_cast<std::size_t>(k)] == rest) d = k;
        if (d < 0) continue;
        row[static_cast<std::size_t>(a)] -= 1;
        row[static_cast<std::size_t>(b)] -= 1;
        row[static_cast<std::size_t>(c)] += 1;
        row[static_cast<std::size_t>(d)] += 1;
      }
      if (trial % 4 == 1) rows[static_cast<std::size_t>(next(m))][static_cast<std::size_t>(next(n))] += 1;  // one slip
    }
    const int expected = FullTableauBalance(rows);
    EXPECT_EQ(Balance(rows), expected) << "trial " << trial << " (" << m << " x " << n << ")";
    (expected == 0 ? balanced : unbalanced) += 1;
  }
  // Both outcomes occur often enough for the comparison to mean something.
  EXPECT_GT(balanced, 100);
  EXPECT_GT(unbalanced, 100);
}

// A network of N species and M reactions a + b -> c + d (or a -> c + d,
// a + b -> c) that conserves the species' masses 1..12; SLIP adds one unit of
// a product to one reaction.
std::vector<std::vector<int>> MassConservingNetwork(int n, int m, unsigned seed, std::vector<int>& mass, bool slip) {
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  mass.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) mass[static_cast<std::size_t>(i)] = 1 + i % 12;
  std::vector<std::vector<int>> byMass(25);
  for (int i = 0; i < n; ++i) byMass[static_cast<std::size_t>(mass[static_cast<std::size_t>(i)])].push_back(i);
  std::vector<std::vector<int>> rows;
  while (static_cast<int>(rows.size()) < m) {
    const int a = next(n), b = next(3) == 0 ? -1 : next(n);
    const int total = mass[static_cast<std::size_t>(a)] + (b >= 0 ? mass[static_cast<std::size_t>(b)] : 0);
    const int mc = 1 + next(std::min(total, 12));
    const int md = total - mc;
    if (md > 12 || md < 0) continue;
    const auto& cs = byMass[static_cast<std::size_t>(mc)];
    std::vector<int> row(static_cast<std::size_t>(n), 0);
    row[static_cast<std::size_t>(a)] -= 1;
    if (b >= 0) row[static_cast<std::size_t>(b)] -= 1;
    row[static_cast<std::size_t>(cs[static_cast<std::size_t>(next(static_cast<int>(cs.size())))])] += 1;
    if (md > 0) {
      const auto& ds = byMass[static_cast<std::size_t>(md)];
      row[static_cast<std::size_t>(ds[static_cast<std::size_t>(next(static_cast<int>(ds.size())))])] += 1;
    }
    rows.push_back(row);
  }
  if (slip) rows[static_cast<std::size_t>(m / 2)][static_cast<std::size_t>(next(n))] += 1;
  return rows;
}

std::vector<long long> Weights(const std::vector<std::vector<int>>& rows) {
  std::vector<std::vector<std::pair<int, int>>> sparse(rows.size());
  const int n = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int s = 1; s <= n; ++s)
      if (rows[r][static_cast<std::size_t>(s - 1)] != 0) sparse[r].emplace_back(s, rows[r][static_cast<std::size_t>(s - 1)]);
  return BalanceWeights(n, sparse);
}

TEST(BalanceTest, PositiveIntegerWeightsProveBalance) {
  // A = B + C, B = C, 2*C = D: the weights are 2, 1, 1, 2.
  EXPECT_EQ(Weights({{-1, 1, 1, 0}, {0, -1, 1, 0}, {0, 0, -2, 1}}), (std::vector<long long>{2, 1, 1, 2}));
  // A = 2*B, B = A has only w = 0; A = A + B none at all.
  EXPECT_TRUE(Weights({{-1, 2}, {1, -1}}).empty());
  EXPECT_TRUE(Weights({{0, 1}}).empty());

  // Large mass-conserving networks: the weights are the masses (the only
  // conserved quantity), found in a moment; a slip leaves nothing to prove,
  // and the balance test as a whole gives both verdicts.
  for (unsigned seed : {3u, 11u}) {
    std::vector<int> mass;
    const auto rows = MassConservingNetwork(300, 3000, seed, mass, false);
    const std::vector<long long> w = Weights(rows);
    ASSERT_EQ(w.size(), mass.size()) << seed;
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i] * mass[0], w[0] * mass[i]) << i;
    EXPECT_EQ(Balance(rows), 0);
    const auto slipped = MassConservingNetwork(300, 3000, seed, mass, true);
    EXPECT_TRUE(Weights(slipped).empty());
    EXPECT_EQ(Balance(slipped), 1);
  }
}

// True when W is positive and every reaction's weighted sum is 0.
bool Proves(const std::vector<std::vector<std::pair<int, int>>>& rows, const std::vector<long long>& w) {
  for (long long v : w)
    if (v <= 0) return false;
  for (const auto& row : rows) {
    long long sum = 0;
    for (const auto& [s, a] : row) sum += a * w[static_cast<std::size_t>(s - 1)];
    if (sum != 0) return false;
  }
  return true;
}

TEST(BalanceTest, WeightsCarriedAlongChainsAndAcrossSeparateSystems) {
  // A = B and 2*C = D share no species, E takes part in nothing: every part
  // is balanced on its own scale, so the whole is.
  const std::vector<long long> parts = Weights({{-1, 1, 0, 0, 0}, {0, 0, -2, 1, 0}});
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_TRUE(Proves({{{1, -1}, {2, 1}}, {{3, -2}, {4, 1}}}, parts));
  EXPECT_EQ(parts[3], 2 * parts[2]);

  // 2*A1 = A2, A2 = 2*A3, 2*A3 = A4, ...: the weights 1, 2, 1, 2, ... (the
  // only ones, up to scale). Closing the chain with A(n) = A1 leaves none.
  for (int n : {20000, 2000}) {
    std::vector<std::vector<std::pair<int, int>>> chain;
    for (int s = 1; s < n; ++s) {
      if (s % 2 == 1) chain.push_back({{s, -2}, {s + 1, 1}});
      else chain.push_back({{s, -1}, {s + 1, 2}});
    }
    const std::vector<long long> w = BalanceWeights(n, chain);
    ASSERT_EQ(w.size(), static_cast<std::size_t>(n));
    for (int s = 1; s <= n; ++s) ASSERT_EQ(w[static_cast<std::size_t>(s - 1)], s % 2 == 1 ? 1 : 2) << s;
    if (n <= 2000) {
      chain.push_back({{1, 1}, {n, -1}});
      EXPECT_TRUE(BalanceWeights(n, chain).empty());
    }
  }
}

TEST(BalanceTest, TranslatedSystem) {
  RunParameters = RunParametersRecord{};
  ErrorText.clear();
  ReleaseTranslation();
  const std::vector<std::string> lines{"RE1:A=B;A=1", "RE2:B=C;A=1", "RE3:C=A;A=1"};
  ReactionLines.allocate(1, 3);
  for (int i = 1; i <= 3; ++i) ReactionLines(i) = lines[static_cast<std::size_t>(i - 1)];
  RunParameters.ReactionLineCount = 3;
  CHEMTRAN();
  CHARGE();
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  int result = -1;
  CHKBAL(RunParameters.ReactionLineCount, RunParameters.ChemicalSpeciesCount, StoichiometryMatrix, result);
  EXPECT_EQ(result, 0);
  // The matrix is only read.
  EXPECT_EQ(StoichiometryMatrix(1, 1), -1);
  EXPECT_EQ(StoichiometryMatrix(1, 2), 1);
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

// A stop of the run while the balance is tested is a stop, not the test's
// failure (2), which the readers count as an input error: every system, in
// either form of the matrix.
// The test of the first M reactions over the first N species of a larger
// matrix judges that part alone: B -> A + C makes C from nothing, which a
// part without C (or without that reaction) does not see.
TEST(BalanceTest, APartOfTheMatrixIsJudgedAlone) {
  SparseIntMatrix M;
  M.allocate(2, 3);
  M.addRow(1, {{1, -1}, {2, 1}});          // A -> B
  M.addRow(2, {{1, 1}, {2, -1}, {3, 1}});  // B -> A + C
  struct Part {
    int m, n, verdict;
  };
  for (const Part& p : {Part{2, 3, 1}, Part{2, 2, 0}, Part{1, 3, 0}, Part{1, 2, 0}, Part{5, 9, 1}}) {
    int result = -1;
    CHKBAL(p.m, p.n, M, result);
    EXPECT_EQ(result, p.verdict) << p.m << " x " << p.n;
  }
}

TEST(BalanceTest, AStopOfTheRunEndsTheTestAsStoppedNotAsAFailure) {
  const std::vector<std::vector<std::vector<int>>> systems{
      {{-1, 1, 0}, {0, -1, 1}, {1, 0, -1}},  // balanced
      {{-1, 2}, {1, -1}},                    // unbalanced
  };
  for (const auto& rows : systems) {
    const int m = static_cast<int>(rows.size()), n = static_cast<int>(rows.front().size());
    Array2<int> full;
    full.allocate(1, m, 1, n);
    SparseIntMatrix sparse;
    sparse.allocate(m, n);
    for (int r = 1; r <= m; ++r)
      for (int s = 1; s <= n; ++s) {
        full(r, s) = rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(s - 1)];
        if (full(r, s) != 0) sparse.add(r, s, full(r, s));
      }
    RunActive = true;
    StopRequest = true;
    int fromFull = -1, fromSparse = -1;
    CHKBAL(m, n, full, fromFull);
    CHKBAL(m, n, sparse, fromSparse);
    RunActive = false;
    StopRequest = false;
    EXPECT_EQ(fromFull, BalanceStopped) << m;
    EXPECT_EQ(fromSparse, BalanceStopped) << m;
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

using SparseRows = std::vector<std::vector<std::pair<int, int>>>;

SparseRows Sparse(const std::vector<std::vector<int>>& rows) {
  SparseRows sparse(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t s = 0; s < rows[r].size(); ++s)
      if (rows[r][s] != 0) sparse[r].emplace_back(static_cast<int>(s) + 1, rows[r][s]);
  return sparse;
}

int Merged(const std::vector<std::vector<int>>& rows) {
  return BalanceByMerging(rows.empty() ? 0 : static_cast<int>(rows[0].size()), Sparse(rows));
}

TEST(BalanceTest, MergingSpeciesSettlesWhatItCanExactly) {
  EXPECT_EQ(Merged({{-1, 1, 0}, {0, -1, 1}, {1, 0, -1}}), BalanceBalanced);    // A=B, B=C, C=A
  EXPECT_EQ(Merged({{-1, 2}, {1, -1}}), BalanceUnbalanced);                    // A=2*B, B=A
  EXPECT_EQ(Merged({{0, 1}}), BalanceUnbalanced);                              // A=A+B
  EXPECT_EQ(Merged({{-1, -1, 0}}), BalanceUnbalanced);                         // A+B= (nothing)
  EXPECT_EQ(Merged({{-2, 1, 0}, {0, -1, 2}, {2, 0, -1}}), BalanceUnbalanced);  // 2*A=B, B=2*C, C=2*A
  EXPECT_EQ(Merged({{-2, 1, 0}, {0, -1, 2}, {2, 0, -2}}), BalanceBalanced);    // 2*A=B, B=2*C, 2*C=2*A
  EXPECT_EQ(Merged({{-1, -1, 1}}), BalanceUndecided);                          // A+B=C: weights to choose
  // A+B=C with A=B and C=2*A: merged into one species, met by any weight.
  EXPECT_EQ(Merged({{-1, -1, 1}, {-1, 1, 0}, {-2, 0, 1}}), BalanceBalanced);

  // S1 = S2 = ... = Sn as a chain of 100,000 (E on both sides), then one
  // reaction S1 + S2 = S3 that no weights meet: settled either way at once.
  const int n = 100001;
  SparseRows chain;
  for (int s = 1; s < n; ++s) chain.push_back({{s, -1}, {s + 1, 1}});
  EXPECT_EQ(BalanceByMerging(n + 1, chain), BalanceBalanced);
  chain.push_back({{1, -1}, {2, -1}, {3, 1}});
  EXPECT_EQ(BalanceByMerging(n + 1, chain), BalanceUnbalanced);
  chain.back() = {{1, -1}, {2, -1}, {n + 1, 1}};  // S1 + S2 = E: E weighs twice
  EXPECT_EQ(BalanceByMerging(n + 1, chain), BalanceBalanced);

  // 2*A(i) = A(i+1): the weights double without end of the ratios' room;
  // the merging then leaves the verdict to the pivoting, never a wrong one.
  SparseRows doubling;
  for (int s = 1; s < 200; ++s) doubling.push_back({{s, -2}, {s + 1, 1}});
  EXPECT_EQ(BalanceByMerging(200, doubling), BalanceUndecided);
}

TEST(BalanceTest, MergingAgreesWithThePivotingWhereverItDecides) {
  Draws next(5);
  int balanced = 0, unbalanced = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 2 + next(9), m = 1 + next(2 * n);
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(m), std::vector<int>(static_cast<std::size_t>(n), 0));
    for (auto& row : rows) {
      const int spread = 2 + next(2);  // species a reaction names
      for (int k = 0; k < spread; ++k) row[static_cast<std::size_t>(next(n))] += (next(2) ? 1 : -1) * (1 + next(2));
    }
    const int merged = Merged(rows);
    if (merged == BalanceUndecided) continue;
    EXPECT_EQ(merged, FullTableauBalance(rows)) << "trial " << trial;
    (merged == BalanceBalanced ? balanced : unbalanced) += 1;
  }
  EXPECT_GT(balanced, 100);
  EXPECT_GT(unbalanced, 100);
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

using WeightedRows = std::vector<std::vector<std::pair<int, int>>>;

// The verdict on sparse ROWS (species 1..n) through the stored matrix.
int SparseBalance(int n, const WeightedRows& rows) {
  const int m = static_cast<int>(rows.size());
  SparseIntMatrix M;
  M.allocate(m, n);
  for (int r = 1; r <= m; ++r)
    for (const auto& [s, v] : rows[static_cast<std::size_t>(r - 1)]) M.add(r, s, v);
  int result = -1;
  CHKBAL(m, n, M, result);
  return result;
}

using balance_systems::MeetsWeights;
using balance_systems::Shuffled;
using balance_systems::ThreeSpeciesSystem;

TEST(BalanceTest, ThreeSpeciesSystemsWithPlantedWeightsAreBalancedInEveryOrder) {
  // Sizes on both sides of the size from which the integer weights are tried
  // first, and large ones on which the floating-point tableau's rounding has
  // called the balanced system unbalanced (1,000 reactions, seed 1, as
  // drawn); each system as drawn, reversed and shuffled. One reaction that
  // gives back an existing one's reactants and one species more makes that
  // species weigh nothing: unbalanced wherever it stands.
  for (const int reactions : {12, 60, 200, 379, 1000, 3000}) {
    for (unsigned seed = 1; seed <= (reactions < 3000 ? 3u : 1u); ++seed) {
      std::vector<int> weight;
      const WeightedRows rows = ThreeSpeciesSystem(reactions, seed, weight);
      const int n = static_cast<int>(weight.size());
      ASSERT_TRUE(MeetsWeights(rows, weight));
      std::vector<WeightedRows> orders{rows, WeightedRows(rows.rbegin(), rows.rend())};
      for (unsigned k = 0; k < 2; ++k) orders.push_back(Shuffled(rows, 100 * seed + k));
      Draws next(seed + 7);
      for (std::size_t k = 0; k < orders.size(); ++k) {
        const WeightedRows& order = orders[k];
        EXPECT_EQ(SparseBalance(n, order), BalanceBalanced) << reactions << " reactions, seed " << seed << ", order " << k;
        // Z = X + Y + S beside X + Y = Z: S is made from nothing.
        const std::size_t reversed = static_cast<std::size_t>(next(static_cast<int>(order.size())));
        const int extra = 1 + next(n);
        const std::size_t at = static_cast<std::size_t>(next(static_cast<int>(order.size()) + 1));
        const WeightedRows created = balance_systems::Created(order, reversed, extra, at);
        EXPECT_EQ(SparseBalance(n, created), BalanceUnbalanced) << reactions << " reactions, seed " << seed << ", order " << k;
      }
    }
  }
}

// The reactions of a case file, blanks taken out, as the reaction section holds them.
std::vector<std::string> CaseReactions(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("RE", 0) != 0) continue;
    line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    lines.push_back(line);
  }
  return lines;
}

// The balance verdict on translated LINES.
int TranslatedBalance(const std::vector<std::string>& lines) {
  RunParameters = RunParametersRecord{};
  ErrorText.clear();
  ReleaseTranslation();
  ReactionLines.allocate(1, static_cast<int>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) ReactionLines(static_cast<int>(i) + 1) = lines[i];
  RunParameters.ReactionLineCount = static_cast<int>(lines.size());
  CHEMTRAN();
  CHARGE();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  int result = -1;
  CHKBAL(RunParameters.ReactionLineCount, RunParameters.ChemicalSpeciesCount, StoichiometryMatrix, result);
  return result;
}

TEST(BalanceTest, ThreeSpeciesCasesOnceCalledUnbalancedAreBalancedInEveryOrder) {
  // Reactions X + Y = Z; species XkWw weighs w (the planted truth, checked
  // here first). In the order given the check once called each unbalanced:
  // a case of 379 reactions (in floating point then exact), and 1,500 drawn
  // (beyond the size the exact decision then took).
  std::vector<std::string> drawn;
  std::vector<int> weight;
  ThreeSpeciesSystem(1500, 1, weight, &drawn);
  const std::vector<std::pair<std::string, std::vector<std::string>>> systems{
      {"three_species_379.slc", CaseReactions(std::string(SOLVARION_TEST_DATA) + "/balance/three_species_379.slc")},
      {"1,500 drawn", drawn}};
  for (const auto& [file, lines] : systems) {
    ASSERT_EQ(lines.size(), file == "1,500 drawn" ? 1500u : 379u);
    for (const std::string& line : lines) {
      const std::string equation = line.substr(line.find(':') + 1, line.find(';') - line.find(':') - 1);
      long sides[2] = {0, 0};
      int side = 0;
      for (std::size_t at = 0; at < equation.size(); ++at) {
        if (equation[at] == '=') side = 1;
        if (equation[at] != 'W') continue;
        sides[side] += static_cast<long>(ctest::CNumber(equation.substr(at + 1, equation.find_first_not_of("0123456789", at + 1) - at - 1)));
      }
      ASSERT_EQ(sides[0], sides[1]) << line;
    }
    EXPECT_EQ(TranslatedBalance(lines), 0) << file;
    EXPECT_EQ(TranslatedBalance(std::vector<std::string>(lines.rbegin(), lines.rend())), 0) << file;
    std::vector<std::string> shuffled = lines;
    Draws next(379);
    for (std::size_t i = shuffled.size(); i > 1; --i) std::swap(shuffled[i - 1], shuffled[static_cast<std::size_t>(next(static_cast<int>(i)))]);
    EXPECT_EQ(TranslatedBalance(shuffled), 0) << file;
    // Two reactions that together make QE from nothing.
    std::vector<std::string> bad = lines;
    bad.insert(bad.begin() + 100, "RE9000:QA+QB=QC+QD;A=1");
    bad.push_back("RE9001:QC+QD=QA+QB+QE;A=1");
    EXPECT_EQ(TranslatedBalance(bad), 1) << file;
  }
}

// A basis proves only the true verdict (that of the exact pivoting), whether
// the tableau reached it or it was drawn at random, singular or not; the
// tableau's own basis proves one most of the time. The exact pivoting
// started from either basis, or from the reactions that equal weights meet,
// reaches that verdict too.
TEST(BalanceTest, ABasisProvesNothingButTheTruth) {
  Draws next(17);
  int fromTableau = 0, decided[2] = {0, 0};
  const int trials = 2000;
  for (int trial = 0; trial < trials; ++trial) {
    const int n = 2 + next(9), m = 1 + next(2 * n);
    std::vector<std::vector<std::pair<int, long long>>> rows(static_cast<std::size_t>(m));
    std::vector<int> mass(static_cast<std::size_t>(n) + 1);
    for (int& w : mass) w = 1 + next(4);
    for (auto& row : rows) {
      // a + b = c + d in mass where one fits (balanced), else any three entries.
      std::vector<int> entry(static_cast<std::size_t>(n) + 1, 0);
      const int a = 1 + next(n), b = 1 + next(n), c = 1 + next(n);
      int d = 0;
      for (int k = 1; k <= n && d == 0; ++k)
        if (mass[static_cast<std::size_t>(k)] == mass[static_cast<std::size_t>(a)] + mass[static_cast<std::size_t>(b)] - mass[static_cast<std::size_t>(c)]) d = k;
      if (trial % 2 == 0 && d != 0) {
        --entry[static_cast<std::size_t>(a)], --entry[static_cast<std::size_t>(b)], ++entry[static_cast<std::size_t>(c)], ++entry[static_cast<std::size_t>(d)];
      } else {
        for (int k = 0; k < 3; ++k) entry[static_cast<std::size_t>(1 + next(n))] += (next(2) ? 1 : -1) * (1 + next(2));
      }
      for (int s = 1; s <= n; ++s)
        if (entry[static_cast<std::size_t>(s)] != 0) row.emplace_back(s, entry[static_cast<std::size_t>(s)]);
    }
    const int truth = BalanceExactly(n, rows);
    ASSERT_TRUE(truth == BalanceBalanced || truth == BalanceUnbalanced);

    std::vector<std::vector<std::pair<int, double>>> real(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (const auto& [c, v] : rows[r]) real[r].emplace_back(c, static_cast<double>(v));
    std::vector<int> basis;
    BalanceByTableau(m, n, real, &basis);
    const int reached = BalanceByBasis(n, rows, basis);
    EXPECT_TRUE(reached == BalanceUndecided || reached == truth) << "trial " << trial;
    fromTableau += reached == truth ? 1 : 0;
    EXPECT_EQ(BalanceExactlyFrom(n, rows, basis), truth) << "trial " << trial;
    EXPECT_EQ(BalanceExactlyFromKept(n, rows), truth) << "trial " << trial;

    // A basis drawn at random: a species of each row or its artificial variable.
    std::vector<char> taken(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      basis[r] = 0;
      if (rows[r].empty() || next(3) == 0) continue;
      const int s = rows[r][static_cast<std::size_t>(next(static_cast<int>(rows[r].size())))].first;
      if (!taken[static_cast<std::size_t>(s)]) basis[r] = s, taken[static_cast<std::size_t>(s)] = 1;
    }
    const int drawn = BalanceByBasis(n, rows, basis);
    EXPECT_TRUE(drawn == BalanceUndecided || drawn == truth) << "trial " << trial;
    EXPECT_EQ(BalanceExactlyFrom(n, rows, basis), truth) << "trial " << trial;
    if (drawn == truth) ++decided[truth];
    if (reached == truth) ++decided[truth];
  }
  EXPECT_GT(fromTableau, trials * 9 / 10);
  EXPECT_GT(decided[BalanceBalanced], 200);
  EXPECT_GT(decided[BalanceUnbalanced], 200);
}

// M reactions of two to four entries over species 1..N, factors 1 and 2 of
// either sign (entries of one species added up), drawn by NEXT.
std::vector<std::vector<std::pair<int, long long>>> RandomRows(Draws& next, int n, int m) {
  std::vector<std::vector<std::pair<int, long long>>> rows(static_cast<std::size_t>(m));
  for (auto& row : rows) {
    std::vector<int> entry(static_cast<std::size_t>(n) + 1, 0);
    const int spread = 2 + next(3);
    for (int k = 0; k < spread; ++k) entry[static_cast<std::size_t>(1 + next(n))] += (next(2) ? 1 : -1) * (1 + next(2));
    for (int s = 1; s <= n; ++s)
      if (entry[static_cast<std::size_t>(s)] != 0) row.emplace_back(s, entry[static_cast<std::size_t>(s)]);
  }
  return rows;
}

// Peeling settles a reaction by a species of its own only where any weights
// of the others leave that species a positive one: known systems, then
// random ones beside the exact pivoting on the whole and on what is left.
TEST(BalanceTest, PeelingTakesOffOnlyReactionsASpeciesOfTheirOwnMeets) {
  using System = std::vector<std::vector<std::pair<int, long long>>>;
  struct Case {
    int n;
    System rows;
    int verdict;
    std::size_t left;  // reactions left when undecided
  };
  const std::vector<Case> cases{
      {3, {{{1, -1}, {2, -1}, {3, 1}}}, BalanceBalanced, 0},                               // A+B=C
      {5, {{{1, -1}, {2, -1}, {3, 1}}, {{3, -1}, {4, -1}, {5, 1}}}, BalanceBalanced, 0},  // A+B=C, C+D=E
      {3, {{{1, -1}, {2, -1}}, {{2, 1}, {3, -1}}}, BalanceUnbalanced, 0},                  // A+B= (nothing), C=B
      // A=B+C and B=A+D: C and D each of one reaction, but with A and B on
      // both sides (2*B=A+... balances, B=A+... does not): left as they are.
      {4, {{{1, -1}, {2, 1}, {3, 1}}, {{1, 1}, {2, -1}, {4, 1}}}, BalanceUndecided, 2},
      // The same beside E+F=G: only that one goes.
      {7, {{{1, -1}, {2, 1}, {3, 1}}, {{5, -1}, {6, -1}, {7, 1}}, {{1, 1}, {2, -1}, {4, 1}}}, BalanceUndecided, 2},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    MergedSystem system{cases[k].n, cases[k].rows};
    EXPECT_EQ(BalanceByPeeling(system), cases[k].verdict) << "case " << k;
    if (cases[k].verdict != BalanceUndecided) continue;
    ASSERT_EQ(system.rows.size(), cases[k].left) << "case " << k;
    EXPECT_EQ(system.n, 4) << "case " << k;  // renumbered 1..4
    for (const auto& row : system.rows)
      for (const auto& [s, v] : row) EXPECT_TRUE(s >= 1 && s <= system.n) << "case " << k;
    EXPECT_EQ(BalanceExactly(system.n, system.rows), BalanceUnbalanced) << "case " << k;
  }

  Draws next(23);
  int taken = 0, decided = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    // Reactions of two to four species, many species of one reaction.
    const int n = 3 + next(12), m = 1 + next(n);
    const System rows = RandomRows(next, n, m);
    const int truth = BalanceExactly(n, rows);
    MergedSystem system{n, rows};
    const int peeled = BalanceByPeeling(system);
    taken += system.rows.size() < rows.size() ? 1 : 0;
    if (peeled != BalanceUndecided) {
      EXPECT_EQ(peeled, truth) << "trial " << trial;
      ++decided;
    } else {
      EXPECT_EQ(BalanceExactly(system.n, system.rows), truth) << "trial " << trial;
    }
  }
  EXPECT_GT(taken, 500);
  EXPECT_GT(decided, 200);
}

// The shapes that took longest, each with planted weights, balanced and
// made unbalanced, in three orders: reactions A + B = C + D (the sum of the
// species kept by every one: all exchanges degenerate), three reactants
// giving four products, and X + Y = Z.
TEST(BalanceTest, PlantedSystemsOfEveryShapeAreDecidedRightInEveryOrder) {
  struct Shape {
    const char* name;
    int reactions, left, right;
  };
  for (const Shape& shape : {Shape{"A+B=C+D", 3000, 2, 2}, Shape{"A+B+C=D+E+F+G", 300, 3, 4},
                             Shape{"X+Y=Z", 1000, 2, 1}}) {
    std::vector<int> weight;
    const WeightedRows rows = shape.right == 1 ? ThreeSpeciesSystem(shape.reactions, 2, weight)
                                               : balance_systems::PlantedSystem(shape.reactions, shape.left, shape.right, 2, weight);
    const int n = static_cast<int>(weight.size());
    ASSERT_TRUE(MeetsWeights(rows, weight)) << shape.name;
    const std::vector<WeightedRows> orders{rows, WeightedRows(rows.rbegin(), rows.rend()), Shuffled(rows, 31)};
    Draws next(5);
    for (std::size_t k = 0; k < orders.size(); ++k) {
      EXPECT_EQ(SparseBalance(n, orders[k]), BalanceBalanced) << shape.name << ", order " << k;
      const std::size_t reversed = static_cast<std::size_t>(next(shape.reactions));
      const int extra = 1 + next(n);
      const std::size_t at = static_cast<std::size_t>(next(shape.reactions + 1));
      EXPECT_EQ(SparseBalance(n, balance_systems::Created(orders[k], reversed, extra, at)), BalanceUnbalanced)
          << shape.name << ", order " << k;
    }
  }
}

}  // namespace
}  // namespace solvarion

namespace solvarion {
namespace {

using balance_systems::ProvenSystem;

// The verdict of the whole check (CHKBAL) on a generated system.
int Checked(const ProvenSystem& system) {
  const int m = static_cast<int>(system.rows.size());
  SparseIntMatrix M;
  M.allocate(m, system.n);
  for (int r = 1; r <= m; ++r)
    for (const auto& [s, v] : system.rows[static_cast<std::size_t>(r - 1)]) M.add(r, s, v);
  int result = -1;
  CHKBAL(m, system.n, M, result);
  return result;
}

// SYSTEM with its reactions in the reverse order, the proof along.
ProvenSystem Reversed(ProvenSystem system) {
  std::reverse(system.rows.begin(), system.rows.end());
  std::reverse(system.multipliers.begin(), system.multipliers.end());
  return system;
}

// Two chains whose weights grow as Fibonacci's numbers, tied at both ends
// or crosswise, balanced and unbalanced, each proven by its generator (the
// proof checked here in whole numbers first). Their weights span more than
// a double's digits hold, and the floating-point tableau calls the balanced
// chains tied at both ends unbalanced: the whole check must decide each
// from its exact proof, in every order of reactions and species.
TEST(BalanceTest, ChainsOfFibonaccisWeightsAreDecidedExactlyInEveryOrder) {
  for (const int reactions : {120, 600, 1000}) {
    for (const bool crosswise : {false, true}) {
      for (const bool balanced : {true, false}) {
        const ProvenSystem made = crosswise ? balance_systems::ChainsTiedCrosswise(reactions, balanced)
                                            : balance_systems::ChainsTiedAtBothEnds(reactions, balanced);
        const std::string name = std::string(crosswise ? "crosswise" : "at both ends") + ", " +
                                 (balanced ? "balanced" : "unbalanced") + ", " + std::to_string(reactions);
        ASSERT_TRUE(balance_systems::Proven(made)) << name;
        const std::vector<ProvenSystem> orders{made, Reversed(made), balance_systems::Shuffled(made, 3),
                                               balance_systems::Shuffled(made, 4)};
        for (std::size_t k = 0; k < orders.size(); ++k) {
          ASSERT_TRUE(balance_systems::Proven(orders[k])) << name << ", order " << k;
          EXPECT_EQ(Checked(orders[k]), balanced ? BalanceBalanced : BalanceUnbalanced) << name << ", order " << k;
        }
        if (!crosswise && balanced) {
          // The quick verdict is wrong on these: only the proof decides.
          std::vector<std::vector<std::pair<int, double>>> real(made.rows.size());
          for (std::size_t r = 0; r < made.rows.size(); ++r)
            for (const auto& [s, v] : made.rows[r]) real[r].emplace_back(s, static_cast<double>(v));
          EXPECT_EQ(BalanceByTableau(static_cast<int>(made.rows.size()), made.n, real), BalanceUnbalanced) << name;
        }
      }
    }
  }
}

// The kernel's verdict is the exact pivoting's wherever it gives one: random
// systems of two to four species a reaction, some with a species of one
// reaction, some over a few species (a wide kernel, left undecided).
TEST(BalanceTest, TheKernelDecidesNothingButTheTruth) {
  Draws next(41);
  int decided[2] = {0, 0}, undecided = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = 2 + next(trial % 3 == 0 ? 40 : 10), m = 1 + next(2 * n);
    const std::vector<std::vector<std::pair<int, long long>>> rows = RandomRows(next, n, m);
    const int truth = BalanceExactly(n, rows);
    const int kernel = BalanceByKernel(n, rows);
    if (kernel == BalanceUndecided) {
      ++undecided;
      continue;
    }
    EXPECT_EQ(kernel, truth) << "trial " << trial;
    ++decided[truth];
  }
  EXPECT_GT(decided[BalanceBalanced], 150);
  EXPECT_GT(decided[BalanceUnbalanced], 150);
  EXPECT_GT(undecided, 0);
}

}  // namespace
}  // namespace solvarion
