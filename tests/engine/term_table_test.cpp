// The flat term table of the rate equations: built from the translated terms,
// every index checked once so that the loops of F and JAC need no checks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/translation.h"
#include "engine/kinetics/term_table.h"
#include "engine/run/initglob.h"

namespace solvarion {
namespace {

// Builds the rate equations' flat term table from translation arrays filled in by hand and checks
// its indices, its heat lists and its renewal. Translated writes the global arrays that
// BuildTermTable and CurrentTermTable read, so it has to run before either of them. Tests bend one
// entry of that small system to reach one range check at a time. Because all this state is global,
// TearDown releases it after each test.
class TermTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ReleaseTranslation();
    ReleaseTermTable();
    INITGLOB();
  }
  // Two reactions A + B = C (Q = 5) and C = A over 3 species.
  static void Translated(const std::vector<ReactionTerm>& terms) {
    INITGLOB();
    RunParameters.ReactionLineCount = 2;
    RateLaws.allocate(2);
    ReactionHeats.allocate(2);
    // Only reaction 1 gets a heat. The first test expects reaction 2 to be absent from the heat
    // lists.
    ReactionHeats(1) = 5.0;
    // Indexed by reactant slot, then reaction, both from 1. C = A has one reactant, so slot (2, 2)
    // is not written.
    ReactantTable.allocate(1, 2, 1, 2);
    ReactantTable(1, 1) = 1;
    ReactantTable(2, 1) = 2;
    ReactantTable(1, 2) = 3;
    ReactionTerms.allocate(static_cast<int>(terms.size()));
    for (std::size_t k = 0; k < terms.size(); ++k) ReactionTerms(static_cast<int>(k) + 1) = terms[k];
    RunParameters.ReactionTermCount = static_cast<int>(terms.size());
  }
};

// Fields are species, coefficient, reaction, first and second reactant, counted from 1; a second
// reactant of 0 means there is none. {3, 1, 1, 1, 2} says that species 3 gains 1 in reaction 1,
// whose reactants are 1 and 2.
const std::vector<ReactionTerm> Good = {
    {1, -1, 1, 1, 2}, {2, -1, 1, 1, 2}, {3, 1, 1, 1, 2}, {3, -1, 2, 3, 0}, {1, 1, 2, 3, 0}};

TEST_F(TermTableTest, HoldsTheTermsZeroBasedWithTheFirstOrderSlot) {
  Translated(Good);
  const TermTable t = BuildTermTable(3);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t.species, (std::vector<int>{0, 1, 2, 2, 0}));
  EXPECT_EQ(t.coefficient, (std::vector<double>{-1, -1, 1, -1, 1}));
  EXPECT_EQ(t.reaction, (std::vector<int>{0, 0, 0, 1, 1}));
  // Each index drops by one, so the fourth term {3, -1, 2, 3, 0} gives species 2, reaction 1,
  // first 2 and second -1. Its secondSlot is 3, one past the three species, so a product over both
  // slots needs no branch for first order.
  EXPECT_EQ(t.first, (std::vector<int>{0, 0, 0, 2, 2}));
  EXPECT_EQ(t.second, (std::vector<int>{1, 1, 1, -1, -1}));
  EXPECT_EQ(t.secondSlot, (std::vector<int>{1, 1, 1, 3, 3}));  // slot NEQ holds 1.0
  EXPECT_EQ(t.heatReaction, std::vector<int>{0});
  EXPECT_EQ(t.heatFirst, std::vector<int>{0});
  EXPECT_EQ(t.heatSecond, std::vector<int>{1});
  EXPECT_EQ(t.heat, std::vector<double>{5.0});
}

TEST_F(TermTableTest, RejectsAnIndexOutsideItsRange) {
  struct Bad {
    ReactionTerm term;
    std::string message;
  };
  // One field is wrong in each case, at or beyond an end of its range. Only the second reactant
  // may be 0.
  const Bad cases[] = {
      {{0, 1, 1, 1, 2}, "Rate term 2: species 0 outside 1..3"},
      {{4, 1, 1, 1, 2}, "Rate term 2: species 4 outside 1..3"},
      {{1, 1, 0, 1, 2}, "Rate term 2: reaction 0 outside 1..2"},
      {{1, 1, 3, 1, 2}, "Rate term 2: reaction 3 outside 1..2"},
      {{1, 1, 1, 0, 2}, "Rate term 2: first reactant 0 outside 1..3"},
      {{1, 1, 1, 9, 2}, "Rate term 2: first reactant 9 outside 1..3"},
      {{1, 1, 1, 1, 4}, "Rate term 2: second reactant 4 outside 0..3"},
  };
  for (const Bad& c : cases) {
    // A valid term goes first, so the message must count to term 2.
    Translated({Good[0], c.term});
    try {
      BuildTermTable(3);
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const std::out_of_range& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A heat-producing reaction whose reactant lies beyond the unknowns.
  Translated(Good);
  // The terms carry their own reactant numbers and stay valid; only the heat lists take reactants
  // from this table, so the throw must come from their check.
  ReactantTable(2, 1) = 7;
  EXPECT_THROW(BuildTermTable(3), std::out_of_range);
}

TEST_F(TermTableTest, TheRunsTableIsBuiltAgainWhenTheTranslationChanges) {
  Translated(Good);
  EXPECT_EQ(CurrentTermTable(3).size(), 5u);
  // No ReleaseTermTable in between: CurrentTermTable itself has to notice the new terms. The last
  // check changes only the number of unknowns, which must also be honoured.
  Translated({Good[0], Good[1]});
  EXPECT_EQ(CurrentTermTable(3).size(), 2u);
  EXPECT_EQ(CurrentTermTable(4).unknowns, 4);
}

}  // namespace
}  // namespace solvarion
