// Reaction numbers of a loaded case: the window's numbered list has a line
// per number, so a number beyond its bound is an error of the case, never a
// list of a billion lines.
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using ReactionNumbers = CaseFixture;

TEST_F(ReactionNumbers, AHugeNumberIsAnErrorAndNoListGrowsToIt) {
  EXPECT_FALSE(Load("$CHEMICAL\nRE1: A = B ; A=1\nRE1000000000: B = A ; A=1\n$ENDDATA\n", false));
  EXPECT_EQ(Log(), std::vector<std::string>{"Reaction number above 999999: RE1000000000:B=A;A=1"});
  EXPECT_EQ(ReactionCount, 1);
  EXPECT_EQ(ReactionList(1), "Re1:A=B;A=1");
}

TEST_F(ReactionNumbers, TheHighestNumberTakenStillLoads) {
  ASSERT_TRUE(Load("$CHEMICAL\nRE1: A = B ; A=1\nRE999999: B = A ; A=1\n$ENDDATA\n"));
  EXPECT_EQ(ReactionCount, MaxReactionNumber);
  EXPECT_EQ(ReactionList(MaxReactionNumber), "Re999999:B=A;A=1");
}

}  // namespace
}  // namespace solvarion::casetest
