// The events of the page fields: counts stepped, widths and digits, the
// irradiation fields, step rows, repaired fields, zoom and plot options.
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

// ---- Page field events ----

TEST_F(Commands, CountsStepWithPlusAndMinus) {
  sv::RunParameters.TEND = 100.0;  // the page refresh keeps no prints without a time span
  struct Case {
    const char* typed;
    int before, after;
    const char* warning;
  };
  // A trailing sign steps the count, and a step that would leave 0 to 100000 stays at the end
  // without a message. A plain number above the limit is cut to it with a message, while a text
  // that is no count leaves the old value.
  const std::vector<Case> cases = {{"12+", 12, 13, nullptr},
                                   {"0-", 0, 0, nullptr},
                                   {"100000+", 100000, 100000, nullptr},
                                   {"-3", 7, 7, "Number of prints must be a nonnegative integer\r\"-3\""},
                                   {"250000", 7, 100000, "Number of prints is limited to 100000\r\"250000\""},
                                   {"abc", 7, 7, "Number of prints must be a nonnegative integer\r\"abc\""},
                                   {"25", 7, 25, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    port->shown.clear();
    // Cleared for each case because the mark is part of the result: "-3" is refused and must leave
    // it false, "250000" turns 7 into 100000 and must set it. "0-" is accepted, so it sets the
    // mark although the count stays 0.
    CaseChanged = false;
    sv::RunParameters.PRINTS = c.before;
    Type(117, 1067, c.typed);
    Event(117, 1067, dlg_focusout);  // judged when complete
    EXPECT_EQ(sv::RunParameters.PRINTS, c.after);
    // A text refused changes nothing, the mark neither; a limit put in its
    // place changes the case.
    EXPECT_EQ(CaseChanged, !c.warning || c.after != c.before);
    if (c.warning) {
      // The text passes through two events, change and focus loss, yet may be reported only once.
      ASSERT_EQ(port->shown.size(), 1u);
      EXPECT_EQ(port->shown[0], c.warning);
    } else {
      EXPECT_TRUE(port->shown.empty());
    }
  }
  // More irradiation prints than prints is the pair the run refuses: told
  // in its words and kept, never lowered on the way.
  DLGPUTTEXT(DialogTable[117], 1067, "10");
  // PRINTS came out of the loop as 25, so 15 is too many only against the 10 now standing in field
  // 1067.
  Type(117, 1064, "15");
  Event(117, 1064, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "RADPRS MUST NOT EXCEED PRINTS\r\"15\"");
  EXPECT_EQ(Field(117, 1064), "15");
  EXPECT_EQ(sv::RunParameters.RADPRS, 15);
  sv::RunParameters.RADPRS = 4;
  // No focus loss follows: the step is carried out on the change event itself, unlike the judging
  // of a plain number.
  Type(117, 1064, "4+");
  EXPECT_EQ(Field(117, 1064), "5");
  EXPECT_EQ(sv::RunParameters.RADPRS, 5);
}

TEST_F(Commands, LineWidthAndDigits) {
  // The value is taken over while typed, even below the minimum. Only leaving the field reports it
  // and raises 50 to 72.
  Type(117, 1085, "50");
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(sv::RunParameters.LINELE, 50);
  Event(117, 1085, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Linewidth should be an integer at least 72\r\"50\"");
  EXPECT_EQ(Field(117, 1085), "72");
  EXPECT_EQ(sv::RunParameters.LINELE, 72);
  Type(117, 1085, "2000");
  Event(117, 1085, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Line length limited to 1023\r\"2000\"");
  EXPECT_EQ(Field(117, 1085), "1023");
  // An unreadable text has no nearest limit to go to, so the field returns to the last good width,
  // the 1023 set by the repair before.
  Type(117, 1085, "7x");
  Event(117, 1085, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Syntax error in Linewidth\r\"7x\"");
  EXPECT_EQ(Field(117, 1085), "1023");

  port->shown.clear();
  Type(117, 1071, "0");
  EXPECT_TRUE(port->shown.empty());
  // A count is judged when it is complete: 1 on its way to 10 passes while
  // typed; left as 1 it is refused.
  Type(117, 1071, "1");
  EXPECT_TRUE(port->shown.empty());
  Type(117, 1071, "10");
  EXPECT_TRUE(port->shown.empty());
  EXPECT_EQ(sv::RunParameters.DIG, 10);
  // DIG is 10 at this point, but a number that is too small goes to the minimum of 2 and not back
  // to the value before.
  Type(117, 1071, "1");
  Event(117, 1071, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Number of digits must be at least 2\r\"1\"");
  EXPECT_EQ(Field(117, 1071), "2");
  EXPECT_EQ(sv::RunParameters.DIG, 2);
  // Above 12 it is judged whole when the field is left, as every count.
  port->shown.clear();
  Type(117, 1071, "15");
  EXPECT_TRUE(port->shown.empty());
  Event(117, 1071, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Number of digits is limited to 12\r\"15\"");
  EXPECT_EQ(Field(117, 1071), "12");
  EXPECT_EQ(sv::RunParameters.DIG, 12);
}

TEST_F(Commands, PulsesEnableTheIrradiationFields) {
  DialogObject& p = DialogTable[106];
  // The cases run upwards on the same page, so each one also shows that the change event alone
  // switches on what the count before had left off.
  for (auto [typed, duration, width] : std::vector<std::tuple<const char*, bool, bool>>{
           {"0", false, false}, {"1", true, false}, {"2", true, true}}) {
    SCOPED_TRACE(typed);
    Type(106, 1054, typed);
    EXPECT_EQ(Flag(p, 1034, dlg_enabled), duration);
    EXPECT_EQ(Flag(p, 1028, dlg_enabled), width);
  }
  EXPECT_EQ(sv::RunParameters.NRR, 2);
  // No pulses left behind for the suite's next tests (pulses without a dose
  // keep a page in front).
  Type(106, 1054, "0");
  EXPECT_EQ(sv::RunParameters.NRR, 0);
}

TEST_F(Commands, StepRowsKeepTheirNumbers) {
  DialogObject& p = DialogTable[111];
  sv::RunParameters.HMAX = 5.0e-3;
  Event(111, 1043, dlg_click);  // "Infinite"
  EXPECT_TRUE(sv::MaxStepInfinite);
  EXPECT_FALSE(Flag(p, 1026, dlg_visible));
  EXPECT_TRUE(Flag(p, 1045, dlg_visible));
  EXPECT_TRUE(Flag(p, 1323, dlg_visible));
  // HMAX is wiped between the two clicks, so the 5.0e-3 expected after "Enter value" cannot come
  // from there: it has to be kept from the "Infinite" click.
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
  // With the automatic step the number field 1025 and its "Automatic" button give way to "Enter
  // value" and 1322. The list after the click back expects the exact reverse.
  for (auto [id, shown] : std::vector<std::pair<int, bool>>{{1025, false}, {1055, false}, {1044, true}, {1322, true}})
    EXPECT_EQ(Flag(p, id, dlg_visible), shown) << id;
  // Wiped for the same reason as HMAX above: the number has to come from what was kept.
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
  EXPECT_FALSE(sv::FirstStepAuto);  // judged when the field is left
  Event(111, 1025, dlg_focusout);
  EXPECT_TRUE(sv::FirstStepAuto);
  // The mark is not cleared within this test, so it speaks for the whole sequence of events and
  // not for the last one alone.
  EXPECT_TRUE(CaseChanged);
}

TEST_F(Commands, FocusLossesRepairTheirFields) {
  // The text is put in without a change event, so the focus loss has to read and judge the field
  // by itself.
  DLGPUTTEXT(DialogTable[111], 1024, "2e-6");
  Event(111, 1024, dlg_focusout);
  EXPECT_EQ(sv::RunParameters.EPS, 2e-6);
  EXPECT_EQ(Field(111, 1024), "2.00000E-06");
  // A number that is not positive is replaced by the default of 1e-5; the 2e-6 accepted just
  // before is not brought back.
  DLGPUTTEXT(DialogTable[111], 1024, "-1");
  Event(111, 1024, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Relative Accuracy is set to default\r\"-1\"");
  EXPECT_EQ(sv::RunParameters.EPS, 1e-5);

  // Gives the repair a known value to return to: the unreadable text is replaced by this 100,
  // written in the field's own format.
  sv::RunParameters.TEND = 100.0;
  DLGPUTTEXT(DialogTable[111], 1027, "abc");
  Event(111, 1027, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Illegal value (TEND)\r\"abc\"");
  EXPECT_EQ(Field(111, 1027), "1.0000000E+02");

  DLGPUTTEXT(DialogTable[111], 1025, "-2");
  Event(111, 1025, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "First step must be positive\r\"-2\"");
  EXPECT_EQ(Field(111, 1025), "");

  // A typed time sets the flag the tab switch reads.
  TimesEdited = false;
  Type(111, 1027, "250");
  EXPECT_TRUE(TimesEdited);

  // A field the handlers do not know ends in a message instead of passing silently. The one for a
  // focus loss names the field's number, the one for a change does not.
  Event(118, 1234, dlg_focusout);
  EXPECT_EQ(port->shown.back(), "Losefocus not yet programmed\rID: 1234");
  Event(118, 1234, dlg_change);
  EXPECT_EQ(port->shown.back(), "Not yet programmed (dlg_change / dlg_selchange)");
}

TEST_F(Commands, MiscellaneousPageFields) {
  DialogObject& p = DialogTable[118];
  DLGPUTINT(p, 1513, 3, dlg_itemcount);
  // The second of the three choices brings its own number, so field 1068 is filled in and locked
  // against typing.
  DLGPUTINT(p, 1513, 2, dlg_current);
  Event(118, 1513, dlg_selchange);
  EXPECT_EQ(Field(118, 1068), "1.9872021E-03");
  EXPECT_FALSE(Flag(p, 1068, dlg_enabled));

  // The bracket is removed from the field during the change event, before the field is left.
  Type(118, 1066, "3[");
  EXPECT_EQ(Field(118, 1066).find('['), std::string::npos);
  Type(118, 1066, "300");
  EXPECT_EQ(sv::RunParameters.TEMP, 300.0);

  sv::TableCount = 0;
  // There is no window to toggle the box, so its new state is put in before the click is sent.
  // With no tables the command has to take the tick back, not just leave the parameter false.
  DLGPUTLOGICAL(p, 1088, true);
  Event(118, 1088, dlg_click);
  EXPECT_EQ(port->shown.back(), "No tables available");
  EXPECT_FALSE(Flag(p, 1088));
  EXPECT_FALSE(sv::RunParameters.TABLETIMETEMP);

  // Two boxes are ticked but only 1091 sends a click; both UNBAL and NEGTEST are expected to be
  // set after it.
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
  // The visible part starts at 100 and is 1000 long, so its middle is 600, the value both zoom
  // steps must keep.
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
  // The middle is 350 + 500 / 2 = 600 again. The new page step is 1000 / 1.4142135^3 = 353.55, cut
  // to 353, and half of it in whole numbers is 176, which puts the start at 424.
  EXPECT_EQ(Int(p, 1262, dlg_position), 350 + 250 - 176);
  EXPECT_TRUE(TimerPending(TimerProc::G));
  // Timers are shared by the whole program, so one left pending could go off during a later test.
  KillTimer(TimerProc::G);
}

TEST_F(Commands, PlotOptionsFollowTheirBoxes) {
  sv::RunParameters.PlotCommandCount = 1;
  // The lists and their counts are set by hand and have to agree: one plot command, and the two
  // expressions PE1 and PE2 it names.
  sv::PlotCommandList.allocate(1);
  sv::PlotCommandList(1) = "PLOT (TIME; PE1, PE2)";
  sv::PlotExpressionList.allocate(2);
  sv::PlotExpressionList(1) = "PE1: [OH]";
  sv::PlotExpressionList(2) = "PE2: [H2O2]";
  sv::PlotExpressionCount = sv::RunParameters.PELineCount = 2;
  DialogObject& p = DialogTable[143];
  DLGPUTINT(p, 1218, 10, dlg_maximum);
  DLGPUTINT(p, 1218, 1, dlg_position);
  // Ticked beforehand so that the event has something to undo: the click on the grid box 1151 must
  // also clear and disable this one.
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
  // SetUp renews RunParameters but neither the expression list nor PlotExpressionCount, so they
  // are put back here for the next tests.
  sv::PlotExpressionList.release();
  sv::PlotExpressionCount = sv::RunParameters.PELineCount = 0;
}

