// The result list of the balance analysis.
#include "case/balance/result_list.h"

#include "case/case_text.h"

namespace solvarion::balance {

namespace {

using casetext::Index;
using casetext::Sub;
using casetext::Trimmed;

constexpr char TAB = '\t';
constexpr std::size_t EntryLength = 100;

// Pairs a class with its heading. The order of the array built from it is the order of the list,
// and a class without a row, such as Disabled, never shows.
struct Section {
  BalanceClass cls;
  const char* title;
};

// The symbol section's line of atom position K.
std::string SymbolLine(const BalanceAnalysis& a, std::size_t k) {
  std::string line = TAB + Trimmed(a.tables.displayName(k));
  // An unassigned row is still all zeros, so going on would wrongly report it as standing for no
  // atoms.
  if (!a.SymbolAssigned[k]) return line + " is not assigned";
  line += " represents:";
  // Still true after the loop when every count was zero, which selects the "no atoms" wording.
  bool first = true;
  for (std::size_t j = 0; j < a.atomCount(); ++j) {
    const std::int64_t n = a.SymbolComposition[k][j];
    if (n == 0) continue;
    const std::string name = Trimmed(a.tables.displayName(j));
    std::string term;
    // Counts H 2, O 1 and c -1, in that table order, give TAB "2*H+O-c"; below -1 the number
    // brings its own minus sign.
    if (n == 1)
      term = (first ? std::string(1, TAB) : "+") + name;
    else if (n == -1)
      term = (first ? std::string(1, TAB) : "") + "-" + name;
    else if (n < -1)
      term = (first ? std::string(1, TAB) : "") + std::to_string(n) + "*" + name;
    else
      term = (first ? std::string(1, TAB) : "+") + std::to_string(n) + "*" + name;
    line += term;
    first = false;
  }
  // The electron's symbol stands for no atom: its charge is the one its
  // name carries ("e[-]").
  if (first) line += TAB + std::string(Trimmed(a.tables.displayName(k)) == "e" ? "no atoms, charge -1" : "no atoms, only the charge written with it");
  return line;
}

}  // namespace

// Positions count from 1, with 0 for not found. In "Re3: H2O = H + OH ;A=1" the marks stand at 4,
// 10 and 19, so the columns are 1-4, 5-9 and 11-18. A "!" before the ";" ends the right side
// early.
std::string ReactionEntry(const std::string& line) {
  const int c = Index(line, ":"), e = Index(line, "="), s = Index(line, ";"), x = Index(line, "!");
  const int t = x > 0 && x < s ? x : s;
  if (t <= 1) return std::string();
  std::string entry = Sub(line, 1, c) + TAB + Sub(line, c + 1, e - 1) + TAB + "=   " + Sub(line, e + 1, t - 1) + TAB;
  return entry.substr(0, EntryLength);
}

// ANALYSIS must come from these same LINES, since classes and notes are looked up by line index.
std::vector<std::string> BalanceResultLines(const std::vector<std::string>& lines, const BalanceAnalysis& a) {
  if (lines.empty()) return {EmptyReactionList};
  if (a.AllBalanced) return {"All reactions are in balance"};
  std::vector<std::string> out;
  const std::string twoTabs(2, TAB);
  const std::string separator(14, '-');
  // Reactions that could not be read lead the list: nothing else shows them.
  static const Section sections[] = {
      {BalanceClass::NotParsed, "List of reactions not parsed"},
      {BalanceClass::Unbalanced, "List of obviously unbalanced reactions"},
      {BalanceClass::Dubious, "List of dubious reactions"},
      {BalanceClass::BalancedAddingWater, "List of balanced reactions adding H2O"},
      {BalanceClass::Balanced, "List of balanced reactions"},
  };
  for (const Section& section : sections) {
    bool shown = false;
    for (BalanceClass cls : a.BalanceClasses) shown = shown || cls == section.cls;
    if (shown) {
      out.push_back(twoTabs + section.title);
      for (std::size_t r = 0; r < lines.size(); ++r) {
        // A blank line has equal, empty counts and is therefore classed Balanced; it is kept out
        // here.
        if (a.BalanceClasses[r] != section.cls || casetext::IsBlank(lines[r])) continue;
        std::string entry = ReactionEntry(lines[r]);
        if (entry.empty()) continue;
        entry = Trimmed(entry);
        // The note starts with four blanks of its own, which set it off from the trimmed entry.
        if (section.cls == BalanceClass::Unbalanced) entry += a.BalanceNotes[r];
        out.push_back(Trimmed(entry));
      }
    }
    // One separator always stands between the reactions and the symbols.
    if (shown || section.cls == BalanceClass::Balanced) out.push_back(separator);
  }
  bool titled = false;
  for (std::size_t k = 0; k < a.atomCount(); ++k) {
    if (a.AtomOnBothSides[k]) continue;
    if (!titled) out.push_back(twoTabs + "List of nonatomic symbols");
    titled = true;
    // Skipped only after the heading is out, so the heading can stand with nothing under it.
    if (a.tables.BalanceAtoms[k] == "c") continue;
    out.push_back(Trimmed(SymbolLine(a, k)));
  }
  return out;
}

}  // namespace solvarion::balance
