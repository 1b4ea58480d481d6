// Every offer to save a changed case or job before a command: a "Yes" whose
// Save as is cancelled stops the command with the edits kept. And the files
// a job names: a copied step is written, a job chosen in the case Load
// dialog leaves the case its name, the job list's columns line up.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "job_window_support.h"
#include "app/commands/file_dialogs.h"
#include "app/pages/page_transfer.h"
#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app/services/timers.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "runs/job_commands.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

using jobtest::Field;
using jobtest::JobBusy;
using jobtest::SelectRow;
using jobtest::WaitForJob;

class SaveOffers : public jobtest::JobWindowSuite {
 protected:
  void TearDown() override {
    JobWindowSuite::TearDown();
    CaseChanged = false;
    JobState.JobChanged = false;
  }
  // The example job loaded afresh: its last step's case is in memory.
  static void LoadJob() {
    edtest::ChooseFile(dir_ / "decay-job.slj");
    SOLVARIONJOBFILE(MainDialog(), 30045, dlg_click);
    ASSERT_TRUE(JobState.JobOpen);
    ASSERT_EQ(JobState.StepCount, 2);
    ASSERT_FALSE(CaseChanged);
  }
  // Save dialogs are cancelled; open dialogs choose FILE.
  static void CancelSavesChoosing(const fs::path& file) {
    SetFileChooser([file](bool save, QWidget*, const std::string&, const std::string&, const std::string&) {
      return save ? std::string() : file.string();
    });
  }
};

TEST_F(SaveOffers, YesWithACancelledSaveAsStopsTheCommand) {
  struct Command {
    const char* name;
    bool jobEdited;  // the job is changed, not the case
    std::deque<char> answers;
    std::function<void()> give;
  };
  const std::vector<Command> commands{
      {"Run job", false, {'Y'}, [] { SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click); }},
      {"Run job, job changed", true, {'Y'}, [] { SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click); }},
      {"Add a step", false, {'Y'}, [] { JOB_CONTROL(DialogTable[154], 1056, dlg_click); }},
      {"Insert a step", false, {'Y'}, [] {
         SelectRow(2);
         JOB_CONTROL(DialogTable[154], 1054, dlg_click);
       }},
      {"Copy a step", false, {'Y'}, [] {
         SelectRow(2);
         JOB_CONTROL(DialogTable[154], 1047, dlg_click);
       }},
      {"Edit step", false, {'Y'}, [] {
         SelectRow(2);
         JOB_CONTROL(DialogTable[154], 1049, dlg_click);
       }},
      {"New job", false, {'Y', 'Y'}, [] { JOB_CONTROL(MainDialog(), 1046, dlg_click); }},
  };
  // No run copy left by a job run of another test in this folder.
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().extension() == ".tmp") fs::remove(e.path());
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    LoadJob();
    const std::string present = sv::Trim(CaseName);
    const std::string job = sv::Trim(JobName);
    // An edit on the Integration Parameters page, not saved yet.
    DLGPUTTEXT(DialogTable[111], 1027, "7.0");
    if (c.jobEdited) JobState.JobChanged = true;
    else CaseChanged = true;
    CancelSavesChoosing(dir_ / "decay-fast.slc");
    auto port = edtest::Script(c.answers);
    c.give();
    EXPECT_FALSE(JobBusy());
    ASSERT_FALSE(port->asked.empty());
    EXPECT_EQ(port->asked.size(), c.answers.size());
    EXPECT_EQ(sv::Trim(CaseName), present);
    EXPECT_EQ(sv::Trim(JobName), job);
    EXPECT_EQ(JobState.StepCount, 2);
    EXPECT_EQ(Field(111, 1027), "7.0");
    EXPECT_EQ(c.jobEdited ? JobState.JobChanged : CaseChanged.load(), true);
    EXPECT_FALSE(fs::exists(dir_ / "decay-job_1.tmp"));
    CaseChanged = false;
    JobState.JobChanged = false;
  }
}

TEST_F(SaveOffers, AJobChosenInTheCaseLoadDialogLeavesTheCaseItsName) {
  LoadJob();
  const std::string present = sv::Trim(CaseName);
  CaseChanged = true;
  JobState.JobChanged = true;
  edtest::ChooseFile(dir_ / "decay-job.slj");
  auto port = edtest::Script({'N', 'C'});  // the case not saved; the job question cancelled
  SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
  EXPECT_EQ(port->asked, (std::vector<std::string>{
                             "Do you want to save the case file " + present + " before loading another?",
                             "Do you want to save the Job file " + (dir_ / "decay-job.slj").string() +
                                 " before loading another?"}));
  EXPECT_EQ(sv::Trim(CaseName), present);
  EXPECT_EQ(Field(101, 1006), present);
  EXPECT_TRUE(CaseChanged);
}

TEST_F(SaveOffers, ACopiedStepIsWrittenUnderTheNameItGets) {
  LoadJob();
  // The job list's columns stand at their stops for a job read from its
  // file, each time column wide enough for a time in the list's font.
  const std::vector<int> stops = ListColumnStops(DialogTable[154], 1479);
  ASSERT_EQ(stops.size(), 3u);
  const int time = QFontMetrics(DialogTable[154].widget(1479)->font()).horizontalAdvance("-0.0000000E+00");
  EXPECT_GT(stops[1] - stops[0], time);
  EXPECT_GT(stops[2] - stops[1], time);
  const fs::path copy = dir_ / "decay-job_3.slc";
  fs::remove(copy);
  auto port = edtest::Script();
  SelectRow(2);  // step 1, another case than the one in memory
  JOB_CONTROL(DialogTable[154], 1047, dlg_click);
  ASSERT_EQ(JobState.StepCount, 3);
  EXPECT_EQ(sv::Trim(JobSteps.StepCaseFiles(3)), copy.string());
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_FALSE(CaseChanged);
  // A file already there is replaced only when the user says so.
  const fs::path next = dir_ / "decay-job_4.slc";
  std::ofstream(next) << "the user's own file\n";
  port = edtest::Script({'N'});
  SelectRow(2);
  JOB_CONTROL(DialogTable[154], 1047, dlg_click);
  EXPECT_EQ(port->asked, std::vector<std::string>{next.string() + " already exists.\rDo you want to replace it?"});
  EXPECT_EQ(JobState.StepCount, 3);
  EXPECT_EQ(apptest::ReadAll(next), "the user's own file\n");
  // The job with its copied step runs (the user's own file named like a
  // later run's case would refuse it: its results would be written over).
  fs::remove(next);
  CaseChanged = false;
  port = edtest::Script({'N'});  // the changed job is not saved
  SOLVARIONJOBSTART(DialogTable[154], 1055, dlg_click);
  ASSERT_TRUE(WaitForJob());
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report"),
            port->status.end());
  EXPECT_NE(apptest::ReadAll(dir_ / "decay-job.rej").find("   3/2 "), std::string::npos);
  fs::remove(dir_ / "decay-job.rej");
}

// A job file that leaves out its steps' start times (a job written by hand)
// loaded through the File menu: the load fills the times in, which is no
// change of the user's, so Run job pressed on the Identification page runs
// at once without offering a save; the times filled in are what runs.
TEST_F(SaveOffers, AJobLoadedWithoutStartTimesRunsWithoutASaveQuestion) {
  const fs::path job = dir_ / "no-times.slj";
  std::ofstream(job, std::ios::binary) << "$Solvarion Job\n Written by hand\n$Job List\nSTEP 1\nCASEFILE ./decay-fast.slc\n"
                                       << "STEP 2\nCASEFILE ./decay-slow.slc\n$Graphics\n$Output control\nCYCLES=1\n$End Job\n";
  auto port = edtest::Script();  // any question is cancelled: no job would run
  edtest::ChooseFile(job);
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  ASSERT_EQ(JobState.StepCount, 2);
  EXPECT_EQ(JobSteps.StepStartTimes(2), 2.0);
  EXPECT_FALSE(JobState.JobChanged);
  press::Tab(154);
  EXPECT_EQ(Field(154, 1482), "Job file");
  press::Click(154, 1055);
  ASSERT_TRUE(WaitForJob());
  EXPECT_TRUE(port->asked.empty()) << port->asked.front();
  EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation completed - see Report"),
            port->status.end());
  // Step 2 ran from the end of step 1 (2 s) to 3 s.
  EXPECT_NE(apptest::ReadAll(dir_ / "no-times_2.tmp").find("\nTSTART = 2E+00\nTEND   = 3E+00\n"), std::string::npos)
      << apptest::ReadAll(dir_ / "no-times_2.tmp");
  EXPECT_FALSE(JobState.JobChanged);
}

}  // namespace
