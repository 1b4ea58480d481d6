// The run's line checks as the editors and librarians apply them.
#include "editors/run_checks.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/named_lists.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

// A set beside the list: a case of 100,000 species must not cost a search
// of the list per name.
void AddOnce(std::vector<std::string>& names, std::unordered_set<std::string>& seen, const std::string& name) {
  if (!name.empty() && seen.insert(name).second) names.push_back(name);
}

}  // namespace

std::vector<std::string> CaseSpecies(bool exchange) {
  // The species of the last read are not among them: a reaction removed or
  // disabled since then no longer defines its species for the run.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::vector<std::string> left, right;
  for (int r = 1; r <= ReactionCount && r <= ReactionList.size(); ++r) {
    const std::string& line = ReactionList(r);
    if (line.empty() || line[0] == '!' || !ReactionSides(line, left, right)) continue;
    for (const auto* side : {&left, &right})
      for (const std::string& name : *side) AddOnce(names, seen, name);
  }
  if (exchange) {
    for (const std::string& line : CaseListLines(CaseList::Exchange)) {
      std::string species;
      if (!CheckExchangeLine(line, species)) AddOnce(names, seen, species);
    }
  }
  return names;
}

NamePosition PositionIn(std::vector<std::string> names) {
  // The first position of each name, looked up by hash: the check of every
  // line of a large case asks once per line.
  auto held = std::make_shared<std::unordered_map<std::string, int>>();
  held->reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) held->emplace(std::move(names[i]), static_cast<int>(i) + 1);
  return [held](const std::string& name) {
    const auto it = held->find(Trim(name));
    return it == held->end() ? 0 : it->second;
  };
}

CaseNames CaseNamesNow() {
  std::vector<std::string> parameters, constants;
  for (const RefreshableEntry& e : RefreshableEntries()) parameters.push_back(e.name);
  for (const SymbolEntry& e : SymbolEntries()) constants.push_back(e.name);
  return {PositionIn(CaseSpecies()), PositionIn(CaseSpecies(false)), PositionIn(std::move(parameters)),
          PositionIn(std::move(constants))};
}

LineVerdict GValueVerdict(const std::string& line, const CaseNames& names) {
  AssignmentLineParts parts;
  return CheckGValueLine(line, names.species, names.parameters, parts);
}

LineVerdict ConcentrationVerdict(const std::string& line, const CaseNames& names) {
  AssignmentLineParts parts;
  return CheckConcentrationLine(line, names.species, names.constants, parts);
}

LineVerdict HeatCapacityVerdict(const std::string& line, const CaseNames& names) {
  AssignmentLineParts parts;
  return CheckHeatCapacityLine(line, names.chemicalSpecies, parts);
}

std::string RefusalText(const LineVerdict& verdict, const std::string& line, const std::string& lead) {
  return (lead.empty() ? std::string() : lead + "\r") + verdict.text + "\r" + Trim(line);
}

bool RunTakes(const LineVerdict& verdict, const std::string& line, const std::string& lead) {
  if (!verdict) return true;
  WARN(RefusalText(verdict, line, lead));
  return false;
}

bool CaseTakes(CaseList list, const std::function<void(CaseListEditor&)>& change) {
  const CaseRefusal refusal = CheckListChange(list, change);
  if (!refusal) return true;
  WARN(refusal.text());
  return false;
}

bool CaseTakes(const std::function<void()>& change) {
  const CaseRefusal refusal = CheckCaseChange(change);
  if (!refusal) return true;
  WARN(refusal.text());
  return false;
}

bool LibraryRefusals::takes(const LineVerdict& verdict, const std::string& line) {
  if (!verdict) return true;
  note(RefusalText(verdict, line));
  return false;
}

bool LibraryRefusals::fits(const std::string& line) {
  if (line.size() <= CaseLineLength) return true;
  note(std::string(LineTooLongText) + "\r" + line.substr(0, 60) + " ...");
  return false;
}

void LibraryRefusals::note(const std::string& text) {
  if (count_++ == 0) first_ = text;
}

void LibraryRefusals::tell(const std::string& outcome) const {
  if (count_ == 0) return;
  std::string text = first_;
  if (count_ > 1) text += "\r(and " + std::to_string(count_ - 1) + " more line(s) the run would refuse)";
  WARN(text + "\r" + outcome);
}

}  // namespace solvarion::ui
