// Results of whole runs against closed forms, each with bounds tight enough
// to catch a fault that leaves the program running: a temperature exponent
// along a temperature table, the dose rate of an isotope chain with equal
// decay constants, the accuracy the solver achieves for its EPS, sums of
// squared deviations taken on the solution, and the peak of a short pulse
// in a long run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/c_numbers.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/reports/graphics_table.h"
#include "engine/reports/ssd.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"
#include "tests/engine/driver_test_util.h"
#include "tests/engine/integration_fixture.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

double Rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

// ---- The integration alone ----

class KnownAnswers : public IntegrationTest {};

// k = A T^B with T from a time-temperature table, 300 K to 600 K in 1 s:
// k(t) = 1E-3 x 300 (1 + t), so ln([A]0/[A](1 s)) = 0.3 x (1 + 1/2) = 0.45.
// Taken at the start temperature alone, [A](1 s) would be exp(-0.3).
TEST_F(KnownAnswers, TemperatureExponentFollowsTheTemperatureTable) {
  ASSERT_TRUE(Integrate(Case("RE1: A = B; A=1.0E-3, B=1", "CON(A)=1.0", "TEND=1\nEPS=1.0E-9",
                             "$OUTPUTCONTROL\nPRINTS=2\n$MISCELLANEOUS\nTABLETIMETEMP\n"
                             "$TABULAR DATA\nTABLE TIME TEMP\n0 300\n1 600\n")))
      << ErrorText;
  // [A](t) = exp(-0.3 (t + t^2/2)).
  EXPECT_LT(Rel(At("A", 1), std::exp(-0.3 * (0.5 + 0.125))), 1e-6);
  EXPECT_LT(Rel(At("A", 2), std::exp(-0.45)), 1e-6);
  EXPECT_NEAR(At("A", 2), 6.376e-1, 0.00005);
}

// Isotopes Ia -> Ib -> Ic -> Id -> Ie, every decay constant 0.2 1/s and
// every activity 1 at time 0. With equal constants the amounts relative to
// their start are e^-x (1 + x + x^2/2) for Ic and e^-x (1 + x + x^2/2 +
// x^3/6) for Id (x = 0.2 t); their beta dose rates (1E-3 and 2E-3 Gy/s at
// time 0) follow them, and Y is made at GB(Y) x C x dose rate (C large
// enough that Y stands far above the absolute tolerance).
TEST_F(KnownAnswers, DoseRateOfAnEqualConstantChainToTheCubicTerm) {
  ASSERT_TRUE(Integrate(Case("RE1: Y = Z; A=0.0", "", "TEND=10\nEPS=1.0E-9",
                             "$OUTPUTCONTROL\nPRINTS=2\n$ISOTOPES\n"
                             "NR1: Ia = Ib; K=0.2\nNR2: Ib = Ic; K=0.2\n"
                             "NR3: Ic = Id; K=0.2, DB=1.0E-3\nNR4: Id = Ie; K=0.2, DB=2.0E-3\n"
                             "ACTIVITY(Ia) = 1.0\nACTIVITY(Ib) = 1.0\nACTIVITY(Ic) = 1.0\nACTIVITY(Id) = 1.0\n"
                             "GB(Y) = 1.0\n$MISCELLANEOUS\nCONVERT = 1.0E-4\n")))
      << ErrorText;
  const double lambda = 0.2;
  // Integral over 0..t of e^(-lambda s) (lambda s)^n / n!.
  auto term = [&](int n, double t) {
    const double x = lambda * t;
    double partial = 0.0, power = 1.0;
    for (int j = 0; j <= n; ++j) {
      partial += power;
      power *= x / (j + 1);
    }
    return (1.0 - std::exp(-x) * partial) / lambda;
  };
  auto y = [&](double t) {
    const double ic = term(0, t) + term(1, t) + term(2, t);
    const double id = ic + term(3, t);
    return 1.0e-4 * (1.0e-3 * ic + 2.0e-3 * id);
  };
  EXPECT_LT(Rel(At("Y", 1), y(5.0)), 1e-6);
  EXPECT_LT(Rel(At("Y", 2), y(10.0)), 1e-6);
  EXPECT_NEAR(At("Y", 2), 2.8159e-6, 0.00005e-6);
}

// The largest relative error over ten prints, in units of EPS, of three
// cases with closed forms: first-order decay (Adams), second-order
// recombination, and a stiff pair (A -> B at 1E4 1/s, B -> C at 1 1/s,
// where B follows the slow mode; BDF). The bounds lie about halfway (in
// ratio) between what the solver achieves and what it would with an error
// test three times looser, which exceeds at least one of them at every EPS.
TEST_F(KnownAnswers, AchievedAccuracyFollowsEps) {
  struct Row {
    const char* name;
    std::string reactions;
    std::string species;
    double (*exact)(double);
    double eps, bound;  // largest error allowed, in units of EPS
  };
  auto decay = [](double t) { return std::exp(-t); };
  auto second = [](double t) { return 1.0 / (1.0 + t); };
  auto stiff = [](double t) { return 1.0e4 / (1.0 - 1.0e4) * (std::exp(-1.0e4 * t) - std::exp(-t)); };
  const Row rows[] = {
      {"decay", "RE1: A = B; A=1.0", "A", decay, 1e-4, 1.5},
      {"decay", "RE1: A = B; A=1.0", "A", decay, 1e-6, 10.0},
      {"decay", "RE1: A = B; A=1.0", "A", decay, 1e-8, 6.0},
      {"second order", "RE1: 2*A = B; A=0.5", "A", second, 1e-4, 1.5},
      {"second order", "RE1: 2*A = B; A=0.5", "A", second, 1e-6, 3.0},
      {"second order", "RE1: 2*A = B; A=0.5", "A", second, 1e-8, 3.0},
      {"stiff", "RE1: A = B; A=1.0E4\nRE2: B = C; A=1.0", "B", stiff, 1e-4, 20.0},
      {"stiff", "RE1: A = B; A=1.0E4\nRE2: B = C; A=1.0", "B", stiff, 1e-6, 45.0},
      {"stiff", "RE1: A = B; A=1.0E4\nRE2: B = C; A=1.0", "B", stiff, 1e-8, 90.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " at EPS" + Fmt("(ES8.1)", {r.eps}));
    ASSERT_TRUE(Integrate(Case(r.reactions, "CON(A)=1.0", "TEND=10\nEPS=" + Fmt("(ES8.1)", {r.eps}),
                               "$OUTPUTCONTROL\nPRINTS=10\n")))
        << ErrorText;
    double worst = 0.0;
    for (int k = 1; k <= 10; ++k) worst = std::max(worst, Rel(At(r.species, k), r.exact(PrintTable(0, k))));
    EXPECT_LT(worst / r.eps, r.bound);
    CLEANUP();
    INITGLOB();
  }
}

// ---- Whole runs: the sums of squared deviations and the maxima ----

class KnownRunAnswers : public testing::DriverFixture {
 protected:
  void TearDown() override {
    CLEANUP();
    INITGLOB();
    DriverFixture::TearDown();
  }
  RunReport Run(const std::string& name, const std::string& text) {
    const std::string path = Write(name, text);
    BeginRun();
    RunReport report = ExecuteRun({path});
    RunActive = false;
    return report;
  }
  // The value and time of the report's MAXCON line for NAME.
  bool Maximum(const std::string& report, const std::string& name, double& value, double& time) {
    for (const std::string& line : Lines((dir_ / report).string())) {
      if (line.rfind(" MAXIMUM FOR " + name + " ", 0) != 0) continue;
      const std::size_t eq = line.find('=');
      value = ctest::CNumber(line.substr(eq + 1, 11));
      const std::size_t at = line.find("TIME=") + 5;
      time = ctest::CNumber(line.substr(at, line.find(" SECS") - at));
      return true;
    }
    return false;
  }
};

// A = B at 0.3 1/s from 1E-3 M, PE1 = [A] in mM against four readings, and
// PE2 = [A] x t in mM s through a refreshable parameter against the same
// times; a third sum against readings that lie on the curve. At the
// default EPS and at 1E-8 each sum is its closed form: the model's value at
// a reading is the solution's there, not a line between stored rows.
TEST_F(KnownRunAnswers, SumsOfSquaredDeviationsAreTheClosedFormAtTwoEps) {
  const double times[] = {1, 2, 4, 8}, readings[] = {0.75, 0.55, 0.30, 0.09};
  std::string measured = "TIME;A\n", onCurve = "TIME;A\n";
  double ssd1 = 0.0, ssd2 = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double a = std::exp(-0.3 * times[i]);
    measured += Fmt("(F3.1,';',F4.2)", {times[i], readings[i]}) + "\n";
    onCurve += Fmt("(F3.1,';',ES17.10)", {times[i], a}) + "\n";
    ssd1 += (a - readings[i]) * (a - readings[i]);
    ssd2 += (a * times[i] - readings[i]) * (a * times[i] - readings[i]);
  }
  EXPECT_LT(Rel(ssd1, 8.7659e-5), 1e-4);  // the figure of the reported fault
  Write("measured.csv", measured);
  Write("on-curve.csv", onCurve);
  for (const char* eps : {"1.0E-5", "1.0E-8"}) {
    SCOPED_TRACE(eps);
    const RunReport report = Run("ssd.slc", std::string("$CHEMICAL REACTIONS\nRE1: A = B; A=0.3\n") +
                                                "$CONCENTRATIONS\nCON(A)=1.0E-3\n$INTEGRATION\nTEND = 10\nEPS = " + eps +
                                                "\n$REFRESHABLE PARAMETERS\n<AT = A*1E3*TIME\n"
                                                "$GRAPHICS\nPE1: A*1E3\nPE2: AT\nDF1: \"measured.csv\"\n"
                                                "DF2: \"on-curve.csv\"\nSSD(DF1, PE1)\nSSD(DF1, PE2)\nSSD(DF2, PE1)\n"
                                                "PLOT(TIME; PE1, DF1)\n$ENDDATA\n");
    ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
    ASSERT_TRUE(SSDValues.allocated());
    const double tolerance = std::string(eps) == "1.0E-5" ? 1e-4 : 1e-6;
    EXPECT_LT(Rel(SSDValues(1), ssd1), tolerance);
    EXPECT_LT(Rel(SSDValues(2), ssd2), tolerance);
    EXPECT_LT(SSDValues(3), std::string(eps) == "1.0E-5" ? 1e-9 : 1e-14);
    CLEANUP();
    INITGLOB();
  }
}

// One pulse of 1 us (X made at a constant rate while it lasts, lost at
// 1E4 1/s) in a run of 1 s: X peaks at the pulse's end, (P/k)(1 - e^-k tau),
// thousands of times above the value at the first even row of the graphics
// table; and B of A -> B -> C (1 and 0.1 1/s, 1 M of A) peaks smoothly at
// ln(10)/0.9 s with 10^(-1/9) x 0.1 ... M, found between steps.
TEST_F(KnownRunAnswers, MaximaOfAShortPulseAndOfASmoothPeakInALongRun) {
  const RunReport report =
      Run("pulse.slc",
          "$CHEMICAL REACTIONS\nRE1: X = Y; A=1.0E4\nRE2: A = B; A=1.0\nRE3: B = C; A=0.1\n"
          "$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND = 1000\nEPS = 1.0E-8\n"
          "$IRRADIATION\nG(X) = 1.0\nRADTIME = 1.0E-6\nTOTALDOSE = 10\n"
          "$MISCELLANEOUS\nCONVERT = 1.0E-7\nMAXCON(X, B)\n$GRAPHICS\nPE1: X\n$ENDDATA\n");
  ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
  // P = G x dose rate x C = 1 x 1E7 Gy/s x 1E-7.
  const double k = 1.0e4, tau = 1.0e-6, p = 1.0;
  double value = 0.0, time = 0.0;
  ASSERT_TRUE(Maximum("pulse.res", "X", value, time));
  EXPECT_NEAR(value, p / k * (1.0 - std::exp(-k * tau)), 0.00005 * 9.9502e-7);
  EXPECT_NEAR(time, tau, 0.00005 * tau);
  // B(t) = k1/(k2 - k1) (e^-k1 t - e^-k2 t), largest at ln(k1/k2)/(k1 - k2).
  const double tb = std::log(10.0) / 0.9;
  const double b = 1.0 / (0.1 - 1.0) * (std::exp(-tb) - std::exp(-0.1 * tb));
  ASSERT_TRUE(Maximum("pulse.res", "B", value, time));
  EXPECT_NEAR(value, b, 0.00005 * b);
  EXPECT_NEAR(time, tb, 0.0005 * tb);
}

// The same peak late and fast: A -> B -> C at 2E7 and 1E7 1/s in a run of
// 1 us from 3600 s. B peaks ln 2 / 1E7 s = 69.3 ns after the start, which
// four digits would print as the start itself.
TEST_F(KnownRunAnswers, AMaximumLateInTheDayIsPrintedWithTheDigitsItsTimeNeeds) {
  const RunReport report =
      Run("late.slc", "$CHEMICAL REACTIONS\nRE1: A = B; A=2.0E7\nRE2: B = C; A=1.0E7\n"
                      "$CONCENTRATIONS\nCON(A)=1.0E-3\n$INTEGRATION\nTSTART = 3600\nTEND = 3600.000001\n"
                      "EPS = 1.0E-8\n$MISCELLANEOUS\nMAXCON(B)\n$GRAPHICS\nPE1: B\n$ENDDATA\n");
  ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
  double value = 0.0, time = 0.0;
  ASSERT_TRUE(Maximum("late.res", "B", value, time));
  const double tb = std::log(2.0) / 1.0e7;
  EXPECT_NEAR(value, 5.0e-4, 0.00005 * 5.0e-4);
  EXPECT_NEAR(time - 3600.0, tb, 0.001 * tb);
}

// B of A -> B -> C (1 and 0.5 1/s, 1E-3 M of A) peaks at ln 2 / 0.5 s with
// 5.0000E-04 M. The parabola through three step ends lay above the
// solution (5.0005E-04 at EPS 1E-5, 5.0009E-04 at 1E-3); the maximum is the
// solver's interpolant's, at every EPS.
TEST_F(KnownRunAnswers, SmoothMaximumIsTheInterpolantsNotAParabolasAtEveryEps) {
  for (const char* eps : {"1.0E-3", "1.0E-5"}) {
    SCOPED_TRACE(eps);
    const RunReport report = Run("peak.slc", std::string("$CHEMICAL REACTIONS\nRE1: A = B; A=1.0\nRE2: B = C; A=0.5\n") +
                                                 "$CONCENTRATIONS\nCON(A)=1.0E-3\n$INTEGRATION\nTEND = 1000\nEPS = " +
                                                 eps + "\n$MISCELLANEOUS\nMAXCON(B)\n$GRAPHICS\nPE1: B\n$ENDDATA\n");
    ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
    double value = 0.0, time = 0.0;
    ASSERT_TRUE(Maximum("peak.res", "B", value, time));
    EXPECT_NEAR(value, 5.0e-4, 0.00005 * 5.0e-4);
    EXPECT_NEAR(time, 2.0 * std::log(2.0), 0.0005 * 1.3863);
    CLEANUP();
    INITGLOB();
  }
}

// A pulse train whose last pulse ends a rounding error after TEND (0.3 +
// 0.6 = 0.9000000000000001) or before it, and a steady source a hair longer than the
// run: the run still reaches and records TEND (the last graphics row, a
// reading there, the maximum at the end).
TEST_F(KnownRunAnswers, PulseEndsARoundingErrorAfterTendStillEndTheRunAtTend) {
  struct Case {
    const char* irradiation;
    const char* tend;
    double end;
  };
  const Case cases[] = {
      {"RADTIME = 0.3\nNRR = 2\nTTRAIN = 0.9\nTOTALDOSE = 6\n", "0.9", 0.9},
      {"RADTIME = 0.1\nNRR = 2\nTTRAIN = 0.9\nTOTALDOSE = 6\n", "0.9", 0.9},  // ends at 0.8999999999999999
      {"RADTIME = 3.0000000002\nTOTALDOSE = 3\n", "3", 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.irradiation);
    Write("end.csv", std::string("TIME;A\n") + c.tend + ";0.1\n");
    const RunReport report =
        Run("train.slc", std::string("$CHEMICAL REACTIONS\nRE1: A = B; A=2.0\n$INTEGRATION\nTEND = ") + c.tend +
                             "\nEPS = 1.0E-8\n$OUTPUTCONTROL\nPRINTS = 3\nRADPRS = 3\n$IRRADIATION\nG(A) = 1.0\n" +
                             c.irradiation +
                             "$MISCELLANEOUS\nDOSEUNIT = G\nMAXCON(A)\n$GRAPHICS\nPE1: A*1E6\nDF1: \"end.csv\"\n"
                             "SSD(DF1, PE1)\nPLOT(TIME; PE1)\n$ENDDATA\n");
    ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
    ASSERT_TRUE(GraphicsTable.allocated());
    EXPECT_EQ(GraphicsTable(RunParameters.PlotStepCount, 0), c.end);
    double value = 0.0, time = 0.0;
    ASSERT_TRUE(Maximum("train.res", "A", value, time));
    EXPECT_NEAR(time, c.end, 1e-4 * c.end);
    // The largest value is the one at the end, in the last row as well.
    EXPECT_NEAR(GraphicsTable(RunParameters.PlotStepCount, 1), value * 1e6, 1e-4 * value * 1e6);
    EXPECT_EQ(SSDValues(1), SSDValues(1));  // a number: the reading at TEND is in range
    CLEANUP();
    INITGLOB();
  }
}

// The sums are taken over the readings the integration sampled: a data file
// changed after them leaves the sum as it was; and a stop request ends the
// sums (thousands of readings take a while) with the run's stop message.
TEST_F(KnownRunAnswers, SumsUseTheReadingsReadOnceAndHearAStopRequest) {
  Write("r.csv", "TIME;A\n1;0.75\n2;0.55\n");
  const RunReport report = Run("once.slc",
                               "$CHEMICAL REACTIONS\nRE1: A = B; A=0.3\n$CONCENTRATIONS\nCON(A)=1.0E-3\n"
                               "$INTEGRATION\nTEND = 10\nEPS = 1.0E-8\n$GRAPHICS\nPE1: A*1E3\nDF1: \"r.csv\"\n"
                               "SSD(DF1, PE1)\nPLOT(TIME; PE1)\n$ENDDATA\n");
  ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
  ASSERT_TRUE(SSDValues.allocated());
  const double sum = SSDValues(1);
  const double a1 = std::exp(-0.3), a2 = std::exp(-0.6);
  EXPECT_LT(Rel(sum, (a1 - 0.75) * (a1 - 0.75) + (a2 - 0.55) * (a2 - 0.55)), 1e-6);
  Write("r.csv", "TIME;A\n1.5;0.75\n2.5;0.55\n");
  ASSERT_TRUE(CH(OUTPUT).open((dir_ / "again.res").string(), false));
  SSDValues(1) = 0.0;
  SSDCALC();
  EXPECT_FALSE(ErrorSet()) << ErrorText;
  EXPECT_EQ(SSDValues(1), sum);
  StopRequest = true;
  SSDCALC();
  StopRequest = false;
  EXPECT_EQ(ErrorText, "Calculation stopped by user");
  CH(OUTPUT).close();
}

// A job step's start summed from the durations before it (0.1 + 0.2 =
// 3.0000000000000004E-01) lies a rounding error after a reading at 0.3 that
// the job file and report show as its start: the reading counts, at the
// start's state (A = 1 mM there, its value 1.0: a sum of 0).
TEST_F(KnownRunAnswers, ReadingsARoundingErrorOutsideTheRunTakeItsEnds) {
  Write("ends.csv", "TIME;A\n0.3;1.0\n");
  const RunReport report = Run("ends.slc",
                               "$CHEMICAL REACTIONS\nRE1: A = B; A=0.3\n$CONCENTRATIONS\nCON(A)=1.0E-3\n"
                               "$INTEGRATION\nTSTART = 3.0000000000000004E-01\nTEND = 0.5\nEPS = 1.0E-8\n"
                               "$GRAPHICS\nPE1: A*1E3\nDF1: \"ends.csv\"\nSSD(DF1, PE1)\nPLOT(TIME; PE1)\n$ENDDATA\n");
  ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
  ASSERT_TRUE(SSDValues.allocated());
  EXPECT_EQ(SSDValues(1), 0.0);
}

// Three pulses of 10 ns (X made while they last, lost at 1E7 1/s) in a run
// of 300 ns that starts at TSTART = 1E8 s, where the time of day resolves
// only 15 ns: the maximum, a sum against readings between and inside the
// pulses and the graph's highest row are the solution's, as for a start at
// 0, at two EPS. The readings' elapsed times are their times less TSTART.
TEST_F(KnownRunAnswers, ALateStartResolvesPulsesShorterThanItsClock) {
  // X(s) of the train: dX/ds = P - kX in the pulses (starting 100 ns apart),
  // decay between them; P = G x dose rate x C.
  const double k = 1.0e7, tau = 1.0e-8, gap = 1.0e-7;
  const double p = 2.0 * 30.0 / (3 * tau) * 1.0364268652e-7;
  auto x = [&](double s) {
    double v = 0.0, at = 0.0;
    for (int i = 0; i < 3 && s > i * gap; ++i) {
      v *= std::exp(-k * (i * gap - at));
      const double end = std::min(s, i * gap + tau);
      v = p / k + (v - p / k) * std::exp(-k * (end - i * gap));
      at = end;
    }
    return v * std::exp(-k * (s - at));
  };
  const double peak = x(2.0 * gap + tau);
  EXPECT_NEAR(peak, 2.9652e-6, 1e-10);
  const char* readings[] = {"100000000.00000001", "100000000.00000004", "100000000.0000001", "100000000.00000021",
                            "100000000.00000025"};
  std::string data = "t;x\n";
  for (const char* r : readings) data += std::string(r) + ";1.0\n";
  Write("late.csv", data);
  for (const char* tstart : {"0.0", "100000000.0"}) {
    const double t0 = ctest::CNumber(tstart);
    double ssd = 0.0;
    for (const char* r : readings) {
      const double s = ctest::CNumber(r) - 1.0e8;
      ssd += (x(s) * 1e6 - 1.0) * (x(s) * 1e6 - 1.0);
    }
    for (const char* eps : {"1.0E-6", "1.0E-9"}) {
      SCOPED_TRACE(std::string(tstart) + " " + eps);
      // At TSTART 0 the readings are the same elapsed times.
      if (t0 == 0.0) {
        std::string shifted = "t;x\n";
        for (const char* r : readings) shifted += Fmt("(ES24.17)", {ctest::CNumber(r) - 1.0e8}) + ";1.0\n";
        Write("late.csv", shifted);
      } else {
        Write("late.csv", data);
      }
      const RunReport report =
          Run("late.slc", std::string("$CHEMICAL REACTIONS\nRE1: X = Z; A=1.0E7\n$INTEGRATION\nTSTART = ") + tstart +
                              "\nTEND = " + Fmt("(ES24.17)", {t0 + 3.0e-7}) + "\nEPS = " + eps +
                              "\n$IRRADIATION\nG(X) = 2.0\nNRR = 3\nRADTIME = 1.0E-8\nTTRAIN = 2.1E-7\n"
                              "TOTALDOSE = 30\n$MISCELLANEOUS\nMAXCON(X)\n$GRAPHICS\nPE1: X*1E6\n"
                              "DF1: \"late.csv\"\nSSD(DF1, PE1)\nPLOT(TIME; PE1)\n$ENDDATA\n");
      ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
      double value = 0.0, time = 0.0;
      ASSERT_TRUE(Maximum("late.res", "X", value, time));
      EXPECT_NEAR(value, peak, 0.00005 * peak);
      ASSERT_TRUE(SSDValues.allocated());
      EXPECT_LT(Rel(SSDValues(1), ssd), 1e-5) << SSDValues(1) << " " << ssd;
      // Every pulse's peak is a row of the graph.
      for (int i = 0; i < 3; ++i) {
        const double top = x(i * gap + tau) * 1e6;
        bool found = false;
        for (int r = 0; r <= RunParameters.PlotStepCount; ++r) found = found || std::fabs(GraphicsTable(r, 1) - top) < 0.00005 * top;
        EXPECT_TRUE(found) << "pulse " << i + 1 << " peaks at " << top;
      }
      CLEANUP();
      INITGLOB();
    }
  }
}

// Five pulses of 1 us, 1.25 us apart, at TSTART = 1E10 s, where the clock
// resolves 1.9 us: a pulse's end and the next one's start fall on one time
// of day, and the graph's row of that time shows the pulse's peak.
TEST_F(KnownRunAnswers, AtACoarseClockTheGraphKeepsEveryPulsesPeak) {
  const RunReport report =
      Run("coarse.slc", "$CHEMICAL REACTIONS\nRE1: X = Y; A=1.0E5\n$INTEGRATION\nTSTART = 1.0E10\n"
                        "TEND = 10000000000.000011\nEPS = 1.0E-9\n$IRRADIATION\nG(X) = 1.0\nRADTIME = 1.0E-6\n"
                        "TOTALDOSE = 10\nNRR = 5\nTTRAIN = 1.0E-5\n$MISCELLANEOUS\nCONVERT = 1.0E-7\n"
                        "$GRAPHICS\nPE1: X\nPLOT(TIME; PE1)\n$ENDDATA\n");
  ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
  // P = G x (10 Gy / 5 pulses / 1 us) x C = 0.2 M/s while a pulse lasts.
  const double k = 1.0e5, tau = 1.0e-6, dark = 1.25e-6, p = 0.2;
  double x = 0.0;
  for (int i = 0; i < 5; ++i) {
    if (i > 0) x *= std::exp(-k * dark);
    x = p / k + (x - p / k) * std::exp(-k * tau);
    bool found = false;
    for (int r = 0; r <= RunParameters.PlotStepCount; ++r) found = found || std::fabs(GraphicsTable(r, 1) - x) < 0.00005 * x;
    EXPECT_TRUE(found) << "pulse " << i + 1 << " peaks at " << x;
  }
}

// A pulse of 1 us that fills a run starting at TSTART = 3600 s, whose end
// 3600.000001 lies a rounding error of the time of day before the pulse's
// (the run lasts 9.99999884E-07 s): X made at 1 M/s and lost at 1E3 1/s
// ends at (P/k)(1 - e^-k tau) = 9.9950E-07 M in the report's table and in
// the save file, as at TSTART 0, with prints in the pulse or after it. A
// train a second beyond a run at 1E10 s is refused, not cut at TEND.
TEST_F(KnownRunAnswers, APulseThatFillsALateRunIsPrintedAndSaved) {
  const double end = 1.0e-3 * (1.0 - std::exp(-1.0e-3));
  for (const char* prints : {"PRINTS = 1\nRADPRS = 1\n", "PRINTS = 2\nRADPRS = 0\n"}) {
    for (const char* times : {"TSTART = 0\nTEND = 1.0E-6\n", "TSTART = 3600\nTEND = 3600.000001\n"}) {
      SCOPED_TRACE(std::string(prints) + times);
      const RunReport report =
          Run("fill.slc", std::string("$CHEMICAL REACTIONS\nRE1: X = Y; A=1.0E3\n$INTEGRATION\n") + times +
                              "EPS = 1.0E-9\n$OUTPUTCONTROL\n" + prints +
                              "SAVE\n$IRRADIATION\nG(X) = 1.0\nRADTIME = 1.0E-6\nTOTALDOSE = 10\n"
                              "$MISCELLANEOUS\nCONVERT = 1.0E-7\n$ENDDATA\n");
      ASSERT_EQ(report.end, RunEnd::Completed) << ErrorText;
      const int last = RunParameters.PRINTS;
      EXPECT_NEAR(PrintTable(1, last), end, 1e-6 * end);
      bool saved = false;
      for (const std::string& line : Lines((dir_ / "fill.sav").string())) {
        if (line.rfind("CON(X)", 0) != 0) continue;
        saved = true;
        EXPECT_NEAR(ctest::CNumber(line.substr(line.find('=') + 1)), end, 1e-6 * end) << line;
      }
      EXPECT_TRUE(saved);
      CLEANUP();
      INITGLOB();
    }
  }
  const RunReport beyond =
      Run("beyond.slc", "$CHEMICAL REACTIONS\nRE1: X = Y; A=1.0\n$INTEGRATION\nTSTART = 1.0E10\nTEND = 10000000001.0\n"
                        "$IRRADIATION\nG(X) = 1.0\nRADTIME = 1.5\nTOTALDOSE = 1.5\n$ENDDATA\n");
  EXPECT_EQ(beyond.end, RunEnd::Failed);
  EXPECT_NE(ErrorText.find("END OF IRRADIATION IS BEYOND TEND"), std::string::npos) << ErrorText;
  CLEANUP();
  INITGLOB();
  // A pulse of 5E-12 s in a run of 1.8E-12 s at 3600 s ends beyond the run
  // by more than the clock's tick: refused, not cut to a third of its dose.
  const RunReport tiny =
      Run("tiny.slc", "$CHEMICAL REACTIONS\nRE1: X = Y; A=0.5\n$INTEGRATION\nTSTART = 3600\nTEND = 3600.000000000002\n"
                      "$IRRADIATION\nG(X) = 1.0\nRADTIME = 5.0E-12\nTOTALDOSE = 10\n$ENDDATA\n");
  EXPECT_EQ(tiny.end, RunEnd::Failed);
  EXPECT_NE(ErrorText.find("END OF IRRADIATION IS BEYOND TEND"), std::string::npos) << ErrorText;
  CLEANUP();
  INITGLOB();
  // A train that fills the run as written (0.7 + 0.1 is 0.7999999999999999)
  // has no dark period to print in: all prints in the pulse are taken.
  const RunReport filled =
      Run("filled.slc", "$CHEMICAL REACTIONS\nRE1: X = Y; A=0.5\n$INTEGRATION\nTSTART = 0.7\nTEND = 0.8\n"
                        "$OUTPUTCONTROL\nPRINTS = 4\nRADPRS = 4\n$IRRADIATION\nG(X) = 1.0\nRADTIME = 0.1\n"
                        "TOTALDOSE = 10\n$ENDDATA\n");
  EXPECT_EQ(filled.end, RunEnd::Completed) << ErrorText;
}

}  // namespace
}  // namespace solvarion
