// SHOW_PARAMETERS: every tab page and the case labels refreshed from the
// case document in one pass; GET_PARAMETERS: the plain value controls read
// back into RunParameters before the case is written.
#include <QWidget>

#include <algorithm>

#include "app/dialogs/dialog_values.h"
#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

using namespace pages;

namespace pages {

void RedrawShownPage() {
  const int tab = CurrentTab;
  if (tab <= 0) return;
  auto is = [tab](int page) { return tab == TabOf(page); };
  if (is(117) || is(140) || is(142) || is(118) || is(154) || is(143)) {
    if (QWidget* main = MainWindow()) main->update();
  } else if (is(109) || is(105) || is(141)) {
    StartTimerProc(TimerProc::F, 100);
  }
}

}  // namespace pages

void SHOW_PARAMETERS() {
  ShowColumnStops();
  ShowConcentrationLists();
  ShowValuePages();
  ShowGraphicsSetup();
  ShowMiscellaneous();
  ShowListPages();
  ShowTabularData();
  ShowIdentification();
  ShowReactions();
  ShowJobList();
  WidenColumnStops();
  FitPageCaptions();
  RedrawShownPage();
}

void GET_PARAMETERS() {
  auto& p = RunParameters;
  double x = 0.0;
  int n = 0;

  // Integration Parameters.
  DialogObject& integration = Page(111);
  x = p.EPS;
  if (ReadReal(integration, 1024, x)) p.EPS = x;
  // A step field that does not read leaves its step as it is: no text
  // becomes the automatic step (a negative largest step is the infinite one).
  x = p.FSTSTP;
  if (ReadReal(integration, 1025, x)) p.FSTSTP = x;
  x = p.HMAX;
  if (ReadReal(integration, 1026, x)) p.HMAX = x >= 0.0 ? x : 0.0;
  x = p.TSTART;
  if (ReadReal(integration, 1035, x)) p.TSTART = x;
  x = p.TEND;
  if (ReadReal(integration, 1027, x)) p.TEND = x;
  if (DLGREADINT(integration, 1119, n, dlg_current) && n >= 1) p.JT = n;

  // Irradiation.
  DialogObject& irradiation = Page(106);
  x = p.TOTALDOSE;
  if (ReadReal(irradiation, 1053, x)) p.TOTALDOSE = x;
  x = p.TTRAIN;
  if (ReadReal(irradiation, 1034, x)) p.TTRAIN = x;
  x = p.RADTIME;
  if (ReadReal(irradiation, 1028, x)) p.RADTIME = x;
  n = p.NRR;
  if (DLGGETIVALUE(irradiation, 1054, n)) p.NRR = n;

  // Output Control.
  DialogObject& output = Page(117);
  n = p.PRINTS;
  if (DLGGETIVALUE(output, 1067, n)) p.PRINTS = n;
  // Read as they stand: a save writes the counts the case has, even where
  // the run refuses them (and says so, naming the line).
  n = p.RADPRS;
  if (DLGGETIVALUE(output, 1064, n)) p.RADPRS = n;
  p.DIFFEQ = Checked(output, 1087);
  p.SAVE = Checked(output, 1090);
  n = p.DIG;
  if (DLGGETIVALUE(output, 1071, n)) p.DIG = n;
  if (p.DIG >= 100) {
    p.DIG = 99;
    WARN("Number of digits limited to 99");
  }
  n = p.LINELE;
  if (DLGGETIVALUE(output, 1085, n)) p.LINELE = n;
  p.MATHINFO = Checked(output, 1028);

  // Graphics Setup: the plot command shown.
  if (DLGREADINT(Page(143), 1218, n, dlg_position)) CurrentPlot = n;

  // Miscellaneous.
  DialogObject& misc = Page(118);
  p.UNBAL = Checked(misc, 1091);
  p.IONIC = Checked(misc, 1187);
  p.NEGTEST = Checked(misc, 1089);
  x = p.R;
  if (ReadReal(misc, 1068, x)) p.R = x;
  p.TABLETIMETEMP = Checked(misc, 1088);

  // Isotopes.
  p.DECAYPRINT = Checked(Page(137), 1112);
}

}  // namespace solvarion::ui
