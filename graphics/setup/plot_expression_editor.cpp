// Plot expression list and editor: Add and Insert under a free number,
// Edit, Remove, the number spin over the free numbers, and the formula of
// the selected expression. A list change is made only once the dialog has
// passed its checks, so a cancelled dialog leaves the case as it was.
#include "graphics/setup/plot_expression_editor.h"

#include <algorithm>

#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/line_rewrite.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "graphics/formula/formula_views.h"

namespace solvarion::ui {

namespace {

constexpr int List = 1063;

// The free numbers of the Add or Insert under way, ascending, and the list
// size they refer to (the list grows to it only when the new line is stored).
std::vector<int> FreePENumbers;
int PlannedCount = 0;

DialogObject& Page() { return DialogTable[143]; }
DialogObject& Editor() { return DialogTable[119]; }

std::string LeftTrim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string Field(DialogObject& d, int id) {
  std::string t;
  DLGREADTEXT(d, id, t);
  return Trim(t);
}

const std::string& Entry(int n) {
  static const std::string blank;
  return n >= 1 && n <= PlotExpressionCount && n <= PlotExpressionList.ubound() && PlotExpressionList.allocated()
             ? PlotExpressionList(n)
             : blank;
}

bool Free(int n) { return n > PlotExpressionCount || Trim(Entry(n)).empty(); }

// The free numbers of a list of SIZE entries.
std::vector<int> FreeNumbers(int size) {
  std::vector<int> free;
  for (int n = 1; n <= size; ++n)
    if (Free(n)) free.push_back(n);
  return free;
}

// The text of list item POSITION of the page.
std::string ItemText(int position) {
  std::string t;
  DLGREADTEXT(Page(), List, t, position);
  return t;
}

bool FitsLine(const std::string& line) {
  if (line.size() <= CaseLineLength) return true;
  WARN(std::string(LineTooLongText) + "\r" + line.substr(0, 60) + " ...");
  return false;
}

// The line of entry K renumbered to N ("PE", N and the rest from its ":");
// a disabled line stays disabled.
std::string Renumbered(const std::string& line, int n) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon < 2) return line;
  const bool disabled = !line.empty() && line[0] == '!';
  return (disabled ? "!PE" : "PE") + std::to_string(n) + line.substr(colon);
}

void Show(const std::string& text) {
  FormulaTexts.PlotExpression = text;
  DRAWEXPRESSION(Page(), 1016, text, 0, 0);
}

void SelectionChanged() {
  const std::vector<int> sel = SelectedItems(Page(), List);
  std::string text;
  if (!sel.empty()) {
    const int n = PlotExpressionNumber(ItemText(sel.front()));
    if (n > 0) text = Entry(n);
  }
  Show(text);  // enables Save Formula when a formula was drawn
}

void Remove() {
  DialogObject& page = Page();
  const std::vector<int> sel = SelectedItems(page, List);
  std::vector<std::string> lines;
  std::vector<int> numbers;
  for (int position : sel) {
    const std::string item = ItemText(position);
    const int n = PlotExpressionNumber(item);
    if (n <= 0) continue;  // no readable number: skipped
    lines.push_back(item);
    numbers.push_back(n);
  }
  std::vector<int> gone;
  for (int i : AskWhichToRemove(lines, RemoveAsk::PerLineWithAll, "Do you really want to remove the plot expression: "))
    gone.push_back(numbers[static_cast<std::size_t>(i)]);
  if (!gone.empty()) {
    // The plot and SSD commands that name a removed expression go with it,
    // or nothing goes.
    std::vector<Gone> names;
    for (int n : gone) names.push_back({NamedKind::PlotExpression, std::to_string(n)});
    const auto remove = [&] { EditCaseList(CaseList::PlotExpressions, [&](CaseListEditor& list) { list.remove(gone); }); };
    std::function<void()> withIt;
    if (RemovalTakes(remove, names, CaseList::PlotExpressions, withIt)) {
      if (withIt) withIt();  // first: the page refresh then meets no name of a removed one
      remove();
      DLGPUTLOGICAL(page, 1074, false);
    }
  }
  FormulaTexts.PlotExpression.clear();
  SHOW_PARAMETERS();
  StartTimerProc(TimerProc::P, 10);
}

// Add (INSERTAT 0) or Insert before the expression INSERTAT.
void AddOrInsert(int insertAt) {
  DialogObject& d = Editor();
  int count = std::max(PlotExpressionCount, 0);
  // No free number: the list would double (1, 2, 4, 8 ...).
  PlannedCount = FreeNumbers(count).empty() ? std::max(2 * count, 1) : count;
  int n = 0, shiftTo = 0;
  if (insertAt > 0) {
    if (insertAt > 1 && Free(insertAt - 1)) {
      n = insertAt - 1;
    } else {
      n = insertAt;
      for (int k = insertAt + 1; k <= PlannedCount && !shiftTo; ++k)
        if (Free(k)) shiftTo = k;
      if (!shiftTo) {  // no free number above: the list doubles
        shiftTo = PlannedCount + 1;
        PlannedCount = 2 * PlannedCount;
      }
    }
  }
  FreePENumbers = FreeNumbers(PlannedCount);
  if (insertAt == 0) n = FreePENumbers.empty() ? PlannedCount : FreePENumbers.front();
  DLGPUTTEXT(d, List, "");
  DLGPUTTEXT(d, 1079, "");
  DLGSETIVALUE(d, 1106, n);
  const bool add = insertAt == 0;
  for (int id : {1106, 1216, 3}) DLGPUTLOGICAL(d, id, add, dlg_enabled);
  DLGPUTINT(d, 1216, 1, dlg_minimum);
  DLGPUTINT(d, 1216, std::max<int>(1, static_cast<int>(FreePENumbers.size())), dlg_maximum);
  DLGPUTINT(d, 1216, 1, dlg_position);
  DLGPUTLOGICAL(d, 3, false);
  // A refused OK shows the fields as typed.
  for (bool again = false;; again = true) {
    const int code = again ? DlgModalAgain(d) : DLGMODAL(d);
    if (code == 2) break;
    if (code != 1) {
      UnexpectedAction();
      break;
    }
    long long number = 0;
    if (!ReadFortranInt(Field(d, 1106), number) || number < 1 || number > PlannedCount) {
      WARN("Enter a proper expressions number" + NamedText(Field(d, 1106)));
      DlgRefusedField(d, 1106);
      continue;
    }
    const int chosen = static_cast<int>(number);
    // The number Insert makes free is free, though the move waits for OK.
    if (!Free(chosen) && !(shiftTo && chosen == n)) {
      WARN("You must choose an unused plotexpression-number");
      DlgRefusedField(d, 1106);
      continue;
    }
    const std::string expression = LeftTrim(Field(d, List));
    if (expression.empty()) {
      // A comment typed stays for mending; an empty dialog is left.
      if (!LeftTrim(Field(d, 1079)).empty()) {
        WARN("You must specify an expression");
        DlgRefusedField(d, List);
        continue;
      }
      WARN("Nothing added");
      break;
    }
    const std::string line = PlotExpressionLine(chosen, expression, Field(d, 1079));
    if (!FitsLine(line)) {
      DlgRefusedField(d, 1079);
      continue;
    }
    const auto store = [&](CaseListEditor& list) {
      list.grow(PlannedCount);
      if (shiftTo && chosen == n) list.shiftUp(n, shiftTo, Renumbered);
      list.set(chosen, line);
    };
    // The run's reader judges the case with the line (the one judge).
    if (!CaseTakes(CaseList::PlotExpressions, store)) continue;
    EditCaseList(CaseList::PlotExpressions, store);
    WarnExpressionNumbers(expression);
    Show(line);  // the new line is the one selected
    SHOW_PARAMETERS();
    break;
  }
  FreePENumbers.clear();
  PlannedCount = 0;
}

void Edit() {
  DialogObject& page = Page();
  const std::vector<int> sel = SelectedItems(page, List);
  if (sel.empty()) return;
  std::string item = ItemText(sel.front());
  std::replace(item.begin(), item.end(), '\t', ' ');
  const int n = PlotExpressionNumber(item);
  if (n <= 0) return;
  const std::size_t colon = item.find(':');
  std::string rest = item.substr(colon + 1), comment;
  if (const std::size_t bang = rest.find('!'); bang != std::string::npos) {
    comment = Trim(LeftTrim(rest.substr(bang + 1)));
    rest.resize(bang);
  }
  DialogObject& d = Editor();
  DLGPUTTEXT(d, 1106, Trim(item.substr(2, colon - 2)));
  // The number is fixed; there is no free list to step through.
  for (int id : {1106, 1216, 3}) DLGPUTLOGICAL(d, id, false, dlg_enabled);
  DLGPUTTEXT(d, List, Trim(LeftTrim(rest)));
  DLGPUTTEXT(d, 1079, comment);
  const std::vector<std::string> lines = CaseListLines(CaseList::PlotExpressions);
  const std::string written = n <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(n - 1)] : "";
  const std::string shown = PlotExpressionLine(n, LeftTrim(Field(d, List)), Field(d, 1079));
  // A refused OK shows the fields as typed, never the stored line again.
  for (bool again = false;; again = true) {
    const int code = again ? DlgModalAgain(d) : DLGMODAL(d);
    if (code == 2) return;
    if (code != 1) {
      UnexpectedAction();
      return;
    }
    long long number = 0;
    if (!ReadFortranInt(Field(d, 1106), number) || number < 1 || number > PlotExpressionCount) {
      WARN("We need a proper expressions number" + NamedText(Field(d, 1106)));
      DlgRefusedField(d, 1106);
      continue;
    }
    const int k = static_cast<int>(number);
    const std::string built = PlotExpressionLine(k, LeftTrim(Field(d, List)), Field(d, 1079));
    const std::string line = k == n && !written.empty() ? KeptRewrite(written, shown, built) : built;
    if (!FitsLine(line)) {
      DlgRefusedField(d, 1079);
      continue;
    }
    const auto store = [&](CaseListEditor& list) { list.set(k, line); };
    if (!CaseTakes(CaseList::PlotExpressions, store)) continue;
    EditCaseList(CaseList::PlotExpressions, store, true);
    WarnExpressionNumbers(line.substr(line.find(':') + 1));
    Show(line);
    SHOW_PARAMETERS();
    return;
  }
}

}  // namespace

int PlotExpressionNumber(const std::string& line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos || colon < 3) return 0;
  long long n = 0;
  if (!ReadFortranInt(Trim(line.substr(2, colon - 2)), n) || n < 1 || n > 1000000) return 0;
  return static_cast<int>(n);
}

std::string PlotExpressionLine(int n, const std::string& expression, const std::string& comment) {
  std::string line = "PE" + std::to_string(n) + ":" + Trim(LeftTrim(expression));
  if (!Trim(comment).empty()) line += "!" + Trim(LeftTrim(comment));
  return line;
}

void PLOTEXPRESSION_EDITOR(DialogObject&, int id, int kind) {
  if (EditorsInert()) return;
  if (kind == dlg_selchange && id == List) {
    SelectionChanged();
  } else if ((kind == dlg_click && id == 1039) || (kind == dlg_doubleclick && id == List)) {
    Edit();
  } else if (kind == dlg_click && id == 1042) {
    AddOrInsert(0);
  } else if (kind == dlg_click && id == 1072) {
    const std::vector<int> sel = SelectedItems(Page(), List);
    const int n = sel.empty() ? 0 : PlotExpressionNumber(ItemText(sel.front()));
    if (n > 0) AddOrInsert(n);
  } else if (kind == dlg_click && id == 1070) {
    Remove();
  } else if (kind == dlg_click) {
    NotYetProgrammed();
  } else {
    UnexpectedAction();
  }
  FollowSelection(Page(), {.listId = List, .one = {1039, 1072}, .some = {1070}}, PlotExpressionCount <= 0);
}

void PLOTEXPRESSION_SPIN(DialogObject& dialog, int id, int kind) {
  if (RunActive || FreePENumbers.empty()) return;
  const int last = static_cast<int>(FreePENumbers.size());
  if (id == 3) DLGPUTINT(dialog, 1216, 1, dlg_position);
  int p = 1;
  DLGREADINT(dialog, 1216, p, dlg_position);
  p = std::clamp(p, 1, last);
  DLGPUTINT(dialog, 1216, p, dlg_position);
  DLGSETIVALUE(dialog, 1106, FreePENumbers[static_cast<std::size_t>(p - 1)]);
  DLGPUTLOGICAL(dialog, 3, p > 1, dlg_enabled);
}

}  // namespace solvarion::ui
