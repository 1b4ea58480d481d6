// MISC_EDITOR, the handler of the Miscellaneous page's two lists: the
// species whose maximum concentrations the report lists and the heat
// capacities ("HCV(species)=value"), with HCV_DATA, the check of the Heat
// Capacity Editor's fields. The page's other fields belong to the dispatcher.
#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_edit.h"
#include "case/line_rewrite.h"
#include "editors/editor_frame.h"
#include "editors/run_checks.h"
#include "editors/number_fields.h"
#include "editors/name_sets.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

constexpr int HeatCapacityDialog = 155;
constexpr int SpeciesBox = 1160;
constexpr int ValueField = 1096;
constexpr const char* ProperValue = "Please enter a proper value";
constexpr const char* HeatCapacityAboveZero = "Please enter a heat capacity above 0";

// The species of a heat-capacity line: the text between "HCV(" and ")="
// (as the engine reads it, so a name holding ")" stays whole), or up to the
// first ")" in a line without ")=".
std::string SpeciesOfLine(const std::string& line) {
  if (line.size() <= 4) return std::string();
  std::size_t end = line.find(")=", 4);
  if (end == std::string::npos) end = line.find(')', 4);
  return Trim(line.substr(4, end == std::string::npos ? std::string::npos : end - 4));
}

// The refusal of a value (empty when it is taken): the run must read it
// as one number, whole (a comment after it aside; "1.5 2" is no number
// though the run would read it squeezed as 1.52), above 0, as a heat
// capacity of 0 or below has no meaning (0 stops the run at its start, a
// negative one cools a solution that takes up heat).
std::string ValueRefusal(const std::string& value) {
  const std::string number = LeftTrim(HEAD(value, 0, "!"));
  if (number.empty() || !RunReadsNumber(number)) return ProperValue;
  return RunReadsNumber(number, SIGN_POSITIVE) ? std::string() : HeatCapacityAboveZero;
}

// The Remove question: the one item named, or the number of items.
bool AskRemove(const std::vector<std::string>& items, const char* what) {
  if (items.size() == 1) return ASK_YN("Do you really want to remove " + LeftTrim(items[0]) + " from the list");
  return ASK_YN("Do you really want to remove the " + std::to_string(items.size()) + " " + what + " from the list");
}

std::vector<std::string> ItemsAt(CaseList list, const std::vector<int>& positions) {
  const std::vector<std::string> lines = CaseListLines(list);
  std::vector<std::string> out;
  for (int k : positions)
    if (k >= 1 && k <= static_cast<int>(lines.size())) out.push_back(lines[static_cast<std::size_t>(k - 1)]);
  return out;
}

// The enabled reactions that give off heat ("Q=" after the ";"): the
// temperature is then an unknown of the run, which needs a heat capacity.
std::vector<std::string> HeatReactions() {
  std::vector<std::string> out;
  for (const std::string& line : CaseListLines(CaseList::Reactions)) {
    const std::string body = CAPS_COPY(COMPRESS(HEAD(line, 0, "!")));
    if (body.empty()) continue;  // a disabled reaction (or a comment)
    const std::size_t semicolon = body.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string rate = "," + body.substr(semicolon + 1);
    if (rate.find(",Q=") != std::string::npos) out.push_back(Trim(line));
  }
  return out;
}

void Remove(DialogObject& page, int listId, CaseList list, const char* what) {
  const std::vector<int> positions = SelectedItems(page, listId);
  const std::vector<std::string> items = ItemsAt(list, positions);
  if (items.empty() || !AskRemove(items, what)) return;
  // The last heat capacities of a case with reaction heats: the run would
  // stop at its start (the reader does not see it, the run's first step does).
  if (list == CaseList::HCV && items.size() >= CaseListLines(list).size()) {
    if (const std::vector<std::string> heats = HeatReactions(); !heats.empty()) {
      std::string text = "Without a heat capacity the run stops:\rHEAT PRODUCTION BUT ZERO HEAT CAPACITY";
      for (std::size_t i = 0; i < heats.size() && i < 8; ++i) text += "\r" + heats[i];
      if (heats.size() > 8) text += "\r(and " + std::to_string(heats.size() - 8) + " more)";
      WARN(text + "\rNothing is removed.");
      return;
    }
  }
  // The run judges the case without them (the only heat capacity of a case
  // with reaction heats is refused with its message).
  const auto remove = [&] { EditCaseList(list, [&](CaseListEditor& l) { l.remove(positions); }); };
  std::function<void()> withIt;
  if (RemovalTakes(remove, {}, list, withIt)) remove();
}

void AddMaxima() {
  const std::vector<std::string> listed = CaseListLines(CaseList::Maxcon);
  std::vector<std::string> offered;
  for (const std::string& s : AllSpecies())
    if (std::none_of(listed.begin(), listed.end(), [&](const std::string& e) { return Trim(e) == s; }))
      offered.push_back(s);
  const auto chosen = PickNames("Select species for concentrations maxima in output", offered);
  if (!chosen) return;
  const auto add = [&](CaseListEditor& l) { AddNames(l, *chosen, "MAXCON("); };
  if (CaseTakes(CaseList::Maxcon, add)) EditCaseList(CaseList::Maxcon, add);
}

// Shows the Heat Capacity Editor until it is left with a value the run can
// read (or without OK): a refused value is told and the fields stay as
// typed. Returns the exit code; VALUE is the value field. ADDED: the
// dialog of Add, whose species must be chosen; a value typed without one
// keeps the dialog (with neither, the dialog is left: "Nothing added").
int RunHeatCapacityDialog(ItemDialogRun& run, std::string& value, bool added) {
  DialogObject& d = DialogTable[HeatCapacityDialog];
  for (;;) {
    const int code = run.show();
    DLGREADTEXT(d, ValueField, value);
    if (code != 1) return code;
    std::string species;
    DLGREADTEXT(d, SpeciesBox, species);
    const bool chosen = !species.empty() && species[0] != ' ';
    if (Trim(value).empty()) {
      if (!added || !chosen) return code;
      WARN(std::string(ProperValue));
      DlgRefusedField(d, ValueField);
      continue;
    }
    if (added && !chosen) {
      WARN("Nothing added\rPlease choose the species of the heat capacity");
      DlgRefusedField(d, SpeciesBox);
      continue;
    }
    const std::string refusal = ValueRefusal(value);
    if (refusal.empty()) return code;
    // The text stays as typed, named in the message.
    WARN(refusal + NamedText(value));
    DlgRefusedField(d, ValueField);
  }
}

void AddHeatCapacity() {
  const std::vector<std::string> lines = CaseListLines(CaseList::HCV);
  auto hasLine = [&](const std::string& species) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return SpeciesOfLine(l) == species; });
  };
  DialogObject& d = DialogTable[HeatCapacityDialog];
  DLGPUTINT(d, SpeciesBox, 0, dlg_itemcount);
  for (const std::string& s : AllSpecies())
    if (!hasLine(s)) DLGPUTTEXT(d, SpeciesBox, s, dlg_append);
  DLGPUTLOGICAL(d, SpeciesBox, true, dlg_enabled);
  DLGSETCAPTION(d, "Select new species for setting heat capacity");
  DLGPUTTEXT(d, SpeciesBox, " - select - ");
  DLGPUTTEXT(d, ValueField, " ");
  ItemDialogRun run(d);
  for (;;) {
    std::string value, species;
    if (RunHeatCapacityDialog(run, value, true) != 1) return;
    DLGREADTEXT(d, SpeciesBox, species);
    if (Trim(value).empty() || species.empty() || species[0] == ' ') {
      WARN("Nothing added");
      return;
    }
    species = Trim(species);
    // A second line for one species would stop the run ("DUPLICATE SPECIES").
    const std::string line = "HCV(" + species + ")=" + LeftTrim(value);
    if (hasLine(species)) {
      WARN(RefusalText({DuplicateSpeciesText}, line, "The heat capacity of " + species + " is already in the list"));
      DlgRefusedField(d, SpeciesBox);
      continue;
    }
    const auto change = [&](CaseListEditor& l) { l.append(line); };
    if (!RunTakes(HeatCapacityVerdict(line), line) || !FitsCaseLine(line) || !CaseTakes(CaseList::HCV, change)) continue;
    EditCaseList(CaseList::HCV, change);
    return;
  }
}

void EditHeatCapacity(DialogObject& page) {
  const std::vector<int> selected = SelectedItems(page, 1096);
  if (selected.empty()) return;
  const int k = selected.front();
  const std::vector<std::string> items = ItemsAt(CaseList::HCV, {k});
  if (items.empty()) return;
  const std::string line = items.front();
  const std::size_t p = line.find(")=");
  // No species between "HCV(" and ")=".
  if (p == std::string::npos || p <= 4) return;
  const std::string species = line.substr(4, p - 4);
  DialogObject& d = DialogTable[HeatCapacityDialog];
  DLGPUTINT(d, SpeciesBox, 0, dlg_itemcount);
  DLGPUTTEXT(d, SpeciesBox, species);
  DLGPUTLOGICAL(d, SpeciesBox, false, dlg_enabled);
  DLGPUTTEXT(d, ValueField, line.substr(p + 2));
  DLGSETCAPTION(d, "Change heat capacity for " + Trim(species));
  // A refused OK shows the value as typed, never the stored one again.
  ItemDialogRun run(d);
  for (;;) {
    std::string value;
    const int code = RunHeatCapacityDialog(run, value, false);
    if (code == 2) return;
    if (code != 1) return UnexpectedAction();
    if (Trim(value).empty()) {
      WARN("Nothing changed");
      return;
    }
    const std::string changed = KeptRewrite(line, line.substr(0, p + 2) + LeftTrim(line.substr(p + 2)),
                                            line.substr(0, p + 2) + LeftTrim(value));
    const auto change = [&](CaseListEditor& l) { l.set(k, changed); };
    if (!RunTakes(HeatCapacityVerdict(changed), changed) || !FitsCaseLine(changed) || !CaseTakes(CaseList::HCV, change))
      continue;
    EditCaseList(CaseList::HCV, change);
    return;
  }
}

}  // namespace

void MISC_EDITOR(DialogObject& page, int id, int kind) {
  // The run reads these lists.
  if (EditorsInert()) return;
  if (kind == dlg_doubleclick && id == 1096) {
    EditHeatCapacity(page);
  } else if (kind == dlg_click) {
    switch (id) {
      case 1402: AddMaxima(); break;
      case 1403: Remove(page, 1095, CaseList::Maxcon, "species"); break;
      case 1404: AddHeatCapacity(); break;
      case 1406: EditHeatCapacity(page); break;
      case 1405: Remove(page, 1096, CaseList::HCV, "values"); break;
      default: break;
    }
  }
  FollowSelection(page, {.listId = 1095, .one = {}, .some = {1403}});
  FollowSelection(page, {.listId = 1096, .one = {1406}, .some = {1405}});
}

void HCV_DATA(DialogObject& dialog, int id, int kind) {
  // The value field holds the value and its comment: what is typed stays as
  // typed (a comma in the comment too) and OK judges it whole.
  if (id == SpeciesBox && kind == dlg_selchange) {
    std::string species;
    DLGREADTEXT(dialog, SpeciesBox, species);
    if (!Trim(species).empty()) DLGSETCAPTION(dialog, "Specify heat capacity for " + LeftTrim(species));
  }
}

}  // namespace solvarion::ui
