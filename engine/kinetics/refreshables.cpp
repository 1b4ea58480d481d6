// Refreshable parameters: RPANALYS checks and compiles the definitions once
// per run and puts them in dependency order; RPVALUES then evaluates them in
// that order with no search at all.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/kinetics/expr_workspace.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"

namespace solvarion {

namespace {

// Number of parameters actually stored. The pre-scan count is an upper
// bound; the readers fill the entries from the first on without gaps (the
// ionic-strength ones directly after the case's own), so the stored ones
// end at the last named entry.
int ParameterCount() {
  int n = std::max(0, std::min({RunParameters.RPCount, RPNames.size(), RPCode.size()}));
  while (n > 0 && Trim(RPNames(n)).empty()) --n;
  return n;
}

// Dependency order by depth-first search over the references in ascending
// order: each parameter is appended once all it references are. Reaching a
// parameter that is still on the search path is a circular definition.
bool OrderParameters(int n, const std::vector<std::vector<int>>& refs) {
  enum class Mark { Pending, OnPath, Done };
  std::vector<Mark> mark(static_cast<std::size_t>(n) + 1, Mark::Pending);
  // Explicit stack of (parameter, next reference to look at).
  std::vector<std::pair<int, std::size_t>> path;
  RPOrder.allocate(1, n);
  int filled = 0;
  for (int start = 1; start <= n; ++start) {
    if (mark[static_cast<std::size_t>(start)] != Mark::Pending) continue;
    mark[static_cast<std::size_t>(start)] = Mark::OnPath;
    path.emplace_back(start, 0);
    while (!path.empty()) {
      auto& [k, next] = path.back();
      const auto& list = refs[static_cast<std::size_t>(k)];
      if (next < list.size()) {
        const int j = list[next++];
        if (mark[static_cast<std::size_t>(j)] == Mark::OnPath) {
          SetError("RP ERROR: CIRCULAR DEFINITION DETECTED");
          return false;
        }
        if (mark[static_cast<std::size_t>(j)] == Mark::Pending) {
          mark[static_cast<std::size_t>(j)] = Mark::OnPath;
          path.emplace_back(j, 0);
        }
        continue;
      }
      mark[static_cast<std::size_t>(k)] = Mark::Done;
      RPOrder(++filled) = k;
      path.pop_back();
    }
  }
  return true;
}

}  // namespace

bool REFRLINK(int i, int j) {
  const TokenRecord& rec = RPCode(i);
  if (!rec.TokenCodes.allocated()) return false;
  const int target = rec.L + 1 + 8 * OperandBandWidth() + j;
  for (int k = rec.TokenCodes.lbound(); k <= rec.TokenCodes.ubound(); ++k) {
    const int code = rec.TokenCodes(k);
    if (code == 0) break;
    if (code == target) return true;
  }
  return false;
}

void RPANALYS(Array1<int>& marks) {
  const int n = ParameterCount();
  const int external = RunParameters.IONIC ? std::max(0, n - 3) : n;

  // 1. The ionic-strength parameters' names are reserved.
  if (RunParameters.IONIC && n >= 3) {
    for (int e = 1; e <= external; ++e)
      for (int k = n - 2; k <= n; ++k)
        if (Trim(RPNames(e)) == Trim(RPNames(k))) {
          SetError("AN RP APPEARS BOTH AS EXTERNAL AND INTERNAL:", Trim(RPNames(e)));
          return;
        }
  }

  // 2. The parameter that supplies the conversion factor.
  RunParameters.ConvertRPIndex = 0;
  const std::string convertName = Trim(ConvertUnitText);
  if (!convertName.empty()) {
    for (int e = 1; e <= external && RunParameters.ConvertRPIndex == 0; ++e)
      if (Trim(RPNames(e)) == convertName) RunParameters.ConvertRPIndex = e;
    if (RunParameters.ConvertRPIndex == 0) {
      SetError("NO RP DEFINITION CORRESPONDING TO CONVERT NAME:", convertName);
      return;
    }
  }

  // 3., 4. Compile (ATOMIC clears the marks first).
  for (int& m : marks) m = 0;
  RPOrder.release();
  RPOrder.allocate(1, 0);
  if (n == 0) return;
  ATOMIC(KIND_RP, RPCode, n, marks);
  if (ErrorSet()) return;

  // 5., 6. Reference graph and dependency order.
  std::vector<std::vector<int>> refs(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (REFRLINK(i, j)) refs[static_cast<std::size_t>(i)].push_back(j);
  OrderParameters(n, refs);
}

void RPVALUES(double t, std::span<const double> y) {
  if (RunParameters.RPCount <= 0 || !RPOrder.allocated()) return;
  std::span<const double> d;
  if (RPDerivativeValues.allocated()) d = RPDerivativeValues.vec();
  for (int k = 1; k <= RPOrder.ubound(); ++k) {
    const int p = RPOrder(k);
    EVALUATE(KIND_RP, p, t, y, d, RPValues(p));
    if (ErrorSet()) return;
  }
}

}  // namespace solvarion
