// Reads one side of a reaction as written ('2*OH + e[-]') into counts of
// elements, charge and non-atomic symbols, for the balance analysis.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace solvarion::balance {

// Counts indexed by position in BalanceAtoms (0-based here).
using CountVector = std::vector<std::int64_t>;

// The atom and symbol tables of one analysis. BalanceAtoms holds element
// names ('H', 'Na', 'H1' for an explicit count of one), "c" for the charge
// and "#n" for symbol n of BalanceSymbols (1-based n); both grow in the
// order in which names are first met.
struct BalanceTables {
  std::vector<std::string> BalanceAtoms;
  std::vector<std::string> BalanceSymbols;

  // Position of NAME in BalanceAtoms, appended when absent.
  std::size_t atomPosition(const std::string& name);
  // The name shown for atom position K: "#n" resolved to its symbol name.
  std::string displayName(std::size_t k) const;
  void clear() {
    BalanceAtoms.clear();
    BalanceSymbols.clear();
  }
};

// Scans SIDE and adds its counts to COUNTS (grown to the atom table's size).
// False when the side cannot be read: nothing is added then, symbols met
// before the failure stay registered. An unexpected character warns
// "Problem parsing: " with the side text; a factor that is not an integer
// and a "[" without "]" fail silently.
bool PARSE_REACTION(std::string_view side, CountVector& counts, BalanceTables& tables);

}  // namespace solvarion::balance
