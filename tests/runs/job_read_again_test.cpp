// A job file whose steps leave out their start times, loaded while another
// job (or the same one) is open: its read fills the times in as it goes, so
// the pages refreshed between two steps' reads never take the job for a
// changed one. It reads unchanged, and Run job asks nothing about saving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/dialogs/dialog_table.h"
#include "case/jobs/job_document.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class JobReadAgain : public jobtest::JobWindowSuite {};

TEST_F(JobReadAgain, AJobWithoutStartTimesReadOverAnOpenJobIsUnchanged) {
  const fs::path job = dir_ / "three.slj";
  std::ofstream(job, std::ios::binary) << "$Solvarion Job\n three steps\n$Job List\nSTEP 1\nCASEFILE ./decay-fast.slc\n"
                                          "STEP 2\nCASEFILE ./decay-slow.slc\nSTEP 3\nCASEFILE ./decay-fast.slc\n"
                                          "$Output control\nCYCLES=1\n$End Job\n";
  CaseChanged = false;
  sv::JobState.JobChanged = false;
  for (int read = 1; read <= 2; ++read) {
    SCOPED_TRACE("read " + std::to_string(read));
    edtest::ChooseFile(job);
    press::Menu(30045);  // Load job
    ASSERT_TRUE(sv::JobState.JobOpen);
    EXPECT_FALSE(sv::JobState.JobChanged);
    EXPECT_EQ(jobtest::Field(154, 1482), "Job file");
    EXPECT_EQ(sv::JobSteps.StepStartTimes(3), 3.0);
  }
  auto port = edtest::Script();
  apptest::ShowTab(154);
  press::Click(154, 1055);  // Run job
  ASSERT_TRUE(jobtest::WaitForJob());
  EXPECT_TRUE(port->asked.empty()) << port->asked.front();
  EXPECT_TRUE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report") !=
              port->status.end());
}

}  // namespace
