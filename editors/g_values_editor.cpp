// The primary yields of the Irradiation page: G_VALUES_EDITOR (the page
// list and its buttons), G_VALUES_SETUP (the species box of the Primary
// Yields Editor) and G_VALUES_LIBRARIAN, which replaces the whole list by
// the yields of a library file.
#include <QWidget>

#include <algorithm>
#include <unordered_set>

#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/line_rewrite.h"
#include "editors/assignment_lines.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/input/translation.h"

namespace solvarion::ui {

// True while the item dialog is opened by Add (its species box then offers
// the species without a yield).
bool PrimaryYieldAddMode = false;

namespace {

constexpr int Page = 106;
constexpr int List = 1018;
constexpr int ItemDialog = 114;

DialogObject& ThePage() { return DialogTable[Page]; }
DialogObject& Item() { return DialogTable[ItemDialog]; }

std::string Field(int id) { return ItemFieldText(Item(), id); }

const LibrarianSpec& Spec() {
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::PrimaryYields;
    s.templateId = 123;
    s.fileField = 1104;
    s.listId = 1102;
    s.acceptId = 0;
    s.title = "G_Values Librarian - select file to add from";
    s.key = "G(";
    s.mark = NumberInUseMark;
    s.emptyItem = " - no Primary Yields specified -";
    return s;
  }();
  return spec;
}

// The text before the first "=" (blanks squeezed): the key Add compares.
std::string AddKey(const std::string& line) { return HEAD(COMPRESS(line), 0, "="); }

// The value check of Add and Edit; false after its warning.
bool ProperValue(const std::string& value) {
  if (!value.empty() && value[0] == '<') {
    const std::string name = Trim(value.substr(1));
    for (int i = 1; i <= RunParameters.RPCount && i <= RPNames.size(); ++i)
      if (!name.empty() && Trim(RPNames(i)) == name) return true;
    WARN("You must specify a known refreshable parameter");
    return false;
  }
  // The whole value, read as the run reads it ("0.55 per100eV" is no number).
  if (!RunReadsNumber(value)) {
    WARN("You must fill in a proper value" + NamedText(value));
    return false;
  }
  return true;
}

// "Add" is enabled while some species has no yield.
void AddButtonRule() {
  DLGPUTLOGICAL(ThePage(), 1042, RunParameters.GValueLineCount < static_cast<int>(CaseSpecies().size()));
}

void Add() {
  DLGPUTTEXT(Item(), 1082, "");
  DLGPUTTEXT(Item(), 1079, "");
  PrimaryYieldAddMode = true;
  ItemDialogRun run(Item());
  while (run.accepted()) {
    const std::string value = Field(1082);
    const std::string species = Field(1230);
    if (value.empty() || species.empty()) {
      // What was typed stays for mending; an empty dialog is left.
      if (!value.empty() || AnyTyped(Item(), {1079})) {
        WARN("Both specie and value must be specified");
        DlgRefusedField(Item(), value.empty() ? 1082 : 1230);
        continue;
      }
      WARN("Nothing is added\rBoth specie and value must be specified");
      return;
    }
    // A refusal leaves what the user typed for mending.
    if (!ProperValue(value)) {
      DlgRefusedField(Item(), 1082);
      continue;
    }
    const std::string line = BuildAssignment("G", species, value, Field(1079));
    const std::string key = AddKey(line);
    const auto existing = CaseListLines(CaseList::GValues);
    if (std::any_of(existing.begin(), existing.end(), [&](const std::string& l) { return AddKey(l) == key; })) {
      WARN(RefusalText({DuplicateSpeciesText}, line, "We already have a Primary Yield for this species"));
      DlgRefusedField(Item(), 1230);
      continue;
    }
    const auto change = [&](CaseListEditor& l) { l.append(line); };
    if (!RunTakes(GValueVerdict(line), line) || !FitsCaseLine(line) || !CaseTakes(CaseList::GValues, change)) continue;
    EditCaseList(CaseList::GValues, change);
    return;
  }
}

void Edit(int position) {
  const std::string line = CaseListLines(CaseList::GValues)[position - 1];
  AssignmentParts parts;
  if (!SplitAssignment(line, "G(", parts)) {
    // The line stays: the simulation may read what this editor cannot.
    WARN("Illegal format - the line is left as it stands:\r" + Trim(line));
    return;
  }
  DialogObject& d = Item();
  DLGPUTINT(d, 1230, 0, dlg_itemcount);
  DLGPUTTEXT(d, 1230, parts.species);
  DLGPUTTEXT(d, 1082, parts.value);
  DLGPUTTEXT(d, 1079, parts.comment);
  const std::string shown = BuildAssignment("G", Field(1230), Field(1082), Field(1079));
  PrimaryYieldAddMode = false;
  // A refused OK shows the fields as typed, never the stored line again.
  ItemDialogRun run(d);
  while (run.accepted()) {
    const std::string species = Field(1230);
    const std::string value = Field(1082);
    if (species.empty() || value.empty() || !ProperValue(value)) {
      if (species.empty() || value.empty()) WARN("Both specie and value must be specified");
      DlgRefusedField(d, species.empty() ? 1230 : 1082);
      continue;
    }
    const std::string rebuilt = KeptRewrite(line, shown, BuildAssignment("G", species, value, Field(1079)));
    // A species may change to one that has a yield: the run takes one line a species.
    const auto lines = CaseListLines(CaseList::GValues);
    LineVerdict verdict = GValueVerdict(rebuilt);
    for (int i = 1; i <= static_cast<int>(lines.size()) && !verdict; ++i)
      if (i != position && AssignmentKeyOf(lines[i - 1]) == AssignmentKeyOf(rebuilt)) verdict = {DuplicateSpeciesText};
    const auto change = [&](CaseListEditor& l) { l.set(position, rebuilt); };
    if (!RunTakes(verdict, rebuilt) || !FitsCaseLine(rebuilt) || !CaseTakes(CaseList::GValues, change)) continue;
    EditCaseList(CaseList::GValues, change);
    return;
  }
}

void Remove(const std::vector<int>& positions) {
  const auto lines = CaseListLines(CaseList::GValues);
  std::vector<std::string> asked;
  std::vector<int> valid;
  for (int p : positions)
    if (p >= 1 && p <= static_cast<int>(lines.size())) {
      asked.push_back(lines[p - 1]);
      valid.push_back(p);
    }
  if (asked.empty()) return;
  std::vector<int> gone;
  for (int i : AskWhichToRemove(asked, RemoveAsk::AllButLast, "Do you really want to remove the Primary Yield: "))
    gone.push_back(valid[i]);
  if (gone.empty()) return;
  const auto remove = [&] { EditCaseList(CaseList::GValues, [&](CaseListEditor& l) { l.remove(gone); }); };
  if (ChangeTakes(remove, "Nothing is removed.")) remove();
}

void AddFromFile() {
  const auto lines = CaseListLines(CaseList::GValues);
  ReadLibraryFile(ThePage().window(), Spec(), [&](const std::string& key, bool& marked) {
    const std::string k = AssignmentKey(key);
    marked = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return AssignmentKey(l) == k; });
    return true;
  });
}

}  // namespace

void G_VALUES_EDITOR(DialogObject& dialog, int id, int kind) {
  if (EditorsInert(Librarian::PrimaryYields)) return;
  DialogObject& page = ThePage();
  if (kind == dlg_click && (id == 1042 || id == 1071 || id == 1070 || id == 1039)) {
    int refused = 0;
    SAVEPARAM(14, refused);  // a field error does not stop the action
  }
  const bool edit = SectionListEvent(
      page, id, kind,
      {.listId = List,
       .count = [] { return RunParameters.GValueLineCount; },
       .edit = Edit,
       .add = Add,
       .remove = [](const std::vector<int>& sel, int) { Remove(sel); },
       .addFromFile = AddFromFile,
       .buttons = {}});
  if (!edit) AddButtonRule();  // Edit leaves "Add" as it is
}

void G_VALUES_SETUP(DialogObject& dialog, int id, int kind) {
  if (kind != dlg_opened) return;
  if (!PrimaryYieldAddMode) return;
  const auto lines = CaseListLines(CaseList::GValues);
  std::unordered_set<std::string> have;
  for (const auto& l : lines) {
    AssignmentParts parts;
    if (SplitAssignment(l, "G(", parts)) have.insert(parts.species);
  }
  DLGPUTINT(dialog, 1230, 0, dlg_itemcount);
  std::string first;
  for (const std::string& name : CaseSpecies()) {
    if (have.count(name)) continue;
    DLGPUTTEXT(dialog, 1230, name, dlg_append);
    if (first.empty()) first = name;
  }
  DLGPUTTEXT(dialog, 1230, first);
}

void G_VALUES_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  if (RunActive || kind != dlg_click) return;
  if (id == 2) {
    HideLibrarian(Spec());
    return;
  }
  if (id != 5) return;
  // Each yield is checked as the run checks it, a species named twice too.
  std::vector<std::string> items;
  std::unordered_set<std::string> keys;
  LibraryRefusals refused;
  const CaseNames names = CaseNamesNow();
  int n = 0;
  DLGREADINT(dialog, Spec().listId, n, dlg_itemcount);
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(dialog, Spec().listId, t, i);
    if (i == 1 && !t.empty() && t[0] == ' ') break;  // the "no yields" item
    if (!t.empty() && t[0] == Spec().mark) t.erase(0, 1);
    const std::string key = AssignmentKeyOf(t);
    const bool again = keys.count(key) > 0;
    if (!refused.takes(LineVerdict{LineValuesRefusal(t)}, t) ||
        !refused.takes(again ? LineVerdict{DuplicateSpeciesText} : GValueVerdict(t, names), t) || !refused.fits(t))
      continue;
    keys.insert(key);
    items.push_back(t);
  }
  HideLibrarian(Spec());
  // The file's yields replace the whole list: with one of them refused, the
  // list stays as it was rather than lose yields.
  const auto change = [&](CaseListEditor& l) { l.replaceAll(items); };
  if (refused.count() == 0)
    if (const CaseRefusal r = CheckListChange(CaseList::GValues, change)) refused.note(r.text());
  if (refused.count() > 0) return refused.tell("Nothing is taken: the Primary Yields stay as they were.");
  EditCaseList(CaseList::GValues, change, true);
  if (QWidget* w = MainWindow()) w->update();
}

}  // namespace solvarion::ui
