// The log of a job run in the window: the warnings of every run of a step
// (CONVERT= beside DOSEUNIT=) follow that run's line, as the runner prints
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/app_test_support.h"
#include "../app/window_press.h"
#include "app/services/services.h"
#include "app/window/startup_log.h"
#include "engine/base/channels.h"
#include "job_window_support.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class JobLog : public jobtest::JobWindowSuite {};

std::vector<std::string> LogLines() {
  sv::CH(LogUnit).close();
  std::vector<std::string> lines;
  std::ifstream in(ModulePaths.LogFile);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  sv::CH(LogUnit).openAppend(ModulePaths.LogFile);
  return lines;
}

}  // namespace

TEST_F(JobLog, TheWarningsOfEveryRunFollowItsLine) {
  // Step 2 gives both CONVERT= and DOSEUNIT=.
  std::ifstream in(dir_ / "decay-slow.slc");
  std::string text, line;
  while (std::getline(in, line)) {
    if (line.rfind("$ENDDATA", 0) == 0) text += "$MISCELLANEOUS\nCONVERT = 1.0613E-7\nDOSEUNIT = G\n\n";
    text += line + "\n";
  }
  in.close();
  std::ofstream(dir_ / "decay-slow.slc", std::ios::trunc) << text;

  auto port = apptest::Record();
  port->answer = 'N';
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);  // File > Load job
  ASSERT_TRUE(sv::JobState.JobOpen);
  const std::size_t before = LogLines().size();
  apptest::ShowTab(154);
  press::Click(154, 1055);  // Run job: 2 steps, 2 cycles
  ASSERT_TRUE(jobtest::WaitForJob());

  const std::vector<std::string> all = LogLines();
  ASSERT_GT(all.size(), before);
  const std::string warning = "CONVERT= AND DOSEUNIT= ARE BOTH GIVEN";
  std::vector<std::string> seen;  // the runs' lines and the warnings, in order
  for (std::size_t i = before; i < all.size(); ++i)
    if (all[i].rfind("Analysing ", 0) == 0 || all[i].find(warning) != std::string::npos) seen.push_back(all[i]);
  ASSERT_EQ(seen.size(), 6u);
  for (int run = 1; run <= 4; ++run) {
    const std::string analysing = "Analysing " + (dir_ / ("decay-job_" + std::to_string(run) + ".tmp")).string();
    const auto at = std::find(seen.begin(), seen.end(), analysing);
    ASSERT_NE(at, seen.end()) << analysing;
    const bool warned = at + 1 != seen.end() && at[1].find(warning) != std::string::npos;
    EXPECT_EQ(warned, run % 2 == 0) << run;
  }
}
