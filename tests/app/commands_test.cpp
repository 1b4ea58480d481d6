// The dispatcher's commands of the main window: the run guard, the exit and
// its save questions, the show commands, the log, the status line and the
// Page Setup values.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/accelerators.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "tests/app/commands_fixture.h"

using namespace commandstest;

// ---- Dispatcher ----

// A message box lets the window's events in while it is open: the field
// losing its focus to the box arrives then.
class FocusLeavesForTheBox : public apptest::RecordingPort {
 public:
  void show(Box box, const std::string& caption, const std::string& text) override {
    apptest::RecordingPort::show(box, caption, text);
    if (!inside_) {
      inside_ = true;
      SOLVARIONAPPLY_SUB(DialogTable[111], 1024, dlg_focusout);
      inside_ = false;
    }
  }

 private:
  bool inside_ = false;
};

TEST_F(Commands, OneMistakeTypedGivesOneMessage) {
  auto box = std::make_shared<FocusLeavesForTheBox>();
  sv::SetMessagePort(box);
  DLGPUTTEXT(DialogTable[111], 1024, "abc");
  Event(111, 1024, dlg_change);  // judged when complete: nothing said while typed
  EXPECT_TRUE(box->shown.empty());
  Event(111, 1024, dlg_focusout);
  // A text that is no number is refused, never the default accuracy.
  EXPECT_EQ(box->shown, std::vector<std::string>{"Syntax error in Relative Accuracy\r\"abc\""});
}

TEST_F(Commands, RunGuardLetsOnlyStopAndExitThrough) {
  LogWrite("before the run");
  sv::RunActive = true;
  Click(1146);  // Show logfile: ignored silently
  EXPECT_NE(TextTabTitle(), "Logfile");
  sv::RunParameters.PRINTS = 7;
  Type(117, 1067, "12");  // a page field: ignored
  EXPECT_EQ(sv::RunParameters.PRINTS, 7);
  EXPECT_FALSE(CaseChanged);
  // "Start without ini-file" asks first whether the run is to be stopped
  // (it would reset the run's data); not stopped, nothing happens.
  port->answer = 'N';
  Click(30027);
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "A simulation is running.\rDo you want to stop it and start without the ini-file?");
  port->asked.clear();
  sv::CH(LogUnit).close();
  EXPECT_NE(ReadAll(ModulePaths.LogFile).find("before the run"), std::string::npos);
  ASSERT_TRUE(sv::CH(LogUnit).openAppend(ModulePaths.LogFile));
  EXPECT_TRUE(port->shown.empty());

  SOLVARIONAPPLY_SUB(ProgressDialog(), 1114, dlg_click);
  EXPECT_TRUE(sv::StopRequest);

  // Exit still asks, first whether the run is to be stopped; not stopped,
  // the program goes on.
  CaseLoaded = CaseChanged = true;
  port->answer = 'C';
  Click(30001, "/cases/water.slc");
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "A simulation is running.\rDo you want to stop it and leave Solvarion?");
  EXPECT_TRUE(sv::CH(LogUnit).isOpen());
}

TEST_F(Commands, ExitGoesOnOnlyWhenEverySaveWasDone) {
  SetExitSaveCommands(FakeCaseSave, FakeJobSave);
  const std::string caseFile = (dir / "water.slc").string();
  CaseLoaded = CaseChanged = true;
  g_caseSaves = g_jobSaves = 0;

  // "C": nothing happens.
  port->answer = 'C';
  Click(30001, caseFile);
  EXPECT_EQ(g_caseSaves, 0);
  EXPECT_TRUE(sv::CH(LogUnit).isOpen());
  EXPECT_FALSE(fs::exists(ModulePaths.SettingsFile));

  // "Y" and a save that was cancelled (or failed): the case would be lost,
  // so the program goes on as after "C".
  port->answer = 'Y';
  g_saveWorks = false;
  Click(2, caseFile);
  EXPECT_EQ(g_caseSaves, 1);
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(sv::CH(LogUnit).isOpen());
  EXPECT_FALSE(fs::exists(ModulePaths.SettingsFile));

  // The case saved, the job's save cancelled: still running.
  JobState.JobChanged = true;
  JobName = (dir / "run.slj").string();
  port->asked.clear();
  g_saveWorks = true;
  JobState.JobChanged = true;
  // The job save fails although the case save works.
  SetExitSaveCommands(FakeCaseSave, [](DialogObject&, int, int) { ++g_jobSaves; });
  Click(30001, caseFile);
  ASSERT_EQ(port->asked.size(), 2u);
  EXPECT_EQ(port->asked[1], "Do you want to save the job file " + JobName + " before leaving?");
  EXPECT_FALSE(CaseChanged);
  EXPECT_TRUE(JobState.JobChanged);
  EXPECT_TRUE(sv::CH(LogUnit).isOpen());

  // Both saved: settings written, log closed.
  SetExitSaveCommands(FakeCaseSave, FakeJobSave);
  Click(30001, caseFile);
  EXPECT_FALSE(JobState.JobChanged);
  EXPECT_FALSE(sv::CH(LogUnit).isOpen());
  EXPECT_TRUE(fs::exists(ModulePaths.SettingsFile));
}

TEST_F(Commands, ExitAnsweredNoLeavesWithoutSaving) {
  SetExitSaveCommands(FakeCaseSave, FakeJobSave);
  g_caseSaves = 0;
  CaseLoaded = CaseChanged = true;
  port->answer = 'N';
  Click(30001, (dir / "water.slc").string());
  EXPECT_EQ(g_caseSaves, 0);
  EXPECT_FALSE(sv::CH(LogUnit).isOpen());
  EXPECT_TRUE(fs::exists(ModulePaths.SettingsFile));
}

TEST_F(Commands, ShowCommandsFollowTheCaseLabel) {
  const fs::path caseFile = WriteCase("water.slc");
  Click(30008, caseFile.string());
  EXPECT_EQ(CaseName, caseFile.string());
  EXPECT_EQ(TextTabTitle(), "Original Casefile");
  EXPECT_TRUE(ShownTextEditable);
  EXPECT_TRUE(Flag(MainDialog(), 1039, dlg_visible));
  EXPECT_EQ(Trim(TitleText), "Case file: " + caseFile.string());
  EXPECT_EQ(ToolbarTipText(10), "Save Original Casefile as");

  // No graphics table next to the case: a warning, the view stays.
  Click(1107, caseFile.string());
  EXPECT_EQ(port->shown.back(), "No graphics table available");
  EXPECT_TRUE(ShownTextEditable);
  std::ofstream(dir / "water.tbl") << "TIME A\n";
  Click(1107, caseFile.string());
  EXPECT_EQ(TextTabTitle(), "Graphics Table");
  EXPECT_FALSE(ShownTextEditable);
  EXPECT_EQ(SaveButtonTip, "Save Present Table as (CTRL+S)");

  // No report: the tip is set all the same.
  ReportFileName = (dir / "water.res").string();
  Click(1149, caseFile.string());
  EXPECT_EQ(port->shown.back(), "No Analysis Report available");
  EXPECT_EQ(SaveButtonTip, "Save Present Report as (CTRL+S)");

  LastSaveFileName.clear();
  Click(1108, caseFile.string());
  EXPECT_EQ(port->shown.back(), "No concentration list saved");

  Click(30026, caseFile.string());
  EXPECT_EQ(port->shown.back(), "Not yet programmed");
}

TEST_F(Commands, PresentCaseCopyKeepsTheCaseName) {
  Click(30019, "Untitled");
  EXPECT_EQ(port->shown.back(), "No case to show");

  const fs::path caseFile = WriteCase("water.slc");
  Click(30019, caseFile.string());
  EXPECT_EQ(TextTabTitle(), "Present Casefile");
  EXPECT_EQ(Trim(TitleText), "Case file: " + caseFile.string());  // the case itself
  EXPECT_FALSE(fs::exists(dir / "water.slt"));

  sv::DEFAULT_VALUES();
  CaseChanged = true;
  Click(30019, caseFile.string());
  EXPECT_TRUE(fs::exists(dir / "water.slt"));
  EXPECT_EQ(Trim(TitleText), "Case file: " + (dir / "water.slt").string());
  EXPECT_EQ(CaseName, caseFile.string());
  EXPECT_EQ(SaveButtonTip, "Save Present Casefile as (CTRL+S)");
  EXPECT_TRUE(ShownTextEditable);

  fs::remove(caseFile);
  Click(30019, caseFile.string());
  EXPECT_EQ(port->shown.back(), "No input file available");
}

TEST_F(Commands, PresentJobCopyIsNamedAfterTheJob) {
  const fs::path caseFile = WriteCase("water.slc");
  fs::create_directories(dir / "jobs");
  const fs::path job = dir / "jobs" / "run.slj";
  std::ofstream(job) << "job\n";
  std::ofstream(dir / "water.slt") << "present case\n";
  JobName = job.string();
  JobState.JobChanged = true;
  Click(30024, caseFile.string());
  // The job's own folder and name; the present copy of the case is not touched.
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(ReadAll(dir / "jobs" / "run.slt").substr(0, 15), "$Solvarion Job\n");
  EXPECT_EQ(Trim(TitleText), "Job file: " + (dir / "jobs" / "run.slt").string());
  EXPECT_EQ(ReadAll(dir / "water.slt"), "present case\n");
  EXPECT_EQ(JobName, job.string());

  JobState.JobChanged = false;
  Click(30024, caseFile.string());
  EXPECT_EQ(TextTabTitle(), "Present Jobfile");
  EXPECT_EQ(Trim(TitleText), "Job file: " + job.string());
  EXPECT_EQ(SaveButtonTip, "Save Present Jobfile as (CTRL+S)");
}

TEST_F(Commands, LongTitlesShortenTheMiddleOfLongPaths) {
  // 85 characters with the last backslash at position 60.
  const std::string path = std::string(59, 'a') + "\\" + std::string(25, 'b');
  ASSERT_EQ(path.size(), 85u);
  const std::string t = LONG_TITLE("Case file: ", path);
  EXPECT_EQ(t.size(), 100u);
  EXPECT_EQ(Trim(t), "Case file: " + path.substr(0, 39) + "..." + path.substr(59));
  EXPECT_EQ(Trim(t).size(), 79u);
  EXPECT_EQ(Trim(LONG_TITLE("Case file: ", "/a/b.slc")), "Case file: /a/b.slc");
  const std::string seventy(70, 'x');
  EXPECT_EQ(Trim(LONG_TITLE("Case file: ", seventy)), "Case file: \r\n" + seventy);
  const std::string noSlash(90, 'y');
  EXPECT_EQ(Trim(LONG_TITLE("Log file: ", noSlash)), "Log file: " + noSlash.substr(0, 90 - 0));
}

TEST_F(Commands, LogIsShownReopenedAndCleared) {
  LogWrite("Solvarion (Version 3.90) - started on 01-jun-2018 14:05");
  LogWrite("  --- Error log ---");
  LogWrite("Loading Case file /x.slc");
  Click(1146);
  EXPECT_EQ(TextTabTitle(), "Logfile");
  EXPECT_EQ(ShownFileName, ModulePaths.LogFile);
  EXPECT_FALSE(ShownTextEditable);
  EXPECT_EQ(SaveButtonTip, "Save Present Logfile as (CTRL+S)");
  // Reopened for appending: later lines follow the earlier ones.
  ASSERT_TRUE(sv::CH(LogUnit).isOpen());
  LogWrite("- ok -");
  sv::CH(LogUnit).close();
  auto lines = Lines(ModulePaths.LogFile);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Loading Case file /x.slc");
  EXPECT_EQ(lines[3], "- ok -");

  ASSERT_TRUE(sv::CH(LogUnit).openAppend(ModulePaths.LogFile));
  StartDateText = FormatStartDate(2018, 6, 1, 14, 5);
  EXPECT_EQ(StartDateText, "01-jun-2018 14:05 ");
  Click(30029);
  sv::CH(LogUnit).close();
  lines = Lines(ModulePaths.LogFile);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Solvarion (Version 3.90) - started on 01-jun-2018 14:05");
  EXPECT_EQ(lines[1], "  --- Error log ---");
}

TEST_F(Commands, StatusTailMarksAChangedCase) {
  CaseChanged = true;
  SOLVARIONAPPLY_SUB(ProgressDialog(), 1114, dlg_click);
  EXPECT_TRUE(Contains(port->status, "1:Case changed"));
  EXPECT_EQ(Text(MainDialog(), 1099), "Case file   *");
  CaseChanged = false;
  Click(1114);
  EXPECT_EQ(Text(MainDialog(), 1099), "Case file");
  // A command that returns early leaves the label alone.
  CaseChanged = true;
  Click(30026);
  EXPECT_EQ(Text(MainDialog(), 1099), "Case file");
}

TEST_F(Commands, WindowFontSizeAndPlotSteps) {
  Click(30043);
  EXPECT_EQ(Settings.WindowFontSize, 12);
  Click(30041);
  EXPECT_EQ(Settings.WindowFontSize, 8);
  EXPECT_EQ(FontHandles.WindowFont.pixelSize(), 12);
  EXPECT_EQ(FontHandles.TitleFont.pixelSize(), 14);
  EXPECT_TRUE(FontHandles.TitleFont.bold());

  sv::RunParameters.PlotCommandCount = 2;
  CurrentPlot = 1;
  Click(1153);
  Click(1153);
  EXPECT_EQ(CurrentPlot, 2);
  EXPECT_EQ(Int(DialogTable[143], 1218, dlg_position), 2);
  Click(1152);
  Click(1152);
  EXPECT_EQ(CurrentPlot, 1);
  KillTimer(TimerProc::G);
}

TEST_F(Commands, PageSetupRefusesBadFontSizesAndAsksAgain) {
  DialogObject& d = DialogTable[136];
  if (!d.loaded()) {
    ASSERT_TRUE(DLGLOAD(136, d));
  }
  BindStartupHandlers(136);
  SetSettingDefaults(Settings);
  int runs = 0;
  // The user types a margin and a bad size, then a good one.
  std::function<void()> answer = [&] {
    if (!d.window() || !d.window()->isVisible()) {  // not up yet
      QTimer::singleShot(5, answer);
      return;
    }
    ++runs;
    if (runs == 1) {
      DLGPUTTEXT(d, 1030, "3.5");
      DLGPUTTEXT(d, 1037, "F2");
      QTimer::singleShot(5, answer);
    } else {
      DLGPUTTEXT(d, 1037, "12");
    }
    DLGSETRESULT(d, 1);  // OK
    DLGEXIT(d);
  };
  QTimer::singleShot(0, answer);
  Click(30021);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(Contains(port->shown, "Illegal fontsize\r\"F2\""));
  EXPECT_EQ(Settings.Fonts[ReportFont].Size, "12");
  EXPECT_EQ(Settings.PageMargins[LeftMargin], 3.5);
  EXPECT_FALSE(Trim(Settings.Fonts[ReportFont].Face).empty());
}

