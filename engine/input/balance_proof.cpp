// Weights for the balance proof, the result rounded to small fractions and
// made integral, then checked exactly. They are first carried from reaction
// to reaction (a reaction with one weight still open fixes it: linear in the
// size of the system, which covers chains and trees of reactions); where that
// proves nothing, conjugate gradients on the least-squares problem M w = 0
// with one weight fixed at 1 look for them (their iterations grow with the
// length of the longest chain, so they come second).
#include "engine/input/balance_proof.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "engine/base/common.h"

namespace solvarion {

namespace {

using Rows = std::vector<std::vector<std::pair<int, int>>>;

// Least-squares weights with species `fixed` at 1 (CGLS on the columns other
// than `fixed`); false when the residual does not vanish.
bool KernelVector(int n, const Rows& rows, int fixed, std::vector<double>& w) {
  const std::size_t m = rows.size();
  std::vector<double> x(static_cast<std::size_t>(n) + 1, 0.0), r(m), s(static_cast<std::size_t>(n) + 1),
      p(static_cast<std::size_t>(n) + 1), q(m);
  // r = b - A x with b = -(column fixed), x = 0.
  double bnorm = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    double v = 0.0;
    for (const auto& [c, a] : rows[i])
      if (c == fixed) v -= a;
    r[i] = v;
    bnorm += v * v;
  }
  if (bnorm == 0.0) return false;  // the fixed species takes part in no reaction
  auto transposed = [&](const std::vector<double>& y, std::vector<double>& out) {
    std::fill(out.begin(), out.end(), 0.0);
    for (std::size_t i = 0; i < m; ++i)
      for (const auto& [c, a] : rows[i])
        if (c != fixed) out[static_cast<std::size_t>(c)] += a * y[i];
  };
  auto times = [&](const std::vector<double>& y, std::vector<double>& out) {
    for (std::size_t i = 0; i < m; ++i) {
      double v = 0.0;
      for (const auto& [c, a] : rows[i])
        if (c != fixed) v += a * y[static_cast<std::size_t>(c)];
      out[i] = v;
    }
  };
  auto dot = [](const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
  };
  transposed(r, s);
  p = s;
  double gamma = dot(s, s);
  const double start = gamma;
  const int limit = 2 * n + 100;
  for (int it = 0; it < limit && gamma > 1e-28 * start; ++it) {
    if (RunStopRequested()) return false;  // the pivoting then reports the stop
    times(p, q);
    const double qq = dot(q, q);
    if (qq == 0.0) break;
    const double alpha = gamma / qq;
    for (std::size_t j = 0; j < x.size(); ++j) x[j] += alpha * p[j];
    for (std::size_t i = 0; i < m; ++i) r[i] -= alpha * q[i];
    transposed(r, s);
    const double next = dot(s, s);
    const double beta = next / gamma;
    gamma = next;
    for (std::size_t j = 0; j < p.size(); ++j) p[j] = s[j] + beta * p[j];
  }
  if (dot(r, r) > 1e-16 * bnorm) return false;  // no kernel vector with this weight 1
  x[static_cast<std::size_t>(fixed)] = 1.0;
  w = std::move(x);
  return true;
}

// p / q close to X (X >= 1) with q at most 10^6, by continued fractions.
bool Fraction(double x, long long& p, long long& q) {
  long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double rest = x;
  for (int k = 0; k < 40; ++k) {
    const double a = std::floor(rest);
    if (a > 1e12) return false;
    const long long ai = static_cast<long long>(a);
    const long long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
    if (q2 > 1000000) return false;
    p0 = p1; q0 = q1; p1 = p2; q1 = q2;
    if (std::fabs(x - static_cast<double>(p1) / static_cast<double>(q1)) <= 1e-9 * x) {
      p = p1;
      q = q1;
      return true;
    }
    const double frac = rest - a;
    if (frac <= 0.0) return false;
    rest = 1.0 / frac;
  }
  return false;
}

// Weights carried from species `fixed` (weight 1): each reaction with one
// weight still open fixes that one so that its weighted sum vanishes. When no
// such reaction is left, the next open species (by number) starts at 1. False
// when a weight comes out not positive; the exact check decides the rest.
bool CarriedWeights(int n, const Rows& rows, int fixed, std::vector<double>& w) {
  const std::size_t m = rows.size();
  // holders[start[c] .. start[c + 1]): the reactions of species c.
  std::vector<int> start(static_cast<std::size_t>(n) + 2, 0), holders;
  for (const auto& row : rows)
    for (const auto& [c, a] : row) ++start[static_cast<std::size_t>(c) + 1];
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  holders.resize(static_cast<std::size_t>(start.back()));
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < m; ++i)
      for (const auto& [c, a] : rows[i]) holders[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = static_cast<int>(i);
  }
  std::vector<int> open(m);  // weights still open in each reaction (a species listed twice counts twice)
  std::vector<int> ready;  // reactions with one weight open
  for (std::size_t i = 0; i < m; ++i) {
    open[i] = static_cast<int>(rows[i].size());
    if (open[i] == 1) ready.push_back(static_cast<int>(i));
  }
  w.assign(static_cast<std::size_t>(n) + 1, 0.0);
  std::vector<char> known(static_cast<std::size_t>(n) + 1, 0);
  auto settle = [&](int c, double value) {
    known[static_cast<std::size_t>(c)] = 1;
    w[static_cast<std::size_t>(c)] = value;
    for (int k = start[static_cast<std::size_t>(c)]; k < start[static_cast<std::size_t>(c) + 1]; ++k) {
      const int i = holders[static_cast<std::size_t>(k)];
      if (--open[static_cast<std::size_t>(i)] == 1) ready.push_back(i);
    }
  };
  settle(fixed, 1.0);
  int next = 1;
  for (;;) {
    while (!ready.empty()) {
      const auto& row = rows[static_cast<std::size_t>(ready.back())];
      ready.pop_back();
      double sum = 0.0;
      int u = 0, au = 0;
      for (const auto& [c, a] : row) {
        if (known[static_cast<std::size_t>(c)]) {
          sum += a * w[static_cast<std::size_t>(c)];
        } else {
          u = c;
          au = a;
        }
      }
      if (u == 0) continue;  // settled meanwhile
      const double value = -sum / au;
      if (!(value > 0.0)) return false;
      settle(u, value);
    }
    while (next <= n && known[static_cast<std::size_t>(next)]) ++next;
    if (next > n) return true;
    settle(next, 1.0);
  }
}

// Positive integer weights proportional to W (species 1..n), each reaction's
// weighted sum checked to be exactly 0; empty when that fails.
std::vector<long long> ProvenWeights(int n, const Rows& rows, const std::vector<double>& w) {
  // Smallest weight 1, every weight a small fraction, then integers.
  double lowest = w[1];
  for (int j = 1; j <= n; ++j) lowest = std::min(lowest, w[static_cast<std::size_t>(j)]);
  if (!(lowest > 0.0)) return {};
  std::vector<long long> num(static_cast<std::size_t>(n)), den(static_cast<std::size_t>(n));
  long long common = 1;
  for (int j = 1; j <= n; ++j) {
    long long p = 0, q = 0;
    if (!Fraction(w[static_cast<std::size_t>(j)] / lowest, p, q)) return {};
    num[static_cast<std::size_t>(j - 1)] = p;
    den[static_cast<std::size_t>(j - 1)] = q;
    common = std::lcm(common, q);
    if (common > 1000000000LL) return {};
  }
  std::vector<long long> weights(static_cast<std::size_t>(n));
  for (std::size_t j = 0; j < weights.size(); ++j) {
    const __int128 v = static_cast<__int128>(num[j]) * (common / den[j]);
    if (v <= 0 || v > static_cast<__int128>(1) << 62) return {};
    weights[j] = static_cast<long long>(v);
  }
  // The proof: every reaction's weighted sum is exactly 0.
  for (const auto& row : rows) {
    __int128 sum = 0;
    for (const auto& [c, a] : row) sum += static_cast<__int128>(a) * weights[static_cast<std::size_t>(c - 1)];
    if (sum != 0) return {};
  }
  return weights;
}

}  // namespace

std::vector<long long> BalanceWeights(int n, const Rows& rows) {
  if (n <= 0 || rows.empty()) return {};
  // Fix the weight of the species that takes part in most reactions.
  std::vector<int> uses(static_cast<std::size_t>(n) + 1, 0);
  for (const auto& row : rows) {
    for (const auto& [c, a] : row) {
      if (c < 1 || c > n) return {};
      ++uses[static_cast<std::size_t>(c)];
    }
  }
  const int fixed = static_cast<int>(std::max_element(uses.begin() + 1, uses.end()) - uses.begin());
  std::vector<double> w;
  if (CarriedWeights(n, rows, fixed, w)) {
    std::vector<long long> weights = ProvenWeights(n, rows, w);
    if (!weights.empty()) return weights;
  }
  if (!KernelVector(n, rows, fixed, w)) return {};
  return ProvenWeights(n, rows, w);
}

}  // namespace solvarion
