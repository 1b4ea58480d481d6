// The Refreshable Parameters page (REFRESHABLE_EDITOR) with its item dialog
// and formula area, and the Refreshable Librarian (REFRESHABLE_LIBRARIAN):
// add, edit or rename, remove, sort, and take parameters from library files.
// The isotope yields that name a parameter follow it (case/named_lists.h).
#include <QWidget>

#include <algorithm>
#include <functional>

#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/named_lists.h"
#include "case/case_check.h"
#include "editors/editor_frame.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/input/species_names.h"

namespace solvarion::ui {

namespace {

constexpr int Page = 138;
constexpr int List = 1113;
constexpr int ItemDialog = 151;
constexpr int NameField = 1083, ExpressionField = 1186;
constexpr int Formula = 1016;

DialogObject& ThePage() { return DialogTable[Page]; }
DialogObject& Item() { return DialogTable[ItemDialog]; }

std::string Field(int id) {
  std::string t;
  DLGREADTEXT(Item(), id, t);
  return t;
}

bool LegalName(const std::string& name) {
  int n = 0, ierr = 0;
  SPECNAME(name, " ", n, ierr);
  return ierr == 0 && n == static_cast<int>(name.size());
}

std::string FormulaOf(const RefreshableEntry& e) {
  const std::string f = "<" + e.name + "=" + e.expression;
  return f.substr(0, std::min<std::size_t>(f.size(), 1000));
}

void ShowFormula(const std::string& text) {
  FormulaTexts.Refreshable = text;
  DRAWEXPRESSION(ThePage(), Formula, text, 0, 0);  // sets Save Formula
}

// Stores ENTRIES; a yield that named a removed parameter goes with it, and
// the user is told which.
void Store(const std::vector<RefreshableEntry>& entries) {
  std::vector<std::string> dropped;
  StoreRefreshableEntries(entries, &dropped);
  for (const std::string& line : dropped) WARN("Isotope primary yield removed with its Refreshable Parameter: " + line);
}

// The checks of a name typed into the item dialog, each refusal followed by
// the run's message on the line; SELF is the position of the parameter being
// edited (0 for Add). False when refused (already said); the fields stay as
// typed.
bool CheckName(const std::string& name, const std::string& expression, const std::vector<RefreshableEntry>& entries,
               int self) {
  if (name.empty()) {
    WARN("You must specify a Refreshable Parameter");
    return false;
  }
  const std::string line = RefreshableLine(name, expression);
  if (!LegalName(name)) {
    WARN(RefusalText({"BAD SYNTAX FOR RP NAME:"}, line, "Illegal syntax for Refreshable Parameter name: " + name));
    return false;
  }
  for (std::size_t k = 0; k < entries.size(); ++k)
    if (static_cast<int>(k) + 1 != self && entries[k].name == name) {
      WARN(RefusalText({DuplicateCommandText}, line, "We already have a Refreshable Parameter with this name"));
      return false;
    }
  return true;
}

// The run's check of the whole line and its length; false after the warning.
bool LineTaken(const std::string& name, const std::string& expression) {
  const std::string line = RefreshableLine(name, expression);
  RefreshableLineParts parts;
  return RunTakes(CheckRefreshableLine(line, parts), line) && FitsCaseLine(line);
}

void Add() {
  DialogObject& d = Item();
  DLGPUTTEXT(d, ExpressionField, " ");
  DLGPUTTEXT(d, NameField, " ");
  DLGPUTLOGICAL(d, NameField, true, dlg_enabled);
  DLGSETCAPTION(d, "Add a new Refreshable Parameter");
  // A refused OK shows the fields as typed.
  ItemDialogRun run(d, MainWindow());
  for (;;) {
    const int code = run.show();
    if (code == 2) return;
    if (code != 1) {
      UnexpectedAction();
      return;
    }
    const std::string name = LeftTrim(Field(NameField));
    const std::string expression = LeftTrim(Field(ExpressionField));
    if (name.empty() && expression.empty()) {
      WARN("Nothing is added");
      return;
    }
    std::vector<RefreshableEntry> entries = RefreshableEntries();
    if (!CheckName(name, expression, entries, 0)) {
      DlgRefusedField(d, NameField);
      continue;
    }
    if (expression.empty()) {
      WARN("You must specify a value");
      DlgRefusedField(d, ExpressionField);
      continue;
    }
    if (!LineTaken(name, expression)) {
      DlgRefusedField(d, ExpressionField);
      continue;
    }
    entries.push_back({name, expression, 0});
    if (!CaseTakes([&] { StoreRefreshableEntries(entries, nullptr); })) continue;
    Store(entries);
    WarnExpressionNumbers(expression);
    ShowFormula(FormulaOf(entries.back()));
    return;
  }
}

void Edit(int p) {
  std::vector<RefreshableEntry> entries = RefreshableEntries();
  if (p < 1 || p > static_cast<int>(entries.size())) return;
  DialogObject& d = Item();
  DLGPUTTEXT(d, NameField, entries[static_cast<std::size_t>(p - 1)].name);
  DLGPUTTEXT(d, ExpressionField, entries[static_cast<std::size_t>(p - 1)].expression);
  DLGPUTLOGICAL(d, NameField, true, dlg_enabled);
  DLGSETCAPTION(d, "Refreshable Parameter Editor");
  // A refused OK shows the fields as typed, never the stored line again.
  ItemDialogRun run(d, MainWindow());
  for (;;) {
    const int code = run.show();
    if (code == 2) break;
    if (code != 1) {
      UnexpectedAction();
      break;
    }
    // A rename is checked like a new name.
    const std::string name = LeftTrim(Field(NameField));
    const std::string expression = LeftTrim(Field(ExpressionField));
    if (!CheckName(name, expression, entries, p)) {
      DlgRefusedField(d, NameField);
      continue;
    }
    if (expression.empty()) {
      WARN("You must specify a value");
      DlgRefusedField(d, ExpressionField);
      continue;
    }
    if (!LineTaken(name, expression)) {
      DlgRefusedField(d, ExpressionField);
      continue;
    }
    std::vector<RefreshableEntry> changed = entries;
    changed[static_cast<std::size_t>(p - 1)].name = name;
    changed[static_cast<std::size_t>(p - 1)].expression = expression;
    if (!CaseTakes([&] { StoreRefreshableEntries(changed, nullptr); })) continue;
    entries = changed;
    Store(entries);
    WarnExpressionNumbers(expression);
    DLGPUTLOGICAL(ThePage(), List, true, p);
    ShowFormula(FormulaOf(entries[static_cast<std::size_t>(p - 1)]));
    break;
  }
  if (QWidget* w = ThePage().window()) w->repaint();
}

void Remove(const std::vector<int>& selected) {
  std::vector<RefreshableEntry> entries = RefreshableEntries();
  std::vector<int> positions;
  std::vector<std::string> names;
  for (int p : selected)
    if (p >= 1 && p <= static_cast<int>(entries.size())) {
      positions.push_back(p);
      names.push_back(entries[static_cast<std::size_t>(p - 1)].name);
    }
  const std::vector<int> chosen =
      AskWhichToRemove(names, RemoveAsk::PerLine, "Do you really want to remove the Refreshable Parameter: <");
  if (!chosen.empty()) {
    std::vector<bool> gone(entries.size(), false);
    for (int i : chosen) gone[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)] - 1)] = true;
    std::vector<RefreshableEntry> kept;
    std::vector<Gone> names_gone;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (!gone[k]) kept.push_back(entries[k]);
      else names_gone.push_back({NamedKind::Parameter, entries[k].name});
    }
    // The lines that name a removed parameter go with it, or nothing goes.
    std::function<void()> withIt;
    if (!RemovalTakes([&] { StoreRefreshableEntries(kept, nullptr); }, names_gone, std::nullopt, withIt)) {
      SHOW_PARAMETERS();
      return;
    }
    if (withIt) withIt();
    FormulaTexts.Refreshable.clear();
    DRAWEXPRESSION(ThePage(), Formula, " ", 0, 0);
    Store(kept);
    return;
  }
  SHOW_PARAMETERS();
}

void Sort() {
  std::vector<RefreshableEntry> entries = RefreshableEntries();
  if (entries.empty()) return;
  Messages().waitCursor(true);
  SortByName(entries);
  if (ChangeTakes([&] { StoreRefreshableEntries(entries, nullptr); })) Store(entries);
  Messages().waitCursor(false);
  if (QWidget* w = MainWindow()) w->update();
}

// The formula of the first selected parameter.
void SelectionDisplay() {
  const std::vector<RefreshableEntry> entries = RefreshableEntries();
  const std::vector<int> sel = SelectedItems(ThePage(), List);
  const int p = sel.empty() ? 0 : sel.front();
  ShowFormula(p >= 1 && p <= static_cast<int>(entries.size()) ? FormulaOf(entries[static_cast<std::size_t>(p - 1)])
                                                               : std::string());
}

const LibrarianSpec& Spec() {
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::Refreshable;
    s.templateId = 170;
    s.fileField = 1414;
    s.listId = 1413;
    s.title = "Refreshable library - select file to add from";
    s.key = "<";
    s.mark = KeyPresentMark;
    s.squeeze = true;
    return s;
  }();
  return spec;
}

bool Matcher(const std::string& key, bool& marked) {
  const auto eq = key.find('=');
  const std::string name = key.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
  const auto entries = RefreshableEntries();
  marked = std::any_of(entries.begin(), entries.end(), [&](const RefreshableEntry& e) { return e.name == name; });
  return true;
}

void Accept(bool all) {
  const std::vector<LibraryItem> items = ChosenLibraryItems(Spec(), all);
  std::vector<RefreshableEntry> entries = RefreshableEntries();
  // Each item the line checks take, as a change of the entries: the run's
  // reader then judges them with the case, naming a refused one.
  std::vector<std::function<void(std::vector<RefreshableEntry>&)>> changes;
  std::vector<std::string> lines;
  LibraryRefusals refused;
  for (const LibraryItem& item : items) {
    // The whole item, however long: the expression keeps a squeezed comment.
    FormulaTexts.Refreshable = item.text.substr(0, std::min<std::size_t>(item.text.size(), 1000));
    const auto eq = item.text.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = item.text.substr(1, eq - 1);
    const std::string expression = item.text.substr(eq + 1);
    // What the run would refuse is not taken: a bad name, a name given
    // twice, no expression, a line too long.
    RefreshableLineParts parts;
    LineVerdict verdict = CheckRefreshableLine(item.text, parts);
    const bool present =
        std::any_of(entries.begin(), entries.end(), [&](const RefreshableEntry& e) { return e.name == name; });
    if (!verdict && !item.marked && present) verdict = {DuplicateCommandText};
    if (!refused.takes(verdict, item.text) || !refused.fits(RefreshableLine(name, expression))) continue;
    if (!item.marked) {
      entries.push_back({name, expression, 0});
      changes.push_back([name, expression](std::vector<RefreshableEntry>& e) { e.push_back({name, expression, 0}); });
    } else {
      if (!present) continue;
      changes.push_back([name, expression](std::vector<RefreshableEntry>& e) {
        auto it = std::find_if(e.begin(), e.end(), [&](const RefreshableEntry& x) { return x.name == name; });
        if (it != e.end()) it->expression = expression;
      });
    }
    lines.push_back(item.text);
  }
  const auto entriesOf = [&](const std::vector<int>& taken) {
    std::vector<RefreshableEntry> e = RefreshableEntries();
    for (int i : taken) changes[static_cast<std::size_t>(i)](e);
    return e;
  };
  std::vector<int> taken;
  for (const CaseRefusal& r :
       CheckItemsChange(lines, [&](const std::vector<int>& t) { StoreRefreshableEntries(entriesOf(t), nullptr); }, taken))
    refused.note(r.text());
  HideLibrarian(Spec());
  if (!taken.empty())
    Store(entriesOf(taken));
  else
    SHOW_PARAMETERS();
  refused.tell(taken.empty() ? "Not taken." : "The other lines are taken.");
  std::vector<std::string> expressions;
  for (int i : taken) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    expressions.push_back(line.substr(line.find('=') + 1));
  }
  WarnExpressionNumbers(expressions);
}

}  // namespace

void REFRESHABLE_EDITOR(DialogObject&, int id, int kind) {
  if (EditorsInert()) return;
  SectionListCommands c;
  c.listId = List;
  c.count = [] { return static_cast<int>(RefreshableEntries().size()); };
  c.edit = Edit;
  c.add = Add;
  c.remove = [](const std::vector<int>& sel, int) { Remove(sel); };
  c.addFromFile = [] { ReadLibraryFile(ThePage().window(), Spec(), Matcher); };
  c.buttons = {{1081, Sort}};
  c.selected = SelectionDisplay;
  SectionListEvent(ThePage(), id, kind, c);
}

void REFRESHABLE_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  LibrarianEvent(dialog, id, kind, Spec(), Accept, NotYetProgrammed);
}

}  // namespace solvarion::ui
