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

namespace {

// The species of the case as it stands, in order, until there are more than
// LIMIT of them.
// The species of the exchange equations appended to NAMES (those of the
// reactions), until there are more than LIMIT.
void AddExchangeSpecies(std::vector<std::string>& names, std::size_t limit) {
  const std::vector<std::string> lines = CaseListLines(CaseList::Exchange);
  if (lines.empty()) return;
  std::unordered_set<std::string> seen(names.begin(), names.end());
  for (const std::string& line : lines) {
    if (names.size() > limit) break;
    std::string species;
    if (!CheckExchangeLine(line, species)) AddOnce(names, seen, species);
  }
}

std::vector<std::string> SpeciesUpTo(bool exchange, std::size_t limit) {
  // The species of the last read are not among them: a reaction removed or
  // disabled since then no longer defines its species for the run.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::vector<std::string> left, right;
  for (int r = 1; r <= ReactionCount && r <= ReactionList.size() && names.size() <= limit; ++r) {
    const std::string& line = ReactionList(r);
    if (line.empty() || line[0] == '!' || !ReactionSides(line, left, right)) continue;
    for (const auto* side : {&left, &right})
      for (const std::string& name : *side) AddOnce(names, seen, name);
  }
  if (exchange && names.size() <= limit) AddExchangeSpecies(names, limit);
  return names;
}

}  // namespace

std::vector<std::string> CaseSpecies(bool exchange) { return SpeciesUpTo(exchange, std::string::npos); }

int CaseSpeciesBeyond(int enough) {
  return static_cast<int>(SpeciesUpTo(true, static_cast<std::size_t>(std::max(0, enough))).size());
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
  // The exchange equations' species follow those of the reactions: one
  // read of the reactions and one table serve both lookups (a case of
  // 100,000 reactions would read them twice on every edit).
  std::vector<std::string> species = SpeciesUpTo(false, std::string::npos);
  const int chemical = static_cast<int>(species.size());
  AddExchangeSpecies(species, std::string::npos);
  NamePosition all = PositionIn(std::move(species));
  NamePosition reactions = [all, chemical](const std::string& name) {
    const int at = all(name);
    return at <= chemical ? at : 0;
  };
  return {std::move(all), std::move(reactions), PositionIn(std::move(parameters)), PositionIn(std::move(constants))};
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
  return CheckHeatCapacityLine(line, names.chemicalSpecies, parts, names.species);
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

namespace {

// At most this many lines are named in one message; the rest are counted.
constexpr std::size_t ShownLines = 8;

std::string Cut(const std::string& line) { return line.size() > 100 ? line.substr(0, 100) + " ..." : line; }

}  // namespace

bool RemovalTakes(const std::function<void()>& remove, const std::vector<Gone>& gone, std::optional<CaseList> own,
                  std::function<void()>& withIt) {
  withIt = nullptr;
  std::vector<NamingLine> naming;
  for (const Gone& g : gone)
    for (const NamingLine& l : LinesNaming(g.kind, g.name)) {
      if (l.list == own) continue;
      const bool known = std::any_of(naming.begin(), naming.end(),
                                     [&](const NamingLine& n) { return n.list == l.list && n.position == l.position; });
      if (!known) naming.push_back(l);
    }
  // A plot expression that goes takes the plot and SSD commands naming it:
  // kept, they would name an expression the case no longer has (the
  // expressions are numbered by their place in the list).
  for (std::size_t i = 0; i < naming.size(); ++i) {
    if (naming[i].list != CaseList::PlotExpressions) continue;
    for (const NamingLine& l : LinesNaming(NamedKind::PlotExpression, std::to_string(naming[i].position))) {
      if (l.list == own) continue;
      const bool known = std::any_of(naming.begin(), naming.end(),
                                     [&](const NamingLine& n) { return n.list == l.list && n.position == l.position; });
      if (!known) naming.push_back(l);
    }
  }
  std::vector<std::string> parameters;
  const std::vector<RefreshableEntry> entries = RefreshableEntries();
  for (const Gone& g : gone)
    for (int p : ParametersNaming(g.kind, g.name))
      parameters.push_back("<" + entries[static_cast<std::size_t>(p - 1)].name + " = " +
                           entries[static_cast<std::size_t>(p - 1)].expression);
  if (!naming.empty() || !parameters.empty()) {
    std::string question = std::to_string(naming.size() + parameters.size()) + " line(s) name what is removed:";
    std::size_t shown = 0;
    for (const NamingLine& l : naming)
      if (shown++ < ShownLines) question += "\r" + Cut(Trim(l.line));
    for (const std::string& p : parameters)
      if (shown++ < ShownLines) question += "\r" + Cut(p);
    if (shown > ShownLines) question += "\r(and " + std::to_string(shown - ShownLines) + " more)";
    if (naming.empty()) {
      question += "\rThe run would refuse them: mend them first. Remove all the same?";
      if (!ASK_YN(question)) return false;
    } else {
      question += parameters.empty() ? "\rRemove them too?" : "\rRemove the lines (not the parameters) too?";
      if (!ASK_YN(question)) return false;
      // The commands that name plot expressions go before the expressions:
      // else the refresh between the two would meet a plot command naming an
      // expression that is gone, and warn of it.
      withIt = [naming] {
        PagesRefreshedOnce once;
        for (CaseList list : {CaseList::Reactions, CaseList::Concentrations, CaseList::GValues, CaseList::SSDCommands,
                              CaseList::PlotCommands, CaseList::Exchange, CaseList::HCV, CaseList::Maxcon,
                              CaseList::Derivatives, CaseList::PrintOnly, CaseList::PrintOnlyRP,
                              CaseList::PlotExpressions}) {
          std::vector<int> positions;
          for (const NamingLine& l : naming)
            if (l.list == list) positions.push_back(l.position);
          if (positions.empty()) continue;
          EditCaseList(list, [&](CaseListEditor& e) {
            e.remove(positions);
            // A print list left empty goes as a whole ("PRINTONLY()" would
            // print nothing, which no line the user kept asked for).
            if ((list == CaseList::PrintOnly || list == CaseList::PrintOnlyRP) && e.count() == 0) e.setCount(-1);
          });
        }
      };
    }
  }
  const std::vector<CaseRefusal> refused = NewCaseRefusals([&] {
    if (withIt) withIt();
    remove();
  });
  if (refused.empty()) return true;
  withIt = nullptr;
  TellRefusals(refused, "Nothing is removed.");
  return false;
}

bool ChangeTakes(const std::function<void()>& change, const std::string& lead) {
  const std::vector<CaseRefusal> refused = NewCaseRefusals(change);
  if (refused.empty()) return true;
  TellRefusals(refused, lead.empty() ? "Nothing is changed." : lead);
  return false;
}

std::string MinusDigitsNumber(const std::string& expression) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto nameChar = [&](char c) {
    return digit(c) || c == '_' || c == '.' || c == '[' || c == ']' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  const std::string body = expression.substr(0, expression.find('!'));
  for (std::size_t at = 0; at < body.size(); ++at) {
    if (!(digit(body[at]) || (body[at] == '.' && at + 1 < body.size() && digit(body[at + 1])))) continue;
    if (at > 0 && nameChar(body[at - 1])) continue;
    std::size_t end = at;
    while (end < body.size() && (digit(body[end]) || body[end] == '.')) ++end;
    if (end + 1 < body.size() && body[end] == '-' && digit(body[end + 1])) {
      std::size_t last = end + 1;
      while (last < body.size() && digit(body[last])) ++last;
      return body.substr(at, last - at);
    }
    at = end;
  }
  return {};
}

std::string BlankSplitNumber(const std::string& expression) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto nameChar = [&](char c) {
    return digit(c) || c == '_' || c == '.' || c == '[' || c == ']' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  const std::string body = expression.substr(0, expression.find('!'));
  const auto startsNumber = [&](std::size_t at) {
    return at < body.size() && (digit(body[at]) || (body[at] == '.' && at + 1 < body.size() && digit(body[at + 1])));
  };
  for (std::size_t at = 0; at < body.size(); ++at) {
    if (!startsNumber(at) || (at > 0 && nameChar(body[at - 1]))) continue;
    std::size_t end = at;
    while (end < body.size() && (digit(body[end]) || body[end] == '.')) ++end;
    // An exponent belongs to the number: "1.5E-3 2" is read as 1.5E-32.
    if (end < body.size() && std::string("EeDd").find(body[end]) != std::string::npos) {
      std::size_t e = end + 1;
      if (e < body.size() && (body[e] == '+' || body[e] == '-')) ++e;
      if (e < body.size() && digit(body[e])) {
        end = e;
        while (end < body.size() && digit(body[end])) ++end;
      }
    }
    std::size_t next = end;
    while (next < body.size() && body[next] == ' ') ++next;
    if (next > end && startsNumber(next)) {
      std::size_t last = next;
      while (last < body.size() && (digit(body[last]) || body[last] == '.' || body[last] == ' ')) ++last;
      while (last > next && body[last - 1] == ' ') --last;
      return body.substr(at, last - at);
    }
    at = end;
  }
  return {};
}

std::string ExpressionNumbersNote(const std::string& expression) {
  std::string note;
  if (const std::string number = MinusDigitsNumber(expression); !number.empty()) {
    const std::size_t minus = number.find('-');
    note = "In an expression " + number + " is " + number.substr(0, minus) + " minus " + number.substr(minus + 1) +
           ".\rFor the number write " + number.substr(0, minus) + "E" + number.substr(minus) + ".";
  }
  if (const std::string number = BlankSplitNumber(expression); !number.empty()) {
    std::string read = number;
    std::erase(read, ' ');
    if (!note.empty()) note += "\r";
    note += "In an expression " + number + " is read as " + read +
            ": blanks are squeezed out.\rFor a product write the operator *.";
  }
  return note;
}

void WarnExpressionNumbers(const std::string& expression) { WarnExpressionNumbers(std::vector{expression}); }

void WarnExpressionNumbers(const std::vector<std::string>& expressions) {
  std::string notes;
  for (const std::string& e : expressions)
    if (const std::string note = ExpressionNumbersNote(e); !note.empty() && notes.find(note) == std::string::npos)
      notes += (notes.empty() ? "" : "\r") + note;
  if (!notes.empty()) WARN(notes);
}

void TellRefusals(const std::vector<CaseRefusal>& refusals, const std::string& outcome) {
  if (refusals.empty()) return;
  // A cancelled check refuses nothing: the user knows why nothing changed.
  if (CheckCancelled(refusals.front())) {
    WARN(refusals.front().message);
    return;
  }
  std::string text = refusals.size() == 1 ? std::string("The run would refuse the case:")
                                          : std::to_string(refusals.size()) + " refusals of the run:";
  for (std::size_t i = 0; i < refusals.size() && i < ShownLines / 2; ++i) {
    std::string one = refusals[i].message;
    if (!refusals[i].line.empty()) one += "\r" + Cut(refusals[i].line);
    text += "\r" + Cut(one.substr(0, 300));
  }
  if (refusals.size() > ShownLines / 2) text += "\r(and " + std::to_string(refusals.size() - ShownLines / 2) + " more)";
  WARN(text + (outcome.empty() ? "" : "\r" + outcome));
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
  if (count_++ < static_cast<int>(ShownLines / 2)) first_.push_back(text);
}

void LibraryRefusals::tell(const std::string& outcome) const {
  if (count_ == 0) return;
  std::string text = count_ == 1 ? first_.front() : std::to_string(count_) + " lines the run would refuse:";
  if (count_ > 1)
    for (const std::string& t : first_) text += "\r" + Cut(t.substr(0, 300));
  if (count_ > static_cast<int>(first_.size()))
    text += "\r(and " + std::to_string(count_ - static_cast<int>(first_.size())) + " more)";
  WARN(text + "\r" + outcome);
}

}  // namespace solvarion::ui
