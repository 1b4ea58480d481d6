// The tab switch (tips, buttons, a refused page, the job fitted to the
// times) and the accelerator keys of the list, view and graph pages.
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
  // Typed: the text judged is the one in the field, whatever a test before
  // left typed in it.
  Type(111, 1027, "abc");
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

  // Times not edited: the job stays as it is. (A time typed by a suite run
  // before, in the same program, is no edit of this case.)
  TimesEdited = false;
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
  sv::ReactionList.allocate(1, 3);
  sv::ReactionList(1) = "a ";
  sv::ReactionList(2) = "b";
  sv::ReactionList(3) = "c";
  sv::ReactionCount = 3;
  SHOW_PARAMETERS();
  DLGPUTLOGICAL(p, 1070, false, dlg_enabled);
  CurrentTab = 2;
  EXPECT_TRUE(AccelKey(1, AccelMessage::KeyDown, false));
  EXPECT_EQ(Int(p, 1012, 3), 3);
  EXPECT_TRUE(Flag(p, 1070, dlg_enabled));
  EXPECT_TRUE(AccelKey(30025, AccelMessage::SystemKeyDown, false));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "a\r\nb\r\nc\r\n");
  sv::ReactionCount = 0;
  sv::ReactionList.release();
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

