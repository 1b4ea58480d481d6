// Reaction systems of planted species weights for the balance test and its
// benchmark: every reaction conserves the weights drawn, so the system is
// balanced; one reaction more that gives back an existing one's reactants and
// one species besides makes that species from nothing (unbalanced). Drawn
// from a seed, the same on every machine.
#pragma once
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace solvarion::balance_systems {

using Rows = std::vector<std::vector<std::pair<int, int>>>;  // by reaction: (species 1..n, net change), ascending

// Numbers 0..range-1 from a linear congruential sequence started at SEED.
class Draws {
 public:
  explicit Draws(unsigned seed) : seed_(seed) {}
  int operator()(int range) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<int>((seed_ >> 10) % static_cast<unsigned>(range));
  }

 private:
  unsigned seed_;
};

// Species by planted weight: a weight's species are reused often (a new one
// three draws in ten), so many weightings meet the system and the reactions
// tie the species in long cycles.
class Pools {
 public:
  Pools(Draws& next, std::vector<int>& weight) : next_(next), weight_(weight) { weight_.clear(); }
  int operator()(int w) {
    if (byWeight_.size() <= static_cast<std::size_t>(w)) byWeight_.resize(static_cast<std::size_t>(w) + 1);
    auto& pool = byWeight_[static_cast<std::size_t>(w)];
    if (pool.empty() || next_(10) < 3) {
      weight_.push_back(w);
      pool.push_back(static_cast<int>(weight_.size()));
    }
    return pool[static_cast<std::size_t>(next_(static_cast<int>(pool.size())))];
  }

 private:
  Draws& next_;
  std::vector<int>& weight_;
  std::vector<std::vector<int>> byWeight_;
};

// The reaction line of ROW, species k of weight w named X(k-1)Ww.
inline std::string ReactionLine(std::size_t number, const std::vector<std::pair<int, int>>& row,
                                const std::vector<int>& weight) {
  std::string sides[2];
  for (const auto& [s, a] : row) {
    std::string& side = sides[a < 0 ? 0 : 1];
    const std::string name = "X" + std::to_string(s - 1) + "W" + std::to_string(weight[static_cast<std::size_t>(s - 1)]);
    for (int k = 0; k < (a < 0 ? -a : a); ++k) side += (side.empty() ? "" : "+") + name;
  }
  return "RE" + std::to_string(number) + ":" + sides[0] + "=" + sides[1] + ";A=1";
}

// REACTIONS reactions X + Y = Z (or Z = X + Y) over species of planted weights
// 1..40 (WEIGHT, by species - 1), Z weighing what X and Y weigh together; no
// reaction of two species, so nothing is merged away. LINES, when given,
// receives them as reaction lines.
inline Rows ThreeSpeciesSystem(int reactions, unsigned seed, std::vector<int>& weight,
                               std::vector<std::string>* lines = nullptr) {
  Draws next(seed);
  Pools species(next, weight);
  Rows rows;
  std::vector<std::vector<int>> seen;
  while (static_cast<int>(rows.size()) < reactions) {
    const int a = 1 + next(20), b = 1 + next(20);
    const int x = species(a), y = species(b), z = species(a + b);
    if (x == y) continue;
    const int sign = next(2) ? 1 : -1;
    std::vector<std::pair<int, int>> row{{x, -sign}, {y, -sign}, {z, sign}};
    std::sort(row.begin(), row.end());
    std::vector<int> key{row[0].first, row[1].first, row[2].first};
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    rows.push_back(row);
    if (lines) {
      // Reactants first, as drawn.
      std::vector<std::pair<int, int>> written{{x, -1}, {y, -1}, {z, 1}};
      if (sign == -1) written = {{z, -1}, {x, 1}, {y, 1}};
      lines->push_back(ReactionLine(rows.size(), written, weight));
    }
  }
  return rows;
}

// REACTIONS reactions of LEFT reactants (weights 1..20) and RIGHT products
// that share the reactants' weight: with as many species on each side
// (A + B = C + D) every reaction leaves the sum of the species unchanged,
// the degenerate case of the pivoting.
inline Rows PlantedSystem(int reactions, int left, int right, unsigned seed, std::vector<int>& weight) {
  Draws next(seed);
  Pools species(next, weight);
  Rows rows;
  while (static_cast<int>(rows.size()) < reactions) {
    std::vector<std::pair<int, int>> row;
    int total = 0;
    for (int k = 0; k < left; ++k) {
      const int w = 1 + next(20);
      total += w;
      row.emplace_back(species(w), -1);
    }
    if (total < right) continue;
    // TOTAL cut into RIGHT positive parts.
    std::vector<int> cuts{0, total};
    while (static_cast<int>(cuts.size()) < right + 1) {
      const int c = 1 + next(total - 1);
      if (std::find(cuts.begin(), cuts.end(), c) == cuts.end()) cuts.push_back(c);
    }
    std::sort(cuts.begin(), cuts.end());
    for (int k = 0; k < right; ++k) row.emplace_back(species(cuts[static_cast<std::size_t>(k) + 1] - cuts[static_cast<std::size_t>(k)]), 1);
    // One entry per species, zeros left out.
    std::sort(row.begin(), row.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& [s, a] : row) {
      if (!merged.empty() && merged.back().first == s) merged.back().second += a;
      else merged.emplace_back(s, a);
    }
    merged.erase(std::remove_if(merged.begin(), merged.end(), [](const auto& e) { return e.second == 0; }), merged.end());
    if (merged.size() < 3) continue;  // two species would be merged away
    rows.push_back(merged);
  }
  return rows;
}

// ROWS in an order drawn from SEED.
inline Rows Shuffled(Rows rows, unsigned seed) {
  Draws next(seed);
  for (std::size_t i = rows.size(); i > 1; --i) std::swap(rows[i - 1], rows[static_cast<std::size_t>(next(static_cast<int>(i)))]);
  return rows;
}

// ROWS with one reaction more at AT, reaction K reversed with species S made
// besides: S is made from nothing.
inline Rows Created(Rows rows, std::size_t k, int s, std::size_t at) {
  auto row = rows[k];
  for (auto& [c, a] : row) a = -a;
  const auto it = std::find_if(row.begin(), row.end(), [&](const auto& e) { return e.first == s; });
  if (it != row.end()) it->second += 1;
  else row.emplace_back(s, 1);
  row.erase(std::remove_if(row.begin(), row.end(), [](const auto& e) { return e.second == 0; }), row.end());
  std::sort(row.begin(), row.end());
  rows.insert(rows.begin() + static_cast<long>(at), row);
  return rows;
}

// True when every reaction's weighted sum is 0 under WEIGHT (by species - 1).
inline bool MeetsWeights(const Rows& rows, const std::vector<int>& weight) {
  for (const auto& row : rows) {
    long sum = 0;
    for (const auto& [s, a] : row) sum += static_cast<long>(a) * weight[static_cast<std::size_t>(s - 1)];
    if (sum != 0) return false;
  }
  return true;
}

}  // namespace solvarion::balance_systems
