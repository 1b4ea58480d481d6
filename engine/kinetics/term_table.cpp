// Building and caching the flat term table of the rate equations.
#include "engine/kinetics/term_table.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "engine/base/common.h"
#include "engine/input/translation.h"

namespace solvarion {

namespace {

// Ends a build by throwing, so no partly filled table is returned; item and value are reported in
// the 1-based numbering of the source arrays.
[[noreturn]] void BadIndex(const char* what, int item, const char* field, long value, long lo, long hi) {
  std::ostringstream os;
  os << what << " " << item << ": " << field << " " << value << " outside " << lo << ".." << hi;
  throw std::out_of_range(os.str());
}

// What the cached table was built from: rebuilt when any of it changes.
struct Source {
  int unknowns = -1;
  int terms = 0, reactions = 0;
  // Only the addresses of the three arrays are compared, not their contents: values edited in
  // place leave the cached table in use until ReleaseTermTable is called.
  const ReactionTerm* termData = nullptr;
  const int* reactantData = nullptr;
  const double* heatData = nullptr;

  bool operator==(const Source&) const = default;
};

Source SourceNow(int NEQ) {
  return {NEQ,
          TranslatedTermCount(),
          TranslatedReactionCount(),
          ReactionTerms.allocated() ? ReactionTerms.data() : nullptr,
          ReactantTable.allocated() ? ReactantTable.data() : nullptr,
          ReactionHeats.allocated() ? ReactionHeats.data() : nullptr};
}

// Raised before each build and not reset by ReleaseTermTable, so a table built after a release
// still gets a new version; the first one gets 1, leaving 0 to a default-constructed table.
unsigned long builds = 0;

struct Cache {
  bool built = false;
  Source source;
  TermTable table;
};
Cache cache;

}  // namespace

int TranslatedReactionCount() {
  return std::min(RunParameters.ReactionLineCount, RateLaws.allocated() ? RateLaws.size() : 0);
}

int TranslatedTermCount() {
  return std::min(RunParameters.ReactionTermCount, ReactionTerms.allocated() ? ReactionTerms.size() : 0);
}

TermTable BuildTermTable(int NEQ) {
  TermTable t;
  t.version = ++builds;
  t.unknowns = NEQ;
  t.reactions = TranslatedReactionCount();
  const int terms = TranslatedTermCount();
  t.species.reserve(static_cast<std::size_t>(terms));
  t.coefficient.reserve(static_cast<std::size_t>(terms));
  t.reaction.reserve(static_cast<std::size_t>(terms));
  t.first.reserve(static_cast<std::size_t>(terms));
  t.second.reserve(static_cast<std::size_t>(terms));
  t.secondSlot.reserve(static_cast<std::size_t>(terms));
  for (int k = 1; k <= terms; ++k) {
    const ReactionTerm& e = ReactionTerms(k);
    if (e.Species < 1 || e.Species > NEQ) BadIndex("Rate term", k, "species", e.Species, 1, NEQ);
    if (e.Reaction < 1 || e.Reaction > t.reactions) BadIndex("Rate term", k, "reaction", e.Reaction, 1, t.reactions);
    if (e.Reactant1 < 1 || e.Reactant1 > NEQ) BadIndex("Rate term", k, "first reactant", e.Reactant1, 1, NEQ);
    // Zero or less means no second reactant, so only the upper bound is checked here.
    if (e.Reactant2 > NEQ) BadIndex("Rate term", k, "second reactant", e.Reactant2, 0, NEQ);
    t.species.push_back(e.Species - 1);
    t.coefficient.push_back(static_cast<double>(e.Coefficient));
    t.reaction.push_back(e.Reaction - 1);
    t.first.push_back(e.Reactant1 - 1);
    t.second.push_back(e.Reactant2 > 0 ? e.Reactant2 - 1 : -1);
    // With NEQ = 5 a first-order term gets slot 5, one past the last unknown (0..4), so the vector
    // it indexes needs NEQ + 1 entries.
    t.secondSlot.push_back(e.Reactant2 > 0 ? e.Reactant2 - 1 : NEQ);
  }
  // Counting sort by unknown keeps each unknown's terms in their order.
  t.rowStart.assign(static_cast<std::size_t>(NEQ) + 1, 0);
  // Counts go one place up so that the running sum turns them into starts: species {1, 0, 1} with
  // NEQ = 2 count as {0, 1, 2}, sum to {0, 1, 3} and give rowTerm {1, 0, 2}.
  for (int s : t.species) ++t.rowStart[static_cast<std::size_t>(s) + 1];
  for (std::size_t k = 1; k < t.rowStart.size(); ++k) t.rowStart[k] += t.rowStart[k - 1];
  t.rowTerm.resize(t.species.size());
  {
    // A copy of the starts serves as write positions, since advancing rowStart itself would
    // destroy the row limits.
    std::vector<int> next(t.rowStart.begin(), t.rowStart.end() - 1);
    for (std::size_t k = 0; k < t.species.size(); ++k)
      t.rowTerm[static_cast<std::size_t>(next[static_cast<std::size_t>(t.species[k])]++)] = static_cast<int>(k);
  }
  if (ReactionHeats.allocated()) {
    for (int r = 1; r <= t.reactions; ++r) {
      const double q = ReactionHeats(r);
      // Skipped before its reactants are read, so a reaction without heat is not index-checked
      // here.
      if (q == 0.0) continue;
      const int a = ReactantTable(1, r), b = ReactantTable(2, r);
      if (a < 1 || a > NEQ) BadIndex("Reaction", r, "first reactant", a, 1, NEQ);
      if (b > NEQ) BadIndex("Reaction", r, "second reactant", b, 0, NEQ);
      t.heatReaction.push_back(r - 1);
      t.heatFirst.push_back(a - 1);
      t.heatSecond.push_back(b > 0 ? b - 1 : -1);
      t.heat.push_back(q);
    }
  }
  return t;
}

const TermTable& CurrentTermTable(int NEQ) {
  const Source now = SourceNow(NEQ);
  if (!cache.built || !(cache.source == now)) {
    // Cleared first because BuildTermTable may throw; the next call then builds again instead of
    // returning a table that does not match its source.
    cache.built = false;
    cache.table = BuildTermTable(NEQ);
    cache.source = now;
    cache.built = true;
  }
  // The reference stays bound to the cache, whose contents change with the next rebuild or
  // release.
  return cache.table;
}

void ReleaseTermTable() { cache = Cache{}; }

}  // namespace solvarion
