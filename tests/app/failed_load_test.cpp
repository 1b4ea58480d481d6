// A case whose reading stops before the end of its file (a line too long)
// arrives by every way a case arrives: File > Load, the recent list, Load
// job and the command line at start-up. The part read stays shown for
// mending, but nothing writes it as the case: Save as refuses before any
// file dialog and says why, Go runs no copy of it, and the file stays as it
// was, even after the part was changed on a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../editors/editor_test_support.h"
#include "../runs/job_window_support.h"
#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "case/jobs/job_document.h"
#include "engine/base/common.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// The example first-case.slc as NAME in DIR; CUT: with a comment line of 1100
// characters after RE5 (line 18), where the reading stops.
fs::path FirstCase(const fs::path& dir, const std::string& name, bool cut) {
  std::ifstream in(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", std::ios::binary);
  std::string text, line;
  while (std::getline(in, line)) {
    text += line + "\n";
    if (cut && line.rfind("RE5:", 0) == 0) text += "!" + std::string(1100, 'z') + "\n";
  }
  const fs::path p = dir / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  return p;
}

std::string Refusal(const fs::path& cut) {
  return "Only part of the case file " + cut.string() +
         " was read: line 18 is too long\rMend the file and load it again: the part read is not the whole case";
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

int ListCount(int page, int id) {
  int n = 0;
  DLGREADINT(DialogTable[page], id, n, dlg_itemcount);
  return n;
}

// The case CUT has just arrived: its first five reactions are shown. Then the
// final time is typed anew (a changed case), and Save as and Go are pressed:
// no file dialog opens, the refusal names the file, nothing is written or
// run, and the file keeps every byte.
void ExpectThePartIsNeverSaved(const fs::path& cut, apptest::RecordingPort& port) {
  const std::string before = apptest::ReadAll(cut);
  EXPECT_FALSE(CaseLoaded);
  EXPECT_EQ(ListCount(105, 1012), 5);
  ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  apptest::ShowTab(111);
  press::Type(111, 1027, "2E-4");
  apptest::ShowTab(154);
  ASSERT_TRUE(CaseChanged);

  int dialogs = 0;
  SetFileChooser([&dialogs, cut](bool, QWidget*, const std::string&, const std::string&, const std::string&) {
    ++dialogs;
    return cut.string();
  });
  port.shown.clear();
  press::Menu(30005);  // File > Save as
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(Contains(port.shown, Refusal(cut))) << (port.shown.empty() ? "" : port.shown.back());
  EXPECT_TRUE(CaseChanged);

  port.shown.clear();
  press::Menu(1013);  // Analyze
  EXPECT_FALSE(RunBusy());
  EXPECT_TRUE(Contains(port.shown, Refusal(cut))) << (port.shown.empty() ? "" : port.shown.back());
  fs::path copy = cut;
  EXPECT_FALSE(fs::exists(copy.replace_extension(".tmp")));
  EXPECT_FALSE(fs::exists(copy.replace_extension(".res")));
  EXPECT_EQ(apptest::ReadAll(cut), before);
  SetFileChooser({});
}

class FailedLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("failedload", saved_, dir_)); }
  static void TearDownTestSuite() {
    jobtest::WaitForJob();
    CaseChanged = false;
    sv::JobState.JobChanged = false;
    apptest::StopProgram(saved_);
    sv::ClearJob();
  }
  void SetUp() override {
    port = apptest::Record();
    port->answer = 'N';  // a changed case before is not saved
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
    sv::JobState.JobChanged = false;
  }
  // File > Load of PATH, which loads.
  void Load(const fs::path& path) {
    edtest::ChooseFile(path);
    press::Menu(30002);
    ASSERT_TRUE(CaseLoaded) << path;
    ASSERT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::J); }));
  }
  std::shared_ptr<apptest::RecordingPort> port;
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(FailedLoad, FileLoad) {
  Load(FirstCase(dir_, "whole.slc", false));
  const fs::path cut = FirstCase(dir_, "cut.slc", true);
  edtest::ChooseFile(cut);
  port->shown.clear();
  press::Menu(30002);
  ASSERT_FALSE(port->shown.empty());
  EXPECT_EQ(port->shown.front().rfind("Input line too long:\rLine 18: 1101 characters", 0), 0u) << port->shown.front();
  ExpectThePartIsNeverSaved(cut, *port);
}

TEST_F(FailedLoad, RecentEntry) {
  // A file loaded before, then damaged, chosen again from the recent list.
  const fs::path recent = FirstCase(dir_, "recent.slc", false);
  Load(recent);
  Load(FirstCase(dir_, "whole.slc", false));
  ASSERT_EQ(Settings.RecentCases[2], recent.string());
  FirstCase(dir_, "recent.slc", true);
  press::Menu(30010);
  ExpectThePartIsNeverSaved(recent, *port);
}

TEST_F(FailedLoad, LoadJob) {
  const fs::path cut = FirstCase(dir_, "step.slc", true);
  const fs::path job = dir_ / "cut-job.slj";
  std::ofstream(job) << "$Solvarion Job\n$Job List\nSTEP 1\nTSTART 0\nDURATION 1E-4\nCASEFILE ./step.slc\n"
                        "$Output control\nCYCLES=1\n$End Job\n";
  Load(FirstCase(dir_, "whole.slc", false));
  edtest::ChooseFile(job);
  press::Menu(30045);
  ASSERT_TRUE(JobState.JobOpen);
  ExpectThePartIsNeverSaved(cut, *port);
}

class FailedStartUpLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    saved_ = Settings;
    port = apptest::Record();
    dir = apptest::TempDir("failedstart");
    EmptyCaseWarningDelayMs = 0;
  }
  void TearDown() override {
    SetFileChooser({});
    CaseChanged = false;
    if (MainWindow()) ExitCommand(MainDialog());
    ShutDown();
    SetCommandLine({});
    EmptyCaseWarningDelayMs = 1000;
    CaseLoaded = false;
    Settings = saved_;
  }
  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
  SettingsRecord saved_;
};

TEST_F(FailedStartUpLoad, CommandLineArgument) {
  const fs::path cut = FirstCase(dir, "cut.slc", true);
  SetCommandLine({"solvarion", cut.string()});
  ASSERT_TRUE(StartUp((dir / "solvarion").string()));
  ASSERT_TRUE(apptest::WaitForStartUp());
  ExpectThePartIsNeverSaved(cut, *port);
}
