// The mass-action terms and the heat-producing reactions of the translated
// system as flat 0-based arrays for the inner loops of F and JAC. Every index
// is checked once, when the table is built, so the loops index without checks.
#pragma once
#include <cstddef>
#include <vector>

namespace solvarion {

struct TermTable {
  int unknowns = 0;   // NEQ the indices were checked against
  int reactions = 0;  // entries of RateConstants the terms may name
  // One entry per term of ReactionTerms, in its order: the term adds
  // coefficient * k(reaction) * y(first) * y(second) to dy(species)/dt.
  std::vector<int> species;
  std::vector<double> coefficient;  // the integer coefficient, exactly
  std::vector<int> reaction;
  std::vector<int> first;
  std::vector<int> second;  // -1: first order
  // `second` with the first-order terms pointing at slot `unknowns`, which
  // holds 1.0 in F's copy of Y (the same product without a branch).
  std::vector<int> secondSlot;
  // The terms of each unknown s, in their order: rowTerm[rowStart[s]] up to
  // rowTerm[rowStart[s + 1] - 1] (rowStart has unknowns + 1 entries).
  std::vector<int> rowStart, rowTerm;
  // The reactions with a nonzero heat Q, ascending, with their reactants
  // (second -1: first order) and heats.
  std::vector<int> heatReaction, heatFirst, heatSecond;
  std::vector<double> heat;
  // Different for every table built (users keep what they derive from it).
  unsigned long version = 0;

  std::size_t size() const { return species.size(); }
};

// The reactions (ReactionLineCount) and rate terms (ReactionTermCount) of the
// translated case, never more than their arrays hold.
int TranslatedReactionCount();
int TranslatedTermCount();

// Builds the table from ReactionTerms (ReactionTermCount entries),
// ReactantTable and ReactionHeats (ReactionLineCount reactions) for NEQ
// unknowns. An index outside its range (a term's species or reactants outside
// 1..NEQ, its reaction outside 1..reactions) throws std::out_of_range naming
// the term.
TermTable BuildTermTable(int NEQ);

// The table of the current run for NEQ unknowns, built on the first call of a
// run (after CLEANUP, or when the translation or NEQ changed).
const TermTable& CurrentTermTable(int NEQ);

// CLEANUP helper: forgets the table of the last run.
void ReleaseTermTable();

}  // namespace solvarion
