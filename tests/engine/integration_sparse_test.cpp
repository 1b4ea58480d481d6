// The sparse iteration matrix of large systems: the same Jacobian and the
// same solutions as the full matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/c_numbers.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/console_ports.h"
#include "engine/base/error_exit.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/splines.h"
#include "engine/input/block_readers.h"
#include "engine/input/case_reader.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/rhs.h"
#include "engine/kinetics/temp_tables.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"
#include "tests/engine/driver_test_util.h"
#include "tests/engine/integration_fixture.h"

namespace solvarion {
namespace {

// ---- The sparse iteration matrix of large systems ----

// Forces the full or the sparse iteration matrix for the runs of its lifetime.
class MatrixKind {
 public:
  explicit MatrixKind(bool sparse) : saved_(IntegrationTuning.SparseMatrixThreshold) {
    IntegrationTuning.SparseMatrixThreshold = sparse ? 1 : INT_MAX;
  }
  ~MatrixKind() { IntegrationTuning.SparseMatrixThreshold = saved_; }
  MatrixKind(const MatrixKind&) = delete;
  MatrixKind& operator=(const MatrixKind&) = delete;

 private:
  int saved_;
};

// The full JAC of the translated case at Y against the sparse one: every
// entry the same to the last bit, nothing outside the pattern.
void ExpectSparseJacobianEqualsFullOne(std::vector<double> y, const std::string& what) {
  const int n = static_cast<int>(y.size());
  std::vector<double> ydot(n), full(static_cast<std::size_t>(n) * n, 0.0);
  const SparseJacobianLayout layout = SparseJacobianSetUp(n);
  F(n, 0.5, y.data(), ydot.data());
  JAC(n, 0.5, y.data(), 0, 0, full.data(), n);
  std::vector<double> values(static_cast<std::size_t>(layout.Pattern.nonzeros()), 0.0);
  SparseJAC(n, 0.5, y.data(), layout, values.data());
  int nonzero = 0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int k = layout.Pattern.find(i, j);
      const double v = full[i + static_cast<std::size_t>(j) * n];
      if (v != 0.0) ++nonzero;
      EXPECT_EQ(k >= 0 ? values[k] : 0.0, v) << what << ": entry (" << i + 1 << ", " << j + 1 << ")";
      if (i == j) {
        EXPECT_GE(k, 0) << what << ": diagonal " << i + 1;
      }
    }
  }
  EXPECT_GT(nonzero, n / 2) << what;
}

TEST_F(IntegrationTest, SparseJacobianAddsWhatTheFullJacobianAdds) {
  struct Row {
    const char* what;
    std::string text;
  };
  const std::string reactions =
      "RE1: 2*A = C; A=3.0\nRE2: A + B = C + D; A=2.0E3\nRE3: C = B; A=0.7\nRE4: D + A = 2*B; A=5.0\n";
  const Row rows[] = {
      {"mass action", Case(reactions, "CON(A)=1.0\nCON(B)=0.5", "TEND=1", "$MISCELLANEOUS\nUNBAL\n")},
      {"heat balance",
       Case("RE1: A + B = C; A=2.0, Q=40\nRE2: C = A + B; A=0.1, Q=-40\nRE3: B = D; A=1.0E3", "CON(A)=1.0\nCON(B)=0.5",
            "TEND=1", "$MISCELLANEOUS\nUNBAL\nHCV(A)=4.0\nHCV(B)=2.0\nHCV(C)=5.0\nTEMP=300\n")},
      {"exchange, JT 1", Case(reactions, "CON(A)=1.0\nCON(X)=1.0", "TEND=1\nJT=1",
                              "$EXCHANGE\nD(X)/DT=-0.3*X*A+0.1*D\nD(B)/DT=-B*X\n$MISCELLANEOUS\nUNBAL\n")},
      {"exchange ignored, JT 3", Case(reactions, "CON(A)=1.0\nCON(X)=1.0", "TEND=1\nJT=3",
                                      "$EXCHANGE\nD(X)/DT=-0.3*X*A+0.1*D\n$MISCELLANEOUS\nUNBAL\n")},
  };
  for (const Row& c : rows) {
    ASSERT_TRUE(Integrate(c.text)) << c.what << ": " << ErrorText;
    const int n = RunParameters.UnknownCount;
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) y[i] = 0.3 + 0.1 * i;
    if (n > RunParameters.SpeciesCount) y[n - 1] = 310.0;  // the temperature
    ExpectSparseJacobianEqualsFullOne(y, c.what);
  }
}

// Case texts of larger networks.
struct Network {
  std::string reactions, concentrations, more;
};

// A1 -> A2 -> ... -> A(N) at k = 1, with a fast pair B <-> C beside it that
// makes the system stiff: A(i) = t^(i-1)/(i-1)! exp(-t), B = C = 1/2 soon.
Network StiffChain(int n) {
  Network net;
  for (int i = 1; i < n; ++i)
    net.reactions += "RE" + std::to_string(i) + ": A" + std::to_string(i) + " = A" + std::to_string(i + 1) + "; A=1.0\n";
  net.reactions += "RE" + std::to_string(n) + ": B = C; A=1.0E4\nRE" + std::to_string(n + 1) + ": C = B; A=1.0E4\n";
  net.concentrations = "CON(A1)=1.0\nCON(B)=1.0\n";
  return net;
}

// N species X1.. in 2N random reactions, X = X' or X + X' = X'' + X''', that
// conserve the number of molecules: the total stays at its start value.
Network RandomNetwork(int n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> species(1, n);
  std::uniform_real_distribution<double> decade(-1.0, 4.0);
  std::vector<std::vector<int>> seen;
  Network net;
  auto x = [](int i) { return "X" + std::to_string(i); };
  for (int r = 1; r <= 2 * n;) {
    const std::vector<int> s = {species(gen), species(gen), species(gen), species(gen)};
    std::vector<int> sorted = s;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;
    const bool first = r % 2 == 1;
    const std::vector<int> key =
        first ? std::vector<int>{s[0], s[2]}
              : std::vector<int>{std::min(s[0], s[1]), std::max(s[0], s[1]), std::min(s[2], s[3]), std::max(s[2], s[3])};
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    const std::string rate = ctest::CScientific(std::pow(10.0, decade(gen) + (first ? 0.0 : 2.0)), 4);
    net.reactions += "RE" + std::to_string(r) + ": " +
                     (first ? x(s[0]) + " = " + x(s[2]) : x(s[0]) + " + " + x(s[1]) + " = " + x(s[2]) + " + " + x(s[3])) +
                     "; A=" + rate + "\n";
    ++r;
  }
  for (int i = 1; i <= n; i += 5) net.concentrations += "CON(X" + std::to_string(i) + ")=1.0E-3\n";
  net.more = "$MISCELLANEOUS\nUNBAL\n";
  return net;
}

// The name of a water species in copy K: the suffix "q<k>" before the
// charge (H2O -> H2Oq1, OH[-] -> OHq1[-]); a factor "2*" stays in front.
std::string WaterCopy(const std::string& name, int k) {
  std::string n = Trim(name);
  std::string factor;
  if (n.size() > 2 && n[1] == '*') {
    factor = n.substr(0, 2);
    n = n.substr(2);
  }
  const std::size_t bracket = n.find('[');
  const std::string suffix = "q" + std::to_string(k);
  return factor + (bracket == std::string::npos ? n + suffix : n.substr(0, bracket) + suffix + n.substr(bracket));
}

// The steady gamma radiolysis example with its chemistry copied COPIES
// times (independent copies, each with its own species).
std::string CopiedWaterCase(int copies) {
  std::ifstream in(std::string(SOLVARION_EXAMPLES) + "/water-gamma-steady.slc", std::ios::binary);
  auto renameSide = [](const std::string& side, int k) {
    std::string result;
    for (std::size_t from = 0;;) {
      const std::size_t plus = side.find(" + ", from);
      result += WaterCopy(side.substr(from, plus == std::string::npos ? std::string::npos : plus - from), k);
      if (plus == std::string::npos) return result;
      result += " + ";
      from = plus + 3;
    }
  };
  std::string section, out;
  std::vector<std::string> bodies;  // "lhs = rhs; rate" of every reaction
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '$') {
      if (section == "$CHEMICAL REACTIONS") {
        int r = 0;
        for (int k = 1; k <= copies; ++k) {
          for (const std::string& body : bodies) {
            const std::size_t eq = body.find('='), semi = body.find(';');
            out += "RE" + std::to_string(++r) + ": " + renameSide(body.substr(0, eq), k) + " = " +
                   renameSide(body.substr(eq + 1, semi - eq - 1), k) + body.substr(semi) + "\n";
          }
        }
      }
      section = line;
    }
    if (section == "$GRAPHICS" || line.rfind("PRINTONLY", 0) == 0 || line.rfind("MAXCON", 0) == 0) continue;
    if (line.rfind("RE", 0) == 0) {
      const std::size_t colon = line.find(':');
      bodies.push_back(Trim(line.substr(colon + 1, line.find('!') - colon - 1)));
    } else if (line.rfind("CON(", 0) == 0 || line.rfind("G(", 0) == 0) {
      const std::size_t open = line.find('('), close = line.find(')');
      for (int k = 1; k <= copies; ++k)
        out += line.substr(0, open + 1) + WaterCopy(line.substr(open + 1, close - open - 1), k) + line.substr(close) + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// The same networks with the full and the sparse matrix (forced either way
// whatever their size): each against its known answer, and the two within
// the tolerance of each other.
TEST_F(IntegrationTest, SparseAndFullMatrixGiveTheSameSolutions) {
  struct Row {
    const char* what;
    std::string text;
    std::function<void()> check;  // the known answer, on the print table
  };
  const Network chain = StiffChain(200), random = RandomNetwork(160, 3);
  const std::vector<Row> rows = {
      {"stiff chain", Case(chain.reactions, chain.concentrations, "TEND=20\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=4\n"),
       [] {
         for (int k = 1; k <= 4; ++k) {
           const double t = PrintTable(0, k);
           double logTerm = -t;  // log of t^(i-1)/(i-1)! exp(-t)
           for (int i = 1; i <= 200; ++i) {
             if (i > 1) logTerm += std::log(t / (i - 1));
             const double exact = std::exp(logTerm);
             EXPECT_NEAR(At("A" + std::to_string(i), k), exact, 1e-5 * exact + 1e-12) << "A" << i << " at " << t;
           }
           EXPECT_NEAR(At("B", k), 0.5, 1e-9);
         }
       }},
      {"random network",
       Case(random.reactions, random.concentrations, "TEND=10\nEPS=1.0E-7", "$OUTPUTCONTROL\nPRINTS=5\n" + random.more),
       [] {
         for (int k = 0; k <= 5; ++k) {
           double total = 0.0;
           for (int i = 1; i <= RunParameters.SpeciesCount; ++i) total += PrintTable(i, k);
           EXPECT_NEAR(total, 32 * 1.0e-3, 1e-10) << "print " << k;
         }
       }},
      {"water copied three times", CopiedWaterCase(3),
       [] {
         for (int copy = 1; copy <= 3; ++copy) {
           for (const char* species : {"H2", "H2O2", "e[-]", "OH", "O2"}) {
             const std::string name = WaterCopy(species, copy);
             EXPECT_REL(At(name, 10), WaterReference("water-gamma-steady", 100.0, species), 0.005) << name;
             EXPECT_REL(End(name), WaterReference("water-gamma-steady", 300.0, species), 0.005) << name;
           }
         }
       }},
  };
  for (const Row& c : rows) {
    Array2<double> tables[2];
    for (bool sparse : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (sparse ? ", sparse" : ", full"));
      MatrixKind kind(sparse);
      ASSERT_TRUE(Integrate(c.text)) << ErrorText;
      c.check();
      tables[sparse] = PrintTable;
    }
    ASSERT_EQ(tables[0].extent2(), tables[1].extent2());
    for (int k = tables[0].lbound2(); k <= tables[0].ubound2(); ++k) {
      for (int i = 1; i <= tables[0].ubound1(); ++i) {
        const double full = tables[0](i, k), sparse = tables[1](i, k);
        EXPECT_NEAR(sparse, full, 1e-4 * std::fabs(full) + 1e-13) << c.what << ": unknown " << i << ", print " << k;
      }
    }
  }
}

// Below the threshold nothing changes: the examples' reports are those of
// the full matrix, to the byte (the date and the CPU time aside).
TEST_F(IntegrationTest, ExampleReportsBelowTheThresholdAreThoseOfTheFullMatrix) {
  ASSERT_GT(IntegrationTuning.SparseMatrixThreshold, 100);
  for (const std::string example : {"water-gamma-steady", "water-electron-pulse", "isotope-decay-chain"}) {
    std::vector<std::string> reports[2];
    const std::filesystem::path casePath = dir_ / (example + ".slc");
    std::filesystem::copy_file(std::filesystem::path(SOLVARION_EXAMPLES) / (example + ".slc"), casePath);
    for (bool forcedFull : {false, true}) {
      std::optional<MatrixKind> kind;
      if (forcedFull) kind.emplace(false);
      BeginRun();
      const RunReport run = ExecuteRun({casePath.string(), std::nullopt, std::nullopt});
      ASSERT_EQ(run.end, RunEnd::Completed) << example << ": " << ErrorText;
      std::ifstream in(run.reportPath, std::ios::binary);
      for (std::string line; std::getline(in, line);)
        if (line.rfind(" DATE OF COMPUTATION", 0) != 0 && line.rfind(" CPU TIME FOR", 0) != 0)
          reports[forcedFull].push_back(line);
      CLEANUP();
    }
    EXPECT_GT(reports[0].size(), 50u) << example;
    EXPECT_EQ(reports[0], reports[1]) << example;
  }
}

}  // namespace
}  // namespace solvarion
