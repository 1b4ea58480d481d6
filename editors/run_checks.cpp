// The run's line checks as the editors and librarians apply them.
#include "editors/run_checks.h"

#include <algorithm>
#include <memory>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/named_lists.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "engine/base/text_routines.h"

namespace solvarion::ui {

namespace {

void AddOnce(std::vector<std::string>& names, const std::string& name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

}  // namespace

std::vector<std::string> CaseSpecies(bool exchange) {
  // The species of the last read are not among them: a reaction removed or
  // disabled since then no longer defines its species for the run.
  std::vector<std::string> names;
  std::vector<std::string> left, right;
  for (int r = 1; r <= ReactionCount && r <= ReactionList.size(); ++r) {
    const std::string& line = ReactionList(r);
    if (line.empty() || line[0] == '!' || !ReactionSides(line, left, right)) continue;
    for (const auto* side : {&left, &right})
      for (const std::string& name : *side) AddOnce(names, name);
  }
  if (exchange) {
    for (const std::string& line : CaseListLines(CaseList::Exchange)) {
      std::string species;
      if (!CheckExchangeLine(line, species)) AddOnce(names, species);
    }
  }
  return names;
}

NamePosition PositionIn(std::vector<std::string> names) {
  auto held = std::make_shared<std::vector<std::string>>(std::move(names));
  return [held](const std::string& name) {
    const auto it = std::find(held->begin(), held->end(), Trim(name));
    return it == held->end() ? 0 : static_cast<int>(it - held->begin()) + 1;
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
