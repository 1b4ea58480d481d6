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

#include <gmpxx.h>

namespace solvarion::balance_systems {

// A system whose verdict its generator proves: balanced by positive integer
// WEIGHTS (by species - 1) that every reaction keeps, unbalanced by integer
// MULTIPLIERS of the reactions (by reaction) whose combination changes no
// species' amount against the others' sign: a species made (or destroyed)
// from nothing, which no positive weights allow.
struct ProvenSystem {
  int n = 0;
  Rows rows;
  bool balanced = false;
  std::vector<mpz_class> weights, multipliers;
};

// True when the proof holds, checked in whole numbers.
inline bool Proven(const ProvenSystem& system) {
  const std::size_t n = static_cast<std::size_t>(system.n);
  if (system.balanced) {
    if (system.weights.size() != n) return false;
    for (const mpz_class& w : system.weights)
      if (w <= 0) return false;
    mpz_class sum;
    for (const auto& row : system.rows) {
      sum = 0;
      for (const auto& [s, a] : row) sum += a * system.weights[static_cast<std::size_t>(s - 1)];
      if (sum != 0) return false;
    }
    return true;
  }
  if (system.multipliers.size() != system.rows.size()) return false;
  std::vector<mpz_class> net(n);
  for (std::size_t r = 0; r < system.rows.size(); ++r)
    for (const auto& [s, a] : system.rows[r]) net[static_cast<std::size_t>(s - 1)] += a * system.multipliers[r];
  bool made = false, destroyed = false;
  for (const mpz_class& z : net) {
    made = made || z > 0;
    destroyed = destroyed || z < 0;
  }
  return made != destroyed;
}

namespace chains {

// Multipliers Y (by reaction) that leave no net change of the species of
// ORDER, each (species, the reaction that makes it) taken in turn: the other
// reactions of that species have their multipliers by then. Those of the
// reactions no species makes stand in Y as handed in.
inline void Eliminated(const ProvenSystem& system, const std::vector<std::pair<int, int>>& order,
                       std::vector<mpq_class>& y) {
  std::vector<std::vector<std::pair<int, int>>> bySpecies(static_cast<std::size_t>(system.n) + 1);
  for (std::size_t r = 0; r < system.rows.size(); ++r)
    for (const auto& [s, a] : system.rows[r]) bySpecies[static_cast<std::size_t>(s)].emplace_back(static_cast<int>(r), a);
  for (const auto& [s, making] : order) {
    mpq_class rest = 0;
    int own = 0;
    for (const auto& [r, a] : bySpecies[static_cast<std::size_t>(s)]) {
      if (r == making) own = a;
      else rest += a * y[static_cast<std::size_t>(r)];
    }
    y[static_cast<std::size_t>(making)] = -rest / own;
  }
}

// The net change of every species under the multipliers Y.
inline std::vector<mpq_class> Net(const ProvenSystem& system, const std::vector<mpq_class>& y) {
  std::vector<mpq_class> net(static_cast<std::size_t>(system.n));
  for (std::size_t r = 0; r < system.rows.size(); ++r)
    for (const auto& [s, a] : system.rows[r]) net[static_cast<std::size_t>(s - 1)] += a * y[r];
  return net;
}

// The multipliers proving SYSTEM unbalanced, found along one line: the
// reactions FIRST and SECOND that no species of ORDER makes take +-1 and t,
// every other one is fixed by ORDER, and t is chosen where the net change of
// every species has one sign and some is not 0. Empty when no t does.
inline std::vector<mpz_class> Certificate(const ProvenSystem& system, const std::vector<std::pair<int, int>>& order,
                                          int first, int second) {
  const std::size_t m = system.rows.size();
  for (const int sign : {1, -1}) {
    for (const int direction : {1, -1}) {
      std::vector<mpq_class> base(m, 0), slope(m, 0);
      base[static_cast<std::size_t>(first)] = sign;
      slope[static_cast<std::size_t>(second)] = 1;
      Eliminated(system, order, base);
      Eliminated(system, order, slope);
      const std::vector<mpq_class> alpha = Net(system, base), beta = Net(system, slope);
      // direction * (alpha + beta t) >= 0 for every species.
      bool possible = true, low = false, high = false;
      mpq_class lo, hi;
      for (std::size_t s = 0; s < alpha.size() && possible; ++s) {
        const mpq_class a = direction * alpha[s], b = direction * beta[s];
        if (b == 0) {
          possible = a >= 0;
        } else if (b > 0) {
          const mpq_class bound = -a / b;
          if (!low || bound > lo) lo = bound, low = true;
        } else {
          const mpq_class bound = -a / b;
          if (!high || bound < hi) hi = bound, high = true;
        }
      }
      if (!possible || (low && high && lo > hi)) continue;
      mpq_class t = low && high ? mpq_class((lo + hi) / 2) : low ? mpq_class(lo + 1) : high ? mpq_class(hi - 1) : mpq_class(0);
      std::vector<mpq_class> y(m);
      mpz_class common = 1;
      for (std::size_t r = 0; r < m; ++r) {
        y[r] = base[r] + slope[r] * t;
        y[r].canonicalize();
        mpz_lcm(common.get_mpz_t(), common.get_mpz_t(), y[r].get_den_mpz_t());
      }
      std::vector<mpz_class> whole(m);
      for (std::size_t r = 0; r < m; ++r) whole[r] = y[r].get_num() * (common / y[r].get_den());
      ProvenSystem proof = system;
      proof.multipliers = whole;
      if (Proven(proof)) return whole;
    }
  }
  return {};
}

// Chain species: A(i) is i, B(i) is L + i (i = 1..L).
inline int A(int i) { return i; }
inline int B(int l, int i) { return l + i; }

// The weights of the two chains (Fibonacci's recurrence), A from A1 and A2,
// B from B1 and B2, as SYSTEM's proof.
inline void ChainWeights(ProvenSystem& system, int l, int a1, int a2, int b1, int b2) {
  system.weights.assign(static_cast<std::size_t>(system.n), 0);
  mpz_class a[2] = {a1, a2}, b[2] = {b1, b2};
  for (int i = 1; i <= l; ++i) {
    system.weights[static_cast<std::size_t>(A(i) - 1)] = a[0];
    system.weights[static_cast<std::size_t>(B(l, i) - 1)] = b[0];
    a[0] += a[1];
    b[0] += b[1];
    std::swap(a[0], a[1]);
    std::swap(b[0], b[1]);
  }
}

// Each species of the chains above their first two, with the reaction of
// its chain that makes it (reaction 2(i-3) for A(i), the next for B(i)),
// from the top down: the order of Eliminated.
inline std::vector<std::pair<int, int>> FromTheTop(int l) {
  std::vector<std::pair<int, int>> order;
  for (int i = l; i >= 3; --i) {
    order.emplace_back(A(i), 2 * (i - 3));
    order.emplace_back(B(l, i), 2 * (i - 3) + 1);
  }
  return order;
}

// The reaction X + Y = Z, species ascending.
inline std::vector<std::pair<int, int>> Joined(int x, int y, int z) {
  std::vector<std::pair<int, int>> row{{x, -1}, {y, -1}, {z, 1}};
  std::sort(row.begin(), row.end());
  return row;
}

}  // namespace chains

// About REACTIONS reactions (2L - 2) of two chains of L species each,
// A(i) + A(i+1) = A(i+2) and B(i) + B(i+1) = B(i+2), whose weights grow as
// Fibonacci's numbers (beyond the range of a double from L = 1,480 on), tied
// at both ends: A(L-1) + A(L) = B(L), and at the foot A(1) + B(1) = B(2)
// (balanced: the weights of A are 1, 1, 2, 3, 5 ..., those of B one step
// ahead) or B(1) + B(2) = A(1) (unbalanced: A(1) would outweigh the chain
// it starts). No reaction of two species, none a species of its own settles.
inline ProvenSystem ChainsTiedAtBothEnds(int reactions, bool balanced) {
  using namespace chains;
  const int l = std::max(6, (reactions + 2) / 2);
  ProvenSystem system;
  system.n = 2 * l;
  system.balanced = balanced;
  for (int i = 1; i + 2 <= l; ++i) {
    system.rows.push_back(Joined(A(i), A(i + 1), A(i + 2)));
    system.rows.push_back(Joined(B(l, i), B(l, i + 1), B(l, i + 2)));
  }
  system.rows.push_back(Joined(A(l - 1), A(l), B(l, l)));
  const int foot = static_cast<int>(system.rows.size());
  system.rows.push_back(balanced ? Joined(A(1), B(l, 1), B(l, 2)) : Joined(B(l, 1), B(l, 2), A(1)));
  if (balanced) ChainWeights(system, l, 1, 1, 1, 2);
  else system.multipliers = Certificate(system, FromTheTop(l), foot - 1, foot);
  return system;
}

// About REACTIONS reactions (2L - 2) of two chains of L species tied
// crosswise, A(i+1) + B(i) = A(i+2) and B(i+1) + A(i) = B(i+2), whose
// weights grow as Fibonacci's numbers, each top made a second time from the
// other chain: B(L-1) + A(L-2) = A(L), and A(L-1) + B(L-2) = B(L)
// (balanced: the weights of both chains are 1, 1, 2, 3, 5 ...) or
// A(L) + B(L) = A(1) (unbalanced: A(1) would outweigh the chains it
// starts).
inline ProvenSystem ChainsTiedCrosswise(int reactions, bool balanced) {
  using namespace chains;
  const int l = std::max(8, (reactions + 2) / 2);
  ProvenSystem system;
  system.n = 2 * l;
  system.balanced = balanced;
  for (int i = 1; i + 2 <= l; ++i) {
    system.rows.push_back(Joined(A(i + 1), B(l, i), A(i + 2)));
    system.rows.push_back(Joined(B(l, i + 1), A(i), B(l, i + 2)));
  }
  const int top = static_cast<int>(system.rows.size());
  system.rows.push_back(Joined(B(l, l - 1), A(l - 2), A(l)));
  system.rows.push_back(balanced ? Joined(A(l - 1), B(l, l - 2), B(l, l)) : Joined(A(l), B(l, l), A(1)));
  if (balanced) ChainWeights(system, l, 1, 1, 1, 1);
  else system.multipliers = Certificate(system, FromTheTop(l), top, top + 1);
  return system;
}

// SYSTEM with its reactions in an order drawn from SEED and its species
// renumbered by another; the proof goes along.
inline ProvenSystem Shuffled(const ProvenSystem& system, unsigned seed) {
  Draws next(seed);
  std::vector<std::size_t> order(system.rows.size());
  for (std::size_t r = 0; r < order.size(); ++r) order[r] = r;
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<std::size_t>(next(static_cast<int>(i)))]);
  std::vector<int> name(static_cast<std::size_t>(system.n) + 1);
  for (int s = 0; s <= system.n; ++s) name[static_cast<std::size_t>(s)] = s;
  for (std::size_t i = static_cast<std::size_t>(system.n); i > 1; --i)
    std::swap(name[i], name[1 + static_cast<std::size_t>(next(static_cast<int>(i)))]);
  ProvenSystem out = system;
  for (std::size_t r = 0; r < order.size(); ++r) {
    auto row = system.rows[order[r]];
    for (auto& [s, a] : row) s = name[static_cast<std::size_t>(s)];
    std::sort(row.begin(), row.end());
    out.rows[r] = row;
    if (!system.multipliers.empty()) out.multipliers[r] = system.multipliers[order[r]];
  }
  if (!system.weights.empty())
    for (int s = 1; s <= system.n; ++s)
      out.weights[static_cast<std::size_t>(name[static_cast<std::size_t>(s)] - 1)] = system.weights[static_cast<std::size_t>(s - 1)];
  return out;
}

}  // namespace solvarion::balance_systems
