// The run protocol: one outcome per run, the end lines written inside it,
// and the request's times in place of the case's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/base/time_overrides.h"
#include "engine/kinetics/integration.h"
#include "engine/reports/graphics_table.h"
#include "engine/run/run_driver.h"
#include "engine/run/run_protocol.h"
#include "engine/run/initglob.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;
using testing::DriverFixture;

constexpr const char* kEndLine = "----------------- End of Chem ------------------------";

// A -> B at 0.5 per second from A = 1: A(t) = exp(-0.5 (t - TSTART)).
const std::string kDecay =
    "$CHEMICAL\nRE1: A = B; A=0.5\n$CONCENTRATIONS\nCON(A)=1.0\n$INTEGRATION\nTEND=8\nEPS=1.0E-8\n"
    "$OUTPUTCONTROL\nPRINTS=4\n$ENDDATA\n";

class RunProtocol : public DriverFixture {
 protected:
  void TearDown() override {
    CLEANUP();
    INITGLOB();
    DriverFixture::TearDown();
  }
  static bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_F(RunProtocol, CompletedRunEndsWithTheEndLineAndTheSsdLines) {
  for (const char* name : {"ssd-comparison.slc", "ssd-comparison.csv"})
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / name, dir_ / name);
  BeginRun();
  EXPECT_TRUE(RunActive);
  const RunReport report = ExecuteRun({(dir_ / "ssd-comparison.slc").string()});
  EXPECT_EQ(report.end, RunEnd::Completed);
  EXPECT_TRUE(report.endLineWritten);
  EXPECT_EQ(report.reportPath, (dir_ / "ssd-comparison.res").string());
  EXPECT_EQ(report.tablePath, (dir_ / "ssd-comparison.tbl").string());
  EXPECT_EQ(Lines(report.reportPath).back(), kEndLine);
  const auto table = Lines(report.tablePath);
  ASSERT_GE(table.size(), 2u);
  EXPECT_EQ(table[table.size() - 2].substr(0, 13), "# SSD command");
  EXPECT_EQ(table.back().substr(0, 14), "  SSD(DF1,PE1)");
  // The worker's end does not end the run: RunActive stays set until the
  // starter has handled the outcome, so nothing acts on the case meanwhile.
  EXPECT_TRUE(RunActive);
  EXPECT_TRUE(WorkerFinished);
}

TEST_F(RunProtocol, EachWayARunEndsGivesItsOwnOutcome) {
  // Failed: the error block, no end line.
  const std::string bad = Write("bad.slc", "$BOGUS\n$ENDDATA\n");
  BeginRun();
  RunReport report = ExecuteRun({bad});
  EXPECT_EQ(report.end, RunEnd::Failed);
  ASSERT_GE(report.errorBlock.size(), 2u);
  EXPECT_EQ(report.errorBlock[1], " SOLVARION ERROR STOP:");
  EXPECT_FALSE(HasLine(Lines(report.reportPath), kEndLine));

  // Stopped: the user's stop before the first step ends.
  const std::string decay = Write("decay.slc", kDecay);
  BeginRun();
  RequestStop();
  report = ExecuteRun({decay});
  EXPECT_EQ(report.end, RunEnd::Stopped);
  EXPECT_TRUE(HasLine(report.errorBlock, " Calculation stopped by user"));
  EXPECT_FALSE(HasLine(Lines(report.reportPath), kEndLine));
  // A stop asked for before the start: cleared for a new run, kept for the
  // next run of a job (a Stop between two runs).
  RequestStop();
  BeginRun();
  EXPECT_EQ(ExecuteRun({decay}).end, RunEnd::Completed);
  RequestStop();
  BeginRun(StopAtStart::Kept);
  EXPECT_EQ(ExecuteRun({decay}).end, RunEnd::Stopped);

  // A case that cannot be read fails before any output: no report, no folder.
  BeginRun();
  report = ExecuteRun({(dir_ / "no-such-folder" / "case.slc").string()});
  EXPECT_EQ(report.end, RunEnd::Failed);
  EXPECT_TRUE(report.reportPath.empty());
  EXPECT_TRUE(HasLine(report.errorBlock, " " + (dir_ / "no-such-folder" / "case.slc").string()));
  EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
  // No report: its name taken by a folder, and a blank case name.
  fs::create_directories(dir_ / "taken.res");
  const std::string taken = Write("taken.slc", kDecay);
  BeginRun();
  EXPECT_EQ(ExecuteRun({taken}).end, RunEnd::NoReport);
  BeginRun();
  EXPECT_EQ(ExecuteRun({"  "}).end, RunEnd::NoReport);
  EXPECT_TRUE(WorkerFinished);
}

// Wherever a run stops, before its table or after it (at a sum), the
// graphs have no results of it and are told the report's first error line.
TEST_F(RunProtocol, EveryStopLeavesNoResultsAndTellsTheGraphsWhy) {
  Write("d.csv", "time;v\n0.5;1.0\n0.9;2.0\n");
  Write("bad.csv", "time;v\n0.5;1.0\n0.9;2.0x\n");
  const std::string head = "$CHEMICAL\nRE1: C = D; A=1.0\n$CONCENTRATIONS\nCON(C)=5.0\n$INTEGRATION\nTEND=1.0\n"
                           "EPS=1.0E-6\n$OUTPUTCONTROL\nPRINTS=1\n$MISCELLANEOUS\nUNBAL\n$GRAPHICS\n";
  const struct {
    const char* name;
    std::string graphics;
    bool stop;
    const char* said;
  } cases[] = {
      {"sum.slc", "PE1: C*1E200\nDF1: \"d.csv\"\nSSD(DF1, PE1)\nPLOT(TIME; PE1)\n", false,
       "SUM OF SQUARED DEVIATIONS NOT FINITE"},
      {"read.slc", "PE1: C\nDF1: \"bad.csv\"\nSSD(DF1, PE1)\nPLOT(TIME; PE1)\n", false, "ERROR READING DATA FILE"},
      {"ln.slc", "PE1: LN(C-C)\nPLOT(TIME; PE1)\n", false, "PLOT EXPRESSION"},
      {"user.slc", "PE1: C\nPLOT(TIME; PE1)\n", true, "Calculation stopped by user"},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, head + c.graphics + "$ENDDATA\n");
    BeginRun();
    if (c.stop) RequestStop();
    const RunReport report = ExecuteRun({path});
    EXPECT_NE(report.end, RunEnd::Completed) << c.name;
    EXPECT_FALSE(GraphicsTable.allocated()) << c.name;
    EXPECT_EQ(GraphicsTableStop.rfind(c.said, 0), 0u) << c.name << ": " << GraphicsTableStop;
  }
}

TEST_F(RunProtocol, RequestedTimesStandInForTheCaseTimesForThatRunOnly) {
  const std::string decay = Write("decay.slc", kDecay);
  BeginRun();
  ASSERT_EQ(ExecuteRun({decay, 1.0, 3.0}).end, RunEnd::Completed) << ErrorText;
  EXPECT_DOUBLE_EQ(PrintTable(0, 0), 1.0);
  EXPECT_DOUBLE_EQ(PrintTable(0, 4), 3.0);
  EXPECT_NEAR(PrintTable(1, 4), std::exp(-1.0), 1e-6);
  EXPECT_FALSE(TimeOverrides.TStart || TimeOverrides.TEnd);

  // The next run reads the case's own times again.
  BeginRun();
  ASSERT_EQ(ExecuteRun({decay}).end, RunEnd::Completed) << ErrorText;
  EXPECT_DOUBLE_EQ(PrintTable(0, 4), 8.0);
  EXPECT_NEAR(PrintTable(1, 4), std::exp(-4.0), 1e-6);

  // An end before the start is refused like the same times in the case.
  BeginRun();
  const RunReport report = ExecuteRun({decay, 5.0, 2.0});
  EXPECT_EQ(report.end, RunEnd::Failed);
  EXPECT_TRUE(HasLine(report.errorBlock, " TEND < TSTART: INTEGRATION MUST BE FORWARD")) << ::testing::PrintToString(report.errorBlock);
}

}  // namespace
}  // namespace solvarion
