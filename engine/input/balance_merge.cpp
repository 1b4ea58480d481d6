// The balance of a large system settled exactly by merging species: a
// reaction of two species (its weighted sum a w(x) + b w(y) = 0) ties w(y) to
// w(x) by a positive ratio, or proves the system unbalanced when a and b have
// one sign. Species tied together are one class; every reaction is read in
// the classes' weights again when a class it names is absorbed. A reaction
// whose entries all cancel is met by any weights, one whose entries left all
// have one sign (a single one too) by none. Each class is absorbed into a
// larger one, so a species moves O(log n) times: near-linear in the system.
#include <algorithm>
#include <numeric>
#include <optional>

#include "engine/input/balance_proof.h"

namespace solvarion {

namespace {

using Rows = std::vector<std::vector<std::pair<int, int>>>;

// Ratios beyond this stop the merging (no verdict rather than an overflow).
constexpr long long Largest = 1LL << 40;

// A positive or negative ratio p / q, q > 0, in lowest terms.
struct Ratio {
  long long p = 0, q = 1;
};

std::optional<Ratio> Made(__int128 p, __int128 q) {
  if (q < 0) {
    p = -p;
    q = -q;
  }
  if (q == 0) return std::nullopt;
  __int128 a = p < 0 ? -p : p, b = q;
  while (b != 0) {
    const __int128 t = a % b;
    a = b;
    b = t;
  }
  if (a > 1) {
    p /= a;
    q /= a;
  }
  if (p > Largest || p < -Largest || q > Largest) return std::nullopt;
  return Ratio{static_cast<long long>(p), static_cast<long long>(q)};
}

std::optional<Ratio> Times(const Ratio& a, const Ratio& b) {
  return Made(static_cast<__int128>(a.p) * b.p, static_cast<__int128>(a.q) * b.q);
}
std::optional<Ratio> Plus(const Ratio& a, const Ratio& b) {
  return Made(static_cast<__int128>(a.p) * b.q + static_cast<__int128>(b.p) * a.q, static_cast<__int128>(a.q) * b.q);
}

class Classes {
 public:
  explicit Classes(int n) : of_(static_cast<std::size_t>(n) + 1), rows_(of_.size()), members_(of_.size()) {
    for (int c = 0; c <= n; ++c) {
      of_[static_cast<std::size_t>(c)] = {c, Ratio{1, 1}};
      members_[static_cast<std::size_t>(c)] = {c};
    }
  }
  // w(c) = ratio x w(class of c).
  std::pair<int, Ratio> find(int c) const { return of_[static_cast<std::size_t>(c)]; }
  std::vector<int>& rows(int root) { return rows_[static_cast<std::size_t>(root)]; }
  std::size_t count() const { return of_.size(); }
  // What absorbing the class costs: its species and its reactions.
  std::size_t size(int root) const {
    return members_[static_cast<std::size_t>(root)].size() + rows_[static_cast<std::size_t>(root)].size();
  }
  // Class FROM absorbed into class INTO with w(from) = r x w(into). False:
  // a ratio grew too large.
  bool absorb(int from, int into, const Ratio& r) {
    for (int c : members_[static_cast<std::size_t>(from)]) {
      auto& [root, ratio] = of_[static_cast<std::size_t>(c)];
      const std::optional<Ratio> moved = Times(ratio, r);
      if (!moved) return false;
      root = into;
      ratio = *moved;
    }
    auto& to = members_[static_cast<std::size_t>(into)];
    auto& away = members_[static_cast<std::size_t>(from)];
    to.insert(to.end(), away.begin(), away.end());
    std::vector<int>().swap(away);
    auto& heldTo = rows_[static_cast<std::size_t>(into)];
    auto& heldAway = rows_[static_cast<std::size_t>(from)];
    heldTo.insert(heldTo.end(), heldAway.begin(), heldAway.end());
    std::vector<int>().swap(heldAway);
    return true;
  }

 private:
  std::vector<std::pair<int, Ratio>> of_;
  std::vector<std::vector<int>> rows_;     // by class: the reactions that may name it
  std::vector<std::vector<int>> members_;  // by class: its species
};

// ROW in the weights of the classes, one term per class, zero terms left
// out; false when a ratio grew too large.
bool ReadInClasses(const Classes& classes, const std::vector<std::pair<int, int>>& row,
                   std::vector<std::pair<int, Ratio>>& terms) {
  terms.clear();
  for (const auto& [c, a] : row) {
    const auto [root, ratio] = classes.find(c);
    const std::optional<Ratio> t = Times(Ratio{a, 1}, ratio);
    if (!t) return false;
    terms.emplace_back(root, *t);
  }
  std::sort(terms.begin(), terms.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::size_t kept = 0;
  for (std::size_t k = 0; k < terms.size(); ++k) {
    if (kept > 0 && terms[kept - 1].first == terms[k].first) {
      const std::optional<Ratio> sum = Plus(terms[kept - 1].second, terms[k].second);
      if (!sum) return false;
      terms[kept - 1].second = *sum;
    } else {
      terms[kept++] = terms[k];
    }
    if (terms[kept - 1].second.p == 0) --kept;
  }
  terms.resize(kept);
  return true;
}

// The reactions not met, over the classes they name (renumbered from 1),
// each multiplied by the common denominator of its terms; nothing when a
// coefficient does not fit.
void LeftOver(const Classes& classes, const Rows& rows, const std::vector<char>& met, MergedSystem& left) {
  std::vector<int> number(rows.empty() ? 0 : classes.count(), 0);
  std::vector<std::pair<int, Ratio>> terms;
  constexpr __int128 Fits = static_cast<__int128>(1) << 62;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (met[i]) continue;
    if (!ReadInClasses(classes, rows[i], terms)) {
      left = MergedSystem{};
      return;
    }
    __int128 common = 1;
    for (const auto& [root, t] : terms) {
      common = common / std::gcd(static_cast<long long>(common % t.q), t.q) * t.q;
      if (common > Fits) {
        left = MergedSystem{};
        return;
      }
    }
    std::vector<std::pair<int, long long>> row;
    for (const auto& [root, t] : terms) {
      const __int128 v = static_cast<__int128>(t.p) * (common / t.q);
      if (v > Fits || v < -Fits) {
        left = MergedSystem{};
        return;
      }
      int& k = number[static_cast<std::size_t>(root)];
      if (k == 0) k = ++left.n;
      row.emplace_back(k, static_cast<long long>(v));
    }
    left.rows.push_back(std::move(row));
  }
}

}  // namespace

int BalanceByMerging(int n, const Rows& rows, MergedSystem* left) {
  if (left) *left = MergedSystem{};
  if (n <= 0) return BalanceUndecided;
  Classes classes(n);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const auto& [c, a] : rows[i]) {
      if (c < 1 || c > n) return BalanceUndecided;
      classes.rows(c).push_back(static_cast<int>(i));
    }
  std::vector<char> met(rows.size(), 0), queued(rows.size(), 1);
  std::vector<int> work(rows.size());
  std::iota(work.begin(), work.end(), 0);
  std::reverse(work.begin(), work.end());
  std::vector<std::pair<int, Ratio>> terms;
  while (!work.empty()) {
    const int i = work.back();
    work.pop_back();
    queued[static_cast<std::size_t>(i)] = 0;
    if (met[static_cast<std::size_t>(i)]) continue;
    if (!ReadInClasses(classes, rows[static_cast<std::size_t>(i)], terms)) return BalanceUndecided;
    if (terms.empty()) {
      met[static_cast<std::size_t>(i)] = 1;
      continue;
    }
    const bool positive = std::all_of(terms.begin(), terms.end(), [](const auto& t) { return t.second.p > 0; });
    const bool negative = std::all_of(terms.begin(), terms.end(), [](const auto& t) { return t.second.p < 0; });
    if (positive || negative) return BalanceUnbalanced;
    if (terms.size() > 2) continue;  // read again when a class it names is absorbed
    // a w(x) + b w(y) = 0: the smaller class goes into the larger one.
    auto [x, a] = terms[0];
    auto [y, b] = terms[1];
    if (classes.size(y) > classes.size(x)) {
      std::swap(x, y);
      std::swap(a, b);
    }
    const std::optional<Ratio> r = Made(-static_cast<__int128>(a.p) * b.q, static_cast<__int128>(a.q) * b.p);
    if (!r) return BalanceUndecided;
    met[static_cast<std::size_t>(i)] = 1;
    // Only the reactions naming the absorbed class read otherwise now.
    for (int k : classes.rows(y))
      if (!met[static_cast<std::size_t>(k)] && !queued[static_cast<std::size_t>(k)]) {
        queued[static_cast<std::size_t>(k)] = 1;
        work.push_back(k);
      }
    if (!classes.absorb(y, x, *r)) return BalanceUndecided;
  }
  if (std::all_of(met.begin(), met.end(), [](char m) { return m != 0; })) return BalanceBalanced;
  if (left) LeftOver(classes, rows, met, *left);
  return BalanceUndecided;
}

}  // namespace solvarion
