// The plot rows keep only the columns their readers use: which columns a
// case keeps, the store refusing a column it does not keep, and whole runs
// of a first-order chain whose graphics table, SSD and maximum
// concentrations read single species, checked against the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/c_numbers.h"
#include "engine/base/fortran_format.h"
#include "engine/base/plot_stores.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/plot_columns.h"
#include "engine/reports/graphics_table.h"
#include "engine/reports/ssd.h"
#include "tests/engine/integration_fixture.h"
#include "tests/engine/reports_test_util.h"

namespace solvarion::testing {
namespace {

// ---- The store ----

TEST(PlotRowStoreColumns, KeptColumnsKeepTheirNumbersAndOthersFailToRead) {
  PlotRowStore store;
  store.allocate(0, 40, 0, 9, {0, 3, 9});
  EXPECT_EQ(store.kept(), (std::vector<int>{0, 3, 9}));
  EXPECT_EQ(store.lbound2(), 0);
  EXPECT_EQ(store.ubound2(), 9);
  EXPECT_TRUE(store.isKept(3));
  EXPECT_FALSE(store.isKept(4));
  EXPECT_FALSE(store.isKept(10));
  // A whole row written at once lands in the kept columns, in their order;
  // rows of a later block are apart from the first block's.
  for (int r : {1, 33}) {
    double* row = store.row(r);
    row[0] = r + 0.5;
    row[1] = r + 3.0;
    row[2] = r + 9.0;
  }
  for (int r : {1, 33}) {
    EXPECT_EQ(store(r, 0), r + 0.5);
    EXPECT_EQ(store(r, 3), r + 3.0);
    EXPECT_EQ(store(r, 9), r + 9.0);
  }
  store(2, 3) = 7.0;
  EXPECT_EQ(std::as_const(store)(2, 3), 7.0);
  EXPECT_EQ(std::as_const(store)(40, 9), 0.0);  // a row never written
  EXPECT_THROW(store(1, 4), std::out_of_range);
  EXPECT_THROW(std::as_const(store)(1, 1), std::out_of_range);
  EXPECT_THROW(store(1, 10), std::out_of_range);
  EXPECT_EQ(store.blocksTaken(), 2);
}

TEST(PlotRowStoreColumns, EveryColumnKeptWithoutAList) {
  PlotRowStore store;
  store.allocate(0, 3, 1, 4);
  EXPECT_EQ(store.kept(), (std::vector<int>{1, 2, 3, 4}));
  store(3, 4) = 2.5;
  EXPECT_EQ(store.row(3)[3], 2.5);
  store.release();
  EXPECT_TRUE(store.kept().empty());
  EXPECT_FALSE(store.isKept(1));
}

TEST(PlotRowStoreColumns, AListOutOfOrderOrRangeIsRefused) {
  PlotRowStore store;
  EXPECT_THROW(store.allocate(0, 3, 0, 4, {0, 2, 2}), std::out_of_range);
  EXPECT_THROW(store.allocate(0, 3, 0, 4, {3, 1}), std::out_of_range);
  EXPECT_THROW(store.allocate(0, 3, 0, 4, {0, 5}), std::out_of_range);
}

// ---- A first-order chain A1 -> A2 -> ... -> A6 from A1 = 1 ----

constexpr int kChain = 6;
const double kRates[kChain] = {1.0, 0.7, 0.5, 0.3, 0.2, 0.0};  // A6 is stable

// Bateman's solution: A_n(t) for n = 1..kChain.
double Bateman(int n, double t) {
  double factor = 1.0;
  for (int i = 0; i < n - 1; ++i) factor *= kRates[i];
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    double denominator = 1.0;
    for (int j = 0; j < n; ++j)
      if (j != i) denominator *= kRates[j] - kRates[i];
    sum += std::exp(-kRates[i] * t) / denominator;
  }
  return factor * sum;
}

std::string ChainCase(const std::string& graphics, const std::string& misc = "", const std::string& more = "") {
  std::string text = "$IDENTIFICATION\n First-order chain.\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i < kChain; ++i)
    text += "RE" + std::to_string(i) + ": A" + std::to_string(i) + " = A" + std::to_string(i + 1) +
            "; A=" + Fmt("(F3.1)", {kRates[i - 1]}) + "\n";
  text += "$CONCENTRATIONS\nCON(A1) = 1.0\n$INTEGRATION\nTSTART = 0\nTEND = 20\nEPS = 1.0E-10\n";
  text += "$GRAPHICS\n" + graphics + "MAXPLOTSTEPS=400\n";
  if (!misc.empty()) text += "$MISCELLANEOUS\n" + misc;
  return text + more + "$ENDDATA\n";
}

class PlotColumnsRun : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    CH(OUTPUT).close();  // the run opens its own report
  }
  RunOutcome Run(const std::string& name, const std::string& text) {
    RunActive = true;
    return RunCaseOnWorker(Write(name, text));
  }
  std::string Write(const std::string& name, const std::string& text) { return WriteInto(dir_, name, text); }
};

struct ColumnsCase {
  const char* name;
  std::string graphics, misc, more;
  std::vector<int> kept;
};
void PrintTo(const ColumnsCase& c, std::ostream* os) { *os << c.name; }

class KeptColumns : public IntegrationTest, public ::testing::WithParamInterface<ColumnsCase> {};

TEST_P(KeptColumns, AreTheTimeAndWhatTheReadersUse) {
  const ColumnsCase& c = GetParam();
  ASSERT_TRUE(Integrate(ChainCase(c.graphics, c.misc, c.more))) << ErrorText;
  EXPECT_EQ(PlotStepStore.kept(), c.kept);
  EXPECT_EQ(PlotStepColumns(RunParameters.UnknownCount, RunParameters.PELineCount), c.kept);
  // A column kept holds the unknown at each row's time.
  for (std::size_t k = 1; k < c.kept.size(); ++k)
    if (c.kept[k] <= kChain) {
      for (int r : {0, RunParameters.PlotStepCount / 2, RunParameters.PlotStepCount})
        EXPECT_NEAR(PlotStepStore(r, c.kept[k]), Bateman(c.kept[k], PlotStepStore(r, 0)), 1e-8) << c.kept[k];
    }
}

std::vector<int> All(int n) {
  std::vector<int> v(static_cast<std::size_t>(n) + 1);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptColumns,
    ::testing::Values(ColumnsCase{"NothingReadsThem", "", "", "", {0}},
                      ColumnsCase{"TheLastSpecies", "PE1: A6*1E3\n", "", "", {0, 6}},
                      ColumnsCase{"TwoSpeciesInOneExpression", "PE1: A5+A2*TIME\n", "", "", {0, 2, 5}},
                      ColumnsCase{"ADerivativeOnly", "PE1: A2'\n", "", "", {0}},
                      ColumnsCase{"TheTemperatureThatIsNoUnknown", "PE1: TEMP\n", "", "", {0}},
                      ColumnsCase{"MaxconBesidePlotExpressions", "PE1: A5\n", "MAXCON(A3, A5)\n", "", {0, 5}},
                      ColumnsCase{"MaxconAlone", "", "MAXCON(A4)\n", "", {0}},
                      ColumnsCase{"RefreshableParametersSeeEveryUnknown", "PE1: KX\n", "",
                                  "$REFRESHABLE PARAMETERS\n<KX = 2*A1\n", All(kChain)},
                      ColumnsCase{"AnExchangeSpecies", "PE1: X\n", "",
                                  "$EXCHANGE EQUATIONS\nD(X)/DT = A1\n", {0, kChain + 1}}),
    [](const ::testing::TestParamInfo<ColumnsCase>& info) { return std::string(info.param.name); });

TEST_F(IntegrationTest, AnIntegratedTemperatureIsKeptWhenPlotted) {
  const std::string text =
      "$CHEMICAL REACTIONS\nRE1: A = B; A=0.5, EA=2.0E4, Q=50\n$CONCENTRATIONS\nCON(A) = 1.0E-2\n"
      "$INTEGRATION\nTEND = 10\nEPS = 1.0E-8\n$GRAPHICS\nPE1: TEMP\n$MISCELLANEOUS\nHCV(A) = 4.2\n$ENDDATA\n";
  ASSERT_TRUE(Integrate(text)) << ErrorText;
  ASSERT_EQ(RunParameters.UnknownCount, 3);
  EXPECT_EQ(PlotStepStore.kept(), (std::vector<int>{0, 3}));
  // The heat raises the temperature from its start.
  const int n = RunParameters.PlotStepCount;
  ASSERT_GT(n, 2);
  EXPECT_DOUBLE_EQ(PlotStepStore(0, 3), 298.15);
  EXPECT_GT(PlotStepStore(n, 3), PlotStepStore(0, 3));
  EXPECT_THROW(PlotStepStore(n, 1), std::out_of_range);
}

TEST_F(PlotColumnsRun, SingleSpeciesReadersFollowTheClosedForm) {
  // PE1 reads only the last species, PE2 only the third; the SSD compares
  // PE2 with readings set off from the closed form by known amounts; MAXCON
  // asks for A2, which no plot expression reads.
  const std::vector<double> times{2.0, 5.0, 9.0};
  const std::vector<double> offsets{0.01, -0.02, 0.005};
  std::string data = "TIME A3\n";  // a heading line
  for (std::size_t i = 0; i < times.size(); ++i)
    data += Fmt("(2ES17.9)", {times[i], Bateman(3, times[i]) + offsets[i]}) + "\n";
  Write("a3.csv", data);
  const std::string graphics = "PE1: A6*1E3\nPE2: A3\nDF1: \"" + (dir_ / "a3.csv").string() + "\"\nSSD(DF1,PE2)\n";
  const RunOutcome outcome = Run("chain.slc", ChainCase(graphics, "MAXCON(A2)\n"));
  ASSERT_TRUE(outcome.completed) << ErrorText;

  const int n = RunParameters.PlotStepCount;
  ASSERT_GT(n, 100);
  for (int j = 0; j <= n; ++j) {
    const double t = GraphicsTable(j, 0);
    EXPECT_NEAR(GraphicsTable(j, 1), 1e3 * Bateman(6, t), 1e-5) << "row " << j << " t " << t;
    EXPECT_NEAR(GraphicsTable(j, 2), std::max(Bateman(3, t), 1e-99), 1e-8) << "row " << j << " t " << t;
  }

  // The readings' deviations from the model are the offsets, up to the
  // interpolation between the plot rows.
  double expected = 0.0;
  for (double d : offsets) expected += d * d;
  ASSERT_TRUE(SSDValues.allocated());
  EXPECT_NEAR(SSDValues(1), expected, 1e-2 * expected);

  // A2 peaks where k1 A1 = k2 A2: t = ln(k1/k2) / (k1 - k2).
  const double k1 = kRates[0], k2 = kRates[1];
  const double tPeak = std::log(k1 / k2) / (k1 - k2);
  const double yPeak = Bateman(2, tPeak);
  double ymax = 0.0, tmax = 0.0;
  bool found = false;
  for (const std::string& line : Lines(outcome.reportPath)) {
    if (line.rfind(" MAXIMUM FOR A2 ", 0) != 0) continue;
    const auto at = line.find(" AT TIME=");
    ASSERT_NE(at, std::string::npos) << line;
    ymax = ctest::CNumber(line.substr(line.find('=') + 1, at - line.find('=') - 1));
    tmax = ctest::CNumber(line.substr(at + 9));
    found = true;
  }
  ASSERT_TRUE(found);
  EXPECT_NEAR(ymax, yPeak, 1e-4 * yPeak);  // as printed: five digits
  EXPECT_NEAR(tmax, tPeak, 1e-3 * tPeak);
}

}  // namespace
}  // namespace solvarion::testing
