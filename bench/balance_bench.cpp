// How long the balance test takes on systems of reactions X + Y = Z over
// species of planted weights (no reaction of two species, so nothing is
// merged away), balanced and unbalanced by one reaction that gives back an
// existing one's reactants and one species more; each verdict beside the
// planted truth, each size in a few orders of its reactions. Not run by the
// tests. balance_bench [REACTIONS...] [--seeds N] [--orders N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/translation.h"

using namespace solvarion;

namespace {

using Rows = std::vector<std::vector<std::pair<int, int>>>;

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

// REACTIONS reactions X + Y = Z (or Z = X + Y), Z weighing what X and Y weigh
// (1..40); N receives the number of species.
Rows System(int reactions, unsigned seed, int& n) {
  Draws next(seed);
  std::vector<int> weight;
  std::vector<std::vector<int>> byWeight(41);
  auto species = [&](int w) {
    auto& pool = byWeight[static_cast<std::size_t>(w)];
    if (pool.empty() || next(10) < 3) {
      weight.push_back(w);
      pool.push_back(static_cast<int>(weight.size()));
    }
    return pool[static_cast<std::size_t>(next(static_cast<int>(pool.size())))];
  };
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
  }
  n = static_cast<int>(weight.size());
  return rows;
}

Rows Shuffled(Rows rows, unsigned seed) {
  Draws next(seed);
  for (std::size_t i = rows.size(); i > 1; --i) std::swap(rows[i - 1], rows[static_cast<std::size_t>(next(static_cast<int>(i)))]);
  return rows;
}

// One reaction more that gives back ROWS' reaction K's reactants and species S besides.
Rows Created(Rows rows, std::size_t k, int s, std::size_t at) {
  auto row = rows[k];
  for (auto& [c, a] : row) a = -a;
  const auto it = std::find_if(row.begin(), row.end(), [&](const auto& e) { return e.first == s; });
  if (it != row.end()) it->second += 1;
  else row.emplace_back(s, 1);
  std::sort(row.begin(), row.end());
  rows.insert(rows.begin() + static_cast<long>(at), row);
  return rows;
}

// The verdict and the seconds it took.
std::pair<int, double> Timed(int n, const Rows& rows) {
  const int m = static_cast<int>(rows.size());
  SparseIntMatrix M;
  M.allocate(m, n);
  for (int r = 1; r <= m; ++r)
    for (const auto& [s, v] : rows[static_cast<std::size_t>(r - 1)]) M.add(r, s, v);
  int result = -1;
  const auto start = std::chrono::steady_clock::now();
  CHKBAL(m, n, M, result);
  return {result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  unsigned seeds = 2, orders = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seeds" && i + 1 < argc) seeds = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (arg == "--orders" && i + 1 < argc) orders = static_cast<unsigned>(std::atoi(argv[++i]));
    else sizes.push_back(std::atoi(arg.c_str()));
  }
  if (sizes.empty()) sizes = {700, 1000, 2000, 5000};
  std::printf("%-10s %-6s %-6s %-10s %-8s %-8s %10s\n", "reactions", "seed", "order", "truth", "verdict", "", "seconds");
  int wrong = 0;
  for (const int size : sizes) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
      int n = 0;
      const Rows drawn = System(size, seed, n);
      for (unsigned order = 0; order < orders; ++order) {
        const Rows rows = order == 0 ? drawn : order == 1 ? Rows(drawn.rbegin(), drawn.rend()) : Shuffled(drawn, 100 * seed + order);
        Draws next(seed + 7 + order);
        const std::size_t k = static_cast<std::size_t>(next(size));
        const int s = 1 + next(n);
        const Rows created = Created(rows, k, s, static_cast<std::size_t>(next(size + 1)));
        for (const bool balanced : {true, false}) {
          const auto [verdict, seconds] = Timed(n, balanced ? rows : created);
          const bool right = verdict == (balanced ? 0 : 1);
          wrong += right ? 0 : 1;
          std::printf("%-10d %-6u %-6u %-10s %-8d %-8s %10.3f\n", size, seed, order, balanced ? "balanced" : "unbalanced",
                      verdict, right ? "right" : "WRONG", seconds);
          std::fflush(stdout);
        }
      }
    }
  }
  return wrong == 0 ? 0 : 1;
}
