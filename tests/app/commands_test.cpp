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

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using solvarion::Trim;

namespace {

using apptest::ReadAll;

std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

std::string Text(DialogObject& d, int id, int kind = dlg_default) {
  std::string t;
  DLGREADTEXT(d, id, t, kind);
  return t;
}

bool Flag(DialogObject& d, int id, int kind = dlg_default) {
  bool v = false;
  DLGREADLOGICAL(d, id, v, kind);
  return v;
}

int Int(DialogObject& d, int id, int kind) {
  int v = 0;
  DLGREADINT(d, id, v, kind);
  return v;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The dialog objects of the main window and its pages, without windows: the
// commands work on the values the objects hold.
class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("commands");
    for (int id : {101, 103, 105, 106, 107, 109, 111, 112, 116, 117, 118, 124, 137, 138, 140, 141, 142, 143, 154})
      if (!DialogTable[id].loaded()) {
        ASSERT_TRUE(DLGLOAD(id, DialogTable[id])) << id;
      }
    DialogObject& main = MainDialog();
    DLGPUTINT(main, 1011, 15, dlg_itemcount);
    for (int i = 0; i < 15; ++i) {
      TabIndex[static_cast<std::size_t>(i)] = i + 1;
      DLGPUTTEXT(main, 1011, TabTexts[static_cast<std::size_t>(i)], i + 1);
      DLGPUTINT(main, 1011, PageTemplates[static_cast<std::size_t>(i)], i + 1);
    }
    ModulePaths.ProgramFolder = dir.string() + "/";
    ModulePaths.LogFile = (dir / "Solvarion.log").string();
    ModulePaths.SettingsFile = (dir / "Solvarion.ini").string();
    ASSERT_TRUE(sv::CH(LogUnit).open(ModulePaths.LogFile, false));
    sv::RunActive = false;
    sv::StopRequest = false;
    CaseLoaded = CaseChanged = JobState.JobChanged = false;
    CaseName = "Untitled";
    JobName.clear();
    CurrentTab = 0;
    ShownTextEditable = false;
    SaveButtonTip.clear();
    sv::RunParameters = sv::RunParametersRecord{};
  }
  void TearDown() override {
    sv::CH(LogUnit).close();
    sv::RunActive = false;
    SetExitSaveCommands(nullptr, nullptr);
    CaseLoaded = CaseChanged = JobState.JobChanged = false;
    sv::ClearJob();
    TimesEdited = false;
  }
  // A click of the main window with the case label showing LABEL.
  void Click(int id, const std::string& label = "Untitled") {
    DLGPUTTEXT(MainDialog(), 1006, label);
    SOLVARIONAPPLY_SUB(MainDialog(), id, dlg_click);
  }
  void Event(int page, int id, int kind) { SOLVARIONAPPLY_SUB(DialogTable[page], id, kind); }
  // Types TEXT into field ID of PAGE.
  void Type(int page, int id, const std::string& text) {
    DLGPUTTEXT(DialogTable[page], id, text);
    Event(page, id, dlg_change);
  }
  std::string Field(int page, int id) { return Text(DialogTable[page], id); }
  std::string TextTabTitle() { return Text(MainDialog(), 1011, 6); }
  fs::path WriteCase(const std::string& name) {
    fs::path p = dir / name;
    std::ofstream(p) << "$Identification\nCASE: test\n$End data\n";
    return p;
  }

  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
};

bool g_saveWorks = false;
int g_caseSaves = 0, g_jobSaves = 0;
void FakeCaseSave(DialogObject&, int id, int) {
  ++g_caseSaves;
  if (g_saveWorks && id == 30005) CaseChanged = false;
}
void FakeJobSave(DialogObject&, int id, int) {
  ++g_jobSaves;
  if (g_saveWorks && id == 30046) JobState.JobChanged = false;
}

}  // namespace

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
  Event(111, 1024, dlg_change);
  EXPECT_EQ(box->shown, std::vector<std::string>{"You must enter a proper (real) value"});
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
  // "Start without ini-file" is refused too: it would reset the run's data.
  Click(30027);
  sv::CH(LogUnit).close();
  EXPECT_NE(ReadAll(ModulePaths.LogFile).find("before the run"), std::string::npos);
  ASSERT_TRUE(sv::CH(LogUnit).openAppend(ModulePaths.LogFile));
  EXPECT_TRUE(port->shown.empty());

  SOLVARIONAPPLY_SUB(ProgressDialog(), 1114, dlg_click);
  EXPECT_TRUE(sv::StopRequest);

  // Exit still asks its questions.
  CaseLoaded = CaseChanged = true;
  port->answer = 'C';
  Click(30001, "/cases/water.slc");
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "Do you want to save the case file /cases/water.slc before leaving?");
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
  EXPECT_TRUE(Contains(port->shown, "Illegal fontsize"));
  EXPECT_EQ(Settings.Fonts[ReportFont].Size, "12");
  EXPECT_EQ(Settings.PageMargins[LeftMargin], 3.5);
  EXPECT_FALSE(Trim(Settings.Fonts[ReportFont].Face).empty());
}

// ---- Page field events ----

TEST_F(Commands, CountsStepWithPlusAndMinus) {
  sv::RunParameters.TEND = 100.0;  // the page refresh keeps no prints without a time span
  struct Case {
    const char* typed;
    int before, after;
    const char* warning;
  };
  const std::vector<Case> cases = {{"12+", 12, 13, nullptr},
                                   {"0-", 0, 0, nullptr},
                                   {"100000+", 100000, 100000, nullptr},
                                   {"-3", 7, 7, "Number of prints must be a nonnegative integer"},
                                   {"250000", 7, 100000, "Number of prints is limited to 100000"},
                                   {"abc", 7, 7, "Number of prints must be a nonnegative integer"},
                                   {"25", 7, 25, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    port->shown.clear();
    CaseChanged = false;
    sv::RunParameters.PRINTS = c.before;
    Type(117, 1067, c.typed);
    EXPECT_EQ(sv::RunParameters.PRINTS, c.after);
    EXPECT_TRUE(CaseChanged);
    if (c.warning) {
      ASSERT_EQ(port->shown.size(), 1u);
      EXPECT_EQ(port->shown[0], c.warning);
    } else {
      EXPECT_TRUE(port->shown.empty());
    }
  }
  // Irradiation prints are limited to the number of prints.
  DLGPUTTEXT(DialogTable[117], 1067, "10");
  Type(117, 1064, "15");
  EXPECT_EQ(port->shown.back(), "Number of Irradiation prints is limited to the number of prints");
  EXPECT_EQ(Field(117, 1064), "10");
  sv::RunParameters.RADPRS = 4;
  Type(117, 1064, "4+");
  EXPECT_EQ(Field(117, 1064), "5");
  EXPECT_EQ(sv::RunParameters.RADPRS, 5);
}

TEST_F(Commands, LineWidthAndDigits) {
  Type(117, 1085, "50");
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(sv::RunParameters.LINELE, 50);
  Event(117, 1085, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Linewidth should be an integer at least 72");
  EXPECT_EQ(Field(117, 1085), "72");
  EXPECT_EQ(sv::RunParameters.LINELE, 72);
  Type(117, 1085, "2000");
  EXPECT_EQ(port->shown.back(), "Line length limited to 1023");
  EXPECT_EQ(Field(117, 1085), "1023");
  Type(117, 1085, "7x");
  EXPECT_EQ(port->shown.back(), "Syntax error in Linewidth");
  EXPECT_EQ(Field(117, 1085), "1023");

  port->shown.clear();
  Type(117, 1071, "0");
  EXPECT_TRUE(port->shown.empty());
  Type(117, 1071, "1");
  EXPECT_EQ(port->shown.back(), "Number of digits must be at least 2");
  EXPECT_EQ(Field(117, 1071), "2");
  Type(117, 1071, "15");
  EXPECT_EQ(port->shown.back(), "Number of digits is limited to 12");
  EXPECT_EQ(sv::RunParameters.DIG, 12);
}

TEST_F(Commands, PulsesEnableTheIrradiationFields) {
  DialogObject& p = DialogTable[106];
  for (auto [typed, duration, width] : std::vector<std::tuple<const char*, bool, bool>>{
           {"0", false, false}, {"1", true, false}, {"2", true, true}}) {
    SCOPED_TRACE(typed);
    Type(106, 1054, typed);
    EXPECT_EQ(Flag(p, 1034, dlg_enabled), duration);
    EXPECT_EQ(Flag(p, 1028, dlg_enabled), width);
  }
  EXPECT_EQ(sv::RunParameters.NRR, 2);
}

TEST_F(Commands, StepRowsKeepTheirNumbers) {
  DialogObject& p = DialogTable[111];
  sv::RunParameters.HMAX = 5.0e-3;
  Event(111, 1043, dlg_click);  // "Infinite"
  EXPECT_TRUE(sv::MaxStepInfinite);
  EXPECT_FALSE(Flag(p, 1026, dlg_visible));
  EXPECT_TRUE(Flag(p, 1045, dlg_visible));
  EXPECT_TRUE(Flag(p, 1323, dlg_visible));
  sv::RunParameters.HMAX = 0.0;
  Event(111, 1045, dlg_click);  // "Enter value"
  EXPECT_FALSE(sv::MaxStepInfinite);
  EXPECT_EQ(sv::RunParameters.HMAX, 5.0e-3);
  EXPECT_EQ(Field(111, 1026), "5.000000E-03");
  EXPECT_TRUE(Flag(p, 1043, dlg_visible));
  EXPECT_FALSE(Flag(p, 1045, dlg_visible));

  // A negative maximum step comes back as 0: an empty field.
  sv::RunParameters.HMAX = -1.0;
  Event(111, 1043, dlg_click);
  Event(111, 1045, dlg_click);
  EXPECT_EQ(sv::RunParameters.HMAX, 0.0);
  EXPECT_EQ(Field(111, 1026), "");

  // The first-step row switches the same way and keeps its number.
  sv::FirstStepAuto = false;
  sv::RunParameters.FSTSTP = 2.0e-9;
  Event(111, 1055, dlg_click);  // "Automatic"
  EXPECT_TRUE(sv::FirstStepAuto);
  for (auto [id, shown] : std::vector<std::pair<int, bool>>{{1025, false}, {1055, false}, {1044, true}, {1322, true}})
    EXPECT_EQ(Flag(p, id, dlg_visible), shown) << id;
  sv::RunParameters.FSTSTP = 0.0;
  Event(111, 1044, dlg_click);  // "Enter value"
  EXPECT_FALSE(sv::FirstStepAuto);
  EXPECT_EQ(sv::RunParameters.FSTSTP, 2.0e-9);
  EXPECT_EQ(Field(111, 1025), "2.000000E-09");
  for (auto [id, shown] : std::vector<std::pair<int, bool>>{{1025, true}, {1055, true}, {1044, false}, {1322, false}})
    EXPECT_EQ(Flag(p, id, dlg_visible), shown) << id;

  // Clearing the first step chooses the solver's step.
  sv::FirstStepAuto = false;
  Type(111, 1025, "");
  EXPECT_TRUE(sv::FirstStepAuto);
  EXPECT_TRUE(CaseChanged);
}

TEST_F(Commands, FocusLossesRepairTheirFields) {
  DLGPUTTEXT(DialogTable[111], 1024, "2e-6");
  Event(111, 1024, dlg_focusout);
  EXPECT_EQ(sv::RunParameters.EPS, 2e-6);
  EXPECT_EQ(Field(111, 1024), "2.00000E-06");
  DLGPUTTEXT(DialogTable[111], 1024, "-1");
  Event(111, 1024, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Relative Accuracy is set to default");
  EXPECT_EQ(sv::RunParameters.EPS, 1e-5);

  sv::RunParameters.TEND = 100.0;
  DLGPUTTEXT(DialogTable[111], 1027, "abc");
  Event(111, 1027, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Illegal value (TEND)");
  EXPECT_EQ(Field(111, 1027), "1.0000000E+02");

  DLGPUTTEXT(DialogTable[111], 1025, "-2");
  Event(111, 1025, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "First step must be positive");
  EXPECT_EQ(Field(111, 1025), "");

  // A typed time sets the flag the tab switch reads.
  TimesEdited = false;
  Type(111, 1027, "250");
  EXPECT_TRUE(TimesEdited);

  Event(118, 1234, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Losefocus not yet programmed\rID: 1234");
  Event(118, 1234, dlg_change);
  EXPECT_EQ(port->shown.back(), "Not yet programmed (dlg_change / dlg_selchange)");
}

TEST_F(Commands, MiscellaneousPageFields) {
  DialogObject& p = DialogTable[118];
  DLGPUTINT(p, 1513, 3, dlg_itemcount);
  DLGPUTINT(p, 1513, 2, dlg_current);
  Event(118, 1513, dlg_selchange);
  EXPECT_EQ(Field(118, 1068), "1.9872021E-03");
  EXPECT_FALSE(Flag(p, 1068, dlg_enabled));

  Type(118, 1066, "3[");
  EXPECT_EQ(Field(118, 1066).find('['), std::string::npos);
  Type(118, 1066, "300");
  EXPECT_EQ(sv::RunParameters.TEMP, 300.0);

  sv::TableCount = 0;
  DLGPUTLOGICAL(p, 1088, true);
  Event(118, 1088, dlg_click);
  EXPECT_EQ(port->shown.back(), "No tables available");
  EXPECT_FALSE(Flag(p, 1088));
  EXPECT_FALSE(sv::RunParameters.TABLETIMETEMP);

  DLGPUTLOGICAL(p, 1091, true);
  DLGPUTLOGICAL(p, 1089, true);
  Event(118, 1091, dlg_click);
  EXPECT_TRUE(sv::RunParameters.UNBAL);
  EXPECT_TRUE(sv::RunParameters.NEGTEST);
  EXPECT_FALSE(sv::RunParameters.IONIC);
}

TEST_F(Commands, ZoomKeepsTheMiddleOfTheGraphWindow) {
  DialogObject& p = DialogTable[112];
  DLGPUTINT(p, 1262, 0, dlg_minimum);
  DLGPUTINT(p, 1262, 1000, dlg_maximum);
  DLGPUTINT(p, 1262, 1000, dlg_pagestep);
  DLGPUTINT(p, 1262, 100, dlg_position);
  DLGPUTINT(p, 1263, 16, dlg_maximum);
  DLGPUTINT(p, 1263, 2, dlg_position);
  Event(112, 1263, dlg_change);
  // 1000 / 1.4142135^2 = 500.00002: the middle (600) stays where it was.
  EXPECT_EQ(Int(p, 1262, dlg_pagestep), 500);
  EXPECT_EQ(Int(p, 1262, dlg_position), 350);
  DLGPUTINT(p, 1263, 3, dlg_position);
  Event(112, 1263, dlg_change);
  EXPECT_EQ(Int(p, 1262, dlg_pagestep), 353);
  EXPECT_EQ(Int(p, 1262, dlg_position), 350 + 250 - 176);
  EXPECT_TRUE(TimerPending(TimerProc::G));
  KillTimer(TimerProc::G);
}

TEST_F(Commands, PlotOptionsFollowTheirBoxes) {
  sv::RunParameters.PlotCommandCount = 1;
  sv::PlotCommandList.allocate(1);
  sv::PlotCommandList(1) = "PLOT (TIME; PE1, PE2)";
  sv::PlotExpressionList.allocate(2);
  sv::PlotExpressionList(1) = "PE1: [OH]";
  sv::PlotExpressionList(2) = "PE2: [H2O2]";
  sv::PlotExpressionCount = sv::RunParameters.PELineCount = 2;
  DialogObject& p = DialogTable[143];
  DLGPUTINT(p, 1218, 10, dlg_maximum);
  DLGPUTINT(p, 1218, 1, dlg_position);
  DLGPUTLOGICAL(p, 1239, true);
  DLGPUTLOGICAL(p, 1151, true);
  Event(143, 1151, dlg_click);
  EXPECT_TRUE(CurrentPlotCommand.Grid);
  // X is TIME: no uniscale.
  EXPECT_FALSE(Flag(p, 1239));
  EXPECT_FALSE(Flag(p, 1239, dlg_enabled));
  EXPECT_FALSE(CurrentPlotCommand.Uniscale);
  EXPECT_TRUE(CaseChanged);
  sv::RunParameters.PlotCommandCount = 0;
  sv::PlotExpressionList.release();
  sv::PlotExpressionCount = sv::RunParameters.PELineCount = 0;
}

// ---- Tab switch ----

TEST_F(Commands, TabSwitchSetsTipsAndButtons) {
  DialogObject& main = MainDialog();
  CurrentTab = 5;
  SelectTab(8);
  CHANGETABSUB(main, 1011, dlg_selchange);
  EXPECT_EQ(CurrentTab, 8);
  EXPECT_EQ(ToolbarTipText(9), "Print graph (CTRL+P)");
  EXPECT_EQ(ToolbarTipText(10), "Save graph (CTRL+S)");
  KillTimer(TimerProc::G);

  SaveButtonTip = "Save Present Logfile as (CTRL+S)";
  ShownTextEditable = true;
  SelectTab(6);
  CHANGETABSUB(main, 1011, dlg_selchange);
  EXPECT_EQ(ToolbarTipText(9), "Print last result (CTRL+P)");
  EXPECT_EQ(ToolbarTipText(10), "Save Present Logfile as (CTRL+S)");
  EXPECT_TRUE(Flag(main, 1039, dlg_visible));
  EXPECT_TRUE(Flag(main, 1039, dlg_enabled));

  // Leaving it hides "Edit text"; a zero maximum step shows no "Infinite".
  sv::RunParameters.HMAX = 0.0;
  SelectTab(4);
  CHANGETABSUB(main, 1011, dlg_selchange);
  EXPECT_FALSE(Flag(main, 1039, dlg_visible));
  EXPECT_EQ(Field(111, 1026), "0.00000E+00");
  EXPECT_FALSE(Flag(DialogTable[111], 1043, dlg_visible));

  // During a run the page changes but nothing is taken over.
  sv::RunActive = true;
  SelectTab(12);
  CHANGETABSUB(main, 1011, dlg_selchange);
  EXPECT_EQ(CurrentTab, 4);
}

TEST_F(Commands, RefusedPageStaysInFront) {
  // An unreadable final time: the Integration Parameters page is not left.
  DialogObject& p = DialogTable[111];
  for (int id : {1024, 1025, 1026, 1035}) DLGPUTTEXT(p, id, "1");
  DLGPUTTEXT(p, 1027, "abc");
  CurrentTab = 4;
  SelectTab(5);
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);
  EXPECT_EQ(CurrentTab, 4);
  EXPECT_EQ(Int(MainDialog(), 1011, dlg_current), 4);
  EXPECT_FALSE(port->shown.empty());
}

TEST_F(Commands, EnteringIdentificationFitsTheJobToTheTimes) {
  const std::string present = (dir / "water.slc").string();
  CaseName = present;
  sv::ClearJob();
  sv::ENSURE_JOBS(3);
  JobState.StepCount = 3;
  const std::string files[] = {(dir / "a.slc").string(), present, (dir / "c.slc").string()};
  for (int k = 1; k <= 3; ++k) {
    JobSteps.StepStartTimes(k) = 100.0 * (k - 1);
    JobSteps.StepDurations(k) = 100.0;
    JobSteps.StepCaseFiles(k) = files[k - 1];
  }
  sv::RunParameters.TSTART = 0.0;
  sv::RunParameters.TEND = 250.0;

  // Times not edited: the job stays as it is.
  CurrentTab = 5;
  SelectTab(1);
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);
  EXPECT_EQ(JobSteps.StepDurations(2), 100.0);
  EXPECT_FALSE(JobState.JobChanged);

  TimesEdited = true;
  CurrentTab = 5;
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);
  EXPECT_EQ(JobSteps.StepDurations(2), 250.0);
  EXPECT_EQ(JobSteps.StepStartTimes(3), 350.0);
  EXPECT_TRUE(JobState.JobChanged);
  EXPECT_FALSE(TimesEdited);
  EXPECT_EQ(JobSteps.JobListRows(2), "  2\t1.0000000E+02\t2.5000000E+02\t" + present);
  EXPECT_EQ(JobSteps.JobListRows(3), "  3\t3.5000000E+02\t1.0000000E+02\t" + (dir / "c.slc").string());
}

// ---- Accelerator keys ----

TEST_F(Commands, SelectionAndCopyKeysOfTheListPages) {
  // An empty Concentrations list: nothing selected, the key is finished.
  CurrentTab = 3;
  sv::RunParameters.ConcentrationLineCount = 0;
  EXPECT_TRUE(AccelKey(1, AccelMessage::KeyDown, false));
  // A page without a list: the key goes on to the focused field.
  CurrentTab = 4;
  EXPECT_FALSE(AccelKey(1, AccelMessage::KeyDown, false));
  EXPECT_FALSE(AccelKey(1400, AccelMessage::KeyDown, false));
  EXPECT_FALSE(AccelKey(30024, AccelMessage::KeyDown, false));

  DialogObject& p = DialogTable[105];
  DLGPUTINT(p, 1012, 0, dlg_itemcount);
  for (const char* line : {"a ", "b", "c"}) DLGPUTTEXT(p, 1012, line, dlg_append);
  sv::ReactionCount = 3;
  DLGPUTLOGICAL(p, 1070, false, dlg_enabled);
  CurrentTab = 2;
  EXPECT_TRUE(AccelKey(1, AccelMessage::KeyDown, false));
  EXPECT_EQ(Int(p, 1012, 3), 3);
  EXPECT_TRUE(Flag(p, 1070, dlg_enabled));
  EXPECT_TRUE(AccelKey(30025, AccelMessage::SystemKeyDown, false));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "a\r\nb\r\nc\r\n");
  sv::ReactionCount = 0;
}

TEST_F(Commands, ViewAndGraphKeys) {
  // Alt+g on the Tabular Data page switches the view on every press.
  DialogObject& t = DialogTable[140];
  DLGPUTLOGICAL(t, 1501, true);
  CurrentTab = 13;
  EXPECT_TRUE(AccelKey(30023, AccelMessage::SystemChar, false));
  EXPECT_TRUE(Flag(t, 1502));
  EXPECT_FALSE(Flag(t, 1501));
  EXPECT_TRUE(AccelKey(30023, AccelMessage::SystemChar, false));
  EXPECT_TRUE(Flag(t, 1501));
  EXPECT_FALSE(Flag(t, 1502));
  // Swallowed keys.
  port->shown.clear();
  for (int command : {30017, 30031, 4, 30044, 5})
    EXPECT_TRUE(AccelKey(command, AccelMessage::SystemChar, false)) << command;
  EXPECT_TRUE(port->shown.empty());

  // Ctrl+End and Ctrl+Home move the Text Output view from any page.
  DialogObject& v = DialogTable[107];
  DLGPUTINT(v, 1252, 1, dlg_minimum);
  DLGPUTINT(v, 1252, 500, dlg_maximum);
  DLGPUTINT(v, 1252, 50, dlg_pagestep);
  CurrentTab = 2;
  EXPECT_TRUE(AccelKey(30036, AccelMessage::KeyDown, false));
  EXPECT_EQ(Int(v, 1252, dlg_position), 451);
  EXPECT_TRUE(AccelKey(30035, AccelMessage::KeyDown, false));
  EXPECT_EQ(Int(v, 1252, dlg_position), 1);
}

// ---- Start-up and the log file ----

class StartUpLog : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("startup");
    EmptyCaseWarningDelayMs = 0;
  }
  void TearDown() override {
    if (MainWindow()) ExitCommand(MainDialog());
    sv::SetCaseLog(nullptr);
    ShutDown();
    SetCommandLineForTest({});
    EmptyCaseWarningDelayMs = 1000;
    CaseLoaded = CaseChanged = false;
  }
  void Start(const std::string& argument) {
    SetCommandLineForTest({"solvarion", argument});
    ASSERT_TRUE(StartUp((dir / "solvarion").string()));
    apptest::Spin(150);
  }
  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
};

TEST_F(StartUpLog, CaseOnTheCommandLineIsLoadedAndLogged) {
  const fs::path caseFile = dir / "water.slc";
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "water-gamma-steady.slc", caseFile);
  Start(caseFile.string());
  EXPECT_TRUE(CaseLoaded);
  EXPECT_EQ(CaseName, caseFile.string());
  EXPECT_EQ(Text(MainDialog(), 1006), caseFile.string());
  EXPECT_TRUE(Contains(port->status, "2:Case file [water.slc] loaded"));
  EXPECT_TRUE(Contains(port->status, "1:Ready for Analysis"));
  EXPECT_EQ(ReportFileName, (dir / "water.res").string());
  EXPECT_EQ(CurrentTab, 1);
  // No empty-case notice with a case.
  apptest::Spin(20);
  EXPECT_FALSE(Contains(port->shown, "An empty (default) case is loaded - fill in data or load an existing case file"));
  // A picture of the window with its case, for a person to look at.
  MainWindow()->resize(900, 620);
  SelectTab(TabOf(105));
  apptest::Spin(150);
  MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/main_window_case.png");
  SelectTab(1);

  port->answer = 'N';
  SOLVARIONAPPLY_SUB(MainDialog(), 30001, dlg_click);
  EXPECT_EQ(MainWindow(), nullptr);
  const auto lines = Lines(dir / "Solvarion.log");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("Solvarion (Version 3.90) - started on ", 0), 0u);
  EXPECT_EQ(lines[0].size(), std::string("Solvarion (Version 3.90) - started on 01-jun-2018 14:05").size());
  EXPECT_EQ(lines[1], "  --- Error log ---");
  EXPECT_EQ(lines[2], "------------------");
  EXPECT_EQ(lines[3], "Loading Case file " + caseFile.string());
  EXPECT_EQ(lines[4], "- ok -");
}

TEST_F(StartUpLog, MissingStartCaseGivesAnEmptyCaseQuietly) {
  const std::string missing = (dir / "gone.slc").string();
  Start(missing);
  EXPECT_FALSE(CaseLoaded);
  EXPECT_EQ(CaseName, missing);
  EXPECT_EQ(Text(MainDialog(), 1006), "Untitled");
  EXPECT_TRUE(Contains(port->status, "2:Empty case"));
  apptest::Spin(20);
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(StartUpLog, FirstStartWarnsOfTheEmptyCaseAndRestartsWithoutSettings) {
  Start("");
  apptest::Spin(30);
  EXPECT_TRUE(Contains(port->shown, "An empty (default) case is loaded - fill in data or load an existing case file"));
  EXPECT_TRUE(Contains(port->status, "2:No data"));
  EXPECT_EQ(CaseName, "Untitled");
  QStatusBar* statusBar = StatusBarWindow();
  ASSERT_NE(statusBar, nullptr);

  LogWrite("a line of the first session");
  std::ofstream(dir / "Solvarion.ini") << "[Solvarion]\nFontsize=12\n";
  Settings.Fonts[ReportFont].Size = "11";
  SOLVARIONAPPLY_SUB(MainDialog(), 30027, dlg_click);
  EXPECT_EQ(StatusBarWindow(), statusBar);  // reused
  EXPECT_EQ(Settings.Fonts[ReportFont].Size, "10");  // defaults, the file not read
  sv::CH(LogUnit).close();
  const auto lines = Lines(dir / "Solvarion.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "  --- Error log ---");
  ASSERT_TRUE(sv::CH(LogUnit).openAppend((dir / "Solvarion.log").string()));
}

TEST_F(StartUpLog, InputErrorsOfTheStartCaseGoToTheLog) {
  const fs::path caseFile = dir / "broken.slc";
  std::ofstream(caseFile) << "$INTEGRATION\nTEND=x\nEPS=y\n$ENDDATA\n";
  Start(caseFile.string());
  EXPECT_FALSE(CaseLoaded);
  // The reader listed the errors and the log is shown; no second message.
  EXPECT_FALSE(Contains(port->shown, "Error loading Case file " + caseFile.string()));
  EXPECT_EQ(ShownFileName, (dir / "Solvarion.log").string());
  sv::CH(LogUnit).close();
  const auto lines = Lines(dir / "Solvarion.log");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "Loading Case file " + caseFile.string());
  EXPECT_FALSE(Contains(lines, "- ok -"));
  EXPECT_FALSE(Contains(lines, "Loading failed"));
  ASSERT_TRUE(sv::CH(LogUnit).openAppend((dir / "Solvarion.log").string()));
}
