// The stoichiometric balance analysis of a reaction list: element and charge
// counts per side, compositions of the non-atomic symbols found from the
// reactions in which they stand on one side only, a class and a note per
// reaction, and the text of the balance report "Analysis.log".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "case/balance/formula_parser.h"

namespace solvarion::balance {

enum class BalanceClass : int {
  Dubious = -1,           // also the starting value
  Balanced = 0,
  Unbalanced = 1,
  BalancedAddingWater = 2,
  NotParsed = 3,
  Disabled = 5,
};

// Everything one analysis finds. Per-reaction vectors hold reaction n at
// index n - 1; per-atom vectors are indexed by BalanceAtoms position.
struct BalanceAnalysis {
  std::vector<BalanceClass> BalanceClasses;
  std::vector<std::string> BalanceNotes;  // blank, or the first differing atom
  BalanceTables tables;
  std::vector<CountVector> LeftCounts, RightCounts;
  std::vector<bool> AtomOnBothSides;
  // SymbolComposition[k][j]: atoms of position j that one unit of k stands for.
  std::vector<std::vector<std::int64_t>> SymbolComposition;
  std::vector<bool> SymbolAssigned;
  bool AllBalanced = true;
  // The lines of the balance report.
  std::vector<std::string> AnalysisLog;

  std::size_t atomCount() const { return tables.BalanceAtoms.size(); }
};

// Analyses the reaction lines (case-file syntax, 'Re3: H2O + e[-] = H + OH[-] ;A=1').
// CASENAME goes into the report's title.
BalanceAnalysis REACTION_ANALYSIS(const std::vector<std::string>& lines, std::string_view caseName);

// Writes the report to PATH, replacing it. On failure warns and returns
// false; the analysis itself stands.
bool WriteAnalysisLog(const BalanceAnalysis& analysis, const std::string& path);

}  // namespace solvarion::balance
