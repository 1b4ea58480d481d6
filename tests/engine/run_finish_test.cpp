/*
 * Checks the lines appended to finished output files: the end line on a report, and the SSD
 * commands with their values on a table. Each test writes a small file in its own folder, calls
 * the append function and reads the whole file back. The SSD lines come from global arrays and a
 * global count, which the tests fill by hand and TearDown resets.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/run/run_finish.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunFinish : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named per process: another build's suite may run the same test at the same time.
    dir_ = fs::temp_directory_path() / ("solvarion-finish-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process number can recur, so a folder left by a killed run may still be here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The SSD arrays and count outlive the fixture; the test without commands relies on the count
  // being 0 again.
  void TearDown() override {
    fs::remove_all(dir_);
    SSDCommands.release();
    SSDValues.release();
    RunParameters.SSDCommandCount = 0;
  }
  fs::path dir_;
};

TEST_F(RunFinish, EndLineIsAppendedToTheReport) {
  const fs::path report = dir_ / "case.res";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // append.
  std::ofstream(report) << " last line of the report\n";
  ASSERT_TRUE(AppendReportEndLine(report.string()));
  const auto lines = ReadLines(report);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "----------------- End of Chem ------------------------");
  EXPECT_FALSE(AppendReportEndLine((dir_ / "missing" / "case.res").string()));
}

TEST_F(RunFinish, SsdLinesFollowTheTableWithTheValueFromColumn47) {
  const fs::path table = dir_ / "case.tbl";
  std::ofstream(table) << "table row\n";
  RunParameters.SSDCommandCount = 2;
  SSDCommands.allocate(2);
  SSDValues.allocate(2);
  SSDCommands(1) = "SSD(DF1,PE1)";
  SSDValues(1) = 1.2345678e-3;
  // Long enough to reach column 47: the value overwrites it there.
  SSDCommands(2) = "SSD(DF12,PE3)" + std::string(40, 'X');  // ends in column 55
  SSDValues(2) = 0.0;
  ASSERT_TRUE(AppendSSDLines(table.string()));
  const auto lines = ReadLines(table);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "# SSD command" + std::string(36, ' ') + "SSD value");
  // Two blanks and 12 characters make 14; 32 more blanks fill column 46.
  EXPECT_EQ(lines[2], "  SSD(DF1,PE1)" + std::string(32, ' ') + " 1.2345678E-03");
  // Here 15 characters plus 31 of the 40 X's reach column 46; the 14-character value covers the
  // other nine.
  EXPECT_EQ(lines[3], "  SSD(DF12,PE3)" + std::string(31, 'X') + " 0.0000000E+00");
}

TEST_F(RunFinish, NoSsdCommandsOrNoTableAppendsNothing) {
  const fs::path table = dir_ / "case.tbl";
  std::ofstream(table) << "row\n";
  EXPECT_TRUE(AppendSSDLines(table.string()));
  EXPECT_EQ(ReadLines(table).size(), 1u);
  RunParameters.SSDCommandCount = 1;
  SSDCommands.allocate(1);
  SSDValues.allocate(1);
  SSDCommands(1) = "SSD(DF1,PE1)";
  EXPECT_FALSE(AppendSSDLines((dir_ / "absent.tbl").string()));
  // A failed append must not leave a new, empty table behind.
  EXPECT_FALSE(fs::exists(dir_ / "absent.tbl"));
}

}  // namespace
}  // namespace solvarion
