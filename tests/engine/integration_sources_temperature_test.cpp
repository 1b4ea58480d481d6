// The integration with primary yields and the pulse train, and along
// temperature ramps, tables and the heat balance.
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
#include <utility>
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

// The pulses of a train start (TTRAIN - RADTIME) / (NRR - 1) apart from
// TSTART on, each RADTIME long, the last ending at TSTART + TTRAIN; the
// beam is off between them and after the train up to TEND.
TEST_F(IntegrationTest, PulsesOfATrainFallWhereTheirSpacingPutsThem) {
  struct Train {
    double tstart, tend;
    int nrr;
    double radtime, ttrain;
  } trains[] = {
      {0.0, 20.0, 2, 1.0, 10.0},      // starts 0 and 9
      {5.0, 20.0, 4, 0.5, 9.5},       // starts 5, 8, 11, 14
      {100.0, 102.0, 5, 1.0e-3, 1.0}, // starts 0.24975 apart
      {0.0, 3.0, 7, 0.25, 3.0},       // the last pulse ends at TEND
  };
  for (const Train& t : trains) {
    SCOPED_TRACE("NRR " + std::to_string(t.nrr) + " TSTART " + std::to_string(t.tstart));
    INITGLOB();
    RunParameters.TSTART = t.tstart;
    RunParameters.TEND = t.tend;
    RunParameters.NRR = t.nrr;
    RunParameters.RADTIME = t.radtime;
    RunParameters.TTRAIN = t.ttrain;
    const auto segments = IntegrationSegments();
    const bool tail = t.tstart + t.ttrain < t.tend;
    ASSERT_EQ(segments.size(), static_cast<std::size_t>(2 * t.nrr - (tail ? 0 : 1)));
    const double apart = (t.ttrain - t.radtime) / (t.nrr - 1);
    for (int k = 1; k <= t.nrr; ++k) {
      const double start = t.tstart + (k - 1) * apart;
      const IntegrationSegment& on = segments[static_cast<std::size_t>(2 * k - 2)];
      EXPECT_TRUE(on.BeamOn) << k;
      EXPECT_NEAR(on.TOUT, start + t.radtime, 1e-12 * t.tend) << "end of pulse " << k;
      if (k < t.nrr) {
        const IntegrationSegment& off = segments[static_cast<std::size_t>(2 * k - 1)];
        EXPECT_FALSE(off.BeamOn) << k;
        EXPECT_NEAR(off.TOUT, start + apart, 1e-12 * t.tend) << "start of pulse " << k + 1;
      }
    }
    EXPECT_NEAR(segments[static_cast<std::size_t>(2 * t.nrr - 2)].TOUT, t.tstart + t.ttrain, 1e-12 * t.tend);
    if (tail) {
      EXPECT_FALSE(segments.back().BeamOn);
      EXPECT_EQ(segments.back().TOUT, t.tend);
    }
  }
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

TEST_F(IntegrationTest, TemperatureExponentAndActivationEnergyOfAnySign) {
  // k = A T^B exp(-EA/(R T)): a negative activation energy raises k, one of
  // 0 adds no factor.
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.0002, B=1.0, EA=-5000\nRE2: C = D; A=0.3, EA=0", "CON(A)=1.0\nCON(C)=1.0",
                             "TEND=2\nEPS=1.0E-8", "$OUTPUTCONTROL\nPRINTS=2\n$MISCELLANEOUS\nTEMP=250\n")))
      << ErrorText;
  const double k1 = 0.0002 * 250.0 * std::exp(5000.0 / (8.314472 * 250.0));
  for (int k = 0; k <= 2; ++k) {
    EXPECT_REL(At("A", k), std::exp(-k1 * k), 1e-5);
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
      // A row is its values, whole: never the mantissa of "3.1 E2", never
      // the first values of a longer row, never a row a value short.
      {"TABLE TIME TEMP\n0 290\n1.0E-3  3.1 E2\n", 0, 1.0e-3, "TABLE ERROR: BAD RECORD:", "1.0E-3  3.1 E2"},
      {"TABLE TIME TEMP\n1.0 E-3  310\n2 320\n", 0, 2, "TABLE ERROR: BAD RECORD:", "1.0 E-3  310"},
      {"TABLE TIME TEMP\n0 290 7\n2 320\n", 0, 2, "TABLE ERROR: BAD RECORD:", "0 290 7"},
      {"TABLE TIME TEMP TEMP2\n0 290 10\n100 300 20 extra\n", 0, 100, "TABLE ERROR: BAD RECORD:", "100 300 20 extra"},
      {"TABLE TIME TEMP TEMP2\n0 290 10\n100 300\n", 0, 100, "TABLE ERROR: BAD RECORD:", "100 300"},
      {"TABLE TIME TEMP\n0 300\n1 0\n2 300\n", 0, 2, "TABLE ERROR: TEMP MUST BE POSITIVE:", "1 0"},
      {"TABLE TIME TEMP\n0 300\n2 -100\n", 0, 2, "TABLE ERROR: TEMP MUST BE POSITIVE:", "2 -100"},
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
  TableLines(3) = "100;300;20";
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

// A temperature of three exponent digits is named with its exponent letter
// where a rate law cannot be computed at it.
TEST_F(IntegrationTest, ATemperatureOfThreeExponentDigitsIsNamedWhole) {
  EXPECT_FALSE(Integrate(Case("RE1: A = B; A=1.0, B=-1", "CON(A)=1.0", "TEND=1", "$MISCELLANEOUS\nTEMP=1E-320\n")));
  const std::string text = Trim(ErrorText);
  EXPECT_NE(text.find("TEMPERATURE  9.9999E-321 K"), std::string::npos) << text;
}

// An endothermic reaction cools the mixture: with a constant k and a heat
// capacity that does not change, T = T0 + Q/H (1 - exp(-k t)), which reaches
// 0 K at t = -ln(1 + T0 H / Q) / k (ln 4 here). The run stops there and says
// so, whatever the rate law would have made of a temperature below 0 K.
TEST_F(IntegrationTest, TemperatureFallingToZeroKelvinStopsTheRun) {
  const double crossing = std::log(4.0);
  for (const std::string law : {"A=1.0, Q=-40000", "A=1.0, B=0.5, Q=-40000", "A=1.0, EA=-4000, Q=-40000"}) {
    SCOPED_TRACE(law);
    EXPECT_FALSE(Integrate(Case("RE1: A = B; " + law + "\nRE3: S = Z; A=1E-30", "CON(A)=1.0\nCON(S)=1.0",
                                "TEND=10\nEPS=1.0E-8", "$MISCELLANEOUS\nTEMP=300\nHCV(S)=100\n")));
    const std::string text = Trim(ErrorText);
    if (law.find("EA") != std::string::npos) {
      // k rises without bound as T nears 0 K: the solver gives up just
      // before, and the message says at which temperature.
      EXPECT_NE(text.find(", TEMPERATURE"), std::string::npos) << text;
      continue;
    }
    ASSERT_EQ(text.rfind("TEMPERATURE FELL TO OR BELOW 0 K AT TIME T =", 0), 0u) << text;
    if (law.find("B=") != std::string::npos) continue;  // a trial step may get there first
    const double t = ctest::CNumber(text.substr(text.find('=') + 1));
    EXPECT_GE(t, crossing * (1 - 1e-6));
    EXPECT_LE(t, crossing * (1 + 1e-6));
  }
}

}  // namespace

// A pulse at a late TSTART gives the dose a start at 0 gives: the solver's
// time is measured from TSTART, so a microsecond pulse at T = 1E10 (where
// one unit of the last place of T is 2E-6 s) still gets its full steps.
// Known answer: a source r = G x DOSE / RADTIME into X decaying at k for
// RADTIME gives X = r / k (1 - exp(-k RADTIME)).
TEST_F(IntegrationTest, APulseAtALateStartDeliversItsWholeDose) {
  const double k = 1.0e6, radtime = 1.0e-6, g = 2.0, dose = 1.0;
  const double expected = g * dose / radtime / k * (1.0 - std::exp(-k * radtime));
  // Each start as the case spells it and its value (no locale-dependent reading in the test).
  const std::pair<const char*, double> starts[] = {{"0.0", 0.0},     {"1.0E4", 1.0e4},   {"1.0E6", 1.0e6},
                                                   {"3.0E6", 3.0e6}, {"1.0E10", 1.0e10}, {"1.0E11", 1.0e11}};
  for (const auto& [tstart, t0] : starts) {
    SCOPED_TRACE(tstart);
    const std::string integration = std::string("TSTART=") + tstart + "\nTEND=" + Fmt("(ES24.16)", {t0 + 1.0e-4}) +
                                    "\nEPS=1.0E-10";
    ASSERT_TRUE(Integrate(Case("RE1: X = P; A=1.0E6", "", integration,
                               "$OUTPUTCONTROL\nPRINTS=2\nRADPRS=1\n$IRRADIATION\nG(X)=2.0\nRADTIME=1.0E-6\n"
                               "TOTALDOSE=1.0\n$MISCELLANEOUS\nCONVERT=1.0\n")))
        << ErrorText;
    EXPECT_NEAR(At("X", 1) / expected, 1.0, 1e-7);
    // Nothing is lost: the pulse's dose is all in X and P at TEND.
    EXPECT_NEAR((End("X") + End("P")) / (g * dose), 1.0, 1e-7);
    for (const std::string& line : Report()) EXPECT_EQ(line.find("RESOLUTION"), std::string::npos) << line;
    TearDown();
    SetUp();
  }
}

}  // namespace solvarion
