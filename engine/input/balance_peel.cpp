// Reactions settled by a species of their own: when a species takes part in
// one reaction only and every other species of that reaction stands on the
// other side, any positive weights of the others give it a positive weight
// that meets the reaction. The reaction and the species then leave the
// system without changing its verdict, and the species they named may in
// turn be left with one reaction: the system is peeled from its leaves, in
// time linear in its size.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/input/balance_proof.h"

namespace solvarion {

int BalanceByPeeling(MergedSystem& system) {
  auto& rows = system.rows;
  const std::size_t n = static_cast<std::size_t>(std::max(system.n, 0));
  std::vector<int> uses(n + 1, 0);
  std::vector<std::vector<int>> held(n + 1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const auto& [s, v] : rows[r]) {
      if (s < 1 || static_cast<std::size_t>(s) > n) return BalanceUndecided;
      ++uses[static_cast<std::size_t>(s)];
      held[static_cast<std::size_t>(s)].push_back(static_cast<int>(r));
    }
  }
  std::vector<char> gone(rows.size(), 0);
  std::vector<int> work;
  for (std::size_t s = 1; s <= n; ++s)
    if (uses[s] == 1) work.push_back(static_cast<int>(s));
  while (!work.empty()) {
    const std::size_t s = static_cast<std::size_t>(work.back());
    work.pop_back();
    if (uses[s] != 1) continue;
    int r = -1;
    for (int k : held[s])
      if (!gone[static_cast<std::size_t>(k)]) r = k;
    const auto& row = rows[static_cast<std::size_t>(r)];
    long long own = 0;
    bool against = true, along = true;
    for (const auto& [c, v] : row)
      if (static_cast<std::size_t>(c) == s) own += v;
    for (const auto& [c, v] : row) {
      if (static_cast<std::size_t>(c) == s || v == 0) continue;
      against = against && (v > 0) != (own > 0);
      along = along && (v > 0) == (own > 0);
    }
    if (own == 0) continue;
    if (along) return BalanceUnbalanced;  // nothing outweighs the species
    if (!against) continue;
    gone[static_cast<std::size_t>(r)] = 1;
    for (const auto& [c, v] : row)
      if (--uses[static_cast<std::size_t>(c)] == 1) work.push_back(c);
  }
  // What is left, its species renumbered from 1.
  std::vector<int> number(n + 1, 0);
  int count = 0;
  std::size_t kept = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (gone[r]) continue;
    for (auto& [s, v] : rows[r]) {
      int& k = number[static_cast<std::size_t>(s)];
      if (k == 0) k = ++count;
      s = k;
    }
    if (kept != r) rows[kept] = std::move(rows[r]);
    ++kept;
  }
  rows.resize(kept);
  system.n = count;
  return rows.empty() ? BalanceBalanced : BalanceUndecided;
}

}  // namespace solvarion
