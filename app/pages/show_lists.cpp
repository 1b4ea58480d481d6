// The refresh of the list pages: Concentrations, the primary yields of
// Irradiation, Reaction System, Exchange Equations, Symbolic Constants,
// Refreshable Parameters and Isotopes. Every list is rebuilt from the case
// document; item n is entry n of the document list where items are set by
// number, so the editors can use the selected item numbers.
#include <QAbstractItemView>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/pages/page_parts.h"
#include "app/pages/page_transfer.h"
#include "app/pages/shown_rows.h"
#include "app/dialogs/dialog_table.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/fonts.h"
#include "case/case_document.h"
#include "case/case_text.h"
#include "case/isotope_section.h"
#include "engine/base/fortran_format.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/translation.h"

namespace solvarion::ui::pages {

using namespace casetext;

namespace {

int ClientWidth(DialogObject& page, int id) {
  if (auto* list = qobject_cast<QAbstractItemView*>(page.widget(id))) return list->viewport()->width();
  const ControlRecord* c = page.control(id);
  return c ? c->w : 0;
}

// List ID shows lines 1..COUNT of LINES, each as FORM makes its row (a
// blank one none when SKIPBLANK), EMPTY the only row when there are none. A
// long list keeps its rows between refreshes and takes only the lines that
// changed (see ShownRows); the same lines again (the case read again after
// a run) keep the list, its scroll position and its measured columns.
void ShowRows(DialogObject& page, int id, ShownRows::Form form, bool skipBlank, const std::string& empty,
              const Array1<std::string>& lines, int count, bool labelled = false) {
  const ControlRecord* list = page.control(id);
  if (!list) return;
  if (!list->noData) {
    std::vector<std::string> items;
    for (int i = 1; i <= Filled(lines, count); ++i)
      if (!skipBlank || !IsBlank(lines(i))) items.push_back(Trim(form(lines(i))));
    if (items.empty() && !empty.empty()) items.push_back(Trim(empty));
    SetCount(page, id, static_cast<int>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) SetItem(page, id, static_cast<int>(i + 1), items[i]);
    return;
  }
  static std::map<std::pair<const DialogObject*, int>, std::shared_ptr<ShownRows>> kept;
  std::shared_ptr<ShownRows>& rows = kept[{&page, id}];
  // A list given other items meanwhile starts afresh.
  if (!rows || list->source != rows) rows = std::make_shared<ShownRows>(form, skipBlank, empty, labelled);
  if (rows->take(lines, count) || list->source != rows) DlgSetListItems(page, id, rows);
}

// A list of the numbered LINES, EMPTY its only item when there are none.
void NumberedList(DialogObject& page, int id, const Array1<std::string>& lines, int count, const std::string& empty) {
  ShowRows(page, id, &TabbedCommentForm, false, empty, lines, count);
}

// A refilled list has no selection (a refill to as many lines would keep
// it): the buttons that act on the selected line (or show its formula) wait
// for the next one, and no line shows highlighted meanwhile.
void SelectionOff(DialogObject& page, int list, std::initializer_list<int> buttons) {
  DLGPUTINT(page, list, 0, dlg_current);
  for (int id : buttons) Enable(page, id, false);
}

}  // namespace

void ShowColumnStops() {
  const int w = ClientWidth(Page(105), 1012);
  SetListColumnStops(Page(105), 1012, {w / 3, w / 2});
  SetListColumnStops(Page(106), 1018, {w / 3});
  SetListColumnStops(Page(109), 1017, {w / 3});
  DialogObject& graphics = Page(143);
  const int first = DialogUnits(graphics, 1063, Settings.WindowFontSize * 25 / 8);
  const int half = ClientWidth(graphics, 1063) / 2;
  SetListColumnStops(graphics, 1155, {first, half});
  SetListColumnStops(graphics, 1063, {first, half});
}

void ShowConcentrationLists() {
  auto& p = RunParameters;
  NumberedList(Page(109), 1017, ConcentrationLines, p.ConcentrationLineCount, " - no concentrations specified -");
  SelectionOff(Page(109), 1017, {1039, 1070, 1074});
  // "Last saved" reads the restart file of the last run: none, nothing to take.
  std::error_code ec;
  Enable(Page(109), 1072, !Trimmed(LastSaveFileName).empty() &&
                              std::filesystem::is_regular_file(Trimmed(LastSaveFileName), ec));
  DialogObject& irradiation = Page(106);
  SelectionOff(irradiation, 1018, {1039, 1070});
  NumberedList(irradiation, 1018, GValueLines, p.GValueLineCount, "");
  if (Filled(GValueLines, p.GValueLineCount) == 0) {
    for (int k = 0; k < 3; ++k) Append(irradiation, 1018, " ");
    Append(irradiation, 1018, "         - no Primary Yields specified -");
  }
}


void ShowReactions() {
  DialogObject& page = Page(105);
  SelectionOff(page, 1012, {1039, 1070, 1072, 1074});
  // No row is selected any more: the formula area marks none either.
  ListSelections.ReactionDrawing = 0;
  solvarion::FormulaTexts[1].clear();
  // The formula drawing would read the list while it changes.
  KillTimer(TimerProc::F);
  // Every line of the list counts, whatever the case's reaction count says;
  // a list of free numbers only shows the placeholder too.
  // A reaction labelled by its number keeps its row when an insert moves it.
  ShowRows(page, 1012, &ReactionItem, true, " - no reactions specified -", ReactionList, ReactionCount, true);
}

void WidenColumnStops() {
  for (int id : PageTemplates) {
    DialogObject& page = Page(id);
    for (const ControlRecord& c : page.controls)
      if (c.cls == ControlClass::ListBox) WidenListColumnStops(page, c.id, FontHandles.WindowFont);
  }
}

namespace {

void ShowExchange() {
  DialogObject& page = Page(142);
  ClearList(page, 1120);
  SelectionOff(page, 1120, {1039, 1070, 1074});
  const int n = Filled(ExchangeLines, RunParameters.ExchangeLineCount);
  if (n > 0) SetListColumnStops(page, 1120, {DialogUnits(page, 1120, 80), DialogUnits(page, 1120, 300)});
  // The item shows "d(X)/dt"; the document keeps the line as the case wrote
  // it, so that a save does not change what a run echoes.
  for (int i = 1; i <= n; ++i) {
    std::string line = ExchangeLines(i);
    Append(page, 1120, ExchangeItem(line));
  }
  if (n == 0) Append(page, 1120, "- no exchange equations -");
}

void ShowSymbols() {
  DialogObject& page = Page(141);
  SelectionOff(page, 1121, {1039, 1070});
  SetListColumnStops(page, 1121, {DialogUnits(page, 1121, 80), DialogUnits(page, 1121, 160)});
  int n = Filled(SymbolNames, RunParameters.SymbolCount);
  if (SymbolValues.allocated()) n = std::min(n, SymbolValues.ubound());
  else n = 0;
  SetCount(page, 1121, n);
  for (int i = 1; i <= n; ++i) SetItem(page, 1121, i, SymbolItem(i));
  if (n == 0) Append(page, 1121, "- no symbolic constants -");
}

void ShowRefreshable() {
  DialogObject& page = Page(138);
  SelectionOff(page, 1113, {1039, 1070, 1074});
  SetListColumnStops(page, 1113, {DialogUnits(page, 1113, 60)});
  const int n = Filled(RPNames, RunParameters.RPCount);
  SetCount(page, 1113, n);
  for (int i = 1; i <= n; ++i) SetItem(page, 1113, i, RefreshableItem(i));
  if (n == 0) Append(page, 1113, "- no refreshable parameters -");
}

void ShowIsotopes() {
  auto& p = RunParameters;
  DialogObject& page = Page(137);
  SelectionOff(page, 1108, {1171, 1172});
  SelectionOff(page, 1109, {1040, 1173});
  Check(page, 1112, p.DECAYPRINT);
  DialogObject& yieldsLibrarian = Page(147);
  Enable(yieldsLibrarian, 4, false);
  Enable(yieldsLibrarian, 5, false);

  // Isotope primary yields: one column per radiation type.
  std::vector<int> stops;
  for (int du : {60, 120, 180, 240, 300}) stops.push_back(DialogUnits(page, 1109, du));
  SetListColumnStops(page, 1109, stops);
  ClearList(page, 1109);
  Append(page, 1109, "Species\t    A\t    B\t    G\t    N");
  if (IsotopeGTable.allocated() && SpeciesNames.allocated()) {
    const int ns = std::min({YieldSpeciesCount(), IsotopeGTable.ubound2(), SpeciesNames.ubound()});
    // A row for each species with a yield: the many species of a large case
    // without one cost a look each, no text.
    for (int s = std::max(1, IsotopeGTable.lbound2()); s <= ns; ++s) {
      bool any = false;
      for (int t = 1; t <= 4 && !any; ++t) any = IsotopeGTable(t, s).Index >= 0;
      if (!any) continue;
      std::string line = Trimmed(SpeciesNames(s));
      for (int t = 1; t <= 4; ++t) line += "\t" + YieldCell(IsotopeGTable(t, s));
      Append(page, 1109, line);
    }
  }

  // Dose rates reported on their own.
  ClearList(page, 1110);
  if (DoseRateSelection.allocated() && IsotopeNames.allocated()) {
    const int ni = std::min({p.IsotopeCount, DoseRateSelection.ubound2(), IsotopeNames.ubound()});
    for (int t = 1; t <= 4; ++t) {
      std::string names;
      for (int k = 1; k <= ni; ++k)
        if (DoseRateSelection(t, k)) names += (names.empty() ? "" : ", ") + Trimmed(IsotopeNames(k));
      if (!names.empty()) Append(page, 1110, std::string("DOSERATE") + RadiationTypeLetters[t - 1] + "(" + names + ")");
    }
  }

  // Nuclear reactions with the initial activity of their mother isotope.
  std::vector<int> nrStops;
  for (int du : {85, 240, 260, 280, 300}) nrStops.push_back(DialogUnits(page, 1108, du));
  SetListColumnStops(page, 1108, nrStops);
  ClearList(page, 1108);
  const int nr = Filled(NuclearReactionLines, p.NuclearReactionCount);
  for (int i = 1; i <= nr; ++i)
    if (!IsBlank(NuclearReactionLines(i))) Append(page, 1108, NuclearReactionItem(NuclearReactionLines(i)));

  const bool none = p.NuclearReactionCount == 0;
  DLGPUTTEXT(page, 1170, none ? "Add from file" : "Replace from file");
  DLGPUTTEXT(Page(145), 1157, none ? "Add all" : "Replace all");
}

}  // namespace

void ShowListPages() {
  ShowExchange();
  ShowSymbols();
  ShowIsotopes();
  ShowRefreshable();
}

}  // namespace solvarion::ui::pages
