// Which entries of one sequence stand unchanged in another (lines of two
// texts, characters of two lines): the pairs of a common subsequence, found
// in steps that stay fast on texts of 100,000 lines (Qt-free).
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace solvarion {

// Pairs (i, j) of equal entries, 0-based, increasing in both i and j.
using MatchPairs = std::vector<std::pair<int, int>>;

// The longest common subsequence of A[aFrom, aTo) and B[bFrom, bTo) by
// EQUAL(i, j): their common start and end, then a table over the rest when
// it has at most LIMIT cells (a larger rest is left unmatched). The pairs
// are appended to OUT in order.
template <class Equal>
void MatchShort(int aFrom, int aTo, int bFrom, int bTo, Equal equal, std::size_t limit, MatchPairs& out) {
  MatchPairs tail;
  while (aFrom < aTo && bFrom < bTo && equal(aFrom, bFrom)) out.emplace_back(aFrom++, bFrom++);
  while (aFrom < aTo && bFrom < bTo && equal(aTo - 1, bTo - 1)) tail.emplace_back(--aTo, --bTo);
  const std::size_t n = static_cast<std::size_t>(aTo - aFrom), m = static_cast<std::size_t>(bTo - bFrom);
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= limit) {
    // Lengths of the common subsequences of the suffixes, then a walk from
    // the start that takes each pair as early as the lengths allow.
    std::vector<unsigned> len((n + 1) * (m + 1), 0);
    const auto at = [m](std::size_t i, std::size_t j) { return i * (m + 1) + j; };
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        len[at(i, j)] = equal(aFrom + static_cast<int>(i), bFrom + static_cast<int>(j))
                            ? len[at(i + 1, j + 1)] + 1
                            : std::max(len[at(i + 1, j)], len[at(i, j + 1)]);
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
      if (equal(aFrom + static_cast<int>(i), bFrom + static_cast<int>(j)) && len[at(i, j)] == len[at(i + 1, j + 1)] + 1) {
        out.emplace_back(aFrom + static_cast<int>(i), bFrom + static_cast<int>(j));
        ++i;
        ++j;
      } else if (len[at(i + 1, j)] >= len[at(i, j + 1)]) {
        ++i;
      } else {
        ++j;
      }
    }
  }
  out.insert(out.end(), tail.rbegin(), tail.rend());
}

// The common lines of A and B (whole ranges), compared as texts: the common
// start and end; then the lines that stand once in each, in their longest
// common order, as anchors, and the same again between the anchors; a
// stretch without such lines is matched line by line when small.
MatchPairs MatchLines(const std::vector<std::string>& a, const std::vector<std::string>& b);
// The same within A[aFrom, aTo) and B[bFrom, bTo), appended to OUT in order.
void MatchLines(const std::vector<std::string>& a, const std::vector<std::string>& b, int aFrom, int aTo, int bFrom,
                int bTo, MatchPairs& out);

}  // namespace solvarion
