// Rows of integers for the exact balance decisions (balance_exact.cpp,
// balance_basis.cpp, balance_kernel.cpp): each row a primitive integer
// vector, sorted by column, zeros left out.
#pragma once
#include <gmpxx.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace solvarion::exact_rows {

using Entry = std::pair<int, mpz_class>;  // column (0: right-hand side), value
using Row = std::vector<Entry>;           // sorted by column, zeros left out

inline mpz_class Big(long long v) {
  static_assert(sizeof(long) == sizeof(long long));
  return mpz_class(static_cast<long>(v));
}

// Divides ROW by the greatest common divisor of its entries.
inline void Primitive(Row& row) {
  mpz_class g = 0;
  for (const auto& [c, v] : row) {
    mpz_gcd(g.get_mpz_t(), g.get_mpz_t(), v.get_mpz_t());
    if (g == 1) return;
  }
  if (g > 1)
    for (auto& [c, v] : row) mpz_divexact(v.get_mpz_t(), v.get_mpz_t(), g.get_mpz_t());
}

// By column 1..K, HOLDERS: the rows holding an entry there (rows that gain
// one later are added by the caller), COUNT: how many of them are COUNTED
// (all when not given): the index of a sparse elimination.
inline void IndexColumns(const std::vector<Row>& rows, int k, const std::vector<char>* counted,
                         std::vector<std::vector<int>>& holders, std::vector<int>& count) {
  holders.assign(static_cast<std::size_t>(k) + 1, {});
  count.assign(static_cast<std::size_t>(k) + 1, 0);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (const auto& [c, v] : rows[r])
      if (c > 0) {
        holders[static_cast<std::size_t>(c)].push_back(static_cast<int>(r));
        if (!counted || (*counted)[r]) ++count[static_cast<std::size_t>(c)];
      }
}

// Of the columns 1..K that OPEN admits, the one the fewest rows hold by
// COUNT (at least one; the first of equals), and its holders sorted, each
// once; 0 when there is none.
template <typename Open>
int FewestHeld(int k, const std::vector<int>& count, Open open, std::vector<std::vector<int>>& holders) {
  int q = 0;
  for (int c = 1; c <= k; ++c)
    if (open(c) && count[static_cast<std::size_t>(c)] > 0 &&
        (q == 0 || count[static_cast<std::size_t>(c)] < count[static_cast<std::size_t>(q)]))
      q = c;
  if (q == 0) return 0;
  auto& held = holders[static_cast<std::size_t>(q)];
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  return q;
}

inline const mpz_class* Find(const Row& row, int column) {
  const auto it = std::lower_bound(row.begin(), row.end(), column, [](const Entry& e, int c) { return e.first < c; });
  return it != row.end() && it->first == column ? &it->second : nullptr;
}

// ROW := a ROW - t PIVOT, made primitive (a > 0: the same real row up to a
// positive factor after the elimination of the pivot column).
inline void Eliminate(Row& row, const mpz_class& a, const mpz_class& t, const Row& pivot, Row& scratch,
               std::vector<int>* added) {
  scratch.clear();
  auto x = row.begin();
  auto y = pivot.begin();
  mpz_class v;
  while (x != row.end() || y != pivot.end()) {
    if (y == pivot.end() || (x != row.end() && x->first < y->first)) {
      scratch.emplace_back(x->first, a * x->second);
      ++x;
    } else if (x == row.end() || y->first < x->first) {
      v = -t * y->second;
      scratch.emplace_back(y->first, v);
      if (added) added->push_back(y->first);
      ++y;
    } else {
      v = a * x->second - t * y->second;
      if (v != 0) scratch.emplace_back(x->first, v);
      ++x;
      ++y;
    }
  }
  row.swap(scratch);
  Primitive(row);
}

// Forward elimination of ROWS (unknowns 1..K, column 0 a constant): each
// step takes the unknown held by the fewest rows left, in the shortest of
// them, and eliminates it from the other rows left (little fill-in on sparse
// rows). ORDER receives (row, unknown) of each step: the row of a step holds
// its unknown and only unknowns of later steps or of none; the rows of no
// step are left without any unknown of a step. False when the run asked to
// stop, or when the rows came to hold more than LIMIT entries (0: no limit).
bool Reduce(int k, std::vector<Row>& rows, std::vector<std::pair<int, int>>& order, long limit = 0);

// Solves the equations ROWS (sum of a(c) x(c) over unknowns c = 1..K equal
// to the entry at 0) exactly into X (1..K). Where the equations are singular
// (a basis the rounding led astray), an unknown no equation left determines
// keeps its value from X as handed in and the equations left over are not
// met: the caller's exact check judges the result. False when the run asked
// to stop.
bool Solve(int k, std::vector<Row> rows, std::vector<mpq_class>& x);

}  // namespace solvarion::exact_rows
