// OUTPUTCONTROL, the handler of the Output Control page's three name sets:
// the species whose derivatives the report prints, the species printed and
// the refreshable parameters printed (Select, Remove, Show none and the
// all/none toggles). The value fields of the page belong to the dispatcher.
#include <string>
#include <vector>

#include "app/services/services.h"
#include "case/case_edit.h"
#include "editors/editor_frame.h"
#include "editors/name_sets.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"

namespace solvarion::ui {

namespace {

struct NameSet {
  int list, select, remove;
  CaseList which;
  const char* keyword;
  const char* caption;
  bool parameters;
};

constexpr NameSet Sets[] = {
    {1073, 1131, 1133, CaseList::Derivatives, "DERIVATIVE(", "Select species for derivatives to show", false},
    {1125, 1130, 1135, CaseList::PrintOnly, "PRINTONLY(", "Select species to print", false},
    {1126, 1136, 1138, CaseList::PrintOnlyRP, "PRINTONLY_RP(", "Select refreshable parameters to print", true},
};

// Every species, and the temperature when reaction heats make it an
// unknown; or every refreshable parameter with its "<".
std::vector<std::string> Offered(const NameSet& set) {
  if (set.parameters) {
    std::vector<std::string> out;
    const int n = RPNames.allocated() ? std::min(RunParameters.RPCount, RPNames.ubound()) : 0;
    for (int i = 1; i <= n; ++i) out.push_back("<" + Trim(RPNames(i)));
    return out;
  }
  std::vector<std::string> out = AllSpecies();
  if (RunParameters.ReactionHeatsGiven) out.push_back("TEMP");
  return out;
}

void Select(const NameSet& set) {
  const auto chosen = PickNames(set.caption, Offered(set));
  if (!chosen) return;
  const auto add = [&](CaseListEditor& l) {
    // A parameter list confirmed in the "all" state lists what was chosen,
    // nothing when nothing was.
    if (AddNames(l, *chosen, set.keyword, '<') && set.parameters && l.count() < 0) l.setCount(0);
  };
  if (CaseTakes(set.which, add)) EditCaseList(set.which, add);
}

void Remove(DialogObject& page, const NameSet& set) {
  const std::vector<int> positions = SelectedItems(page, set.list);
  // No question; removing every entry leaves none, not all.
  const auto remove = [&] { return EditCaseList(set.which, [&](CaseListEditor& l) { l.remove(positions); }); };
  if (!ChangeTakes([&] { remove(); }, "Nothing is removed.") || !remove()) SHOW_PARAMETERS();
}

// Show none of the derivatives; all <-> none of a print list. The entries
// stay behind the count.
void SetState(CaseList which, bool toggle) {
  const auto set = [&](CaseListEditor& l) { l.setCount(toggle && l.count() == 0 ? -1 : 0); };
  if (CaseTakes(which, set)) EditCaseList(which, set);
}

void Command(DialogObject& page, int id) {
  for (const NameSet& s : Sets) {
    if (id == s.select) return Select(s);
    if (id == s.remove) return Remove(page, s);
  }
  switch (id) {
    case 1132: return SetState(CaseList::Derivatives, false);
    case 1134: return SetState(CaseList::PrintOnly, true);
    case 1137: return SetState(CaseList::PrintOnlyRP, true);
    default: NotYetProgrammed();
  }
}

}  // namespace

void OUTPUTCONTROL(DialogObject& page, int id, int kind) {
  // The run reads these lists and replaces an "all" by the full list.
  if (EditorsInert()) return;
  if (kind == dlg_click) Command(page, id);
  for (const NameSet& s : Sets) FollowSelection(page, {.listId = s.list, .one = {}, .some = {s.remove}});
}

}  // namespace solvarion::ui
