// Expression analysis of the formula typesetter: the item table made for
// the expressions that show each rule (search order, groups and calls,
// unary signs, E notation, inline fractions, dropped parentheses, species,
// the full table).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/common.h"
#include "engine/input/translation.h"
#include "graphics/formula/expression_items.h"

using namespace solvarion;
using namespace solvarion::ui;

namespace {

// The species of the tests; an empty list when NAMES is empty.
void SetSpecies(const std::vector<std::string>& names) {
  SpeciesNames.allocate(0, static_cast<int>(names.size()));
  SpeciesNames(0) = "TIME";
  for (std::size_t i = 0; i < names.size(); ++i) SpeciesNames(static_cast<int>(i) + 1) = names[i];
  RunParameters.SpeciesCount = static_cast<int>(names.size());
}

// The analysis of DRAWEXPRESSION up to the dropped parentheses; returns the
// analysed text and lists the items as "op left|right".
std::string Analyse(std::string text, std::vector<std::string>& items) {
  ClearExpressionItems();
  CutComment(text);
  ProtectChargeSigns(text);
  ProtectSpeciesNames(text);
  ANALYZEEXPRESSION(text);
  SetInlineFractions();
  RestoreSpeciesNames(text);
  DROPPARENTESIS();
  items.clear();
  for (int i = 1; i <= ExpressionItems.count; ++i)
    items.push_back(std::to_string(ExpressionItems[i].op) + " " + ExpressionItems[i].left_part + "|" +
                    ExpressionItems[i].right_part);
  return text;
}

struct Case {
  std::string text, root;
  std::vector<std::string> items;
};

}  // namespace

TEST(ExpressionAnalysis, ItemsOfTheRules) {
  SetSpecies({});
  const std::vector<Case> cases = {
      // A single fraction stays built up; a/b/c is split a over (b/c) and both are set inline.
      {"a/b", "\\001", {"7 a|b"}},
      {"a/b/c", "\\002", {"13 b|c", "13 a|\\001"}},
      // Fractions that are not consecutive items keep their bars and parentheses.
      {"(a/b)/(c/d)", "\\005", {"7 a|b", "3 |\\001", "7 c|d", "3 |\\003", "7 \\002|\\004"}},
      // Parentheses of a denominator that is a right operand are dropped ...
      {"x=a/(b+c)", "\\004", {"5 b|c", "0 ---|---", "7 a|\\001", "1 x|\\003"}},
      // ... those of a fraction on its own, of a numerator and of a power's base stay.
      {"a/(b+c)", "\\003", {"5 b|c", "3 |\\001", "7 a|\\002"}},
      {"(a+b)^2", "\\003", {"5 a|b", "3 |\\001", "8 \\002|2"}},
      // A parenthesised power as a right operand loses its parentheses.
      {"a*(b^c)", "\\003", {"0 ---|---", "8 b|c", "6 a|\\002"}},
      // Unary minus; a minus after a multiplication belongs to the operand
      // after it (a*-b^2 is a times (-b)^2, as the run computes it).
      {"x=-5", "\\002", {"4 |5", "1 x|\\001"}},
      {"a*-b", "\\002", {"4 |b", "6 a|\\001"}},
      {"a*-b^2", "\\003", {"3 |-b", "8 \\001|2", "6 a|\\002"}},
      // Signs of exponents and a leading sign are passed over.
      {"k1e-3", "k1e-3", {}},
      {"-x", "-x", {}},
      // Functions: the name in lower case; sqrt and log10 among them.
      // A leading minus stays with its operand.
      {"EXP(-Ea/T)", "\\002", {"7 -Ea|T", "9 exp|\\001"}},
      {"sqrt(x+1)", "\\002", {"5 x|1", "9 sqrt|\\001"}},
      {"log10(k2)", "\\001", {"9 log10|k2"}},
      // A group followed by a count is a formula group in braces.
      {"Fe(CN)6", "\\002", {"12 CN|6", "11 Fe|\\001"}},
      // Numbers in E notation: mantissa times a power of ten; 1E6 is the power alone.
      {"2.5E-3", "\\002", {"8 10|-3", "6 2.5|\\001"}},
      {"1E6", "\\001", {"8 10|6"}},
      {"3.0d2*x", "\\003", {"8 10|2", "6 3.0|\\001", "6 \\002|x"}},
      // A number token longer than 20 characters is left as written.
      {"1.0000000000000000E06", "1.0000000000000000E06", {}},
      // Powers of powers: a^b^c is a to the (b^c).
      {"a^b^c", "\\002", {"8 b|c", "8 a|\\001"}},
      // A comment is cut; text without an operator stays as it is.
      {"k1*k2 ! rate", "\\001", {"6 k1|k2"}},
      {"TEMP", "TEMP", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    EXPECT_EQ(Analyse(c.text, items), c.root) << c.text;
    EXPECT_EQ(items, c.items) << c.text;
  }
}

TEST(ExpressionAnalysis, UnbalancedParenthesesAndEmptySidesStillGiveItems) {
  SetSpecies({});
  std::vector<std::string> items;
  // No ")" for the "(": split in two at it.
  EXPECT_EQ(Analyse("(a+b", items), "\\002");
  EXPECT_EQ(items, (std::vector<std::string>{"5 a|b", "3 |\\001"}));
  EXPECT_EQ(Analyse("sin(x", items), "\\001");
  EXPECT_EQ(items, (std::vector<std::string>{"9 sin|x"}));
  // An unmatched "(" in front of an "=" stays in front of its item.
  EXPECT_EQ(Analyse("(a=b", items), "\\002");
  EXPECT_EQ(items, (std::vector<std::string>{"1 a|b", "3 |\\001"}));
  // Operators with a missing side, stray closing parentheses, a lone operator.
  for (const char* text : {"a+", "*b", ")(", "a))", "/", "^^", "((((", "x=", "=-"}) {
    Analyse(text, items);
    EXPECT_LE(ExpressionItems.count, MaxExpressionItems) << text;
  }
}

TEST(ExpressionAnalysis, SpeciesNamesAreProtectedAndRestored) {
  std::vector<std::string> items;
  // A minus right after "e" is no operator (e- as the hydrated electron).
  SetSpecies({"OH", "H2O", "e-", "O2"});
  EXPECT_EQ(Analyse("e-*OH", items), "\\001");
  EXPECT_EQ(items, (std::vector<std::string>{"6 e-|OH"}));
  // A name with a blank in front of it is not recognised.
  EXPECT_EQ(Analyse("OH + H2O", items), "\\001");
  EXPECT_EQ(items, (std::vector<std::string>{"5 OH| H2O"}));
  // An expression that is one species name.
  EXPECT_EQ(Analyse("H2O", items), "H2O");
  // A function name is never a species, even when a species has that name.
  SetSpecies({"exp", "O2"});
  EXPECT_EQ(Analyse("exp(O2)", items), "\\001");
  EXPECT_EQ(items, (std::vector<std::string>{"9 exp|O2"}));
  // Charge groups are not split at their signs.
  SetSpecies({"Fe[+3]"});
  EXPECT_EQ(Analyse("Fe[+3]", items), "Fe[p3]");
  EXPECT_EQ(Analyse("2*Fe[+3]-Fe[-]", items), "\\002");
  EXPECT_EQ(items, (std::vector<std::string>{"6 2|Fe[p3]", "4 \\001|Fe[m]"}));
  SetSpecies({});
}

// A species behind a sign that stays in its part is shown by its name, not
// by the mark that protected it during the analysis.
TEST(ExpressionAnalysis, SpeciesBehindASignKeepTheirNames) {
  SetSpecies({"OH", "H2O2", "A#1"});
  const std::vector<Case> cases = {
      {"EXP(-H2O2)", "\\001", {"9 exp|-H2O2"}},
      {"EXP(-OH/2)", "\\002", {"7 -OH|2", "9 exp|\\001"}},
      {"2*(-OH)", "\\002", {"3 |-OH", "6 2|\\001"}},
      {"-H2O2*OH", "\\001", {"6 -H2O2|OH"}},
      {"A#1*OH", "\\001", {"6 A#1|OH"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    EXPECT_EQ(Analyse(c.text, items), c.root) << c.text;
    EXPECT_EQ(items, c.items) << c.text;
  }
  SetSpecies({});
}

// A power shows the quantity the run computes: a leading sign belongs to
// the base ((-A)^2, as the evaluator reads -A^2), and a charged species
// raised to a power stands in parentheses, its charge inside them.
TEST(ExpressionAnalysis, APowerShowsWhatIsComputed) {
  SetSpecies({"OH[-]", "A", "Fe[+3]"});
  const std::vector<Case> cases = {
      {"-A^2", "\\002", {"3 |-A", "8 \\001|2"}},
      {"OH[-]^2", "\\002", {"3 |OH[m]", "8 \\001|2"}},
      {"2*Fe[+3]^3", "\\003", {"3 |Fe[p3]", "8 \\001|3", "6 2|\\002"}},
      // An uncharged species and a difference keep their plain powers.
      {"A^2", "\\001", {"8 A|2"}},
      {"B-A^2", "\\002", {"8 A|2", "4 B|\\001"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    EXPECT_EQ(Analyse(c.text, items), c.root) << c.text;
    EXPECT_EQ(items, c.items) << c.text;
  }
  SetSpecies({});
}

TEST(ExpressionAnalysis, TheFullTableStopsAddingAndKeepsTheRestAsText) {
  SetSpecies({});
  std::string sum = "a0";
  for (int i = 1; i < 400; ++i) sum += "+a" + std::to_string(i);
  std::vector<std::string> items;
  const std::string root = Analyse(sum, items);
  EXPECT_EQ(ExpressionItems.count, MaxExpressionItems);
  EXPECT_TRUE(ExpressionItems.overflow);
  // Everything stays in the text: the first terms as typed, the last ones as items.
  EXPECT_NE(root.find("a0+a1+"), std::string::npos);
  EXPECT_NE(root.find('\\'), std::string::npos);
  // Every reference in the table names an earlier item.
  for (int i = 1; i <= ExpressionItems.count; ++i) {
    for (const std::string* part : {&ExpressionItems[i].left_part, &ExpressionItems[i].right_part})
      for (std::size_t p = part->find('\\'); p != std::string::npos; p = part->find('\\', p + 1))
        EXPECT_NE(ReferenceAt(*part, p, i), 0) << i << " " << *part;
  }
  // Deep nesting and many numbers: the same limit, no endless loop.
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "(";
  nested += "x";
  for (int i = 0; i < 300; ++i) nested += ")";
  Analyse(nested, items);
  EXPECT_EQ(ExpressionItems.count, MaxExpressionItems);
  std::string numbers;
  for (int i = 0; i < 250; ++i) numbers += "1.5E-3 ";
  Analyse(numbers, items);
  EXPECT_LE(ExpressionItems.count, MaxExpressionItems);
}

TEST(ExpressionAnalysis, ReferencesTypedByTheUserNameNoItem) {
  SetSpecies({});
  std::vector<std::string> items;
  // "\005" typed in an expression is text: it may name no item, nor a later one.
  Analyse("\\005+a", items);
  ASSERT_EQ(ExpressionItems.count, 1);
  EXPECT_EQ(ReferenceAt(ExpressionItems[1].left_part, 0, 1), 0);
  EXPECT_EQ(FindReference("\\001", 1), std::string::npos);
  EXPECT_EQ(FindReference("x\\001", 2), 1u);
}
