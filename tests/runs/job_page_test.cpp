// The job controls of the Identification page and Run job in the window:
// a job made with New job and Add, saved, run through the poll, and the
// same job through the headless runner giving the same result table.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "job_window_support.h"
#include "app/commands/case_commands.h"
#include "app/commands/file_dialogs.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "case/jobs/job_run.h"
#include "engine/base/common.h"
#include "runs/job_commands.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

std::vector<std::string> Items(int page, int id) {
  const ControlRecord* c = DialogTable[page].control(id);
  return c ? c->items : std::vector<std::string>{};
}

void Choose(const fs::path& file) {
  SetFileChooser([file](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    return file.string();
  });
}

void Click(int id, int kind = dlg_click) { JOB_CONTROL(DialogTable[154], id, kind); }

// The window's own progress dialog, keeping each step the job tells it of
// ("Step 2", "of 4"), from whichever thread: the dialog itself shows the
// latest.
class StepsAnnounced final : public DesktopProgressPort {
 public:
  void putText(int control, const std::string& text) override {
    DesktopProgressPort::putText(control, text);
    std::lock_guard lock(mutex_);
    if (control == 1024) {
      step_ = text;
    } else if (control == 1025 && !step_.empty()) {
      steps_.push_back(step_ + " " + text);
      step_.clear();
    }
  }
  std::vector<std::string> steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }

 private:
  std::mutex mutex_;
  std::string step_;
  std::vector<std::string> steps_;
};

using jobtest::Field;
using jobtest::JobBusy;
using jobtest::SelectRow;
using jobtest::WaitForJob;

class JobPage : public jobtest::JobWindowSuite {
 protected:
  // Loads the case FILE as the File menu does.
  static void LoadCase(const fs::path& file) {
    Choose(file);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  }
};

TEST_F(JobPage, NewJobAddCyclesSaveAndRunLikeTheRunner) {
  LoadCase(dir_ / "decay-fast.slc");
  ASSERT_TRUE(CaseLoaded);
  auto port = edtest::Script({'Y'});  // the present case is the first step
  Click(1046);
  EXPECT_EQ(port->asked.front(), "Do you want to use the present case file " + (dir_ / "decay-fast.slc").string() +
                                     " as first step?");
  EXPECT_TRUE(JobState.JobOpen);
  EXPECT_TRUE(JobState.JobMode);
  // Never named as the case: its report and table would be the case's.
  EXPECT_EQ(JobName, (dir_ / "decay-fast-job.slj").string());
  EXPECT_EQ(Field(154, 1483), JobName);
  EXPECT_EQ(Field(101, 1154), "Job");
  ASSERT_EQ(JobState.StepCount, 1);
  EXPECT_FALSE(DialogTable[154].control(1055) == nullptr);

  Choose(dir_ / "decay-slow.slc");
  Click(1056);
  ASSERT_EQ(JobState.StepCount, 2);
  EXPECT_EQ(Items(154, 1479),
            (std::vector<std::string>{"Step\tT_start (sec)\tDuration (sec)\tCase file",
                                      "  1\t0.0000000E+00\t2.0000000E+00\t" + (dir_ / "decay-fast.slc").string(),
                                      "  2\t2.0000000E+00\t1.0000000E+00\t" + (dir_ / "decay-slow.slc").string()}));
  EXPECT_EQ(Field(154, 1482), "Job file   *");

  DLGPUTINT(DialogTable[154], 1485, 2, dlg_position);
  Click(1485, dlg_change);
  EXPECT_EQ(JobState.JobCycles, 2);

  Choose(dir_ / "window.slj");
  SOLVARIONJOBFILE(DialogTable[154], 30046, dlg_click);
  ASSERT_TRUE(fs::exists(dir_ / "window.slj"));
  EXPECT_FALSE(JobState.JobChanged);
  EXPECT_EQ(apptest::ReadAll(dir_ / "window.slj"), apptest::ReadAll(dir_ / "decay-job.slj").substr(0, 15) +
                                                       apptest::ReadAll(dir_ / "decay-job.slj").substr(81));

  port = edtest::Script();
  // The window's own progress dialog, as the program installs it.
  const auto progress = std::make_shared<StepsAnnounced>();
  sv::SetProgressPort(progress);
  SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
  EXPECT_TRUE(JobBusy());
  SOLVARIONGO(MainDialog(), 1013, dlg_click);  // refused while the job runs
  ASSERT_TRUE(WaitForJob());
  sv::SetProgressPort(nullptr);
  EXPECT_FALSE(sv::RunActive);
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report"),
            port->status.end());
  // The progress dialog tells each run of the job as it begins, in order.
  std::vector<std::string> told;
  for (const std::string& step : progress->steps())
    if (step.rfind("Step ", 0) == 0 && (told.empty() || told.back() != step)) told.push_back(step);
  EXPECT_EQ(told, (std::vector<std::string>{"Step 1 of 4", "Step 2 of 4", "Step 3 of 4", "Step 4 of 4"}));
  EXPECT_EQ(LastSaveFileName, (dir_ / "window.rej").string());
  // The present case is step 2's own file, not run 4's copy.
  EXPECT_EQ(fs::path(sv::Trim(CaseName)).lexically_normal(), (dir_ / "decay-slow.slc").lexically_normal());
  EXPECT_EQ(Field(101, 1006), sv::Trim(CaseName));
  EXPECT_GT(sv::GraphicsTable.extent1(), 4);

  // The runner on the same job file writes the same result table.
  const std::string fromWindow = apptest::ReadAll(dir_ / "window.rej");
  fs::remove(dir_ / "window.rej");
  const std::string command = std::string("\"") + SOLVARION_RUNNER + "\" \"" + (dir_ / "window.slj").string() + "\" 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(apptest::ReadAll(dir_ / "window.rej"), fromWindow);
  EXPECT_NE(fromWindow.find("   2/2   6.00000E+00  8.20850E-02  9.17915E-01"), std::string::npos);
}

TEST_F(JobPage, StepsOfOtherSpeciesAreRefusedAndStepsMoveAndCopy) {
  Choose(dir_ / "decay-job.slj");
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  ASSERT_TRUE(JobState.JobOpen);
  ASSERT_EQ(JobState.StepCount, 2);
  // The path field names the case in memory (the last step's), which Go runs.
  EXPECT_EQ(Field(101, 1006), (dir_ / "decay-slow.slc").string());
  // Step buttons wait for a selected step; Run job does not.
  for (int id : {1054, 1047, 1049, 1050}) EXPECT_FALSE(DialogTable[154].control(id)->enabled) << id;
  EXPECT_TRUE(DialogTable[154].control(1055)->enabled);
  SelectRow(2);
  Click(1479, dlg_selchange);
  for (int id : {1054, 1047, 1049, 1050}) EXPECT_TRUE(DialogTable[154].control(id)->enabled) << id;
  SelectRow(1);  // the header row
  Click(1479, dlg_selchange);
  EXPECT_FALSE(DialogTable[154].control(1049)->enabled);
  std::string other = apptest::ReadAll(dir_ / "decay-slow.slc");
  other.replace(other.find("RE1: A = B"), 10, "RE1: A = C");
  std::ofstream(dir_ / "other.slc") << other;

  auto port = edtest::Script({'N', 'N', 'N'});
  const std::string refused = "The list of species differs from the species in a previous case\rIt must be corrected "
                              "for the case file other.slc to be accepted";
  Choose(dir_ / "other.slc");
  SelectRow(2);
  Click(1056);
  EXPECT_EQ(JobState.StepCount, 2);
  ASSERT_FALSE(port->shown.empty());
  EXPECT_EQ(port->shown.back(), refused);
  // Insert refuses them the same way: no correction of the species.
  port->shown.clear();
  CaseChanged = false;
  SelectRow(2);
  Click(1054);
  EXPECT_EQ(JobState.StepCount, 2);
  ASSERT_FALSE(port->shown.empty());
  EXPECT_EQ(port->shown.back(), refused);
  EXPECT_TRUE(port->asked.empty());

  // Copy step 1 (2 s) while the last step lasts 1 s: the copy is the
  // present case under the job's next name and lasts as long as the case
  // it copies.
  CaseChanged = false;
  SelectRow(2);
  Click(1047);
  ASSERT_EQ(JobState.StepCount, 3);
  EXPECT_EQ(sv::Trim(CaseName), (dir_ / "decay-job_3.slc").string());
  EXPECT_EQ(sv::Trim(JobSteps.StepCaseFiles(3)), (dir_ / "decay-job_3.slc").string());
  EXPECT_EQ(JobSteps.StepDurations(3), 2.0);
  EXPECT_EQ(JobSteps.StepStartTimes(3), 3.0);
  // The copy is written under that name: the step names a file.
  EXPECT_TRUE(fs::exists(dir_ / "decay-job_3.slc"));
  EXPECT_FALSE(CaseChanged);

  // Remove step 1: the later steps start earlier by its duration.
  CaseChanged = false;
  SelectRow(2);
  Click(1050);
  ASSERT_EQ(JobState.StepCount, 2);
  EXPECT_EQ(sv::Trim(JobSteps.StepCaseFiles(1)), (dir_ / "decay-slow.slc").string());
  EXPECT_EQ(JobSteps.StepStartTimes(1), 0.0);
  EXPECT_EQ(JobSteps.StepStartTimes(2), 1.0);

  // Edit step 1: its case is loaded and the Integration Parameters page shown.
  port = edtest::Script({'N'});
  SelectRow(2);
  Click(1049);
  EXPECT_EQ(sv::Trim(CaseName), (dir_ / "decay-slow.slc").string());
  CaseChanged = false;
  JobState.JobChanged = false;
}

TEST_F(JobPage, ANewJobKeepsNothingOfTheJobBefore) {
  // The example job, with its description, read first.
  Choose(dir_ / "decay-job.slj");
  SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
  ASSERT_TRUE(JobState.JobOpen);
  ASSERT_GT(JobState.JobIdLineCount, 0);
  auto port = edtest::Script({'Y'});  // the present case is the first step
  Click(1046);
  ASSERT_EQ(JobState.StepCount, 1);
  Choose(dir_ / "fresh.slj");
  SOLVARIONJOBFILE(DialogTable[154], 30046, dlg_click);
  EXPECT_EQ(apptest::ReadAll(dir_ / "fresh.slj").substr(0, 24), "$Solvarion Job\n$Job List");
  CaseChanged = false;
  JobState.JobChanged = false;
}

TEST_F(JobPage, ThePollMovesOnOnlyWhenTheWorkerHasEnded) {
  const int index = sv::JobRun.JobRunIndex;
  sv::WorkerFinished = false;
  sv::RunError = true;  // an error alone does not end the wait
  JOBTIMER();
  EXPECT_TRUE(TimerPending(TimerProc::JobPoll));
  EXPECT_EQ(sv::JobRun.JobRunIndex, index);
  KillTimer(TimerProc::JobPoll);
  sv::RunError = false;
  sv::WorkerFinished = true;
}

}  // namespace
