// The Exchange Equations page (EXCHANGE_EDITOR) with its item dialog and
// formula area, and the Exchange Equation Librarian (EXCHANGE_LIBRARIAN),
// which adds library equations or replaces the case's equations of the
// same species.
#include <QWidget>

#include <algorithm>

#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_check.h"
#include "case/case_edit.h"
#include "case/line_rewrite.h"
#include "case/named_lists.h"
#include "editors/editor_frame.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

// Page events arrive at EXCHANGE_EDITOR, which reads the selection, hands the work to one helper
// and then sets the buttons anew. Add and Edit share one item dialog: its fields become a case
// line, the line is checked alone and then as a change to the case, and only after that does
// EditCaseList write it. The librarian works on a list of its own: AddFromFile fills it and marks
// keys the case already has, EXCHANGE_LIBRARIAN follows its selection, and Take merges the chosen
// items into the case. The dialogs are entries of DialogTable, and the equation last shown is kept
// in FormulaTexts.Exchange.
constexpr int Page = 142;
constexpr int List = 1120;
constexpr int ItemDialog = 149;
constexpr int SpeciesField = 1083, ExpressionField = 1186, CommentField = 1079;
constexpr int Formula = 1016, SaveFormulaButton = 1074, FormulaScroll = 1211;
constexpr int Librarian166 = 166, LibraryList = 1285;
// AddButton has the same number as Add on the page; the two never mix because each dialog has its
// own handler.
enum LibraryButton : int { AddButton = 1042, AddAll = 7, Replace = 1287, ReplaceAll = 1288 };

DialogObject& ThePage() { return DialogTable[Page]; }
DialogObject& Item() { return DialogTable[ItemDialog]; }
DialogObject& Lib() { return DialogTable[Librarian166]; }

// The text comes back as the dialog holds it, outer blanks included, so callers adjust it
// themselves.
std::string Field(int id) {
  std::string t;
  DLGREADTEXT(Item(), id, t);
  return t;
}
// An empty string counts as blank too, since the search then finds nothing; a tab counts as text.
bool IsBlank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
std::string LeftAdjusted(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

std::vector<std::string> Lines() { return CaseListLines(CaseList::Exchange); }

// Only the display copy is cut: of a line of 1200 characters the first 1000 are drawn, and the
// case line keeps them all.
void ShowFormula(const std::string& line) {
  FormulaTexts.Exchange = line.substr(0, std::min<std::size_t>(line.size(), 1000));
  DRAWEXPRESSION(ThePage(), Formula, FormulaTexts.Exchange, 0, 0);  // sets Save Formula
}

// True when the run takes LINE as an exchange equation and it fits into a
// case line; otherwise the refusal is shown.
bool Takes(const std::string& line) {
  // CheckExchangeLine needs somewhere to put the species; it is not used here. The length check
  // runs only when the run's own check has passed, so a line failing both gets one refusal.
  std::string species;
  return RunTakes(CheckExchangeLine(line, species), line) && FitsCaseLine(line);
}

void Add() {
  DialogObject& d = Item();
  // Edit uses the same dialog, so its last texts must be blanked here. This happens once, before
  // the loop, because a refused OK has to keep what was typed.
  DLGPUTTEXT(d, SpeciesField, " ");
  DLGPUTTEXT(d, ExpressionField, " ");
  DLGPUTTEXT(d, CommentField, " ");
  DLGSETCAPTION(d, "Add a new Exchange Equation");
  // A refused OK shows the fields as typed.
  ItemDialogRun run(d, MainWindow());
  for (;;) {
    const int code = run.show();
    if (code == 2) return;
    if (code != 1) {
      UnexpectedAction();
      return;
    }
    // The cut to 80 characters comes before the leading blanks are dropped, so those count: three
    // leading blanks leave room for at most 77 characters of species.
    const std::string species = Field(SpeciesField).substr(0, 80), expression = Field(ExpressionField);
    if (IsBlank(species) || IsBlank(expression)) {
      // What was typed stays for mending; an empty dialog is left.
      if (AnyTyped(d, {SpeciesField, ExpressionField, CommentField})) {
        WARN(IsBlank(species) ? "You must specify a species" : "You must specify an expression");
        DlgRefusedField(d, IsBlank(species) ? SpeciesField : ExpressionField);
        continue;
      }
      WARN("Nothing is added");
      return;
    }
    const std::string line = ExchangeLine(LeftAdjusted(species), expression, Field(CommentField));
    // The same change is first tried by CaseTakes and then made by EditCaseList, so what was
    // checked is exactly what is written.
    const auto change = [&](CaseListEditor& list) { list.append(line); };
    if (!Takes(line) || !CaseTakes(CaseList::Exchange, change)) continue;  // the dialog again, as typed
    EditCaseList(CaseList::Exchange, change);
    // This comes after the line is stored, so its warnings inform the user but cannot hold the
    // line back.
    WarnExpressionNumbers(SplitExchangeLine(line).expression);
    ShowFormula(line);
    return;
  }
}

// K is the 1-based position in the case list. The handler passes 0 when no valid line is selected;
// that value is still recorded in ListSelections, and the range check below then ends the call.
void Edit(int k) {
  ListSelections.ReactionOrExchange = k;
  const std::vector<std::string> lines = Lines();
  if (k < 1 || k > static_cast<int>(lines.size())) return;
  // A line the editor cannot take apart is shown as it stands, never removed.
  const ExchangeFields f = SplitExchangeLine(lines[static_cast<std::size_t>(k - 1)]);
  if (!f.ok) WARN("Illegal format of the exchange equation: " + Trim(lines[static_cast<std::size_t>(k - 1)]));
  DialogObject& d = Item();
  DLGPUTTEXT(d, SpeciesField, f.species);
  DLGPUTTEXT(d, ExpressionField, f.expression);
  DLGPUTTEXT(d, CommentField, f.comment);
  DLGSETCAPTION(d, "Exchange Equation Editor");
  const std::string written = lines[static_cast<std::size_t>(k - 1)];
  // The line that the untouched fields produce, which can differ from the stored one in spacing
  // alone. It must be built before the dialog is first shown, while the fields still hold what was
  // just filled in; KeptRewrite later gets it together with the stored line and the new one.
  const std::string shown =
      ExchangeLine(LeftAdjusted(Field(SpeciesField).substr(0, 80)), Field(ExpressionField), Field(CommentField));
  // A refused OK shows the fields as typed, never the stored line again.
  ItemDialogRun run(d, MainWindow());
  for (;;) {
    const int code = run.show();
    if (code == 2) return;
    if (code != 1) {
      UnexpectedAction();
      return;
    }
    const std::string species = LeftAdjusted(Field(SpeciesField).substr(0, 80));
    if (IsBlank(species)) {
      WARN("You must specify a species");
      DlgRefusedField(d, SpeciesField);
      continue;
    }
    // Unlike Add, no test for a blank expression stands before this; such a line is left to the
    // checks in Takes and CaseTakes.
    const std::string line = KeptRewrite(written, shown, ExchangeLine(species, Field(ExpressionField), Field(CommentField)));
    const auto change = [&](CaseListEditor& list) { list.set(k, line); };
    if (!Takes(line) || !CaseTakes(CaseList::Exchange, change)) continue;
    EditCaseList(CaseList::Exchange, change);
    WarnExpressionNumbers(SplitExchangeLine(line).expression);
    ShowFormula(line);
    StartTimerProc(TimerProc::F, 100);
    return;
  }
}

void Remove(const std::vector<int>& selected) {
  if (!ASK_NY("Do you really want to remove the selected Exchange Equation(s)")) return;
  // Positions outside the case list are dropped. With no equations in the case the list may still
  // show a placeholder at position 1, and 1 > 0 keeps it out of the removal.
  const int n = static_cast<int>(Lines().size());
  std::vector<int> gone;
  for (int p : selected)
    if (p >= 1 && p <= n) gone.push_back(p);
  if (!gone.empty()) {
    // A species only the removed equations define is named by other lines:
    // they go with it, or nothing goes.
    std::vector<std::string> lines = Lines();
    // Collects the species that would lose their last definition. A species also found in
    // CaseSpecies(false) is passed over, as is a line from which no species could be split.
    std::vector<Gone> names;
    std::vector<std::string> reactionSpecies = CaseSpecies(false);
    for (int p : gone) {
      const std::string species = SplitExchangeLine(lines[static_cast<std::size_t>(p - 1)]).species;
      if (species.empty() || std::find(reactionSpecies.begin(), reactionSpecies.end(), species) != reactionSpecies.end())
        continue;
      bool kept = false;
      for (int k = 1; k <= static_cast<int>(lines.size()); ++k)
        if (std::find(gone.begin(), gone.end(), k) == gone.end() &&
            SplitExchangeLine(lines[static_cast<std::size_t>(k - 1)]).species == species)
          kept = true;
      if (!kept) names.push_back({NamedKind::Species, species});
    }
    const auto remove = [&] { EditCaseList(CaseList::Exchange, [&](CaseListEditor& list) { list.remove(gone); }); };
    std::function<void()> withIt;
    if (RemovalTakes(remove, names, CaseList::Exchange, withIt)) {
      // RemovalTakes may leave withIt empty, and calling an empty std::function throws, hence the
      // test.
      if (withIt) withIt();
      remove();
    }
  }
  // No equation is selected any more: the formula area shows none.
  FormulaTexts.Exchange.clear();
  DRAWEXPRESSION(ThePage(), Formula, " ", 0, 0);
  DLGPUTLOGICAL(ThePage(), SaveFormulaButton, false);
  SHOW_PARAMETERS();
}

// Lines compare over their whole width, blanks included.
bool Greater(const std::string& a, const std::string& b) {
  // Both texts are padded with blanks to one width, at least 1023. "AB" and "AB  " are therefore
  // equal and stay unswapped, and a character below the blank, such as a tab, sorts before the end
  // of a shorter line.
  const std::size_t w = std::max({a.size(), b.size(), std::size_t{1023}});
  return a + std::string(w - a.size(), ' ') > b + std::string(w - b.size(), ' ');
}

void Sort() {
  std::vector<std::string> lines = Lines();
  if (lines.empty()) return;
  Messages().waitCursor(true);
  // After each round of the outer loop position i holds the smallest of the lines from i on. Every
  // pair is compared, so the time grows with the square of the number of lines.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    for (std::size_t j = i + 1; j < lines.size(); ++j)
      if (Greater(lines[i], lines[j])) std::swap(lines[i], lines[j]);
  // The lambda writes the sorted copy as a whole; ChangeTakes judges it first, and if it refuses,
  // the case keeps its order.
  const auto sorted = [&] { EditCaseList(CaseList::Exchange, [&](CaseListEditor& list) { list.replaceAll(lines); }, true); };
  if (ChangeTakes(sorted)) sorted();
  Messages().waitCursor(false);
}

void SelectionChange() {
  DialogObject& page = ThePage();
  DLGPUTINT(page, FormulaScroll, 0);
  int items = 0;
  DLGREADINT(page, List, items, dlg_itemcount);
  std::string firstItem;
  if (items == 1) DLGREADTEXT(page, List, firstItem, 1);
  // A single item starting with "-" is the placeholder of an empty list, not an equation, so the
  // formula area is blanked.
  if (items == 1 && !firstItem.empty() && firstItem[0] == '-') {
    DRAWEXPRESSION(page, Formula, " ", 0, 0);
    return;
  }
  const std::vector<int> sel = SelectedItems(page, List);
  const std::vector<std::string> lines = Lines();
  // With several lines selected the first one is shown. The bound guards the index should the page
  // list hold more items than the case; with nothing selected the formula stays as it is.
  if (!sel.empty() && sel.front() <= static_cast<int>(lines.size()))
    ShowFormula(lines[static_cast<std::size_t>(sel.front() - 1)]);
}

const LibrarianSpec& Spec() {
  // Built once, on the first call; later calls return the same object, so the reference stays
  // valid.
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::Exchange;
    s.templateId = Librarian166;
    s.fileField = 1286;
    s.listId = LibraryList;
    s.acceptId = AddButton;
    s.acceptAllId = AddAll;
    s.title = "Exchange Equations library - select file to add from";
    s.key = "D(";
    s.mark = KeyPresentMark;
    return s;
  }();
  return spec;
}

// The librarian's items in list order: the mark and the line.
std::vector<ExchangeItem> LibraryItems(const std::vector<int>& positions) {
  std::vector<ExchangeItem> items;
  for (int p : positions) {
    std::string text;
    // An unreadable position is skipped, so the result can be shorter than the positions given and
    // its indexes need not match theirs.
    if (!DLGREADTEXT(Lib(), LibraryList, text, p)) continue;
    const bool marked = !text.empty() && text[0] == KeyPresentMark;
    // Drops the mark and then whatever blanks follow, so the width of the prefix set by
    // AddFromFile does not matter: a marked item reading "D(X)=1" after its mark and a blank
    // yields just "D(X)=1".
    items.push_back({Trim(LeftAdjusted(text.substr(marked ? 1 : 0))), marked});
  }
  return items;
}

std::vector<int> AllPositions() {
  int n = 0;
  DLGREADINT(Lib(), LibraryList, n, dlg_itemcount);
  std::vector<int> all;
  for (int i = 1; i <= n; ++i) all.push_back(i);
  return all;
}

void AddFromFile() {
  const std::vector<std::string> lines = Lines();
  // The matcher accepts every line it is asked about and only decides the mark: a line is marked
  // when its ExchangeKey equals that of some equation now in the case.
  const int n = ReadLibraryFile(ThePage().window(), Spec(), [&](const std::string& key, bool& marked) {
    const std::string k = ExchangeKey(key);
    marked = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return ExchangeKey(l) == k; });
    return true;
  });
  // Below zero the choice was cancelled or the file could not be opened, and the librarian is left
  // alone. Zero goes on, so that the buttons are set for an empty list too.
  if (n < 0) return;
  // Items carry a two-character prefix: the mark and a blank, or blanks.
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(Lib(), LibraryList, t, i);
    const bool marked = !t.empty() && t[0] == KeyPresentMark;
    DLGPUTTEXT(Lib(), LibraryList, (marked ? std::string(1, KeyPresentMark) + " " + t.substr(1) : "   " + t).substr(0, 1025), i);
  }
  // Calls the handler directly with kind 0, which is no user event but the request to set all four
  // buttons for the new list.
  EXCHANGE_LIBRARIAN(Lib(), 1071, 0);
}

// ALL takes every item instead of the selected ones; REPLACE is passed through to
// TakeExchangeItems.
void Take(bool all, bool replace) {
  std::vector<ExchangeItem> items;
  LibraryRefusals refused;
  for (ExchangeItem& item : LibraryItems(all ? AllPositions() : SelectedItems(Lib(), LibraryList))) {
    std::string species;
    // Only items with "=" get these two checks; the others go straight to the check against the
    // case below.
    if (item.line.find('=') != std::string::npos &&
        (!refused.takes(CheckExchangeLine(item.line, species), item.line) || !refused.fits(item.line)))
      continue;
    items.push_back(std::move(item));
  }
  // The run judges the items with the case: a refused one is named and left
  // out, the others are taken.
  std::vector<std::string> itemLines;
  for (const ExchangeItem& item : items) itemLines.push_back(item.line);
  std::vector<int> taken;
  // Builds the complete new list from the case's current lines and the items with the given
  // 0-based indexes. Trial and final write both use it, so they merge in the same way.
  const auto linesOf = [&](const std::vector<int>& chosen, std::string* last) {
    std::vector<ExchangeItem> some;
    for (int i : chosen) some.push_back(items[static_cast<std::size_t>(i)]);
    return TakeExchangeItems(Lines(), some, replace, last);
  };
  // TAKEN receives the indexes of the accepted items: with three items and the middle one refused
  // it holds 0 and 2.
  for (const CaseRefusal& r : CheckItemsChange(itemLines, [&](const std::vector<int>& chosen) {
         const std::vector<std::string> lines = linesOf(chosen, nullptr);
         EditCaseList(CaseList::Exchange, [&](CaseListEditor& list) { list.replaceAll(lines); });
       }, taken))
    refused.note(r.text());
  std::string last;
  const std::vector<std::string> lines = linesOf(taken, &last);
  // An empty LAST means the merge took no item, so neither the case nor the formula text is
  // touched.
  if (!last.empty()) {
    FormulaTexts.Exchange = last.substr(0, std::min<std::size_t>(last.size(), 1000));
    EditCaseList(CaseList::Exchange, [&](CaseListEditor& list) { list.replaceAll(lines); }, /*markAlways=*/true);
  }
  HideLibrarian(Spec());
  SHOW_PARAMETERS();
  refused.tell(taken.empty() ? "Not taken." : "The other lines are taken.");
  std::vector<std::string> expressions;
  for (int i : taken) expressions.push_back(SplitExchangeLine(items[static_cast<std::size_t>(i)].line).expression);
  WarnExpressionNumbers(expressions);
}

}  // namespace

void EXCHANGE_EDITOR(DialogObject& dialog, int id, int kind) {
  if (EditorsInert(Librarian::Exchange)) return;
  DialogObject& page = ThePage();
  // Count and selection are read before the action. A selected position beyond the count, such as
  // the placeholder's 1 with no equations, becomes 0.
  const int count = static_cast<int>(Lines().size());
  const std::vector<int> sel = SelectedItems(page, List);
  const int first = !sel.empty() && sel.front() <= count ? sel.front() : 0;
  if ((kind == dlg_click && id == 1039) || (kind == dlg_doubleclick && id == List)) {
    if (count > 0) Edit(first);
  } else if (kind == dlg_click && id == 1042) {
    Add();
  } else if (kind == dlg_click && id == 1070) {
    int items = 0;
    DLGREADINT(page, List, items, dlg_itemcount);
    if (items > 0) Remove(sel);
  } else if (kind == dlg_click && id == 1081) {
    Sort();
  } else if (kind == dlg_click && id == 1071) {
    AddFromFile();
  } else if (kind == dlg_selchange) {
    SelectionChange();
  } else if (kind == dlg_click) {
    NotYetProgrammed();
  } else {
    UnexpectedAction();
  }
  // The lines are read again because the action may have added or removed some; the count from
  // above could be out of date.
  FollowSelection(page, {.listId = List}, Lines().empty());
  (void)dialog;
}

void EXCHANGE_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  if (RunActive) return;
  // Kind 0 looks at all items and sets the two "all" buttons; a selection change looks at the
  // selected items and sets the other two. Unmarked items enable adding and marked ones replacing,
  // so a mixed selection enables both.
  if (kind == dlg_selchange || kind == 0) {
    const std::vector<ExchangeItem> items = LibraryItems(kind == 0 ? AllPositions() : SelectedItems(dialog, LibraryList));
    const bool unmarked = std::any_of(items.begin(), items.end(), [](const ExchangeItem& i) { return !i.marked; });
    const bool marked = std::any_of(items.begin(), items.end(), [](const ExchangeItem& i) { return i.marked; });
    DLGPUTLOGICAL(dialog, kind == 0 ? AddAll : AddButton, unmarked);
    DLGPUTLOGICAL(dialog, kind == 0 ? ReplaceAll : Replace, marked);
    if (kind == 0) {
      // Nothing is selected in a freshly filled list, so the buttons for selected items start
      // disabled until a selection change sets them.
      DLGPUTLOGICAL(dialog, AddButton, false);
      DLGPUTLOGICAL(dialog, Replace, false);
    }
    return;
  }
  if (kind != dlg_click) return;
  switch (id) {
    case 2:
      HideLibrarian(Spec());
      break;
    case AddButton: Take(false, false); break;
    case AddAll: Take(true, false); break;
    case Replace: Take(false, true); break;
    case ReplaceAll: Take(true, true); break;
    default:
      NotYetProgrammed();
  }
}

}  // namespace solvarion::ui
