// The Symbolic Constants page (SYMBCONST_EDITOR, also the handler of its item
// dialog, the Symbolic Constants Editor) and the Symbolic Constants
// Librarian (SYMBCONST_LIBRARIAN): add, edit, remove, sort, and take
// constants from library files.
#include <QWidget>

#include <algorithm>
#include <functional>

#include "app/commands/accelerators.h"
#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/named_lists.h"
#include "case/case_check.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/species_names.h"

namespace solvarion::ui {

namespace {

// Lets the user change the case's list of named constants, from a page with a list, a one-constant
// dialog and a library picker. Events enter through the two handlers at the end, which hand them
// to shared list or librarian code with the functions here as callbacks. Each change works on a
// copy from SymbolEntries, is tried through a check that gets the store as a callback, and is then
// stored for good with StoreSymbolEntries. Add and Edit share one dialog, so each sets it up
// before showing it.
constexpr int Page = 141;
constexpr int List = 1121;
constexpr int ItemDialog = 150;
// NameField has the same number as List without a clash: List is looked up on the page, NameField
// on the item dialog.
constexpr int NameField = 1121, ValueField = 1185, CommentField = 1079;
constexpr std::size_t NameLength = 80;

DialogObject& ThePage() { return DialogTable[Page]; }
DialogObject& Item() { return DialogTable[ItemDialog]; }

std::string Field(int id) {
  std::string t;
  DLGREADTEXT(Item(), id, t);
  return t;
}

void PutFields(const std::string& name, const std::string& value, const std::string& comment) {
  DLGPUTTEXT(Item(), NameField, name);
  DLGPUTTEXT(Item(), ValueField, value);
  DLGPUTTEXT(Item(), CommentField, comment);
}

// True when NAME (left-adjusted, without trailing blanks) is a whole name.
bool LegalName(const std::string& name) {
  // The name passes only if the length SPECNAME reports covers all of it: a 5-character name needs
  // n == 5, so text left over after a legal start is refused.
  int n = 0, ierr = 0;
  SPECNAME(name, " ", n, ierr);
  return ierr == 0 && n == static_cast<int>(name.size());
}

// The comparison is exact, so names that differ in letter case count as different.
bool Known(const std::vector<SymbolEntry>& entries, const std::string& name) {
  return std::any_of(entries.begin(), entries.end(), [&](const SymbolEntry& e) { return e.name == name; });
}

void Add() {
  DialogObject& d = Item();
  // Filled once, before the loop, so that a refused OK does not wipe what was typed.
  PutFields(" ", " ", " ");
  DLGPUTLOGICAL(d, NameField, true, dlg_enabled);
  DLGSETCAPTION(d, "Add a new Symbolic Constant");
  // A refused OK shows the fields as typed.
  ItemDialogRun run(d, MainWindow());
  for (;;) {
    const int code = run.show();
    if (code == 2) return;
    if (code != 1) {
      WARN("SymbConst_Editor Unexpected action");
      return;
    }
    // The cut comes before the trim, so leading blanks use up length: with 3 of them at most 77
    // characters of the name remain.
    const std::string name = LeftTrim(Field(NameField).substr(0, NameLength));
    const std::string value = LeftTrim(Field(ValueField));
    const std::string comment = Field(CommentField);
    if (name.empty() && value.empty() && LeftTrim(comment).empty()) {
      WARN("Nothing is added");
      return;
    }
    if (name.empty()) {
      WARN("You must specify a symbolic constant");
      DlgRefusedField(d, NameField);
      continue;
    }
    // Each refusal is followed by the run's message on the line.
    const std::string line = "#" + name + "=" + value;
    if (!LegalName(name)) {
      WARN(RefusalText({"BAD SYNTAX FOR SYMBOLIC CONSTANT:"}, line, "Illegal syntax for symbolic constant name: " + name));
      DlgRefusedField(d, NameField);
      continue;
    }
    if (value.empty()) {
      WARN("You must specify a value");
      DlgRefusedField(d, ValueField);
      continue;
    }
    double x = 0.0;
    if (!RunReadsNumber(Field(ValueField), x)) {
      WARN("You must specify a proper real value" + NamedText(Field(ValueField)));
      DlgRefusedField(d, ValueField);
      continue;
    }
    // Read afresh on each pass, so an entry appended in a pass that CaseTakes refused is not there
    // at the next OK.
    std::vector<SymbolEntry> entries = SymbolEntries();
    if (Known(entries, name)) {
      WARN(RefusalText({DuplicateCommandText}, line, "We already have a Symbolic Constant with this name"));
      DlgRefusedField(d, NameField);
      continue;
    }
    entries.push_back({name, x, LeftTrim(comment)});
    if (!CaseTakes([&] { StoreSymbolEntries(entries); })) continue;
    StoreSymbolEntries(entries);
    return;
  }
}

void Edit(int position) {
  std::vector<SymbolEntry> entries = SymbolEntries();
  // Set before the range check, so the selection is recorded even when no dialog opens.
  ListSelections.SymbolicConstant = position;
  if (position < 1 || position > static_cast<int>(entries.size())) return;
  // A reference into the local vector: entries must not grow or shrink while the loop runs.
  SymbolEntry& e = entries[static_cast<std::size_t>(position - 1)];
  DialogObject& d = Item();
  DLGPUTTEXT(d, NameField, e.name);
  DLGPUTLOGICAL(d, NameField, false, dlg_enabled);  // a constant keeps its name
  // 16 decimals give 17 significant digits, enough for a double to come back unchanged when OK is
  // pressed without touching the value.
  DLGSETREAL8(d, ValueField, "(es23.16)", e.value);
  DLGPUTTEXT(d, CommentField, e.comment);
  DLGSETCAPTION(d, "Edit Symbolic Constant");
  // A refused OK shows the fields as typed, never the stored value again.
  ItemDialogRun run(d, MainWindow());
  for (;;) {
    const int code = run.show();
    // Leaves by break, not return, so that the name field is enabled again below. Edits so far are
    // in the local copy and are dropped.
    if (code == 2) break;
    if (code != 1) {
      WARN("SymbConst_Editor Unexpected action");
      break;
    }
    if (LeftTrim(Field(ValueField)).empty()) {
      WARN("You must enter a value or Cancel");
      DlgRefusedField(d, ValueField);
      continue;
    }
    double x = 0.0;
    if (!RunReadsNumber(Field(ValueField), x)) {
      WARN("You must specify a proper real value" + NamedText(Field(ValueField)));
      DlgRefusedField(d, ValueField);
      continue;
    }
    e.value = x;
    e.unread.clear();  // the value is given now
    e.comment = LeftTrim(Field(CommentField));
    // After a refusal e keeps the new values, but only in the local copy, and the next accepted
    // input overwrites them.
    if (!CaseTakes([&] { StoreSymbolEntries(entries); })) continue;
    StoreSymbolEntries(entries);
    break;
  }
  // The dialog is shared with Add, which needs a name field that can be typed in.
  DLGPUTLOGICAL(d, NameField, true, dlg_enabled);
}

void Remove(const std::vector<int>& selected) {
  std::vector<SymbolEntry> entries = SymbolEntries();
  // Runs parallel to names: the answer of AskWhichToRemove indexes both. With 4 entries and
  // selection {0, 2, 5}, only 2 is in range, so answer 0 means position 2 and marks gone[1].
  std::vector<int> positions;
  std::vector<std::string> names;
  for (int p : selected)
    if (p >= 1 && p <= static_cast<int>(entries.size())) {
      positions.push_back(p);
      names.push_back(entries[static_cast<std::size_t>(p - 1)].name);
    }
  const std::vector<int> chosen = AskWhichToRemove(names, RemoveAsk::PerLineWithAll,
                                                   "Do you really want to remove the Symbolic Constant: #");
  ListSelections.SymbolicConstant = 0;
  if (chosen.empty()) {
    SHOW_PARAMETERS();
    return;
  }
  // Marking first and copying afterwards keeps the positions valid, which erasing one by one would
  // shift.
  std::vector<bool> gone(entries.size(), false);
  for (int i : chosen) gone[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)] - 1)] = true;
  std::vector<SymbolEntry> kept;
  std::vector<Gone> names_gone;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (!gone[k]) kept.push_back(entries[k]);
    else names_gone.push_back({NamedKind::Constant, entries[k].name});
  }
  // The lines that name a removed constant go with it, or nothing goes.
  std::function<void()> withIt;
  if (!RemovalTakes([&] { StoreSymbolEntries(kept); }, names_gone, std::nullopt, withIt)) {
    SHOW_PARAMETERS();
    return;
  }
  // May be empty, and calling an empty std::function throws, hence the test.
  if (withIt) withIt();
  StoreSymbolEntries(kept);
}

void Sort() {
  std::vector<SymbolEntry> entries = SymbolEntries();
  if (entries.empty()) return;
  Messages().waitCursor(true);
  SortByName(entries);
  if (ChangeTakes([&] { StoreSymbolEntries(entries); })) StoreSymbolEntries(entries);
  Messages().waitCursor(false);
}

const LibrarianSpec& Spec() {
  // Built at the first call and then shared, so reading the file, handling events and accepting
  // items use the same settings.
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::Symbolic;
    s.templateId = 169;
    s.fileField = 1411;
    s.listId = 1412;
    s.title = "Symbolic Constants library - select file to add from";
    s.key = "#";
    s.mark = KeyPresentMark;
    s.squeeze = true;
    return s;
  }();
  return spec;
}

bool Matcher(const std::string& key, bool& marked) {
  // Takes what lies between the leading mark and the equals sign: in "#K=5" the sign is at 2, so
  // one character from index 1 gives "K". Without a sign the rest of the key is the name. The key
  // must not be empty, as substr(1) would throw.
  const std::string name = key.substr(1, key.find('=') == std::string::npos ? std::string::npos : key.find('=') - 1);
  marked = Known(SymbolEntries(), name);
  return true;
}

void Accept(bool all) {
  const std::vector<LibraryItem> items = ChosenLibraryItems(Spec(), all);
  // A working copy that grows with each new item taken, so a second item of the same name in one
  // selection is caught as a duplicate.
  std::vector<SymbolEntry> entries = SymbolEntries();
  // Each item the line checks take, as a change of the entries: the run's
  // reader then judges them with the case, naming a refused one.
  std::vector<std::function<void(std::vector<SymbolEntry>&)>> changes;
  std::vector<std::string> lines;
  LibraryRefusals refused;
  for (const LibraryItem& item : items) {
    std::string text = item.text;
    std::string comment;
    // The comment is split off before the test for an equals sign, so one inside the comment does
    // not count. "#K=5 ! fit" leaves "#K=5 " and the comment "fit".
    if (const auto x = text.find('!'); x != std::string::npos) {
      comment = LeftTrim(text.substr(x + 1));
      text.erase(x);
    }
    if (text.find('=') == std::string::npos) continue;
    // What the run would refuse is not taken: a bad name or number, a name
    // given twice.
    SymbolLineParts parts;
    LineVerdict verdict = CheckSymbolLine(text, parts);
    const std::string& name = parts.name;
    const double value = parts.value;
    // A marked item is exempt, because it is meant to overwrite the constant of that name.
    if (!verdict && !item.marked && Known(entries, name)) verdict = {DuplicateCommandText};
    if (!verdict) verdict = {LineValuesRefusal(text)};
    if (!refused.takes(verdict, item.text)) continue;
    comment = comment.substr(0, std::min<std::size_t>(comment.size(), 80));
    if (!item.marked) {
      entries.push_back({name, value, comment});
      // The captures are copies, since name refers into parts, which ends with this pass while the
      // change runs later.
      changes.push_back([name, value, comment](std::vector<SymbolEntry>& e) { e.push_back({name, value, comment}); });
    } else {
      if (!Known(entries, name)) continue;
      changes.push_back([name, value, comment](std::vector<SymbolEntry>& e) {
        // Looked up by name in the list it is given, since that list is rebuilt for each set of
        // items tried.
        auto it = std::find_if(e.begin(), e.end(), [&](const SymbolEntry& x) { return x.name == name; });
        if (it == e.end()) return;
        it->value = value;
        it->comment = comment;
      });
    }
    // Reached only after a change was added, so lines and changes keep the same indexes. A skip
    // placed between the two would apply the wrong changes.
    lines.push_back(text);
  }
  const auto entriesOf = [&](const std::vector<int>& taken) {
    // Starts from the stored entries on each call, so one trial set leaves nothing behind for the
    // next.
    std::vector<SymbolEntry> e = SymbolEntries();
    for (int i : taken) changes[static_cast<std::size_t>(i)](e);
    return e;
  };
  std::vector<int> taken;
  // Fills taken with the indexes to keep, and its refusals join those of the line checks for the
  // one message at the end.
  for (const CaseRefusal& r : CheckItemsChange(lines, [&](const std::vector<int>& t) { StoreSymbolEntries(entriesOf(t)); }, taken))
    refused.note(r.text());
  HideLibrarian(Spec());
  if (!taken.empty())
    StoreSymbolEntries(entriesOf(taken));
  else
    SHOW_PARAMETERS();
  refused.tell(taken.empty() ? "Not taken." : "The other lines are taken.");
}

}  // namespace

void SYMBCONST_EDITOR(DialogObject& dialog, int id, int kind) {
  if (EditorsInert()) return;
  // Both dialogs send their events here, and those of the item dialog must stop before the list
  // handling, which works on the page.
  if (&dialog == &Item()) {
    // The item dialog: a known name puts the focus on the value.
    if (kind == dlg_opened && !LeftTrim(Field(NameField)).empty())
      if (QWidget* w = Item().widget(ValueField)) w->setFocus(Qt::OtherFocusReason);
    return;
  }
  SectionListCommands c;
  c.listId = List;
  c.count = [] { return static_cast<int>(SymbolEntries().size()); };
  c.edit = Edit;
  c.add = Add;
  c.remove = [](const std::vector<int>& sel, int) { Remove(sel); };
  c.addFromFile = [] { ReadLibraryFile(ThePage().window(), Spec(), Matcher); };
  c.buttons = {{1081, Sort}, {30025, [] { CopySelectedEntries(ThePage(), List); }}};
  c.otherClick = [] { WARN("SymbConst_Editor - Not yet programmed"); };
  c.otherEvent = [] { WARN("SymbConst_Editor Unexpected action"); };
  SectionListEvent(ThePage(), id, kind, c);
}

void SYMBCONST_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  LibrarianEvent(dialog, id, kind, Spec(), Accept, NotYetProgrammed);
}

}  // namespace solvarion::ui
