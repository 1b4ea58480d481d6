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
#include <utility>
#include <vector>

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
  // A whole number (the usual ratio of a chain of reactions) is in lowest
  // terms already: no division of 128-bit numbers.
  if (q == 1) {
    if (p > Largest || p < -Largest) return std::nullopt;
    return Ratio{static_cast<long long>(p), 1};
  }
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

// The classes of species, each with its species and the reactions that may
// name it as lists linked through flat arrays: absorbing a class splices
// its lists onto the other's (in the same order a list of its own would
// have them), and no class holds a list of its own.
class Classes {
 public:
  Classes(int n, const Rows& rows)
      : of_(static_cast<std::size_t>(n) + 1),
        nextMember_(of_.size(), -1),
        lastMember_(of_.size()),
        members_(of_.size(), 1),
        firstRow_(of_.size(), -1),
        lastRow_(of_.size(), -1),
        rowCount_(of_.size(), 0) {
    for (int c = 0; c <= n; ++c) {
      of_[static_cast<std::size_t>(c)] = {c, Ratio{1, 1}};
      lastMember_[static_cast<std::size_t>(c)] = c;
    }
    std::size_t entries = 0;
    for (const auto& row : rows) entries += row.size();
    rowOf_.reserve(entries);
    nextRow_.reserve(entries);
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const auto& [c, a] : rows[i]) {
        if (c < 1 || c > n) return;  // the caller refuses such a system before using the classes
        const int node = static_cast<int>(rowOf_.size());
        rowOf_.push_back(static_cast<int>(i));
        nextRow_.push_back(-1);
        Append(firstRow_, lastRow_, nextRow_, c, node, node);
        ++rowCount_[static_cast<std::size_t>(c)];
      }
  }
  // w(c) = ratio x w(class of c).
  std::pair<int, Ratio> find(int c) const { return of_[static_cast<std::size_t>(c)]; }
  // Calls F(reaction) for every reaction that may name class ROOT.
  template <typename F>
  void eachRow(int root, F f) const {
    for (int k = firstRow_[static_cast<std::size_t>(root)]; k >= 0; k = nextRow_[static_cast<std::size_t>(k)])
      f(rowOf_[static_cast<std::size_t>(k)]);
  }
  std::size_t count() const { return of_.size(); }
  // What absorbing the class costs: its species and its reactions.
  std::size_t size(int root) const {
    return members_[static_cast<std::size_t>(root)] + rowCount_[static_cast<std::size_t>(root)];
  }
  // Class FROM absorbed into class INTO with w(from) = r x w(into). False:
  // a ratio grew too large.
  bool absorb(int from, int into, const Ratio& r) {
    for (int c = from; c >= 0; c = nextMember_[static_cast<std::size_t>(c)]) {
      auto& [root, ratio] = of_[static_cast<std::size_t>(c)];
      const std::optional<Ratio> moved = Times(ratio, r);
      if (!moved) return false;
      root = into;
      ratio = *moved;
    }
    // The species of FROM (headed by FROM itself) after those of INTO.
    nextMember_[static_cast<std::size_t>(lastMember_[static_cast<std::size_t>(into)])] = from;
    lastMember_[static_cast<std::size_t>(into)] = lastMember_[static_cast<std::size_t>(from)];
    members_[static_cast<std::size_t>(into)] += members_[static_cast<std::size_t>(from)];
    members_[static_cast<std::size_t>(from)] = 0;
    const int first = firstRow_[static_cast<std::size_t>(from)];
    if (first >= 0) Append(firstRow_, lastRow_, nextRow_, into, first, lastRow_[static_cast<std::size_t>(from)]);
    firstRow_[static_cast<std::size_t>(from)] = lastRow_[static_cast<std::size_t>(from)] = -1;
    rowCount_[static_cast<std::size_t>(into)] += rowCount_[static_cast<std::size_t>(from)];
    rowCount_[static_cast<std::size_t>(from)] = 0;
    return true;
  }

 private:
  // The chain FIRST..LAST (linked through NEXT) put at the end of class C's.
  static void Append(std::vector<int>& heads, std::vector<int>& tails, std::vector<int>& next, int c, int first,
                     int last) {
    auto& head = heads[static_cast<std::size_t>(c)];
    auto& tail = tails[static_cast<std::size_t>(c)];
    if (head < 0) head = first;
    else next[static_cast<std::size_t>(tail)] = first;
    tail = last;
  }

  std::vector<std::pair<int, Ratio>> of_;
  std::vector<int> nextMember_;  // by species: the next species of its class, -1 after the last
  std::vector<int> lastMember_;  // by class: its last species
  std::vector<std::size_t> members_;  // by class: how many species
  std::vector<int> firstRow_, lastRow_;  // by class: the first and last node of its reactions
  std::vector<std::size_t> rowCount_;    // by class: how many nodes
  std::vector<int> rowOf_, nextRow_;     // by node: the reaction, the next node of its class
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
  for (const auto& row : rows)
    for (const auto& [c, a] : row)
      if (c < 1 || c > n) return BalanceUndecided;
  Classes classes(n, rows);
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
    classes.eachRow(y, [&](int k) {
      if (!met[static_cast<std::size_t>(k)] && !queued[static_cast<std::size_t>(k)]) {
        queued[static_cast<std::size_t>(k)] = 1;
        work.push_back(k);
      }
    });
    if (!classes.absorb(y, x, *r)) return BalanceUndecided;
  }
  if (std::all_of(met.begin(), met.end(), [](char m) { return m != 0; })) return BalanceBalanced;
  if (left) LeftOver(classes, rows, met, *left);
  return BalanceUndecided;
}

}  // namespace solvarion
