// The start concentrations of the Concentrations page: CONCENTRATIONS_EDITOR
// (the page list, its buttons and "Last saved"), CONCENTRATIONS_EDITOR_CHECK
// (the value field while it is typed) and CONCENTRATIONS_LIBRARIAN.
#include <QWidget>

#include <algorithm>
#include <fstream>

#include "app/services/services.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/line_rewrite.h"
#include "case/case_edit.h"
#include "editors/assignment_lines.h"
#include "editors/editor_frame.h"
#include "editors/number_fields.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"
#include "engine/base/input_file.h"
#include "engine/input/translation.h"

namespace solvarion::ui {

namespace {

constexpr int Page = 109;
constexpr int List = 1017;
constexpr int ItemDialog = 115;

DialogObject& ThePage() { return DialogTable[Page]; }
DialogObject& Item() { return DialogTable[ItemDialog]; }

std::string Field(int id) { return ItemFieldText(Item(), id); }

const LibrarianSpec& Spec() {
  static const LibrarianSpec spec = [] {
    LibrarianSpec s;
    s.which = Librarian::Concentrations;
    s.templateId = 122;
    s.fileField = 1103;
    s.listId = 1101;
    s.title = "Concentrations library - select file to add from";
    s.filter =
        "Standard file or case file (*.sta;*.slc;*.dat)|*.sta;*.dat;*.slc|Saved concentrations (*.sav)|*.sav|all "
        "files|*.*||";
    s.key = "CON(";
    s.mark = KeyPresentMark;
    s.squeeze = true;
    return s;
  }();
  return spec;
}

bool HasKey(const std::string& key) {
  const auto lines = CaseListLines(CaseList::Concentrations);
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return AssignmentKey(l) == key; });
}

// The value read whole, as the run reads it (a "#" constant aside); false
// after the warning.
bool ProperValue(const std::string& value) {
  if (!value.empty() && value[0] == '#') return true;
  if (RunReadsNumber(value)) return true;
  WARN("You must enter a proper (real) value" + NamedText(value));
  return false;
}

void BlankFields() {
  for (int id : {1073, 1079, 1083}) DLGPUTTEXT(Item(), id, "");
  DLGPUTLOGICAL(Item(), 1083, true);
  DLGSETCAPTION(Item(), "Add a new concentration");
}

void Add() {
  BlankFields();
  ItemDialogRun run(Item());
  while (run.accepted()) {
    const std::string value = Field(1073);
    const std::string species = COMPRESS(Field(1083));
    // A line without species or value would not be a start concentration;
    // what was typed stays for mending, an empty dialog is left.
    if (value.empty() && AnyTyped(Item(), {1083, 1079})) {
      WARN("You must enter a proper (real) value");
      DlgRefusedField(Item(), 1073);
      continue;
    }
    if (species.empty() && !value.empty()) {
      WARN("You must specify a species");
      DlgRefusedField(Item(), 1083);
      continue;
    }
    if (value.empty() || species.empty()) {
      WARN("Nothing is added");
      return;
    }
    if (!ProperValue(value)) {
      DlgRefusedField(Item(), 1073);
      continue;
    }
    const std::string line = BuildAssignment("Con", species, value, Field(1079));
    if (HasKey(AssignmentKey(line))) {
      // What the user typed stays for mending (another species, or Cancel).
      WARN("We already have a Concentration specified for this species");
      DlgRefusedField(Item(), 1083);
      continue;
    }
    const auto change = [&](CaseListEditor& l) { l.append(line); };
    if (!RunTakes(ConcentrationVerdict(line), line) || !FitsCaseLine(line) || !CaseTakes(CaseList::Concentrations, change))
      continue;
    EditCaseList(CaseList::Concentrations, change);
    return;
  }
}

void Edit(int position) {
  ListSelections.Concentration = position;
  const std::string line = CaseListLines(CaseList::Concentrations)[position - 1];
  AssignmentParts parts;
  if (!SplitAssignment(line, "CON(", parts)) {
    // The line stays: the simulation may read what this editor cannot.
    WARN("Illegal format - the line is left as it stands:\r" + Trim(line));
    return;
  }
  DialogObject& d = Item();
  DLGPUTTEXT(d, 1083, parts.species);
  DLGPUTLOGICAL(d, 1083, false);
  DLGPUTTEXT(d, 1073, parts.value);
  DLGPUTTEXT(d, 1079, parts.comment);
  DLGSETCAPTION(d, "Concentrations Editor");
  const std::string shown = BuildAssignment("Con", parts.species, Field(1073), Field(1079));
  // A refused OK shows the fields as typed, never the stored line again.
  ItemDialogRun run(d);
  while (run.accepted()) {
    const std::string value = Field(1073);
    // The text stays as typed, for mending.
    if (value.empty() || !ProperValue(value)) {
      if (value.empty()) WARN("You must enter a proper (real) value");
      DlgRefusedField(d, 1073);
      continue;
    }
    const std::string rebuilt = KeptRewrite(line, shown, BuildAssignment("Con", parts.species, value, Field(1079)));
    const auto change = [&](CaseListEditor& l) { l.set(position, rebuilt); };
    if (!RunTakes(ConcentrationVerdict(rebuilt), rebuilt) || !FitsCaseLine(rebuilt) ||
        !CaseTakes(CaseList::Concentrations, change))
      continue;
    EditCaseList(CaseList::Concentrations, change);
    return;
  }
}

void Remove(const std::vector<int>& positions) {
  if (!ASK_NY("Do you really want to remove the selected Concentration(s)")) return;
  const auto remove = [&] { EditCaseList(CaseList::Concentrations, [&](CaseListEditor& l) { l.remove(positions); }); };
  if (!ChangeTakes(remove, "Nothing is removed.")) return;
  remove();
  ListSelections.Concentration = 0;
}

bool Matcher(const std::string& key, bool& marked) {
  marked = HasKey(AssignmentKey(key));
  return true;
}

void Put(CaseListEditor& l, const std::vector<LibraryItem>& items, const std::vector<int>& chosen);

// The two passes of an accept: unmarked items appended, marked items in
// place of the line with their key (dropped when there is none). ALL: a
// refused line leaves the list as it was (nothing is half taken).
bool TakeOver(const std::vector<LibraryItem>& items, bool all = false) {
  LibraryRefusals refused;
  const CaseNames names = CaseNamesNow();
  std::vector<LibraryItem> good;
  std::vector<std::string> lines;
  for (const LibraryItem& item : items) {
    if (item.text.find('=') == std::string::npos) continue;
    if (!refused.takes(LineVerdict{LineValuesRefusal(item.text)}, item.text) ||
        !refused.takes(ConcentrationVerdict(item.text, names), item.text) || !refused.fits(item.text))
      continue;
    good.push_back(item);
    lines.push_back(item.text);
  }
  const auto take = [&](const std::vector<int>& chosen) {
    EditCaseList(CaseList::Concentrations, [&](CaseListEditor& l) { Put(l, good, chosen); });
  };
  // The run judges them with the case: a refused item is named and left out.
  std::vector<int> taken;
  for (const CaseRefusal& r : CheckItemsChange(lines, take, taken)) refused.note(r.text());
  const bool takes = !all || refused.count() == 0;
  if (takes) take(taken);
  refused.tell(takes && !taken.empty() ? "The other lines are taken." : "Not taken.");
  return takes;
}

// The items CHOSEN of ITEMS into the list: unmarked appended, marked in place
// of the line with their key.
void Put(CaseListEditor& l, const std::vector<LibraryItem>& items, const std::vector<int>& chosen) {
  {
    for (int c : chosen) {
      const LibraryItem& item = items[static_cast<std::size_t>(c)];
      if (!item.marked) {
        l.append(item.text);
        continue;
      }
      const std::string key = AssignmentKey(item.text);
      for (int i = 1; i <= l.count(); ++i)
        if (AssignmentKey(l.line(i)) == key) {
          l.set(i, item.text);
          break;
        }
    }
  }
}

void LastSaved() {
  TextLines in(LastSaveFileName, static_cast<std::size_t>(LineLength));
  if (Trim(LastSaveFileName).empty() || !in.is_open()) {
    WARN("Error opening last saved concentrations:");
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; in.readLine(l) && !in.tooLong();) lines.push_back(std::move(l));
  if (in.tooLong()) {
    // A line no case holds: the file is no save file of a run.
    WARN("Error reading last saved concentrations: " + Trim(LastSaveFileName) + "\r" + in.tooLongText());
    return;
  }
  LibrarianSpec spec = Spec();
  spec.squeeze = false;
  std::vector<LibraryItem> items, marked;
  for (std::string t : ScanLibraryLines(lines, spec, Matcher)) {
    if (!t.empty() && t[0] == spec.mark) marked.push_back({t.substr(1), true});
    else items.push_back({t, false});
  }
  items.insert(items.end(), marked.begin(), marked.end());
  // The end concentrations of one run are one change: all of them or none.
  if (TakeOver(items, true)) {
    // With them the temperature a heat balance integrated: the restart
    // starts where the run ended, not at the case's old TEMP.
    auto& p = RunParameters;
    for (const std::string& line : lines) {
      const std::string s = ReaderForm(line);
      double temperature = 0.0;
      if (CEQUAL(s, "TEMP=") && ReadLineReal(s.substr(5), SettingSignMode("TEMP"), temperature) && p.ReactionHeatsGiven &&
          !p.TABLETIMETEMP && temperature != p.TEMP) {
        p.TEMP = temperature;
        MarkCaseChanged(false);
      }
    }
  }
  SHOW_PARAMETERS();
}

}  // namespace

void CONCENTRATIONS_EDITOR(DialogObject& dialog, int id, int kind) {
  if (EditorsInert(Librarian::Concentrations)) return;
  DialogObject& page = ThePage();
  SectionListEvent(page, id, kind,
                   {.listId = List,
                    .count = [] { return RunParameters.ConcentrationLineCount; },
                    .edit = Edit,
                    .add = Add,
                    .remove = [](const std::vector<int>& sel, int) { Remove(sel); },
                    .addFromFile = [&] { ReadLibraryFile(page.window(), Spec(), Matcher); },
                    // The page shows no formula: Save Formula has nothing to save.
                    .buttons = {{1072, LastSaved}, {1074, [] {}}}});
}

void CONCENTRATIONS_EDITOR_CHECK(DialogObject& dialog, int id, int kind) {
  // What is typed stays as typed, nothing is said while it is typed: OK
  // reads the value whole (ProperValue). Erasing a refused key would keep
  // the rest ("2,5E-3" becoming 25E-3, ten times the value).
  (void)dialog;
  (void)id;
  (void)kind;
}

void CONCENTRATIONS_LIBRARIAN(DialogObject& dialog, int id, int kind) {
  if (RunActive) return;
  if (kind == dlg_selchange) {
    DLGPUTLOGICAL(dialog, 4, true);
    return;
  }
  if (kind != dlg_click) return;
  if (id == 2) {
    HideLibrarian(Spec());
  } else if (id == 4 || id == 5) {
    const auto items = ChosenLibraryItems(Spec(), id == 5);
    HideLibrarian(Spec());
    TakeOver(items);
  } else {
    NotYetProgrammed();
  }
}

}  // namespace solvarion::ui
