// Damaged job files: the window and the runner take the same files. A file
// read only in part is never run nor saved; the job loaded before stays,
// with its name and its Run job button.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/window/shell.h"
#include "case/case_files.h"
#include "case/jobs/job_document.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class DamagedJob : public jobtest::JobWindowSuite {
 protected:
  // The File menu's Load job, choosing FILE (a missing step case: the
  // dialog that offers another is cancelled).
  static void LoadJobFile(const fs::path& file) {
    SetFileChooser([file](bool, QWidget*, const std::string&, const std::string& title, const std::string&) {
      return title == "Solvarion case for next job step" ? std::string() : file.string();
    });
    press::Menu(30045);
    apptest::Spin(20);
  }
  // The runner's verdict on FILE: true when it ran the job to its end.
  static bool RunnerTakes(const fs::path& file) {
    const std::string command = std::string("\"") + SOLVARION_RUNNER + "\" \"" + file.string() + "\" >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(DamagedJob, WindowAndRunnerTakeTheSameFilesAndAPartReadNeverReplacesTheJob) {
  const std::string good = apptest::ReadAll(dir_ / "decay-job.slj");
  const auto cut = [&](const std::string& before) { return good.substr(0, good.find(before)); };
  std::string badCycles = good;
  badCycles.replace(badCycles.find("CYCLES=2"), 8, "CYCLES=two");
  std::string missing = good;
  missing.replace(missing.find("./decay-slow.slc"), 16, "./gone.slc");
  struct Case {
    const char* what;
    std::string text;
    bool whole;  // read to "$End Job"
  };
  const std::vector<Case> cases{
      {"cut after the first step", cut("STEP 2"), false},
      {"cut before its end", cut("$End Job"), false},
      {"a step's case missing", missing, false},
      {"bad CYCLES", badCycles, false},
      {"a step without its case", cut("STEP 2") + "STEP 2\n$End Job\n", false},
      {"with a byte-order mark", "\xEF\xBB\xBF" + good, true},
      {"with a byte-order mark, cut", "\xEF\xBB\xBF" + cut("$Graphics"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The example job first: read whole, it can run.
    auto port = edtest::Script({'N', 'N', 'N'});
    LoadJobFile(dir_ / "decay-job.slj");
    ASSERT_TRUE(JobState.JobOpen);
    ASSERT_EQ(JobState.StepCount, 2);
    ASSERT_TRUE(edtest::Enabled(154, 1055));
    // The case document the job left (its last step's case), as it stands.
    const std::string caseBefore = CaseName;
    const std::vector<std::string> linesBefore = sv::CaseFileLines();
    const fs::path file = dir_ / "damaged.slj";
    std::ofstream(file, std::ios::binary) << c.text;
    for (const char* ext : {".res", ".tbl", ".rej"}) fs::remove(dir_ / (std::string("damaged") + ext));

    LoadJobFile(file);
    const bool window = sv::Trim(JobName) == file.string();
    const bool runner = RunnerTakes(file);
    EXPECT_EQ(window, c.whole);
    EXPECT_EQ(runner, c.whole);
    if (c.whole) continue;
    // The job before stays, named, open and runnable; nothing was written
    // beside the damaged file.
    EXPECT_EQ(sv::Trim(JobName), (dir_ / "decay-job.slj").string());
    EXPECT_EQ(jobtest::Field(154, 1483), (dir_ / "decay-job.slj").string());
    EXPECT_TRUE(JobState.JobOpen);
    EXPECT_EQ(JobState.StepCount, 2);
    EXPECT_EQ(JobState.JobCycles, 2);
    // The steps read before the refusal leave the case document as it was:
    // its name, the path shown and every line (the plot commands included).
    EXPECT_EQ(CaseName, caseBefore);
    std::string shown;
    DLGREADTEXT(MainDialog(), 1006, shown);
    EXPECT_EQ(sv::Trim(shown), sv::Trim(caseBefore));
    EXPECT_EQ(sv::CaseFileLines(), linesBefore);
    EXPECT_TRUE(edtest::Enabled(154, 1055));
    for (const char* ext : {".res", ".tbl", ".rej"})
      EXPECT_FALSE(fs::exists(dir_ / (std::string("damaged") + ext))) << ext;
    ASSERT_FALSE(port->shown.empty());
    EXPECT_EQ(port->shown.back(), "Error loading job " + file.string() +
                                      "\rThe job is not taken: mend the file and load it again");
    EXPECT_EQ(apptest::ReadAll(file), c.text);
  }
  CaseChanged = false;
  JobState.JobChanged = false;
}

}  // namespace

namespace {

// A job read whole whose step case the run refuses is told at its load.
TEST_F(DamagedJob, AStepCaseTheRunRefusesIsToldAtTheLoad) {
  std::string fast = apptest::ReadAll(dir_ / "decay-fast.slc");
  fast.insert(fast.find("$ENDDATA"), "$MISCELLANEOUS\nMAXCON(Q)\n");
  std::ofstream(dir_ / "refused-fast.slc", std::ios::binary) << fast;
  std::string job = apptest::ReadAll(dir_ / "decay-job.slj");
  job.replace(job.find("./decay-fast.slc"), 16, "./refused-fast.slc");
  std::ofstream(dir_ / "refused.slj", std::ios::binary) << job;
  auto port = edtest::Script({'N', 'N', 'N'});
  LoadJobFile(dir_ / "refused.slj");
  ASSERT_EQ(sv::Trim(JobName), (dir_ / "refused.slj").string());
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:The run refuses the case of step 1 - see the log"),
            port->status.end())
      << ::testing::PrintToString(port->status);
  CaseChanged = false;
  JobState.JobChanged = false;
}

}  // namespace
