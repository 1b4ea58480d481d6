// Small helpers of the page transfer over the dialog layer, and the step
// rows of the Integration Parameters page.
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>

#include "app/dialogs/dialog_values.h"
#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/window/shell.h"

namespace solvarion::ui::pages {

// Wraps the dialog layer's put and read calls so that pages can be handled by template and control
// number. Real fields go further: ShowReal records the text and the full value in a map shared by
// all pages, and ReadReal consults it before parsing the field. The step rows are switched through
// the same visibility helper.
DialogObject& Page(int templateId) { return DialogTable[templateId]; }

void Show(DialogObject& page, int id, bool visible) { DLGPUTLOGICAL(page, id, visible, dlg_visible); }
void Enable(DialogObject& page, int id, bool enabled) { DLGPUTLOGICAL(page, id, enabled, dlg_enabled); }
void Check(DialogObject& page, int id, bool on) { DLGPUTLOGICAL(page, id, on, dlg_current); }

bool Checked(DialogObject& page, int id) {
  bool on = false;
  DLGREADLOGICAL(page, id, on, dlg_current);
  return on;
}

void ClearList(DialogObject& page, int id) { DLGPUTINT(page, id, 0, dlg_itemcount); }
void Append(DialogObject& page, int id, const std::string& item) { DLGPUTTEXT(page, id, item, dlg_append); }
void SetCount(DialogObject& page, int id, int count) { DLGPUTINT(page, id, std::max(count, 0), dlg_itemcount); }
void SetItem(DialogObject& page, int id, int n, const std::string& item) { DLGPUTTEXT(page, id, item, n); }

// The result is a safe upper bound for a 1-based loop: 12 claimed entries in a list of 10 give 10,
// and a negative count gives 0.
int Filled(const Array1<std::string>& list, int count) {
  if (!list.allocated()) return 0;
  return std::clamp(count, 0, list.ubound());
}

int DialogUnits(DialogObject& page, int id, int units) {
  // Without a widget an average width of 6 pixels is assumed, so 60 units become 90 pixels.
  int average = 6;
  if (QWidget* w = page.widget(id)) average = std::max(1, QFontMetrics(w->font()).averageCharWidth());
  return units * average / 4;
}

void Focus(DialogObject& page, int id) {
  if (QWidget* w = page.widget(id)) w->setFocus(Qt::OtherFocusReason);
}

namespace {
// Per real field: the text it was given and the value behind that text.
std::map<std::pair<int, int>, std::pair<std::string, double>>& ShownReals() {
  // Keyed by template and control number, because control numbers repeat from page to page.
  static std::map<std::pair<int, int>, std::pair<std::string, double>> shown;
  return shown;
}
}  // namespace

void ShowReal(DialogObject& page, int id, const char* format, double value) {
  DLGSETREAL8(page, id, format, value);
  std::string text;
  // The text is read back from the field, since that is what ReadReal compares. If it cannot be
  // read, the old entry must go, or a later read could return an outdated value.
  if (DLGREADTEXT(page, id, text))
    ShownReals()[{page.templateId, id}] = {text, value};
  else
    ShownReals().erase({page.templateId, id});
}

bool ReadReal(DialogObject& page, int id, double& value) {
  std::string text;
  const auto kept = ShownReals().find({page.templateId, id});
  // A value of 1.23456789 shown as 1.235 comes back whole while the text matches, even if the user
  // retyped the same digits.
  if (kept != ShownReals().end() && DLGREADTEXT(page, id, text) && text == kept->second.first) {
    value = kept->second.second;
    return true;
  }
  // Parsing into a copy leaves the caller's value untouched when the field is refused.
  double x = value;
  if (!DLGGETREAL8(page, id, x)) return false;
  value = x;
  return true;
}

}  // namespace solvarion::ui::pages

namespace solvarion::ui {

void ShowStepRow(DialogObject& page, const StepRow& row, bool automatic) {
  pages::Show(page, row.field, !automatic);
  pages::Show(page, row.toAutomatic, !automatic);
  pages::Show(page, row.toNumber, automatic);
  pages::Show(page, row.label, automatic);
}

}  // namespace solvarion::ui
