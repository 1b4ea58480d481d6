// The pick dialog of the name sets and the additions to a set.
#include "editors/name_sets.h"

#include <algorithm>

#include "app/dialogs/dialog_layer.h"
#include "app/window/shell.h"
#include "editors/editor_frame.h"
#include "editors/run_checks.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

constexpr int PickDialog = 132;
constexpr int PickList = 1160;

}  // namespace

std::optional<std::vector<std::string>> PickNames(const std::string& caption, const std::vector<std::string>& offered) {
  DialogObject& d = DialogTable[PickDialog];
  DLGPUTINT(d, PickList, 0, dlg_itemcount);
  for (const std::string& name : offered) DLGPUTTEXT(d, PickList, name, dlg_append);
  DLGSETCAPTION(d, caption);
  if (DLGMODAL(d) != 1) return std::nullopt;
  std::vector<std::string> chosen;
  for (int k : SelectedItems(d, PickList)) {
    std::string text;
    if (DLGREADTEXT(d, PickList, text, k)) chosen.push_back(Trim(text));
  }
  return chosen;
}

bool AddNames(CaseListEditor& l, const std::vector<std::string>& names, const std::string& keyword, char mark) {
  std::vector<std::string> entries;
  for (int i = 1; i <= l.count(); ++i) entries.push_back(Trim(l.line(i)));
  std::vector<std::string> added;
  for (const std::string& name : names) {
    if (name.empty() || std::find(entries.begin(), entries.end(), name) != entries.end()) continue;
    entries.push_back(name);
    added.push_back(name);
  }
  // The set as the case file writes it must fit into one line, or the
  // names beyond the cut would be lost on the next load.
  std::string written = keyword;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& e = entries[i];
    written += (i ? "," : "") + (mark && !e.empty() && e[0] == mark ? e.substr(1) : e);
  }
  written += ")";
  if (!FitsCaseLine(written)) return false;
  if (!added.empty() && l.count() < 0) l.setCount(0);
  for (const std::string& name : added) l.append(name);
  return true;
}

std::vector<std::string> AllSpecies() { return CaseSpecies(); }

}  // namespace solvarion::ui
