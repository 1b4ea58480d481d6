// Closed-form decay chains: each isotope's amount is a sum of decay terms
// kept in the Laplace domain, built once per run and evaluated on demand.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "engine/input/isotopes.h"

namespace solvarion {

namespace {

int Columns(const DecayTermList& L) {
  return std::max(L.coef.extent2(), std::max(RunParameters.MaxDecayMultiplicity, 1));
}

DecayTermList EmptyList(int terms, int columns) {
  DecayTermList L;
  L.termCount = terms;
  L.rateIndex.allocate(1, terms);
  L.topPower.allocate(1, terms);
  L.coef.allocate(1, terms, 1, columns);
  return L;
}

}  // namespace

DecayTermList SM_LD(double S, const DecayTermList& L) {
  const int columns = Columns(L);
  DecayTermList out = EmptyList(L.termCount, columns);
  for (int k = 1; k <= L.termCount; ++k) {
    out.rateIndex(k) = L.rateIndex(k);
    out.topPower(k) = L.topPower(k);
    for (int p = 1; p <= L.coef.extent2(); ++p) out.coef(k, p) = S * L.coef(k, p);
  }
  return out;
}

DecayTermList ADD_LD(const DecayTermList& L1, const DecayTermList& L2) {
  const int columns = std::max(Columns(L1), Columns(L2));
  const int end = RunParameters.DistinctDecayConstantCount + 1;
  DecayTermList out = EmptyList(L1.termCount + L2.termCount, columns);
  int a = 1, b = 1, n = 0;
  for (;;) {
    const int ka = a <= L1.termCount ? L1.rateIndex(a) : end;
    const int kb = b <= L2.termCount ? L2.rateIndex(b) : end;
    const int key = std::min(ka, kb);
    if (key >= end) break;
    ++n;
    out.rateIndex(n) = key;
    if (ka == kb) {
      out.topPower(n) = std::max(L1.topPower(a), L2.topPower(b));
      for (int p = 1; p <= L1.coef.extent2(); ++p) out.coef(n, p) += L1.coef(a, p);
      for (int p = 1; p <= L2.coef.extent2(); ++p) out.coef(n, p) += L2.coef(b, p);
      ++a;
      ++b;
    } else if (ka < kb) {
      out.topPower(n) = L1.topPower(a);
      for (int p = 1; p <= L1.coef.extent2(); ++p) out.coef(n, p) = L1.coef(a, p);
      ++a;
    } else {
      out.topPower(n) = L2.topPower(b);
      for (int p = 1; p <= L2.coef.extent2(); ++p) out.coef(n, p) = L2.coef(b, p);
      ++b;
    }
  }
  // Trim to the terms appended.
  DecayTermList trimmed = EmptyList(n, columns);
  for (int k = 1; k <= n; ++k) {
    trimmed.rateIndex(k) = out.rateIndex(k);
    trimmed.topPower(k) = out.topPower(k);
    for (int p = 1; p <= columns; ++p) trimmed.coef(k, p) = out.coef(k, p);
  }
  return trimmed;
}

void LAPLACE(double X, int ISO, DecayTermList& L) {
  const int kappa = DecayConstantIndex(ISO);
  const double nu = DistinctDecayConstants(kappa);
  int pos = 0;
  for (int k = 1; k <= L.termCount; ++k)
    if (L.rateIndex(k) == kappa) pos = k;

  // The own term gains a power; the columns suffice by the group counts,
  // but a wider table is made rather than ever writing past it.
  int columns = Columns(L);
  if (pos != 0 && L.topPower(pos) + 1 > columns) columns = L.topPower(pos) + 1;
  const int terms = L.termCount + (pos == 0 ? 1 : 0);
  DecayTermList out = EmptyList(terms, columns);

  // Other terms: partial fractions of g / ((s + mu)^p (s + nu)).
  double x = X;
  int n = 0;
  bool inserted = pos != 0;
  auto putOwn = [&](int target) {
    out.rateIndex(target) = kappa;
    if (pos == 0) {
      out.topPower(target) = 1;
    } else {
      out.topPower(target) = L.topPower(pos) + 1;
      for (int q = 1; q <= L.topPower(pos); ++q) out.coef(target, q + 1) = L.coef(pos, q);
    }
  };
  int ownSlot = 0;
  for (int k = 1; k <= L.termCount; ++k) {
    if (!inserted && L.rateIndex(k) > kappa) {
      ownSlot = ++n;
      inserted = true;
    }
    if (k == pos) {
      ownSlot = ++n;
      continue;
    }
    ++n;
    out.rateIndex(n) = L.rateIndex(k);
    out.topPower(n) = L.topPower(k);
    const double delta = DistinctDecayConstants(L.rateIndex(k)) - nu;
    for (int p = 1; p <= L.topPower(k); ++p) {
      const double g = L.coef(k, p);
      if (g == 0.0) continue;
      x += g / std::pow(delta, p);
      for (int q = 1; q <= p; ++q) out.coef(n, q) -= g / std::pow(delta, p - q + 1);
    }
  }
  if (!inserted) ownSlot = ++n;
  putOwn(ownSlot);
  out.coef(ownSlot, 1) = x;
  L = std::move(out);
}

void ISOGRAPH() {
  const int ni = RunParameters.IsotopeCount;
  const int nr = RunParameters.NuclearReactionCount;
  if (ni < 1) return;
  std::vector<char> isotopeClosed(static_cast<std::size_t>(ni) + 1, 0);
  std::vector<char> reactionClosed(static_cast<std::size_t>(nr) + 1, 0);
  std::vector<char> passed(static_cast<std::size_t>(ni) + 1, 0);
  bool walking = false;
  auto circular = [] { ErrorText = "ISOTOPE ERROR: CIRCULAR DEFINITION DETECTED"; };

  // Hands on the first open daughter reaction of v; false when none.
  auto handOn = [&](int& v) {
    for (const DecayLink& link : DaughterLists(v)) {
      if (reactionClosed[static_cast<std::size_t>(link.Reaction)]) continue;
      const int d = link.Isotope;
      IsotopeDecayTerms(d) = ADD_LD(IsotopeDecayTerms(d), SM_LD(PartialDecayConstants(link.Reaction), IsotopeDecayTerms(v)));
      reactionClosed[static_cast<std::size_t>(link.Reaction)] = 1;
      v = d;
      return true;
    }
    return false;
  };

  // Every step either closes something or moves along an acyclic path;
  // the bound only guards against a walk that could never end.
  const long limit = 16L * (static_cast<long>(ni) + nr + 1) * (static_cast<long>(ni) + nr + 1);
  long steps = 0;
  int v = 1;
  for (;;) {
    if (++steps > limit) { circular(); return; }
    // Upward walk.
    if (!walking) {
      walking = true;
      std::fill(passed.begin(), passed.end(), 0);
    }
    if (passed[static_cast<std::size_t>(v)]) { circular(); return; }
    passed[static_cast<std::size_t>(v)] = 1;
    bool up = false;
    for (const DecayLink& link : MotherLists(v)) {
      if (reactionClosed[static_cast<std::size_t>(link.Reaction)]) continue;
      v = link.Isotope;
      up = true;
      break;
    }
    if (up) continue;

    // Close v.
    walking = false;
    if (!isotopeClosed[static_cast<std::size_t>(v)]) {
      const double lambda = IsotopeDecayConstants(v);
      const double x = lambda > 0.0 ? InitialActivities(v) / lambda : 0.0;
      LAPLACE(x, v, IsotopeDecayTerms(v));
      isotopeClosed[static_cast<std::size_t>(v)] = 1;
    }
    // Hand on, backing up along first mothers while nothing is left to hand on.
    bool moved = handOn(v);
    while (!moved && !MotherLists(v).empty()) {
      if (++steps > limit) { circular(); return; }
      v = MotherLists(v).front().Isotope;
      moved = handOn(v);
    }
    if (moved) continue;
    // Next start: the open isotope with the lowest index.
    int next = 0;
    for (int i = 1; i <= ni; ++i)
      if (!isotopeClosed[static_cast<std::size_t>(i)]) { next = i; break; }
    if (next == 0) return;
    v = next;
  }
}

void ISORATIO(double T, Array1<double>& R) {
  const int ni = std::max(RunParameters.IsotopeCount, 0);
  if (!R.allocated() || R.lbound() != 1 || R.size() != ni) R.allocate(1, ni);
  const int nd = RunParameters.DistinctDecayConstantCount;
  // One exponential per distinct decay constant; a per-thread buffer, so
  // the right-hand side does not allocate on every call.
  thread_local std::vector<double> E;
  E.assign(static_cast<std::size_t>(nd) + 1, 0.0);
  for (int m = 1; m <= nd; ++m) E[static_cast<std::size_t>(m)] = std::exp(-DistinctDecayConstants(m) * T);
  for (int i = 1; i <= ni; ++i) {
    double a = 0.0, b = 0.0;
    if (IsotopeDecayTerms.allocated()) {
      const DecayTermList& L = IsotopeDecayTerms(i);
      for (int k = 1; k <= L.termCount; ++k) {
        double e = E[static_cast<std::size_t>(L.rateIndex(k))];
        for (int p = 1; p <= L.topPower(k); ++p) {
          a += L.coef(k, p) * e;
          if (p == 1) b += L.coef(k, 1);
          e = e * T / p;
        }
      }
    }
    R(i) = b > 0.0 ? a / b : 0.0;
  }
}

std::array<double, 4> IsotopeDoseRatesAt(double T) {
  std::array<double, 4> dose{0.0, 0.0, 0.0, 0.0};
  if (!RunParameters.IsotopesPresent || !IsotopeDoseRates.allocated()) return dose;
  thread_local Array1<double> ratio;
  ISORATIO(T, ratio);
  for (int t = 1; t <= 4; ++t)
    for (int i = 1; i <= RunParameters.IsotopeCount; ++i)
      dose[static_cast<std::size_t>(t - 1)] += IsotopeDoseRates(t, i) * ratio(i);
  return dose;
}

}  // namespace solvarion
