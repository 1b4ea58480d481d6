// The sums of squared deviations read a data file as the graph draws it:
// for every separator and header form, the SSD is the sum worked out by
// hand from the readings the graph holds; a file the run cannot read whole
// gives no sum.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "case/plots/data_files.h"
#include "case_test_support.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/input/token_records.h"
#include "engine/reports/ssd.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"

namespace solvarion {
namespace {

namespace fs = std::filesystem;

using Reading = std::pair<double, double>;  // time, value as written in the file

// Builds by hand the few engine globals that SSDCALC works from, so no case is loaded and no run
// is made: one model column, one SSD command and one data file line. Each test writes a data file,
// may read it back with Drawn as the graph does, then has Ssd compute the sum from the same path.
class SsdReadsWhatTheGraphDraws : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessagePort(messages);
    // The process id and test name keep the directories of tests running at the same time apart;
    // whatever an earlier process left under the same name is removed first.
    dir = fs::temp_directory_path() / ("svssd_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The engine state is global to the process, so it is reset before the model is set up below
    // and again in TearDown.
    CLEANUP();
    ReleaseRunResults();
    INITGLOB();
    InputFileName = (dir / "case.slc").string();
    // The model column: 5 + t on 0 .. 4 (three steps, linear between them).
    RunParameters.PlotStepCount = 2;
    // Rows 0 to 2 hold the times 0, 2, 4 in column 0 and the model values 5, 7, 9 in column 1.
    // Readings in the tests must keep their times within 0 to 4, where 5 + t holds.
    GraphicsTable.allocate(0, 2, 0, 1);
    for (int r = 0; r <= 2; ++r) {
      GraphicsTable(r, 0) = 2.0 * r;
      GraphicsTable(r, 1) = 5.0 + 2.0 * r;
    }
    PECode.allocate(1, 1);
    STOE("PE1:X", PECode(1));
    RunParameters.PELineCount = 1;
    SSDCommands = Array1<std::string>(1, 1);
    // The command pairs data file 1 with model column PE1; Ssd fills in the matching "DF1:" line
    // for each file.
    SSDCommands(1) = "SSD(DF1,PE1)";
    RunParameters.SSDCommandCount = 1;
    DFLines = Array1<std::string>(1, 1);
    RunParameters.DFLineCount = 1;
    ASSERT_TRUE(CH(OUTPUT).openScratch());
  }
  void TearDown() override {
    for (int unit : {OUTPUT, EXPERIMENTAL}) CH(unit).close();
    CLEANUP();
    ReleaseRunResults();
    INITGLOB();
    ErrorText.clear();
    ErrorLine.clear();
    ForgetLoadedDataFile();
    SetMessagePort(nullptr);
    // The error code overload does not throw, so a directory that cannot be removed does not fail
    // the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Every call writes the same path, so a file lasts only until the next call; the expected
  // messages rely on that fixed name.
  std::string Write(const std::string& text) {
    const fs::path file = dir / "data.csv";
    fs::remove(file);
    casetest::WriteText(file, text);
    return file.string();
  }
  // The SSD of the file; ErrorText tells a failure.
  double Ssd(const std::string& file) {
    ErrorText.clear();
    ErrorLine.clear();
    SSDValues.allocate(1);
    // A sum of squares is never negative, so -1 still standing after SSDCALC means no sum was
    // stored, while 0 is a real result, as for the single reading 1;6 where the model is also 6.
    SSDValues(1) = -1.0;
    DFLines(1) = "DF1:" + file;
    SSDCALC();
    CH(EXPERIMENTAL).close();
    return SSDValues(1);
  }
  // The readings the graph draws of the file (its first two columns, held
  // as 32-bit reals).
  std::vector<std::pair<float, float>> Drawn(std::string file) {
    std::string header;
    int ncol = 0, nrow = 0;
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(ANALYZE_DF(file, header, ncol, nrow, false));
    std::vector<std::pair<float, float>> rows;
    // With fewer than two columns or a failed load the list stays empty, which the caller's
    // comparison then reports.
    if (ncol < 2 || !LOAD_DF(file, header, ncol, nrow)) return rows;
    for (int r = 1; r <= LoadedRowCount; ++r)
      rows.emplace_back(static_cast<float>(DFValues(1, r)), static_cast<float>(DFValues(2, r)));
    return rows;
  }
  std::shared_ptr<casetest::RecordedMessages> messages = std::make_shared<casetest::RecordedMessages>();
  fs::path dir;
};

TEST_F(SsdReadsWhatTheGraphDraws, EverySeparatorAndHeaderFormGivesTheHandSum) {
  struct Form {
    std::string what, text;
    std::vector<Reading> readings;
  };
  // The role of a comma depends on its row: in "0,5 6" blanks already part two values, so it is a
  // decimal comma, while in the one-word row "1.0,7.5" it parts them. An exponent may lack its
  // letter: "0.8+1" is 8.
  const Form forms[] = {
      {"decimal commas under a heading", "Tid;B-konc\n1;0,3915\n3;0,6795\n", {{1.0, 0.3915}, {3.0, 0.6795}}},
      {"no heading, semicolons", "1.0E-5;5.9\n2.0E-5;4.0\n4.0E-5;2.6\n",
       {{1.0e-5, 5.9}, {2.0e-5, 4.0}, {4.0e-5, 2.6}}},
      {"no heading, decimal commas", "0,5;5,25\n1,5;7\n", {{0.5, 5.25}, {1.5, 7.0}}},
      {"blanks under a heading", "t c\n1 6.5\n2.5 7.25\n", {{1.0, 6.5}, {2.5, 7.25}}},
      {"tabs and CRLF, a third column", "time\tvalue\tsd\r\n0.5\t5\t1\r\n4\t9.5\t1\r\n", {{0.5, 5.0}, {4.0, 9.5}}},
      {"commas separate without semicolons", "t,c\n1,6.5\n3,7.5\n", {{1.0, 6.5}, {3.0, 7.5}}},
      {"exponent letters D and none", "1D0 6.5D0\n2 7.5-0\n3 0.8+1\n", {{1.0, 6.5}, {2.0, 7.5}, {3.0, 8.0}}},
      {"byte-order mark before a data row", "\xEF\xBB\xBF" "1;6,5\n2;7\n", {{1.0, 6.5}, {2.0, 7.0}}},
      {"a blank line ends the data", "t;c\n1;6\n\n\n", {{1.0, 6.0}}},
      {"a row of empty cells ends the data", "t;c\n1;6\n;\n", {{1.0, 6.0}}},
      {"lone CR line ends", "t;c\r1;6\r2;7\r", {{1.0, 6.0}, {2.0, 7.0}}},
      {"decimal commas between blanks", "time A\n0,5 6\n1,0 7,5\n1,7 8\n", {{0.5, 6.0}, {1.0, 7.5}, {1.7, 8.0}}},
      {"decimal commas between tabs", "time\tA\n0,5\t6\n1,5\t7\n", {{0.5, 6.0}, {1.5, 7.0}}},
      {"commas separate a one-word row", "time A\n0.5 6\n1.0,7.5\n", {{0.5, 6.0}, {1.0, 7.5}}},
      {"a first line of one number is the heading", "5\n1;6\n2;7\n", {{1.0, 6.0}, {2.0, 7.0}}},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    const std::string file = Write(f.text);
    std::vector<std::pair<float, float>> drawn;
    // Narrowed just as Drawn narrows, so the two lists can be compared exactly.
    for (const auto& [t, v] : f.readings) drawn.emplace_back(static_cast<float>(t), static_cast<float>(v));
    ASSERT_EQ(Drawn(file), drawn);
    // By hand, from the readings as the file writes them.
    double hand = 0.0;
    // For "1 6.5" and "2.5 7.25" the model gives 6 and 7.5, the deviations are -0.5 and 0.25, and
    // the sum is 0.25 + 0.0625 = 0.3125. The readings stay doubles here, so a sum formed from
    // 32-bit values such as 0.3915 would not match.
    for (const auto& [t, v] : f.readings) hand += (5.0 + t - v) * (5.0 + t - v);
    EXPECT_DOUBLE_EQ(Ssd(file), hand) << ErrorText;
    EXPECT_FALSE(ErrorSet()) << ErrorText;
  }
}

TEST_F(SsdReadsWhatTheGraphDraws, AFileTheRunCannotReadWholeGivesNoSum) {
  struct Bad {
    std::string what, text, message;
  };
  const std::string name = (dir / "data.csv").string();
  const Bad bad[] = {
      {"a value that is no number", "t;c\n1;6\n2;x\n3;8\n", "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"a reading missing", "t;c\n1;6\n2\n3;8\n", "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"a value beyond any reading", "t;c\n1;1E308\n", "ERROR READING DATA FILE: LINE 2 OF " + name},
      {"a text line among the readings", "time;A\n0.5;6\n# note\n1.0;7\n", "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"a heading again", "time;A\n0.5;6\ntime;A\n1.0;7\n", "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"a value in doubt", "time A\n0.5 6\n1.0,5 7\n", "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"one column", "t\n1\n2\n", "ERROR READING DATA FILE: ONE COLUMN IN " + name},
      {"a heading only", "t;c\n", "ERROR READING DATA FILE: NO DATA IN " + name},
      // Readings after a blank line would be dropped without a word.
      {"readings after a blank line", "time;OH\n1.0E-5;5.9\n\n2.0E-5;4.0\n", "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"a blank line under the heading", "time;OH\n\n1.0E-5;5.9\n2.0E-5;4.0\n",
       "ERROR READING DATA FILE: LINE 2 OF " + name},
      // A value more than the heading names, or than the rows before.
      {"an extra value in the first row", "time;OH\n1.0E-5;5.9;7\n2.0E-5;4.0\n4.0E-5;2.6\n",
       "ERROR READING DATA FILE: LINE 2 OF " + name},
      {"an extra value in a later row", "time;OH\n1.0E-5;5.9\n2.0E-5;4.0;7\n4.0E-5;2.6\n",
       "ERROR READING DATA FILE: LINE 3 OF " + name},
      {"a second heading at the top", "experiment 5\ntime;OH\n1.0E-5;5.9\n2.0E-5;4.0\n",
       "ERROR READING DATA FILE: LINE 2 OF " + name},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(Ssd(Write(b.text)), -1.0);
    EXPECT_EQ(ErrorText, b.message);
    // The error line is the SSD command being worked out, not the row of the data file; the row is
    // named in the message.
    EXPECT_EQ(ErrorLine, "SSD(DF1,PE1)");
  }
}

TEST_F(SsdReadsWhatTheGraphDraws, ASumThatIsNoNumberNamesTheDataFile) {
  GraphicsTable(2, 1) = 1.0e300;  // the model runs away: its square is infinite
  // The time 4 falls on the last model row, so the deviation is about 1e300 and its square is
  // beyond the range of a double. The file itself reads well, so the message names it without a
  // line number.
  const std::string file = Write("t;c\n4;1\n");
  EXPECT_EQ(Ssd(file), -1.0);
  EXPECT_EQ(ErrorText, "SUM OF SQUARED DEVIATIONS NOT FINITE FOR DATA FILE " + file);
}

}  // namespace
}  // namespace solvarion
