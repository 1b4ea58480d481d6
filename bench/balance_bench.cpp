// How long the balance test takes on systems over species of planted
// weights (no reaction of two species, so nothing is merged away), balanced
// and unbalanced by one reaction that gives back an existing one's reactants
// and one species more; each verdict beside the planted truth, each size in
// a few orders of its reactions. Shapes: "three" (X + Y = Z), "four"
// (A + B = C + D: every reaction keeps the sum of its species, the
// degenerate case) and "many" (three reactants, four products); and the
// hard families whose weights outgrow a double, each generated with its
// proof: "ends" (two chains of Fibonacci's weights tied at both ends) and
// "cross" (two such chains tied crosswise), balanced and unbalanced, as
// generated, reversed and shuffled. Not run by the tests.
// balance_bench [REACTIONS...] [--seeds N] [--orders N] [--shape NAME]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/translation.h"
#include "tests/support/balance_systems.h"

using namespace solvarion;

namespace {

using balance_systems::Created;
using balance_systems::ProvenSystem;
using balance_systems::Draws;
using balance_systems::Rows;
using balance_systems::Shuffled;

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
  std::vector<std::string> shapes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seeds" && i + 1 < argc) seeds = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (arg == "--orders" && i + 1 < argc) orders = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (arg == "--shape" && i + 1 < argc) shapes.emplace_back(argv[++i]);
    else sizes.push_back(std::atoi(arg.c_str()));
  }
  if (sizes.empty()) sizes = {700, 1000, 2000, 3000, 5000};
  if (shapes.empty()) shapes = {"three", "four", "many", "ends", "cross"};
  std::printf("%-6s %-10s %-6s %-6s %-10s %-8s %-8s %10s\n", "shape", "reactions", "seed", "order", "truth", "verdict", "",
              "seconds");
  int wrong = 0;
  for (const std::string& shape : shapes)
  for (const int size : sizes) {
    if (shape == "ends" || shape == "cross") {
      for (const bool balanced : {true, false}) {
        const ProvenSystem made = shape == "ends" ? balance_systems::ChainsTiedAtBothEnds(size, balanced)
                                                  : balance_systems::ChainsTiedCrosswise(size, balanced);
        if (!balance_systems::Proven(made)) {
          std::printf("%s: the generator's proof does not hold\n", shape.c_str());
          return 1;
        }
        for (unsigned order = 0; order < orders; ++order) {
          ProvenSystem system = made;
          if (order == 1) std::reverse(system.rows.begin(), system.rows.end());
          if (order > 1) system = balance_systems::Shuffled(made, order);
          const auto [verdict, seconds] = Timed(system.n, system.rows);
          const bool right = verdict == (balanced ? 0 : 1);
          wrong += right ? 0 : 1;
          std::printf("%-6s %-10zu %-6s %-6u %-10s %-8d %-8s %10.3f\n", shape.c_str(), system.rows.size(), "-", order,
                      balanced ? "balanced" : "unbalanced", verdict, right ? "right" : "WRONG", seconds);
          std::fflush(stdout);
        }
      }
      continue;
    }
    for (unsigned seed = 1; seed <= seeds; ++seed) {
      std::vector<int> weight;
      const Rows drawn = shape == "four"   ? balance_systems::PlantedSystem(size, 2, 2, seed, weight)
                         : shape == "many" ? balance_systems::PlantedSystem(size, 3, 4, seed, weight)
                                           : balance_systems::ThreeSpeciesSystem(size, seed, weight);
      const int n = static_cast<int>(weight.size());
      if (!balance_systems::MeetsWeights(drawn, weight)) {
        std::printf("%s: the planted weights do not meet the system\n", shape.c_str());
        return 1;
      }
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
          std::printf("%-6s %-10d %-6u %-6u %-10s %-8d %-8s %10.3f\n", shape.c_str(), size, seed, order,
                      balanced ? "balanced" : "unbalanced", verdict, right ? "right" : "WRONG", seconds);
          std::fflush(stdout);
        }
      }
    }
  }
  return wrong == 0 ? 0 : 1;
}
