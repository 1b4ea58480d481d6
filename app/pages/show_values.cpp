// The refresh of the value pages (Integration Parameters, Irradiation,
// Output Control, Miscellaneous), the main window's case labels, the
// Identification page with the job controls, and the job list.
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/dialogs/dialog_values.h"
#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui::pages {

using namespace casetext;

namespace {

// The print-only lists of Output Control: entries, the static's text and
// the caption of the all/none button.
void ShowPrintOnly(DialogObject& page, int list, int label, int button, int remove, const Array1<std::string>& names,
                   int count, const char* some, const char* all, const char* none) {
  ClearList(page, list);
  const int n = Filled(names, count);
  for (int i = 1; i <= n; ++i) Append(page, list, Trimmed(names(i)));
  if (count > 0) {
    DLGPUTTEXT(page, label, some);
    DLGPUTTEXT(page, button, "Print none");
  } else if (count < 0) {
    DLGPUTTEXT(page, label, all);
    DLGPUTTEXT(page, button, "Print none");
  } else {
    DLGPUTTEXT(page, label, none);
    DLGPUTTEXT(page, button, "Print all");
  }
  Enable(page, remove, false);
}

// Values closer than one unit of a 32-bit real's last place count as equal.
bool SameAsFloat(double value, double reference) {
  return std::abs(value - reference) < reference * std::ldexp(1.0, -23);
}

}  // namespace

void ShowValuePages() {
  auto& p = RunParameters;

  // Integration Parameters.
  DialogObject& integration = Page(111);
  ShowReal(integration, 1024, "(es12.5)", p.EPS);
  if (p.FSTSTP == 0.0) DLGPUTTEXT(integration, 1025, "");
  else ShowReal(integration, 1025, "(es12.5)", p.FSTSTP);
  ShowStepRow(integration, FirstStepRow, FirstStepAuto);
  ShowReal(integration, 1026, "(es12.5)", p.HMAX);
  ShowStepRow(integration, MaxStepRow, MaxStepInfinite);
  ShowReal(integration, 1035, "(es14.7)", p.TSTART);
  ShowReal(integration, 1027, "(es14.7)", p.TEND);
  DLGPUTINT(integration, 1119, p.JT, dlg_current);

  // Irradiation values.
  DialogObject& irradiation = Page(106);
  if (p.NRR < 0) p.NRR = 0;
  ShowReal(irradiation, 1053, "(es12.5)", p.TOTALDOSE);
  // The dose is in the case's unit, as the report's tables say.
  DLGPUTTEXT(irradiation, 1490, DoseUnitLetter == 'K' ? "krad" : "Gy");
  ShowReal(irradiation, 1034, "(es12.5)", p.TTRAIN);
  Enable(irradiation, 1034, p.NRR > 0 || p.TTRAIN > 0.0);
  ShowReal(irradiation, 1028, "(es12.5)", p.RADTIME);
  Enable(irradiation, 1028, p.NRR > 1);
  DLGSETIVALUE(irradiation, 1054, p.NRR);

  // The main window's identification line.
  const bool any = IdentificationLines.allocated() && p.IdentificationLineCount >= 1 &&
                   IdentificationLines.ubound() >= 1;
  DLGPUTTEXT(MainDialog(), 1038, any ? Trimmed(IdentificationLines(1)) : " ");

  // Output Control.
  DialogObject& output = Page(117);
  // The counts as the case has them: a showing changes nothing. A case the
  // run refuses (prints without a time span, more irradiation prints than
  // prints) is refused in the window too, naming the line, never mended on
  // the way and then saved without it.
  DLGSETIVALUE(output, 1067, p.PRINTS);
  DLGSETIVALUE(output, 1064, p.RADPRS);
  DLGSETIVALUE(output, 1071, p.DIG);
  DLGSETIVALUE(output, 1085, p.LINELE);
  Check(output, 1087, p.DIFFEQ);
  Check(output, 1028, p.MATHINFO);
  Check(output, 1090, p.SAVE);
  ClearList(output, 1073);
  const int derivatives = Filled(DerivativeList, p.DerivativeCount);
  for (int i = 1; i <= derivatives; ++i) Append(output, 1073, Trimmed(DerivativeList(i)));
  DLGPUTTEXT(output, 1158, derivatives >= 1 ? "Show derivatives of" : "Show no derivative tables");
  Show(output, 1132, derivatives >= 1);
  Enable(output, 1133, false);
  ShowPrintOnly(output, 1125, 1159, 1134, 1135, PrintOnlyList, p.PrintOnlyCount, "Print only these species",
                "Print all species", "Print no species");
  ShowPrintOnly(output, 1126, 1160, 1137, 1138, PrintOnlyRPList, p.PrintOnlyRPCount,
                "Print only these refreshable parameters", "Print all refreshable parameters",
                "Print no refreshable parameters");
}

void ShowMiscellaneous() {
  auto& p = RunParameters;
  DialogObject& misc = Page(118);
  Check(misc, 1091, p.UNBAL);
  Check(misc, 1187, p.IONIC);
  Check(misc, 1089, p.NEGTEST);
  Check(misc, 1088, p.TABLETIMETEMP);
  if (p.TABLETIMETEMP) DLGPUTTEXT(misc, 1066, "");
  else if (p.TEMP == 0.0) DLGPUTTEXT(misc, 1066, "298.15");
  else ShowReal(misc, 1066, "(f12.5)", p.TEMP);

  // Gas constant: the two standard values are snapped to their exact form.
  constexpr double joule = WindowGasConstant, kcal = 0.0019872020930051804;
  int unit = 3;
  if (SameAsFloat(p.R, joule)) {
    p.R = joule;
    unit = 1;
  } else if (SameAsFloat(p.R, kcal)) {
    p.R = kcal;
    unit = 2;
  }
  DLGPUTINT(misc, 1513, unit, dlg_current);
  Enable(misc, 1068, unit == 3);
  ShowReal(misc, 1068, "(es15.7)", p.R);

  // Dose-rate conversion.
  int choice = 1509;
  if (ConvertDefault) {
    // The run's default follows the case's dose unit (ten times larger in krad).
    const bool krad = DoseUnitLetter == 'K';
    p.CONVERT = krad ? 10.0 * WindowConvertDefault : WindowConvertDefault;
    DLGPUTTEXT(misc, 1511, Trimmed(LeftAdjust(Left(Fmt("(ES14.6)", {p.CONVERT}), 16))) + (krad ? " krad" : " Gy"));
    choice = 1507;
  } else if (ConvertByUnit) {
    const auto bang = ConvertUnitText.find('!');
    DLGPUTTEXT(misc, 1070, Trimmed(bang == std::string::npos ? ConvertUnitText : ConvertUnitText.substr(0, bang)));
    choice = 1510;
  } else {
    ShowReal(misc, 1069, "(ES14.6)", p.CONVERT);
  }
  Check(misc, choice, true);
  Show(misc, 1511, choice == 1507);
  Show(misc, 1069, choice == 1509);
  Show(misc, 1070, choice == 1510);

  ClearList(misc, 1095);
  const int maxcon = Filled(MaxconList, p.MaxconCount);
  for (int i = 1; i <= maxcon; ++i) Append(misc, 1095, Trimmed(MaxconList(i)));
  ClearList(misc, 1096);
  const int hcv = Filled(HCVLines, p.HCVLineCount);
  for (int i = 1; i <= hcv; ++i) Append(misc, 1096, Trimmed(HCVLines(i)));
  // Add is offered while a species of the case as it stands has no line.
  const int species = CaseSpeciesCount(std::max(p.MaxconCount, p.HCVLineCount));
  Enable(misc, 1402, p.MaxconCount < species);
  Enable(misc, 1404, p.HCVLineCount < species);
  for (int id : {1403, 1406, 1405}) Enable(misc, id, false);
}

void ShowIdentification() {
  auto& p = RunParameters;
  DialogObject& main = MainDialog();
  // The changed mark and the status say the same.
  DLGPUTTEXT(main, 1099, CaseChanged ? "Case file   *" : "Case file");
  if (CaseChanged) SETSTATUSTEXT(1, "Case changed");
  DLGPUTTEXT(main, 1007, Left(CaseFileDate, 22));
  DLGPUTTEXT(main, 1052, "Dated");

  // The page shows the identification; it adds no line to it (a case
  // without one, or with one blank line, is saved as it was read).
  const int n = IdentificationLines.allocated() ? Filled(IdentificationLines, p.IdentificationLineCount) : 0;
  int last = 0;
  for (int i = 1; i <= n; ++i)
    if (!IsBlank(IdentificationLines(i))) last = i;
  std::string text;
  for (int i = 1; i <= last; ++i) text += Trimmed(IdentificationLines(i)) + "\r\n";
  DialogObject& ident = Page(154);
  DLGPUTTEXT(ident, 1048, Left(text, 2000));

  const bool job = JobState.JobMode;
  DLGPUTTEXT(main, 1154, job ? "Job" : "Case");
  DLGPUTTEXT(main, 1011, job ? "Identification and Job Control" : "Identification", TabOf(154) > 0 ? TabOf(154) : 1);
  // "Insert a step" belongs to the job part too: without a job it would stand below the page.
  for (int id : {1322, 1479, 1480, 1046, 1056, 1049, 1054, 1482, 1483, 1055, 1047, 1050, 1484, 1485, 1487})
    Show(ident, id, job);
  DLGPUTTEXT(ident, 1482, JobState.JobChanged ? "Job file   *" : "Job file");
  DLGPUTINT(ident, 1485, MaxJobCycles, dlg_maximum);  // what a job file holds
  DLGPUTINT(ident, 1485, JobState.JobCycles, dlg_position);
}

namespace {

// The job list's column stops, for a job made here or read from its file
// alike: 25, 90 and 155 dialog units, each time column at least as wide as
// a time in the list's font, so that no time runs into the next column.
std::vector<int> JobListStops(DialogObject& page) {
  int time = 0;
  if (QWidget* w = page.widget(1479)) time = QFontMetrics(w->font()).horizontalAdvance(" -0.0000000E+00  ");
  const int first = DialogUnits(page, 1479, 25);
  const int second = std::max(DialogUnits(page, 1479, 90), first + time);
  return {first, second, std::max(DialogUnits(page, 1479, 155), second + time)};
}

}  // namespace

void ShowJobList() {
  DialogObject& ident = Page(154);
  if (JobState.JobOpen) {
    ChainStartTimes();
    DLGPUTTEXT(ident, 1483, Trimmed(JobName));
    SetListColumnStops(ident, 1479, JobListStops(ident));
    ClearList(ident, 1479);
    Append(ident, 1479, JobListHeader());
    for (int k = 1; k <= JobState.StepCount; ++k) Append(ident, 1479, Trimmed(JobSteps.JobListRows(k)));
    // The refilled list has no selection: the step buttons wait for one.
    for (int id : {1054, 1047, 1049, 1050}) DLGPUTLOGICAL(ident, id, false, dlg_enabled);
  }
  // The start-time check above may have marked the job changed.
  DLGPUTTEXT(ident, 1482, JobState.JobChanged ? "Job file   *" : "Job file");
}

}  // namespace solvarion::ui::pages
