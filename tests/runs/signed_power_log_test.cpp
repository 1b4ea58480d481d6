// The window's Analyze of a case that writes a sign before a power and a
// negative activation energy: the run's warning stands in the log once for
// each such expression, with its line, and the results are the runner's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "../app/window_press.h"
#include "app/services/services.h"
#include "app/window/startup_log.h"
#include "engine/base/channels.h"
#include "engine/input/translation.h"
#include "engine/kinetics/integration.h"
#include "job_window_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class SignedPowerLog : public jobtest::JobWindowSuite {};

std::vector<std::string> LogLines() {
  sv::CH(LogUnit).close();
  std::vector<std::string> lines;
  std::ifstream in(ModulePaths.LogFile);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  sv::CH(LogUnit).openAppend(ModulePaths.LogFile);
  return lines;
}

constexpr const char* kCase = R"($IDENTIFICATION
 A decays with a negative activation energy; Y gains -A^2, read as (-A)^2.

$CHEMICAL REACTIONS
RE1: A = B; A=1.0E-3, EA=-5000

$CONCENTRATIONS
CON(A) = 1.0E-3

$INTEGRATION
TEND = 200
EPS = 1.0E-9

$OUTPUTCONTROL
PRINTS = 2

$EXCHANGE EQUATIONS
D(Y)/DT = -A^2*1.0E3

$GRAPHICS
PE1: A*1E6
PE2: Y*1E6
PLOT(TIME; PE1, PE2)

$MISCELLANEOUS
TEMP = 310

$ENDDATA
)";

}  // namespace

TEST_F(SignedPowerLog, AnalyzeLogsTheWarningOnceAndAppliesTheNegativeEnergy) {
  auto port = apptest::Record();
  port->answer = 'N';
  std::ofstream(dir_ / "signed.slc", std::ios::binary) << kCase;
  edtest::ChooseFile(dir_ / "signed.slc");
  press::Menu(30002);  // File > Open case
  ASSERT_TRUE(CaseLoaded);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  const std::size_t before = LogLines().size();
  press::Menu(1013);  // Analyze
  ASSERT_TRUE(apptest::WaitForRun());

  const std::vector<std::string> all = LogLines();
  const std::string warning =
      "WARNING: -A^2 IS READ AS (-A)^2: WRITE -(A^2) FOR THE NEGATIVE SQUARE IN: D(Y)/DT=-A^2*1.0E3";
  EXPECT_EQ(std::count(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(), warning), 1);

  // k = A exp(5000/(R 310)): A(200 s) = 1E-3 exp(-200 k), Y = 1E3 A0^2 (1 - exp(-400 k)) / (2 k).
  const double k = 1.0e-3 * std::exp(5000.0 / (8.314472 * 310.0));
  const double a = 1.0e-3 * std::exp(-200.0 * k), y = 1.0e3 * 1.0e-6 * (1.0 - std::exp(-400.0 * k)) / (2.0 * k);
  // The graphics table the run leaves: its last row is at TEND, in µM.
  const int last = sv::GraphicsTable.ubound1();
  ASSERT_GE(last, 1);
  ASSERT_EQ(sv::GraphicsTable.ubound2(), 2);
  EXPECT_DOUBLE_EQ(sv::GraphicsTable(last, 0), 200.0);
  const double atA = sv::GraphicsTable(last, 1) * 1.0e-6, atY = sv::GraphicsTable(last, 2) * 1.0e-6;
  EXPECT_NEAR(atA, a, 1.0e-6 * a);
  EXPECT_NEAR(atA, 2.4868e-4, 5.0e-9);
  EXPECT_NEAR(atY, y, 1.0e-6 * y);
  CaseChanged = false;
}
