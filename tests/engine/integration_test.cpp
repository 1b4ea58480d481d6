// The integration of translated cases checked against analytic answers and
// published reference values: case file -> case reader -> integration.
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

namespace solvarion {
namespace {

// Counts the progress updates, and can ask for a stop after a number of them.
class StoppingProgress final : public ProgressPort {
 public:
  int updates = 0;
  int stopAfter = -1;
  bool hasWindow() const override { return true; }
  void open() override {}
  void hideWindow() override {}
  void close() override {}
  void putText(int, const std::string&) override {}
  void putInt(int, int) override {
    ++updates;
    if (stopAfter >= 0 && updates >= stopAfter) StopRequest = true;
  }
  void setEnabled(int, bool) override {}
};

class IntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTempDir("integration");
    SetMessagePort(std::make_shared<SilentMessagePort>('N'));
    progress_ = std::make_shared<StoppingProgress>();
    SetProgressPort(progress_);
    StopRequest = false;
    ProgressPercent = -1;
  }
  void TearDown() override {
    StopRequest = false;
    CH(OUTPUT).close();
    CH(INPUT).close();
    // Leave no case behind for the next test, whichever suite it belongs to.
    CLEANUP();
    INITGLOB();
    ErrorText.clear();
    ErrorLine.clear();
    SetMessagePort(nullptr);
    SetProgressPort(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& content) {
    return testing::WriteInto(dir_, name, content);
  }

  // The run up to and including the integration, as the run driver does it.
  // False when a stage left a message (or took the error exit).
  bool Integrate(const std::string& caseText) {
    const std::string path = Write("case.slc", caseText);
    EXPECT_TRUE(CH(OUTPUT).open((dir_ / "case.res").string(), false));
    try {
      if (!TranslateCase(path)) return false;
      if (stopAtStart_) StopRequest = true;  // the Stop button, pressed as the integration starts
      INTEGRAT();
    } catch (const EngineErrorExit&) {
      exitTaken_ = true;
    }
    CH(INPUT).close();
    CH(OUTPUT).close();
    return !ErrorSet();
  }

  static int Unknown(const std::string& name) {
    for (int i = 1; i <= RunParameters.UnknownCount; ++i)
      if (Trim(SpeciesNames(i)) == name) return i;
    ADD_FAILURE() << "no unknown " << name;
    return 1;
  }
  // Value of NAME at print K.
  static double At(const std::string& name, int k) { return PrintTable(Unknown(name), k); }
  static double End(const std::string& name) { return FinalState.Values(Unknown(name)); }

  bool stopAtStart_ = false;

  std::vector<std::string> Report() const {
    std::ifstream in(dir_ / "case.res");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path dir_;
  std::shared_ptr<StoppingProgress> progress_;
  bool exitTaken_ = false;
};

// A case with the given reaction lines and further blocks.
std::string Case(const std::string& reactions, const std::string& concentrations, const std::string& integration,
                 const std::string& more = "") {
  return "$CHEMICAL\n" + reactions + "\n$CONCENTRATIONS\n" + concentrations + "\n$INTEGRATION\n" + integration +
         "\n" + more + "$ENDDATA\n";
}

#define EXPECT_REL(actual, expected, tol)                                    \
  EXPECT_NEAR((actual), (expected), (tol) * std::fabs(double(expected)))    \
      << "relative tolerance " << (tol)

// ---- Mass action against closed forms ----

TEST_F(IntegrationTest, FirstOrderDecayFollowsTheExponential) {
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=8\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=8\n")))
      << ErrorText;
  for (int k = 0; k <= 8; ++k) {
    const double t = k;
    EXPECT_DOUBLE_EQ(PrintTable(0, k), t);
    EXPECT_REL(At("A", k), std::exp(-0.5 * t), 1e-5);
    EXPECT_NEAR(At("B", k), 1.0 - std::exp(-0.5 * t), 1e-7);
  }
}

TEST_F(IntegrationTest, SecondOrderReactionsFollowTheirClosedForms) {
  // 2A -> C: d[A]/dt = -2k[A]^2, so [A] = A0 / (1 + 2 k A0 t).
  ASSERT_TRUE(Integrate(Case("RE1: 2*A = C; A=3.0", "CON(A)=0.1", "TEND=10\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=5\n")))
      << ErrorText;
  for (int k = 0; k <= 5; ++k) {
    const double t = 2.0 * k;
    const double a = 0.1 / (1.0 + 2.0 * 3.0 * 0.1 * t);
    EXPECT_REL(At("A", k), a, 1e-5);
    EXPECT_REL(At("C", k) + 1e-300, (0.1 - a) / 2.0 + 1e-300, 1e-5);
  }
  // A + B -> C with A0 != B0: A = d A0 / (B0 exp(d k t) - A0), d = B0 - A0.
  ASSERT_TRUE(Integrate(Case("RE1: A + B = C; A=20.0", "CON(A)=0.01\nCON(B)=0.03", "TEND=5\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=5\n")))
      << ErrorText;
  for (int k = 0; k <= 5; ++k) {
    const double t = k, d = 0.02;
    const double a = d * 0.01 / (0.03 * std::exp(d * 20.0 * t) - 0.01);
    EXPECT_REL(At("A", k), a, 1e-5);
    EXPECT_REL(At("B", k), a + d, 1e-6);
    EXPECT_NEAR(At("C", k), 0.01 - a, 1e-9);
  }
}

TEST_F(IntegrationTest, ReversiblePairReachesItsEquilibrium) {
  // A <=> B: A = Aeq + (A0 - Aeq) exp(-(k1 + k2) t), Aeq = A0 k2 / (k1 + k2).
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=2.0\nRE2: B = A; A=0.5", "CON(A)=1.0", "TEND=10\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=10\n")))
      << ErrorText;
  const double aeq = 0.5 / 2.5;
  for (int k = 0; k <= 10; ++k) EXPECT_REL(At("A", k), aeq + (1.0 - aeq) * std::exp(-2.5 * k), 1e-5);
  EXPECT_REL(At("B", 10) / At("A", 10), 2.0 / 0.5, 1e-6);
}

TEST_F(IntegrationTest, RobertsonReachesItsReferenceEndPoint) {
  // The stiff test problem of Robertson (1966); reference values at t = 40
  // from the test set of Hairer and Wanner.
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.04\nRE2: B + C = A + C; A=1.0E4\nRE3: 2*B = B + C; A=3.0E7",
                             "CON(A)=1.0", "TEND=40\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=1\n")))
      << ErrorText;
  EXPECT_REL(At("A", 1), 0.7158270687193941, 1e-5);
  EXPECT_REL(At("B", 1), 9.185534764529530e-06, 1e-4);
  EXPECT_REL(At("C", 1), 0.2841637457458413, 1e-5);
}

TEST_F(IntegrationTest, AValueBeyondTheOverflowLimitEndsTheRun) {
  // A = 2A grows as exp(1000 t) and passes 1E100 near t = 0.23, wherever
  // the growing unknown stands among the others.
  for (const char* reactions : {"RE1: A = 2*A; A=1000\nRE2: B = C; A=1", "RE1: B = C; A=1\nRE2: A = 2*A; A=1000",
                                "RE1: B = C; A=1\nRE2: C = D; A=1\nRE3: A = 2*A; A=1000"}) {
    EXPECT_FALSE(Integrate(Case(reactions, "CON(A)=1.0\nCON(B)=1.0", "TEND=1\nEPS=1.0E-6", "$MISCELLANEOUS\nUNBAL\n")))
        << reactions;
    EXPECT_EQ(ErrorText, "OVERFLOW IN ODE SYSTEM") << reactions;
  }
}

// F's sums against the terms added one by one in their order, bit for bit:
// coefficients 1, -1, 2, -2, first- and second-order terms, reactant pairs
// shared by several reactions, more unknowns than one group of sums, signed
// zeros and a negative value among the concentrations, with and without the
// pulse yields written first; a network whose reactions have many products
// (their terms share one product each) and chains (two terms a reaction), one
// of first-order reactions only.
TEST_F(IntegrationTest, DerivativesAreTheTermsAddedInTheirOrderBitForBit) {
  const std::string networks[] = {
      "RE1: A + B = C + D + E; A=3.1E9\nRE2: 2*A = D + F + G; A=5.3E9\nRE3: A + B = D + E + H; A=1.7E8\n"
      "RE4: C = A + B + I; A=0.37\nRE5: 2*E = F + 2*G + H; A=2.9E3\nRE6: G + H = 2*A + E + I; A=7.7E7\n"
      "RE7: D = 2*H + E + B; A=11.0\nRE8: F + C = B + G + I; A=1.3E5\nRE9: B = H + I + C; A=0.031\n"
      "RE10: E + A = I + F + D; A=4.4E9\nRE11: I = E + A; A=1.9E2\n",
      "RE1: A = B; A=3.0\nRE2: B = C; A=0.5\nRE3: C = D; A=7.0\nRE4: D = E; A=0.25\nRE5: E = F; A=1.0E3\n"
      "RE6: F = G; A=2.0\nRE7: G = H; A=0.125\nRE8: H = I; A=9.0\nRE9: 2*I = A; A=4.0E5\n",
      "RE1: A = B; A=3.0\nRE2: B = C; A=0.5\nRE3: C = D; A=7.0\nRE4: D = E; A=0.25\nRE5: E = F; A=1.0E3\n"
      "RE6: F = G; A=2.0\nRE7: G = H; A=0.125\nRE8: H = I; A=9.0\nRE9: I = A; A=4.0E5\n",
  };
  for (const std::string& reactions : networks) {
    ASSERT_TRUE(Integrate(Case(reactions, "CON(A)=1.0E-3\nCON(B)=2.0E-3", "TEND=2.0E-6",
                               "$MISCELLANEOUS\nUNBAL\n$IRRADIATION\nG(A)=2.7\nG(E)=0.6\nRADTIME=1.0E-6\nTOTALDOSE=1\n")))
        << ErrorText;
    const int n = RunParameters.UnknownCount;
    ASSERT_GE(n, 9);
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 1.0e-3 / (i + 1.7) * (i % 3 == 0 ? 1.0 : 0.37);
    y[2] = 0.0;
    y[4] = -0.0;
    y[6] = -2.5e-12;
    for (const bool beam : {false, true}) {
      RunParameters.BeamOn = beam;
      std::vector<double> ydot(static_cast<std::size_t>(n), 99.0);
      F(n, 0.0, y.data(), ydot.data());
      // The reference: the yields (F with every concentration zero, where
      // the terms add only zeros), then each term of ReactionTerms in order.
      std::vector<double> expected(static_cast<std::size_t>(n), 0.0), none(static_cast<std::size_t>(n), 0.0);
      F(n, 0.0, none.data(), expected.data());
      for (int j = 1; j <= RunParameters.GValueLineCount; ++j)
        EXPECT_EQ(expected[static_cast<std::size_t>(GValueSpecies(j) - 1)] > 0.0, beam) << "yield line " << j;
      for (int t = 1; t <= RunParameters.ReactionTermCount; ++t) {
        const ReactionTerm& e = ReactionTerms(t);
        const double g = e.Coefficient * RateConstants(e.Reaction);
        const double y2 = e.Reactant2 > 0 ? y[static_cast<std::size_t>(e.Reactant2 - 1)] : 1.0;
        expected[static_cast<std::size_t>(e.Species - 1)] += g * y[static_cast<std::size_t>(e.Reactant1 - 1)] * y2;
      }
      for (int i = 0; i < n; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ydot[static_cast<std::size_t>(i)]),
                  std::bit_cast<std::uint64_t>(expected[static_cast<std::size_t>(i)]))
            << reactions.substr(0, 20) << ", unknown " << i + 1 << (beam ? " with yields: " : ": ")
            << ydot[static_cast<std::size_t>(i)] << " vs " << expected[static_cast<std::size_t>(i)];
      }
    }
  }
}

TEST_F(IntegrationTest, JacobianOfASecondOrderReactionIsMinusFourKA) {
  ASSERT_TRUE(Integrate(Case("RE1: 2*A = C; A=3.0", "CON(A)=0.1", "TEND=1")) ) << ErrorText;
  std::vector<double> y = {0.2, 0.0}, ydot(2, 0.0), pd(4, 0.0);
  F(2, 0.0, y.data(), ydot.data());
  EXPECT_DOUBLE_EQ(ydot[0], -2.0 * 3.0 * 0.04);
  EXPECT_DOUBLE_EQ(ydot[1], 3.0 * 0.04);
  JAC(2, 0.0, y.data(), 0, 0, pd.data(), 2);
  EXPECT_DOUBLE_EQ(pd[0], -4.0 * 3.0 * 0.2);  // d(A')/dA
  EXPECT_DOUBLE_EQ(pd[1], 2.0 * 3.0 * 0.2);   // d(C')/dA
  EXPECT_EQ(pd[2], 0.0);
  EXPECT_EQ(pd[3], 0.0);
}

// ---- Rate laws: refreshable parameters, symbols, tables, exchange ----

TEST_F(IntegrationTest, RefreshableRateConstantWithSymbolicConstants) {
  // k = K0 t, so A = A0 exp(-K0 t^2 / 2).
  ASSERT_TRUE(Integrate("$SYMBOLIC\n#A0=2.0\n#K0=0.1\n$REFRESH\n<K=K0*TIME\n" +
                        Case("RE1: A = B; A=<K", "CON(A)=#A0", "TEND=4\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=4\n")))
      << ErrorText;
  for (int k = 0; k <= 4; ++k) EXPECT_REL(At("A", k), 2.0 * std::exp(-0.05 * k * k), 1e-5);
  EXPECT_REL(RateConstants(1), 0.4, 1e-12);  // the last F call was at TEND
}

TEST_F(IntegrationTest, RateConstantTableAtConstantAndRampedTemperature) {
  // A straight-line table k = 0.01 (T - 280): at TEMP=305 k = 0.25.
  const std::string rateTable = "TABLE TEMP RE1\n290 0.1\n300 0.2\n310 0.3\n";
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=TABLE", "CON(A)=1.0", "TEND=4\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=4\n$TABULAR\n" + rateTable + "$MISCELLANEOUS\nTEMP=305\n")))
      << ErrorText;
  for (int k = 0; k <= 4; ++k) EXPECT_REL(At("A", k), std::exp(-0.25 * k), 1e-5);
  // With T = 290 + t from a time-temperature table: k = 0.1 + 0.01 t,
  // A = exp(-(0.1 t + 0.005 t^2)).
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=TABLE", "CON(A)=1.0", "TEND=20\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=4\n$TABULAR\nTABLE TIME TEMP\n0 290\n10 300\n20 310\n" + rateTable +
                                 "$MISCELLANEOUS\nTABLETIMETEMP\n")))
      << ErrorText;
  for (int k = 0; k <= 4; ++k) {
    const double t = 5.0 * k;
    EXPECT_REL(At("A", k), std::exp(-(0.1 * t + 0.005 * t * t)), 1e-5);
  }
}

TEST_F(IntegrationTest, RateConstantsFollowTheTemperatureAndTheParametersFromCallToCall) {
  // Arrhenius, a rate table (the straight line k = 0.01 (T - 280)) and a
  // refreshable parameter k = 0.5 t: each F call must see the temperature and
  // time of that call, whatever an earlier call computed.
  ASSERT_TRUE(Integrate("$REFRESH\n<K=0.5*TIME\n" +
                        Case("RE1: A = B; A=10, EA=2.0E4\nRE2: B = C; A=<K\nRE3: C = D; A=TABLE", "CON(A)=1.0",
                             "TEND=1\nEPS=1.0E-6",
                             "$TABULAR\nTABLE TEMP RE3\n290 0.1\n300 0.2\n310 0.3\n320 0.4\n400 1.2\n"
                             "$MISCELLANEOUS\nTEMP=300\n")))
      << ErrorText;
  const double r = RunParameters.R;
  std::vector<double> y = {1.0, 2.0, 3.0, 0.0}, ydot(4);
  struct Call {
    double temp, time;
  };
  for (const Call c : {Call{300, 1}, Call{300, 2}, Call{350, 2}, Call{350, 3}, Call{300, 3}, Call{310, 0}}) {
    RunParameters.TEMP = c.temp;
    F(4, c.time, y.data(), ydot.data());
    const double k1 = 10.0 * std::exp(-2.0e4 / (r * c.temp)), k2 = 0.5 * c.time, k3 = 0.01 * (c.temp - 280.0);
    EXPECT_REL(RateConstants(1), k1, 1e-14) << c.temp;
    EXPECT_EQ(RateConstants(2), k2) << c.time;
    EXPECT_REL(RateConstants(3), k3, 1e-12) << c.temp;
    EXPECT_REL(ydot[Unknown("B") - 1] + 1e-300, k1 * 1.0 - k2 * 2.0 + 1e-300, 1e-12) << c.temp << " " << c.time;
    EXPECT_REL(ydot[Unknown("D") - 1], k3 * 3.0, 1e-12) << c.temp;
  }
}

TEST_F(IntegrationTest, ExchangeEquationsWithEveryJacobianType) {
  for (int jt : {1, 2, 3}) {
    ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.1", "CON(A)=1.0\nCON(X)=1.0",
                               "TEND=5\nEPS=1.0E-8\nJT=" + std::to_string(jt),
                               "$OUTPUTCONTROL\nPRINTS=5\n$EXCHANGE\nD(X)/DT=-0.3*X+0.1*A\n")))
        << "JT=" << jt << ": " << ErrorText;
    // X' = -0.3 X + 0.1 exp(-0.1 t): X = (1 - 0.5) exp(-0.3 t) + 0.5 exp(-0.1 t).
    for (int k = 0; k <= 5; ++k)
      EXPECT_REL(At("X", k), 0.5 * std::exp(-0.3 * k) + 0.5 * std::exp(-0.1 * k), 1e-5) << "JT=" << jt;
  }
  // The exchange rows of the Jacobian by difference quotients; none under JT 3.
  std::vector<double> y = {0.5, 0.0, 2.0}, ydot(3), pd(9, 0.0);
  const int x = Unknown("X"), a = Unknown("A");
  RunParameters.JT = 1;
  RunParameters.ExchangeDependencyPending = true;
  F(3, 0.0, y.data(), ydot.data());
  EXPECT_REL(ydot[x - 1], -0.3 * 2.0 + 0.1 * 0.5, 1e-12);
  JAC(3, 0.0, y.data(), 0, 0, pd.data(), 3);
  EXPECT_REL(pd[(x - 1) + 3 * (x - 1)], -0.3, 1e-6);
  EXPECT_REL(pd[(x - 1) + 3 * (a - 1)], 0.1, 1e-6);
  EXPECT_TRUE(ExchangeDependency(1, x));
  EXPECT_FALSE(ExchangeDependency(1, Unknown("B")));
  RunParameters.JT = 3;
  std::fill(pd.begin(), pd.end(), 0.0);
  JAC(3, 0.0, y.data(), 0, 0, pd.data(), 3);
  EXPECT_EQ(pd[(x - 1) + 3 * (x - 1)], 0.0);
  EXPECT_EQ(pd[(x - 1) + 3 * (a - 1)], 0.0);
}

TEST_F(IntegrationTest, YieldAndConversionFactorFromRefreshableParameters) {
  // Source = GX x CV x dose / RADTIME = 2 x 0.5 x 3 / 1 during the one pulse.
  ASSERT_TRUE(Integrate("$REFRESH\n<GX=2.0\n<CV=0.5\n" +
                        Case("RE1: X = P; A=0.0", "", "TEND=2\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=2\nRADPRS=1\n$IRRADIATION\nG(X)=<GX\nRADTIME=1\nTOTALDOSE=3\n"
                             "$MISCELLANEOUS\nCONVERT=<CV\n")))
      << ErrorText;
  EXPECT_NEAR(At("X", 1), 3.0, 1e-9);
  EXPECT_NEAR(At("X", 2), 3.0, 1e-9);
  EXPECT_EQ(RunParameters.CONVERT, 0.5);
}

TEST_F(IntegrationTest, IsotopeDoseRateFollowsTheDecay) {
  // Co60 decays with K = 0.1 and gives gamma dose rate 2 at time zero:
  // X' = 3 x CONVERT x 2 exp(-0.1 t), so X = 60 CONVERT (1 - exp(-0.1 t)),
  // with no irradiation pulse at all.
  ASSERT_TRUE(Integrate(Case("RE1: X = P; A=0.0", "", "TEND=10\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=2\n$ISOTOPES\nNR1: Co60 = Ni60; K=0.1, DG=2.0\n"
                             "ACTIVITY(Co60)=1.0\nGG(X)=3.0\n$MISCELLANEOUS\nCONVERT=1.0\n")))
      << ErrorText;
  EXPECT_TRUE(RunParameters.IsotopesPresent);
  for (int k = 1; k <= 2; ++k) EXPECT_REL(At("X", k), 60.0 * (1.0 - std::exp(-0.1 * 5.0 * k)), 1e-5);
}

// ---- Primary yields and the pulse train ----

TEST_F(IntegrationTest, ConstantSourceDuringAPulseAndDecayAfterIt) {
  // Source S = G x CONVERT x dose / RADTIME = 2 during [0, 1]; X -> P with k:
  // X = S/k (1 - exp(-k t)) in the pulse, then X(1) exp(-k (t - 1)).
  ASSERT_TRUE(Integrate(Case("RE1: X = P; A=0.5", "", "TEND=5\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=5\nRADPRS=1\n$IRRADIATION\nG(X)=2.0\nRADTIME=1\nTOTALDOSE=1\n"
                             "$MISCELLANEOUS\nCONVERT=1.0\n")))
      << ErrorText;
  const double k = 0.5, s = 2.0, x1 = s / k * (1.0 - std::exp(-k));
  EXPECT_DOUBLE_EQ(PrintTable(0, 1), 1.0);
  EXPECT_REL(At("X", 1), x1, 1e-5);
  for (int j = 2; j <= 5; ++j) {
    EXPECT_DOUBLE_EQ(PrintTable(0, j), double(j));
    EXPECT_REL(At("X", j), x1 * std::exp(-k * (j - 1)), 1e-5);
  }
  EXPECT_FALSE(RunParameters.BeamOn);
}

TEST_F(IntegrationTest, PulseTrainDeliversTheTotalDose) {
  // Without losses the product counts the whole dose: G x CONVERT x TOTALDOSE,
  // and between pulses nothing is produced.
  ASSERT_TRUE(Integrate(Case("RE1: X = P; A=0.0", "", "TEND=13\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=5\nRADPRS=3\n$IRRADIATION\nG(X)=2.0\nNRR=3\nRADTIME=0.5\n"
                             "TTRAIN=3\nTOTALDOSE=6\n$MISCELLANEOUS\nCONVERT=1.0\n")))
      << ErrorText;
  // Print times 1, 2, 3, 8, 13; pulses [0, 0.5], [1.25, 1.75], [2.5, 3].
  const double expectedTimes[] = {0, 1, 2, 3, 8, 13};
  const double expectedX[] = {0, 4, 8, 12, 12, 12};
  for (int k = 0; k <= 5; ++k) {
    EXPECT_DOUBLE_EQ(PrintTable(0, k), expectedTimes[k]);
    EXPECT_NEAR(At("X", k), expectedX[k], 1e-6) << "print " << k;
  }
}

TEST_F(IntegrationTest, SegmentsOfThePulseTrain) {
  INITGLOB();
  RunParameters.TEND = 13;
  RunParameters.NRR = 3;
  RunParameters.RADTIME = 0.5;
  RunParameters.TTRAIN = 3;
  auto segments = IntegrationSegments();
  const double ends[] = {0.5, 1.25, 1.75, 2.5, 3.0, 13};
  ASSERT_EQ(segments.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    EXPECT_DOUBLE_EQ(segments[k].TOUT, ends[k]);
    EXPECT_EQ(segments[k].BeamOn, k % 2 == 0);
  }
  RunParameters.TEND = 3;  // the last pulse ends at TEND: no beam-off segment after it
  EXPECT_EQ(IntegrationSegments().size(), 5u);
  RunParameters.NRR = 0;  // no pulses: one beam-off segment, whatever TTRAIN says
  RunParameters.RADTIME = 0;
  segments = IntegrationSegments();
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0].TOUT, 3.0);
  EXPECT_FALSE(segments[0].BeamOn);
}

TEST_F(IntegrationTest, SegmentsOnlyRoundingStepsLongAreCountedAsDone) {
  // Back-to-back pulses leave beam-off segments of a few rounding steps (the
  // gap 0.9 - 3 x 0.3 is 1.1E-16), and a train starting at 0.3 ends within
  // rounding of TEND: the solver would refuse both as illegal input.
  struct Schedule {
    const char* integration;
    const char* output;
    const char* irradiation;
  };
  const Schedule schedules[] = {
      {"TEND=0.9", "PRINTS=1\nRADPRS=1\n", "NRR=3\nRADTIME=0.3\nTTRAIN=0.9\nTOTALDOSE=0.9\n"},
      {"TSTART=0.3\nTEND=0.9", "PRINTS=2\nRADPRS=1\n", "NRR=1\nRADTIME=0.6\nTTRAIN=0.6\nTOTALDOSE=0.6\n"},
  };
  for (const Schedule& s : schedules) {
    ASSERT_TRUE(Integrate(Case("RE1: X = P; A=0.0", "", std::string(s.integration) + "\nEPS=1.0E-8",
                               "$OUTPUTCONTROL\n" + std::string(s.output) + "$IRRADIATION\nG(X)=1.0\n" +
                                   std::string(s.irradiation) + "$MISCELLANEOUS\nCONVERT=1.0\n")))
        << s.irradiation << ": " << ErrorText;
    EXPECT_NEAR(At("X", RunParameters.PRINTS), RunParameters.TOTALDOSE, 1e-9) << s.irradiation;
    EXPECT_DOUBLE_EQ(PrintTable(0, RunParameters.PRINTS), 0.9);
    EXPECT_NEAR(FinalState.Time, 0.9, 1e-15);
  }
}

// ---- Temperature ----

TEST_F(IntegrationTest, ArrheniusRateAlongATemperatureRamp) {
  // T(t) = 300 + t (a straight line through the table rows), k = A exp(-EA/RT):
  // ln A(t) = -integral of k, done here by Simpson's rule.
  const double a = 10.0, ea = 2.0e4, r = 8.314472;
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=10, EA=2.0E4", "CON(A)=1.0", "TEND=100\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=4\n$TABULAR\nTABLE TIME TEMP\n0 300\n50 350\n100 400\n"
                             "$MISCELLANEOUS\nTABLETIMETEMP\n")))
      << ErrorText;
  EXPECT_EQ(TimeTempTables.Temp().N, 3);
  EXPECT_NEAR(TableTemperature(25.0), 325.0, 1e-9);
  auto k = [&](double t) { return a * std::exp(-ea / (r * (300.0 + t))); };
  for (int j = 1; j <= 4; ++j) {
    const double t = 25.0 * j;
    const int n = 2000;
    double sum = k(0) + k(t);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * k(t * i / n);
    EXPECT_REL(At("A", j), std::exp(-sum * t / (3.0 * n)), 1e-5);
  }
  EXPECT_NEAR(FinalState.Temperature, 400.0, 1e-9);
}

TEST_F(IntegrationTest, TemperatureExponentAndNonPositiveActivationEnergy) {
  // k = A T^B; an activation energy of 0 or below adds no exponential factor.
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.002, B=1.0, EA=-5000\nRE2: C = D; A=0.3, EA=0", "CON(A)=1.0\nCON(C)=1.0",
                             "TEND=2\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=2\n$MISCELLANEOUS\nTEMP=250\n")))
      << ErrorText;
  for (int k = 0; k <= 2; ++k) {
    EXPECT_REL(At("A", k), std::exp(-0.002 * 250.0 * k), 1e-5);
    EXPECT_REL(At("C", k), std::exp(-0.3 * k), 1e-5);
  }
}

TEST_F(IntegrationTest, TemperatureTableAndConstantTemperature) {
  // Option off: TEMP 0 becomes 298.15, other values stay.
  INITGLOB();
  TABTTEMP();
  EXPECT_EQ(RunParameters.TEMP, 298.15);
  RunParameters.TEMP = -5.0;
  TABTTEMP();
  EXPECT_EQ(RunParameters.TEMP, -5.0);

  struct Bad {
    std::string table;
    double tstart, tend;
    std::string message, line;
  };
  const Bad cases[] = {
      {"TABLE TEMP RE1\n300 1\n", 0, 200, "TABLE ERROR: TABLE TIME TEMP HEADER NOT FOUND", ""},
      {"TABLE TIME TEMP\n0 290\nTABLE TEMP RE1\n", 0, 200, "TABLE ERROR: THERE MUST BE AT LEAST 2 RECORDS", ""},
      {"TABLE TIME TEMP\n0 290\n100 300\n100 320\n", 0, 100, "TABLE ERROR: TIME MUST BE INCREASING:", "100 320"},
      {"TABLE TIME TEMP\n0 290\n100 warm\n", 0, 100, "TABLE ERROR: BAD RECORD:", "100 warm"},
      {"TABLE TIME TEMP\n0 290\n100 300\n200 320\n", 0, 250, "TABLE ERROR: TABLE TIME TEMP HAS INCOMPLETE TIME RANGE", ""},
      {"TABLE TIME TEMP\n0 290\n100 300\n200 320\n", -10, 200, "TABLE ERROR: TABLE TIME TEMP HAS INCOMPLETE TIME RANGE", ""},
      {"TABLE TIME TEMP\n0 290\n200 320\ntable time temp\n0 1\n200 2\n", 0, 200, "TABLE ERROR: DUPLICATE TIME TEMP TABLE",
       "table time temp"},
  };
  for (const Bad& c : cases) {
    INITGLOB();
    std::vector<std::string> lines;
    std::istringstream in(c.table);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    TableLines.allocate(static_cast<int>(lines.size()));
    for (int i = 1; i <= TableLines.size(); ++i) TableLines(i) = lines[i - 1];
    RunParameters.TableLineCount = TableLines.size();
    RunParameters.TABLETIMETEMP = true;
    RunParameters.TSTART = c.tstart;
    RunParameters.TEND = c.tend;
    ErrorText.clear();
    ErrorLine = "as before";
    TABTTEMP();
    EXPECT_EQ(Trim(ErrorText), c.message) << c.table;
    EXPECT_EQ(Trim(ErrorLine), c.line.empty() ? "as before" : c.line) << c.table;
  }
  TableLines.release();
  ErrorText.clear();
  ErrorLine.clear();
}

TEST_F(IntegrationTest, SecondTemperatureColumnAndItsSpline) {
  INITGLOB();
  TableLines.allocate(4);
  TableLines(1) = "Table Time Temp Temp2";
  TableLines(2) = "0, 290, 10";
  TableLines(3) = "100 300 20 extra";
  TableLines(4) = "200 320 30";
  RunParameters.TableLineCount = 4;
  RunParameters.TABLETIMETEMP = true;
  RunParameters.TEND = 200;
  ErrorText.clear();
  TABTTEMP();
  ASSERT_FALSE(ErrorSet()) << ErrorText;
  ASSERT_EQ(TimeTempTables(1).N, 3);  // TEMP2 first
  ASSERT_EQ(TimeTempTables(2).N, 3);
  EXPECT_NEAR(TableTemperature(100.0), 300.0, 1e-9);
  SplineCursor cursor;
  const SplineTable& temp = TimeTempTables(2);
  const SplineTable& temp2 = TimeTempTables(1);
  EXPECT_NEAR(SEVAL(temp.N, 150.0, temp.X, temp2.Y, temp2.B, temp2.C, temp2.D, cursor), 25.0, 1e-9);
  TableLines.release();
  INITGLOB();
}

TEST_F(IntegrationTest, HeatBalanceStartsOnTheTableTemperature) {
  // With equal heat capacities c the total H = c A0 stays constant and
  // dT/dt = k A Q / H, so T = T0 + Q/c (1 - A/A0); T0 is the table's value at
  // TSTART (the table's own curve is not followed once the heat balance runs).
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.2, Q=50", "CON(A)=2.0", "TSTART=0\nTEND=10\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=2\n$TABULAR\nTABLE TIME TEMP\n0 350\n20 370\n"
                             "$MISCELLANEOUS\nTABLETIMETEMP\nHCV(A)=4.0\nHCV(B)=4.0\n")))
      << ErrorText;
  ASSERT_EQ(RunParameters.UnknownCount, 3);
  EXPECT_DOUBLE_EQ(At("TEMP", 0), 350.0);
  for (int k = 1; k <= 2; ++k) {
    const double a = 2.0 * std::exp(-0.2 * 5.0 * k);
    EXPECT_REL(At("A", k), a, 1e-5);
    EXPECT_NEAR(At("TEMP", k), 350.0 + 50.0 / 4.0 * (1.0 - a / 2.0), 1e-5);
  }
  EXPECT_DOUBLE_EQ(FinalState.Temperature, FinalState.Values(3));
}

TEST_F(IntegrationTest, TemperatureUnknownInThePrintLists) {
  const std::string heat = "RE1: A = B; A=0.2, Q=50";
  const std::string misc = "$MISCELLANEOUS\nHCV(A)=4.0\nHCV(B)=4.0\nTEMP=300\n";
  ASSERT_TRUE(Integrate(Case(heat, "CON(A)=2.0", "TEND=1", "$OUTPUTCONTROL\nPRINTS=1\nDERIVATIVE(TEMP)\n" + misc)))
      << ErrorText;
  // dT/dt = k A Q / (c (A + B)) at the start: 0.2 x 2 x 50 / 8.
  EXPECT_REL(DerivativeTable(1, 0), 2.5, 1e-12);
  EXPECT_FALSE(Integrate(Case(heat, "CON(A)=2.0", "TEND=1", misc + "MAXCON(TEMP)\n")));
  EXPECT_EQ(Trim(ErrorText), "UNKNOWN OR MISSING SPECIES IN MAXCON COMMAND:");
}

TEST_F(IntegrationTest, WithoutUnknownsOnlyTheTimeAxesAreFilled) {
  ASSERT_TRUE(Integrate("$INTEGRATION\nTEND=10\n$OUTPUTCONTROL\nPRINTS=2\n$GRAPHICS\nMAXPLOTSTEPS=4\n$ENDDATA\n"))
      << ErrorText;
  EXPECT_EQ(RunParameters.UnknownCount, 0);
  EXPECT_DOUBLE_EQ(PrintTable(0, 1), 5.0);
  EXPECT_DOUBLE_EQ(PrintTable(0, 2), 10.0);
  ASSERT_EQ(RunParameters.PlotStepCount, 4);
  EXPECT_DOUBLE_EQ(PlotStepStore(3, 0), 7.5);
  EXPECT_EQ(RunParameters.SimulationTime, -1.0);
}

TEST_F(IntegrationTest, ZeroHeatCapacityStopsTheRun) {
  EXPECT_FALSE(Integrate(Case("RE1: A = B; A=0.2, Q=50", "CON(A)=2.0", "TEND=10")));
  EXPECT_EQ(Trim(ErrorText), "HEAT PRODUCTION BUT ZERO HEAT CAPACITY");
}

// ---- Stores, monitor, stop request, statistics ----

TEST_F(IntegrationTest, FinalStateHoldsTheEndWithoutPrints) {
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=4\nEPS=1.0E-8")) ) << ErrorText;
  EXPECT_EQ(PrintTable.ubound2(), 0);  // only the start column
  EXPECT_EQ(At("A", 0), 1.0);
  ASSERT_TRUE(FinalState.Valid);
  EXPECT_DOUBLE_EQ(FinalState.Time, 4.0);
  EXPECT_REL(End("A"), std::exp(-2.0), 1e-5);
  EXPECT_DOUBLE_EQ(FinalState.Temperature, 298.15);
  // Plot rows: at most one per interval, the last at TEND.
  EXPECT_GT(RunParameters.PlotStepCount, 0);
  EXPECT_LE(RunParameters.PlotStepCount, RunParameters.MAXPLOTSTEPS);
  EXPECT_DOUBLE_EQ(PlotStepStore(RunParameters.PlotStepCount, 0), 4.0);
  EXPECT_EQ(RunParameters.SimulationTime, -1.0);
}

TEST_F(IntegrationTest, PlotRowsAreThinnedToMaxPlotSteps) {
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=4\nEPS=1.0E-10\nHMAX=0.001", "$GRAPHICS\nMAXPLOTSTEPS=10\n")))
      << ErrorText;
  ASSERT_EQ(RunParameters.PlotStepCount, 10);
  for (int r = 1; r <= 10; ++r) {
    const double t = PlotStepStore(r, 0);
    EXPECT_GE(t, 0.4 * r - 1e-12);
    EXPECT_LT(t, 0.4 * r + 0.0011);
    EXPECT_REL(PlotStepStore(r, 1), std::exp(-0.5 * t), 1e-7);
  }
}

TEST_F(IntegrationTest, NegativeMonitorSeesTheFinalState) {
  // X falls linearly through zero; its most negative value is the one at TEND.
  ASSERT_TRUE(Integrate(Case("RE1: X = Y; A=0.0", "CON(X)=0.5", "TEND=1\nEPS=1.0E-8",
                             "$EXCHANGE\nD(X)/DT=-1\n$MISCELLANEOUS\nNEGTEST\n")))
      << ErrorText;
  EXPECT_NEAR(RunParameters.NegativeMinimum, -0.5, 1e-9);
  EXPECT_DOUBLE_EQ(RunParameters.NegativeMinimumTime, 1.0);
  EXPECT_EQ(RunParameters.NegativeMinimumSpecies, 1);
  EXPECT_NEAR(NegativeMinima.Value(1), -0.5, 1e-9);
  EXPECT_EQ(NegativeMinima.Value(2), 0.0);
}

TEST_F(IntegrationTest, StopRequestEndsTheRunWithTheTimeReached) {
  for (int prints : {0, 3}) {
    StopRequest = false;
    stopAtStart_ = true;  // pressed before the first step ends
    EXPECT_FALSE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=100\nEPS=1.0E-8",
                                "$OUTPUTCONTROL\nPRINTS=" + std::to_string(prints) + "\n")));
    EXPECT_EQ(Trim(ErrorText), "Calculation stopped by user");
    EXPECT_GT(RunParameters.SimulationTime, 0.0);
    EXPECT_LT(RunParameters.SimulationTime, 1.0);
    EXPECT_FALSE(FinalState.Valid);
  }
  // Pressed while the bar moves: the run ends after the step in progress.
  stopAtStart_ = false;
  StopRequest = false;
  progress_->stopAfter = 3;
  EXPECT_FALSE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=100\nEPS=1.0E-8\nHMAX=0.5")));
  EXPECT_EQ(Trim(ErrorText), "Calculation stopped by user");
  EXPECT_GT(RunParameters.SimulationTime, 1.0);
  EXPECT_LT(RunParameters.SimulationTime, 100.0);
}

TEST_F(IntegrationTest, FailureOfTheSolverIsReportedWithItsReason) {
  // A tolerance far below the machine's precision: the solver refuses to start.
  EXPECT_FALSE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1000", "TEND=100\nEPS=1.0E-20")));
  EXPECT_EQ(Trim(ErrorText), "INTEGRATION FAILURE  -3: ILLEGAL INPUT");
  EXPECT_EQ(RunParameters.SimulationTime, 0.0);
}

TEST_F(IntegrationTest, PrintListsMustNameUnknowns) {
  struct Bad {
    std::string more, message, line;
  };
  const Bad cases[] = {
      {"$OUTPUTCONTROL\nPRINTONLY(A,Q)\n", "UNKNOWN OR MISSING SPECIES IN PRINTONLY COMMAND:", "Q"},
      {"$OUTPUTCONTROL\nDERIVATIVE(TEMP)\n", "UNKNOWN OR MISSING SPECIES IN DERIVATIVE COMMAND:", "TEMP"},
      {"$MISCELLANEOUS\nMAXCON(a)\n", "UNKNOWN OR MISSING SPECIES IN MAXCON COMMAND:", "a"},
  };
  for (const Bad& c : cases) {
    EXPECT_FALSE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=1", c.more)));
    EXPECT_EQ(Trim(ErrorText), c.message);
    EXPECT_EQ(Trim(ErrorLine), c.line);
  }
  EXPECT_FALSE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=0", "$OUTPUTCONTROL\nPRINTS=2\n")));
  EXPECT_EQ(Trim(ErrorText), "TEND = TSTART BUT PRINTS > 0");
}

TEST_F(IntegrationTest, DerivativesAtThePrintTimes) {
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=2\nEPS=1.0E-8",
                             "$OUTPUTCONTROL\nPRINTS=2\nDERIVATIVE(B,A)\n")))
      << ErrorText;
  for (int k = 0; k <= 2; ++k) {
    EXPECT_REL(DerivativeTable(1, k), 0.5 * At("A", k), 1e-12);
    EXPECT_REL(DerivativeTable(2, k), -0.5 * At("A", k), 1e-12);
  }
}

TEST_F(IntegrationTest, StatisticsBlockWithMathinfo) {
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=4", "$OUTPUTCONTROL\nMATHINFO\n"))) << ErrorText;
  const auto report = Report();
  auto it = std::find(report.begin(), report.end(), " ========== INTEGRATION STATISTICS FOR ODE SOLVER ==========");
  ASSERT_NE(it, report.end());
  ASSERT_GE(report.end() - it, 8);
  // Written out as the report must show them (labels to column 38, the
  // values right-adjusted in eleven columns); the counts are the solver's
  // for this case (Adams steps from the starting step of LSODA's formula).
  const std::vector<std::string> expected = {
      "",
      " TOTAL NUMBER OF INTEGRATION STEPS   =         42",
      " TOTAL NUMBER OF FUNCTION EVALUATIONS=         74",
      " TOTAL NUMBER OF JACOBIAN EVALUATIONS=          0",
      " MAXIMUM STEP USED                   = 5.0000E-01",
      " FIRST STEP USED                     = 6.3246E-13",
      " ACTUAL NUMBER OF PLOTTER STEPS      =         21",
  };
  EXPECT_EQ(std::vector<std::string>(it + 1, it + 8), expected);
  EXPECT_EQ(RunParameters.PlotStepCount, 21);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "message.ode"));
}

// ---- The water examples against the reference figures ----

// The references of tests/data/reference/water_references.txt: computed by
// water_references.py beside it with scipy's Radau (analytic Jacobian,
// rtol 1e-10) from the same case files, independently of this engine.
double WaterReference(const std::string& name, double time, const std::string& species) {
  std::ifstream in(std::string(SOLVARION_TEST_DATA) + "/reference/water_references.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string n, s;
    double t = 0.0, value = 0.0;
    fields >> n >> t >> s >> value;
    if (n == name && s == species && std::fabs(t - time) <= 1e-9 * std::fabs(time)) return value;
  }
  ADD_FAILURE() << "no reference for " << name << " " << time << " " << species;
  return 0.0;
}

class IntegrationWaterExamples : public IntegrationTest {
 protected:
  bool RunExample(const std::string& name) {
    std::ifstream in(std::string(SOLVARION_EXAMPLES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Integrate(text.str());
  }
};

TEST_F(IntegrationWaterExamples, SteadyGammaRadiolysisReachesTheReferenceSteadyState) {
  ASSERT_TRUE(RunExample("water-gamma-steady.slc")) << ErrorText;
  // H2 near 8.8E-7, H2O2 near 3.5E-7, e-aq near 2.2E-11 M from about 100 s
  // on; prints every 10 s up to 300 s. Each within 0.5 % of the reference.
  ASSERT_EQ(RunParameters.PRINTS, 30);
  EXPECT_DOUBLE_EQ(PrintTable(0, 10), 100.0);
  for (const char* species : {"H2", "H2O2", "e[-]", "OH", "O2"}) {
    EXPECT_REL(At(species, 10), WaterReference("water-gamma-steady", 100.0, species), 0.005) << species;
    EXPECT_REL(End(species), WaterReference("water-gamma-steady", 300.0, species), 0.005) << species;
  }
  EXPECT_DOUBLE_EQ(FinalState.Time, 300.0);
  // Steady: the last two prints agree closely.
  EXPECT_REL(At("H2", 29), At("H2", 30), 0.001);
  EXPECT_REL(At("H2O2", 29), At("H2O2", 30), 0.001);
}

TEST_F(IntegrationWaterExamples, ElectronPulseLeavesTheReferenceMolecularYields) {
  ASSERT_TRUE(RunExample("water-electron-pulse.slc")) << ErrorText;
  // H2 and H2O2 near 1.2E-6 M once the radicals have recombined; at the end
  // of the pulse and a millisecond later, each within 0.5 % of the reference.
  EXPECT_DOUBLE_EQ(FinalState.Time, 0.01);
  EXPECT_DOUBLE_EQ(PrintTable(0, 1), 1.0e-6);
  const double later = 1.0e-6 + (1.0e-2 - 1.0e-6) / 10;
  EXPECT_DOUBLE_EQ(PrintTable(0, 2), later);
  for (const char* species : {"H2", "H2O2", "e[-]", "OH", "H"}) {
    EXPECT_REL(At(species, 1), WaterReference("water-electron-pulse", 1.0e-6, species), 0.005) << species;
  }
  for (const char* species : {"H2", "H2O2", "OH", "H"}) {
    EXPECT_REL(At(species, 2), WaterReference("water-electron-pulse", later, species), 0.005) << species;
    EXPECT_REL(End(species), WaterReference("water-electron-pulse", 0.01, species), 0.005) << species;
  }
  // The hydrated electrons are gone a millisecond after the pulse (below the
  // solver's absolute tolerance of 1E-15 M they carry no digits to compare).
  EXPECT_LT(At("e[-]", 2), 1.0e-10);
  EXPECT_LT(End("e[-]"), 1.0e-12);
}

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
      if (i == j) EXPECT_GE(k, 0) << what << ": diagonal " << i + 1;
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
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.4E", std::pow(10.0, decade(gen) + (first ? 0.0 : 2.0)));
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
