// What the integration stores and reports: the final state, plot rows, the
// monitor, the stop request, statistics, and the water examples against the
// reference figures.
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

namespace solvarion {
namespace {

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
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=0.5", "CON(A)=1.0", "TEND=4\nEPS=1.0E-10\nHMAX=0.001",
                             "$GRAPHICS\nPE1: A\nMAXPLOTSTEPS=10\n")))
      << ErrorText;
  // 4000 steps: one row at the start of each tenth of the run, and for log
  // time axes the first step and the early sixteenths of a decade, at most
  // ten of those; TEND last.
  const int n = RunParameters.PlotStepCount;
  ASSERT_GT(n, 10);
  ASSERT_LE(n, 2 * 10 + 1);
  EXPECT_LE(PlotStepStore(1, 0), 0.001);
  EXPECT_DOUBLE_EQ(PlotStepStore(n, 0), 4.0);
  for (int k = 1; k <= 10; ++k) {
    int inside = 0;
    for (int r = 1; r <= n; ++r)
      if (PlotStepStore(r, 0) >= 0.4 * k - 1e-12 && PlotStepStore(r, 0) < 0.4 * k + 0.0011) ++inside;
    EXPECT_EQ(inside, 1) << k;
  }
  for (int r = 1; r <= n; ++r) {
    const double t = PlotStepStore(r, 0);
    EXPECT_GT(t, PlotStepStore(r - 1, 0));
    EXPECT_REL(PlotStepStore(r, 1), std::exp(-0.5 * t), 1e-7);
  }
}

// Rows for logarithmic time axes: a run of 1000 s whose first step is
// nanoseconds long and which holds a pulse of 1 us keeps the first step,
// both ends of the pulse and rows in every decade of time up to TEND, not
// only the rows every TEND/2048; never more than twice MAXPLOTSTEPS and one.
TEST_F(IntegrationTest, PlotRowsServeLogarithmicTimeAxes) {
  ASSERT_TRUE(Integrate(Case("RE1: X = Y; A=1.0E4\nRE2: A = B; A=1.0E-2", "CON(A)=1.0", "TEND=1000\nEPS=1.0E-6",
                             "$IRRADIATION\nG(X) = 1.0\nRADTIME = 1.0E-6\nTOTALDOSE = 10\n"
                             "$MISCELLANEOUS\nCONVERT = 1.0E-7\n$GRAPHICS\nPE1: X\nPE2: A\n")))
      << ErrorText;
  const int n = RunParameters.PlotStepCount;
  ASSERT_LE(n, 2 * 2048 + 1);
  EXPECT_EQ(PlotStepStore(0, 0), 0.0);
  const double first = PlotStepStore(1, 0);
  EXPECT_LT(first, 1.0e-8);  // the first step, far before TEND/2048
  EXPECT_DOUBLE_EQ(PlotStepStore(n, 0), 1000.0);
  bool pulseEnd = false;
  std::vector<int> perDecade(40, 0);
  for (int r = 1; r <= n; ++r) {
    const double t = PlotStepStore(r, 0);
    ASSERT_GT(t, PlotStepStore(r - 1, 0));
    pulseEnd |= t == 1.0e-6;
    ++perDecade[static_cast<std::size_t>(std::floor(std::log10(t)) + 20)];
  }
  EXPECT_TRUE(pulseEnd);
  // Every whole decade after the first step's has rows (1/16 decade apart).
  for (int d = static_cast<int>(std::floor(std::log10(first))) + 1; d < 3; ++d)
    EXPECT_GE(perDecade[static_cast<std::size_t>(d + 20)], 16) << "1E" << d;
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
  // The steps grow by more than a sixteenth of a decade each, so every one
  // is a row of the graphics table, and the sixteenths of the 13 decades
  // they cross have rows besides.
  const std::vector<std::string> expected = {
      "",
      " TOTAL NUMBER OF INTEGRATION STEPS   =         42",
      " TOTAL NUMBER OF FUNCTION EVALUATIONS=         77",  // three for the first step's stiffness
      " TOTAL NUMBER OF JACOBIAN EVALUATIONS=          0",
      " MAXIMUM STEP USED                   = 5.0000E-01",
      " FIRST STEP USED                     = 6.3246E-13",
      " ACTUAL NUMBER OF PLOTTER STEPS      =        207",
  };
  EXPECT_EQ(std::vector<std::string>(it + 1, it + 8), expected);
  EXPECT_EQ(RunParameters.PlotStepCount, 207);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "message.ode"));
}

// ---- The water examples against the reference figures ----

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

}  // namespace
}  // namespace solvarion
