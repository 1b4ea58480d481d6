// Common lines of two texts: the common start and end, lines unique in both
// as anchors in their longest common order, and a table for small rests.
#include "case/line_match.h"

#include <string_view>
#include <unordered_map>

namespace solvarion {

namespace {

// A rest of at most this many cells is matched line by line.
constexpr std::size_t ShortLimit = 1u << 20;

struct Range {
  int aFrom, aTo, bFrom, bTo;
};

// The anchors of a range: lines that stand once in each side, the longest
// run of them in the same order on both sides (patience sorting).
MatchPairs Anchors(const std::vector<std::string>& a, const std::vector<std::string>& b, const Range& r) {
  struct Seen {
    int countA = 0, countB = 0, atA = -1, atB = -1;
  };
  std::unordered_map<std::string_view, Seen> seen;
  seen.reserve(static_cast<std::size_t>(r.aTo - r.aFrom));
  for (int i = r.aFrom; i < r.aTo; ++i) {
    Seen& s = seen[a[static_cast<std::size_t>(i)]];
    ++s.countA;
    s.atA = i;
  }
  for (int j = r.bFrom; j < r.bTo; ++j) {
    const auto it = seen.find(b[static_cast<std::size_t>(j)]);
    if (it == seen.end()) continue;
    ++it->second.countB;
    it->second.atB = j;
  }
  // The candidates in the order of A, each with its place in B.
  MatchPairs candidates;
  for (int i = r.aFrom; i < r.aTo; ++i) {
    const Seen& s = seen[a[static_cast<std::size_t>(i)]];
    if (s.countA == 1 && s.countB == 1) candidates.emplace_back(i, s.atB);
  }
  // The longest increasing run of places in B.
  std::vector<int> tops;               // index into candidates of the top of each pile
  std::vector<int> before(candidates.size(), -1);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const int j = candidates[k].second;
    const auto pile = std::lower_bound(tops.begin(), tops.end(), j,
                                       [&](int top, int v) { return candidates[static_cast<std::size_t>(top)].second < v; });
    if (pile != tops.begin()) before[k] = *(pile - 1);
    if (pile == tops.end()) tops.push_back(static_cast<int>(k));
    else *pile = static_cast<int>(k);
  }
  MatchPairs run;
  for (int k = tops.empty() ? -1 : tops.back(); k >= 0; k = before[static_cast<std::size_t>(k)])
    run.push_back(candidates[static_cast<std::size_t>(k)]);
  std::reverse(run.begin(), run.end());
  return run;
}

}  // namespace

void MatchLines(const std::vector<std::string>& a, const std::vector<std::string>& b, int aFrom, int aTo, int bFrom,
                int bTo, MatchPairs& out) {
  const auto equal = [&](int i, int j) { return a[static_cast<std::size_t>(i)] == b[static_cast<std::size_t>(j)]; };
  MatchPairs found;
  // Ranges still to match, worked off one by one (no recursion: a text of
  // many small moves would nest deeply); the pairs are put in order at the
  // end. The lines looked at are counted: beyond a few passes over both
  // texts a range keeps only its common start and end.
  std::vector<Range> ranges{{aFrom, aTo, bFrom, bTo}};
  std::size_t budget = 16 * (static_cast<std::size_t>(aTo - aFrom) + static_cast<std::size_t>(bTo - bFrom)) + 1024;
  while (!ranges.empty()) {
    Range r = ranges.back();
    ranges.pop_back();
    while (r.aFrom < r.aTo && r.bFrom < r.bTo && equal(r.aFrom, r.bFrom)) found.emplace_back(r.aFrom++, r.bFrom++);
    while (r.aFrom < r.aTo && r.bFrom < r.bTo && equal(r.aTo - 1, r.bTo - 1)) found.emplace_back(--r.aTo, --r.bTo);
    if (r.aFrom >= r.aTo || r.bFrom >= r.bTo) continue;
    const std::size_t size = static_cast<std::size_t>(r.aTo - r.aFrom) + static_cast<std::size_t>(r.bTo - r.bFrom);
    const std::size_t cells = static_cast<std::size_t>(r.aTo - r.aFrom + 1) * static_cast<std::size_t>(r.bTo - r.bFrom + 1);
    if (cells <= ShortLimit) {
      MatchShort(r.aFrom, r.aTo, r.bFrom, r.bTo, equal, ShortLimit, found);
      continue;
    }
    if (size > budget) continue;
    budget -= size;
    const MatchPairs anchors = Anchors(a, b, r);
    if (anchors.empty()) continue;
    int ai = r.aFrom, bj = r.bFrom;
    for (const auto& [i, j] : anchors) {
      ranges.push_back({ai, i, bj, j});
      found.emplace_back(i, j);
      ai = i + 1;
      bj = j + 1;
    }
    ranges.push_back({ai, r.aTo, bj, r.bTo});
  }
  std::sort(found.begin(), found.end());
  out.insert(out.end(), found.begin(), found.end());
}

MatchPairs MatchLines(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  MatchPairs out;
  MatchLines(a, b, 0, static_cast<int>(a.size()), 0, static_cast<int>(b.size()), out);
  return out;
}

}  // namespace solvarion
