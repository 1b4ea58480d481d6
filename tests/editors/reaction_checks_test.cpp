// The reaction and species checks of the Reactions Editor, case by case.
#include <gtest/gtest.h>

#include "editors/reaction_checks.h"

using namespace solvarion::ui;

TEST(ReactionChecks, SpeciesNames) {
  const struct {
    const char* name;
    // The expected return value: true means the name is refused, so "2OH" with its leading digit
    // pairs with true.
    bool bad;
  } cases[] = {
      {"OH", false},       {"e[-]", false},     {"H[+]", false},     {"O2[--]", false},
      {"X(aq)", false},    {"Fe(OH)2(aq)", false}, {"Fe[0]", false}, {"OH   ", false},
      {"2OH", true},       {"", true},          {"X[+-]", true},     {"A(B", true},
      {"A[+", true},       {" B", true},        {"A B", true},       {"X[]", true},
      {"A-B", true},       {"X[*]", true},
  };
  for (const auto& c : cases) EXPECT_EQ(CHECK_SPECIE(c.name), c.bad) << c.name;
  // Only the first 24 characters are the name; K cuts it earlier.
  EXPECT_FALSE(CHECK_SPECIE(std::string(24, 'A') + "%"));
  EXPECT_FALSE(CHECK_SPECIE("OH+H", 3));
}

TEST(ReactionChecks, ReactionTextsWithTheRestWhereTheyFail) {
  const struct {
    const char* text;
    bool bad;
    // What is left from the point of failure: "OH=X[+-]" gives back the whole bad species "X[+-]",
    // "A+B=" the separator with nothing after it, and "A=B=D" the second "=" onwards.
    const char* rest;
  } cases[] = {
      {"2*OH=H2O2", false, ""},
      {"e[-]+H[+]=H", false, ""},
      {"X(aq)+Y=Z", false, ""},
      {"Fe(OH)2(aq)=Z", false, ""},
      {"Re5:OH+OH=H2O2", false, ""},
      {"A +B =D", false, ""},  // blanks just before a separator are tolerated
      {"1*OH=X", true, "1*OH=X"},
      {"*OH=X", true, "*OH=X"},
      {"OH=X[+-]", true, "X[+-]"},
      {"A(B=C", true, "A(B=C"},
      {"A[+=B", true, "A[+=B"},
      {"A + B = D", true, " B = D"},
      {"A+B=", true, "="},
      {"=D", true, "=D"},
      {"A=B=D", true, "=D"},
      {"A+B", true, "A+B"},
  };
  for (const auto& c : cases) {
    // Set afresh for each row to a text no row expects, so a refusal that leaves it untouched
    // fails the comparison below.
    std::string rest = "unchanged";
    EXPECT_EQ(CHECK_REACTION(c.text, rest), c.bad) << c.text;
    // The rest is compared for refused texts only; the "" in the accepted rows is not checked.
    if (c.bad) {
      EXPECT_EQ(rest, c.rest) << c.text;
    }
  }
}
