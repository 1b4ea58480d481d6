// One way out of a run: whichever page is shown at the end of a run or a
// job, its result is shown there with every button of the page as a switch
// to it leaves them; a job whose run copy cannot be written ends as failed
// and the case of its last run is the present case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/window_press.h"
#include "job_window_support.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

bool Shown(int page, int id) {
  QWidget* w = DialogTable[page].widget(id);
  return w && w->isVisible();
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

bool HasStart(const std::vector<std::string>& v, const std::string& start) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
}

class RunEnd : public jobtest::JobWindowSuite {
 protected:
  void SetUp() override {
    port = apptest::Record();
    port->answer = 'N';
    for (const char* f : {"ssd-comparison.slc", "ssd-comparison.csv"})
      fs::copy_file(fs::path(SOLVARION_EXAMPLES) / f, dir_ / f, fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    jobtest::JobWindowSuite::TearDown();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
  }
  void Load(const fs::path& p) {
    edtest::ChooseFile(p);
    press::Menu(30002);
    ASSERT_TRUE(CaseLoaded);
    // The load shows tab 2, then tab 1 again a moment later.
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  }
  std::shared_ptr<apptest::RecordingPort> port;
};

}  // namespace

TEST_F(RunEnd, TheResultIsShownWhicheverPageIsCurrent) {
  Load(dir_ / "ssd-comparison.slc");
  // From the Reaction System page: the report comes in as a switch brings
  // it, without the page's Refresh button.
  press::Tab(105);
  ASSERT_TRUE(Shown(101, 1073));
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_EQ(ShownTab(), TabOf(107));
  EXPECT_EQ(CurrentTab, TabOf(107));
  EXPECT_FALSE(Shown(101, 1073));
  EXPECT_FALSE(Shown(101, 1039));
  EXPECT_FALSE(sv::RunActive);

  // From the shown case file, which offers Edit text: the report does not.
  press::Menu(30008);
  ASSERT_TRUE(Shown(101, 1039));
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_FALSE(Shown(101, 1039));
  EXPECT_FALSE(Shown(101, 1073));

  // The graph page chosen during the run stays, takes the new results and
  // is the page the commands act on.
  press::Tab(154);
  port->status.clear();
  press::Menu(1013);
  ASSERT_TRUE(RunBusy());
  press::Tab(112);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_EQ(ShownTab(), TabOf(112));
  EXPECT_EQ(CurrentTab, TabOf(112));
  EXPECT_TRUE(Has(port->status, "3:Simulation completed - see Report"));
  EXPECT_TRUE(sv::GraphicsTable.allocated());
}

TEST_F(RunEnd, AJobWhoseRunCopyCannotBeWrittenEndsAsFailed) {
  // A folder stands where the copy of run 2 is to be written.
  fs::create_directories(dir_ / "decay-job_2.tmp");
  edtest::ChooseFile(dir_ / "decay-job.slj");
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  press::Tab(154);
  port->shown.clear();
  port->status.clear();
  press::Click(154, 1055);
  ASSERT_TRUE(RunBusy());
  // The job stays active until its end has been shown.
  bool idleBeforeEnd = false;
  while (jobtest::JobBusy()) {
    if (!sv::RunActive && !Has(port->status, "3:Simulation stopped with error(s)")) idleBeforeEnd = true;
    apptest::Spin(5);
  }
  EXPECT_FALSE(idleBeforeEnd);
  EXPECT_TRUE(HasStart(port->shown, "Error saving Solvarion Case " + (dir_ / "decay-job_2.tmp").string()));
  EXPECT_FALSE(HasStart(port->shown, "Error opening input file"));
  EXPECT_TRUE(Has(port->status, "3:Simulation stopped with error(s)"));
  // The present case is the case of run 1, read whole, not its copy.
  EXPECT_EQ(fs::path(sv::Trim(CaseName)).filename(), "decay-fast.slc");
  EXPECT_TRUE(CaseLoaded);
  EXPECT_FALSE(sv::RunActive);
  fs::remove_all(dir_ / "decay-job_2.tmp");
}

// "Last saved" takes the end concentrations of the last completed run that
// wrote a restart file: a later run that fails writes none and leaves the
// one before on offer.
TEST_F(RunEnd, LastSavedFollowsTheLastCompletedRunThroughAFailedOne) {
  const fs::path c = dir_ / "saved.slc";
  std::ofstream(c, std::ios::binary) << "$CHEMICAL REACTIONS\nRE1: A = B; A=0.5\n$CONCENTRATIONS\nCON(A)=1\n"
                                        "$INTEGRATION\nTEND=2\n$OUTPUTCONTROL\nSAVE\n$GRAPHICS\nPE1: A\n"
                                        "DF1: \"saved.csv\"\nSSD(DF1,PE1)\nPLOT(TIME;PE1,DF1)\n$ENDDATA\n";
  std::ofstream(dir_ / "saved.csv", std::ios::binary) << "0;1\n1;0.6\n";
  Load(c);
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  press::Tab(109);
  ASSERT_TRUE(DialogTable[109].widget(1072)->isEnabled());
  const fs::path restart = sv::Trim(LastSaveFileName);
  ASSERT_TRUE(fs::is_regular_file(restart)) << restart;

  // A reading beyond the run's end: the sum refuses it and the run fails.
  std::ofstream(dir_ / "saved.csv", std::ios::binary) << "0;1\n9;0.6\n";
  press::Menu(1013);
  ASSERT_TRUE(apptest::WaitForRun());
  EXPECT_TRUE(HasStart(port->shown, "Solvarion stopped after error")) << ::testing::PrintToString(port->shown);
  ASSERT_TRUE(fs::is_regular_file(restart));
  press::Tab(109);
  EXPECT_TRUE(DialogTable[109].widget(1072)->isEnabled()) << sv::Trim(LastSaveFileName);
  CaseChanged = false;
  press::Click(109, 1072);
  apptest::Spin(20);
  EXPECT_TRUE(CaseChanged);
}
