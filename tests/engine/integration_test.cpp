// The integration of translated cases against analytic answers: mass action
// against closed forms, and the rate laws of refreshable parameters, symbols,
// tables and exchange equations.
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
#include "tests/engine/integration_fixture.h"
#include "tests/support/c_numbers.h"

#include "engine/base/run_warnings.h"

namespace solvarion {
namespace {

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

// A table's rows bound what it says: beyond them the spline is continued
// with a warning in the report (and the run's warnings, which the runner
// writes to standard error); a rate constant it makes negative stops the
// run naming the reaction, the table and the temperature. The straight line
// through (280, 2.0) and (340, 1.0) gives k = 2 - (T - 280) / 60.
TEST_F(IntegrationTest, RateConstantTableOutsideItsRows) {
  const std::string table = "$TABULAR\nTABLE TEMP RE1\n280 2.0\n340 1.0\n";
  auto run = [&](const std::string& temp) {
    (void)TakeRunWarnings();
    return Integrate(Case("RE1: A = B; A=TABLE", "CON(A)=1.0", "TEND=2\nEPS=1.0E-8",
                          "$OUTPUTCONTROL\nPRINTS=2\n" + table + "$MISCELLANEOUS\nTEMP=" + temp + "\n"));
  };
  auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == text; });
  };
  // Inside the rows (at both ends too): no word.
  for (const char* temp : {"310", "280", "340"}) {
    ASSERT_TRUE(run(temp)) << ErrorText;
    EXPECT_TRUE(TakeRunWarnings().empty()) << temp;
  }
  // Below them k = 2.5, above them k = 0.5: the run goes on, told once.
  struct Beyond {
    const char* temp;
    const char* shown;
    double k;
  };
  for (const Beyond& b : {Beyond{"250", " 2.5000E+02", 2.5}, Beyond{"370", " 3.7000E+02", 0.5}}) {
    SCOPED_TRACE(b.temp);
    ASSERT_TRUE(run(b.temp)) << ErrorText;
    EXPECT_REL(At("A", 2), std::exp(-b.k * 2.0), 1e-6);
    const std::string warning = std::string("WARNING: TEMPERATURE ") + b.shown +
                                " K IS OUTSIDE THE ROWS OF TABLE TEMP RE1 (2.8000E+02 TO 3.4000E+02 K):";
    const auto warnings = TakeRunWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], warning + " THE RATE CONSTANT OF RE1 IS EXTRAPOLATED FROM THE TABLE");
    const auto report = Report();
    EXPECT_TRUE(has(report, " " + warning));
    EXPECT_TRUE(has(report, " THE RATE CONSTANT OF RE1 IS EXTRAPOLATED FROM THE TABLE"));
  }
  // At 460 K the line gives k = -1: a stop, not A growing without bound.
  EXPECT_FALSE(run("460"));
  EXPECT_TRUE(exitTaken_);
  EXPECT_EQ(ErrorText,
            "RATE CONSTANT OF RE1 FROM TABLE TEMP RE1 IS NEGATIVE&AT TIME T =  0.00000000E+00, TEMPERATURE  4.6000E+02 K: "
            "K = -1.0000E+00");
  // A ramp TEMP = 300 + 200 t crosses 400 K (k = 0) at t = 0.5. The step
  // being tried when k turns negative may lie beyond the time reached: the
  // message names the time its temperature belongs to.
  EXPECT_FALSE(Integrate(Case("RE1: A = B; A=TABLE", "CON(A)=1.0", "TEND=2\nEPS=1.0E-8",
                              "$OUTPUTCONTROL\nPRINTS=2\n" + table +
                                  "TABLE TIME TEMP\n0 300\n2 700\n$MISCELLANEOUS\nTABLETIMETEMP\n")));
  const std::size_t at = ErrorText.find("AT TIME T =");
  ASSERT_NE(at, std::string::npos) << ErrorText;
  const double t = ctest::CNumber(ErrorText.c_str() + at + 11);
  const std::size_t kelvin = ErrorText.find("TEMPERATURE", at);
  ASSERT_NE(kelvin, std::string::npos) << ErrorText;
  const double temp = ctest::CNumber(ErrorText.c_str() + kelvin + 11);
  EXPECT_GT(temp, 400.0) << ErrorText;
  EXPECT_NEAR(temp, 300.0 + 200.0 * t, 0.01) << ErrorText;
}

// A dose rate or a primary-yield source that is no finite number stops the
// run naming it and the values that made it, not the first species where
// the NaN it leaves would be found.
TEST_F(IntegrationTest, AnOverflowingDoseRateIsNamedWithItsValues) {
  const std::string reactions = "RE1: OH + OH = H2O2; A=5.0E9\nRE2: e[-] + OH = OH[-]; A=3.0E10";
  struct Case_ {
    const char* sources;
    const char* message;
  } cases[] = {
      {"$IRRADIATION\nG(OH)=2.7\nRADTIME=4.9E-324\nTOTALDOSE=10\n$MISCELLANEOUS\n",
       "DOSE RATE OF THE PULSES IS NOT A FINITE NUMBER: TOTALDOSE / (NRR * RADTIME)&= 1.0000E+01 / (1 * 4.9407E-324)"},
      {"$IRRADIATION\nG(OH)=1E308\nRADTIME=1\nTOTALDOSE=1E10\n$MISCELLANEOUS\n",
       "PRIMARY YIELD SOURCE OF OH IS NOT A FINITE NUMBER:&G * C * DOSE RATE = 1.0000E+308 * 1.0364E-07 * 1.0000E+10"},
      // The isotopes' dose rate at t = 0 is the dose value itself.
      {"$ISOTOPES\nNR1: P1 = D1; K=1.0E-3, DB=1.0E308\nACTIVITY(P1)=1.0E6\nGB(OH)=10.0\n$MISCELLANEOUS\nCONVERT=1.0\n",
       "PRIMARY YIELD SOURCE OF OH IS NOT A FINITE NUMBER:&G * C * DOSE RATE = 1.0000E+01 * 1.0000E+00 * 1.0000E+308"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources);
    EXPECT_FALSE(Integrate(Case(reactions, "CON(OH)=0.0", "TEND=1\nEPS=1.0E-6", std::string(c.sources) + "UNBAL\n")));
    EXPECT_EQ(ErrorText, c.message);
  }
}

// The solver keeps its local error below EPS (relative) at every step, so
// the error it reaches over a run stays within a small multiple of EPS: for
// first-order decay A -> B and second-order 2A -> B, against their closed
// forms, at every print. The bounds are about twice the error reached
// (0.31, 7.7 and 2.1 EPS for A -> B; 0.84, 1.6 and 1.4 EPS for 2A -> B); a
// local error test four times too loose reaches 5.4, 31 and 74 EPS, and 3.4,
// 8.1 and 26 EPS.
TEST_F(IntegrationTest, AchievedAccuracyFollowsEpsAgainstClosedForms) {
  struct Case_ {
    const char* what;
    const char* reaction;
    double (*exact)(double t);
    double eps, bound;  // the largest error allowed, in units of EPS x value
  } cases[] = {
      {"A -> B, k = 1", "RE1: A = B; A=1.0", [](double t) { return std::exp(-t); }, 1.0e-4, 1.0},
      {"A -> B, k = 1", "RE1: A = B; A=1.0", [](double t) { return std::exp(-t); }, 1.0e-6, 15.0},
      {"A -> B, k = 1", "RE1: A = B; A=1.0", [](double t) { return std::exp(-t); }, 1.0e-8, 5.0},
      {"2A -> B, k = 5", "RE1: 2*A = B; A=5.0", [](double t) { return 1.0 / (1.0 + 10.0 * t); }, 1.0e-4, 2.0},
      {"2A -> B, k = 5", "RE1: 2*A = B; A=5.0", [](double t) { return 1.0 / (1.0 + 10.0 * t); }, 1.0e-6, 4.0},
      {"2A -> B, k = 5", "RE1: 2*A = B; A=5.0", [](double t) { return 1.0 / (1.0 + 10.0 * t); }, 1.0e-8, 4.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", EPS " + Fmt("(ES8.1)", {c.eps}));
    ASSERT_TRUE(Integrate(Case(c.reaction, "CON(A)=1.0", "TEND=10\nEPS=" + Fmt("(ES10.3)", {c.eps}),
                               "$OUTPUTCONTROL\nPRINTS=40\n$MISCELLANEOUS\nUNBAL\n")))
        << ErrorText;
    double worst = 0.0;
    for (int k = 1; k <= 40; ++k) {
      const double exact = c.exact(0.25 * k);
      worst = std::max(worst, std::fabs(At("A", k) - exact) / (c.eps * exact));
    }
    EXPECT_LT(worst, c.bound);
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

TEST_F(IntegrationTest, ActivationEnergiesOfEitherSignApplyAsWritten) {
  // k = A T^B exp(-EA/(R T)) whatever the sign of EA: a negative one (a
  // radical-radical or association reaction) makes k larger than A, and a
  // case without R= gets R = 8.314472 for it as for a positive one.
  struct Law {
    std::string rate, misc;
    double a, b, ea, temp, r;
  };
  const std::vector<Law> laws{
      {"A=1.0E-3, EA=-5000", "TEMP=310", 1.0e-3, 0.0, -5000.0, 310.0, 8.314472},
      {"A=1.0E-3, EA=5000", "TEMP=310", 1.0e-3, 0.0, 5000.0, 310.0, 8.314472},
      {"EA=-1.2E3, A=2.0E-4, B=0.5", "TEMP=350\nR=1.987", 2.0e-4, 0.5, -1.2e3, 350.0, 1.987},
      {"A=1.0E-3, EA=0", "TEMP=310", 1.0e-3, 0.0, 0.0, 310.0, 0.0},
  };
  for (const Law& l : laws) {
    SCOPED_TRACE(l.rate);
    ASSERT_TRUE(Integrate(Case("RE1: A = B; " + l.rate, "CON(A)=1.0E-3", "TEND=200\nEPS=1.0E-9",
                               "$OUTPUTCONTROL\nPRINTS=2\n$MISCELLANEOUS\n" + l.misc + "\n")))
        << ErrorText;
    const double k = l.a * std::pow(l.temp, l.b) * (l.ea == 0.0 ? 1.0 : std::exp(-l.ea / (l.r * l.temp)));
    if (l.ea != 0.0) {
      EXPECT_EQ(RunParameters.R, l.r);
    }
    EXPECT_REL(RateConstants(1), k, 1e-14);
    EXPECT_REL(At("A", 2), 1.0e-3 * std::exp(-k * 200.0), 1e-6);
  }
  // The issue's figure: A(200 s) = 2.4868E-04 M, not the 8.1873E-04 of k = A.
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=1.0E-3, EA=-5000", "CON(A)=1.0E-3", "TEND=200\nEPS=1.0E-9",
                             "$OUTPUTCONTROL\nPRINTS=2\n$MISCELLANEOUS\nTEMP=310\n")));
  EXPECT_NEAR(At("A", 2), 2.4868e-4, 5e-9);
  // 2 R -> P with a negative EA: [R] = R0 / (1 + 2 k R0 t), k five times A.
  ASSERT_TRUE(Integrate(Case("RE1: 2*R = P; A=1E9, EA=-5000", "CON(R)=1.0E-6", "TEND=1.0E-3\nEPS=1.0E-9",
                             "$OUTPUTCONTROL\nPRINTS=2\n$MISCELLANEOUS\nTEMP=310\n")));
  const double k2 = 1.0e9 * std::exp(5000.0 / (8.314472 * 310.0));
  EXPECT_GT(k2, 5.0e9);
  EXPECT_REL(At("R", 2), 1.0e-6 / (1.0 + 2.0 * k2 * 1.0e-6 * 1.0e-3), 1e-6);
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

}  // namespace
}  // namespace solvarion
