// Shared set-up of the report tests: a fresh folder, the engine's state
// reset, the report channel open on a file there, and the lines read back.
#pragma once
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "engine/reports/isotope_tables.h"
#include "engine/run/initglob.h"
#include "engine/run/run_driver.h"
#include "tests/engine/driver_test_util.h"

namespace solvarion::testing {

class ReportFixture : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    CLEANUP();
    ReleaseRunResults();
    // The tests write reports from a state set by hand, with no case read
    // before: what a read produces (the identification count among it) is
    // as a fresh program has it, not what an earlier test left.
    RunParameters = RunParametersRecord{};
    INITGLOB();
    RunParameters.NumberFormat = "ES11.04";
    reportPath_ = (dir_ / "report.res").string();
    ASSERT_TRUE(CH(OUTPUT).open(reportPath_, false));
  }
  void TearDown() override {
    CH(OUTPUT).close();
    for (int unit : {INPUT, SAVE_CHANNEL, PLOT_TABLE, EXPERIMENTAL}) CH(unit).close();
    CLEANUP();
    ReleaseRunResults();
    PERanges.release();
    ReleaseIsotopeResults();
    INITGLOB();
    ErrorText.clear();
    ErrorLine.clear();
    DriverFixture::TearDown();
  }
  // The report written so far, line by line.
  std::vector<std::string> Report() {
    CH(OUTPUT).close();
    return Lines(reportPath_);
  }
  std::string reportPath_;
};

// LABEL from column 2 and "=" in column 35 (a count line of the report),
// then N right-aligned in eleven columns.
inline std::string CountLine(const std::string& label, const std::string& n) {
  std::string line = " " + label;
  line.resize(34, ' ');
  return line + "=" + std::string(11 - n.size(), ' ') + n;
}

}  // namespace solvarion::testing
