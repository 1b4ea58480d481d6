// The species formula parser of the balance analysis: the written forms it
// reads, the ones it refuses, and that nothing carries over between calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "case/balance/formula_parser.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using balance::BalanceTables;
using balance::CountVector;
using balance::PARSE_REACTION;

// The counts as "name=count" in atom-table order, symbols by their names.
std::string Shown(const CountVector& counts, const BalanceTables& t) {
  std::string s;
  for (std::size_t k = 0; k < counts.size(); ++k)
    s += (s.empty() ? "" : " ") + t.displayName(k) + "=" + std::to_string(counts[k]);
  return s;
}

class FormulaParser : public ::testing::Test {
 protected:
  void SetUp() override {
    messages_ = std::make_shared<RecordedMessages>();
    SetMessagePort(messages_);
  }
  void TearDown() override { SetMessagePort(nullptr); }
  std::shared_ptr<RecordedMessages> messages_;
};

struct Example {
  const char* side;
  bool ok;
  const char* counts;   // when read
  const char* warning;  // "" when none
};

TEST_F(FormulaParser, WrittenForms) {
  const Example examples[] = {
      {" H2O + e[-] ", true, "H=2 O=1 e=1 c=-1", ""},
      {"2*OH", true, "O=2 H=2", ""},
      {"2OH", false, "", ""},
      {"Na2SO4", true, "Na=2 S=1 O=4", ""},
      {"NaCl", true, "Na=1 Cl=1", ""},
      {"CO", true, "C=1 O=1", ""},
      {"Co", true, "Co=1", ""},
      // An explicit count of one makes an element of its own.
      {"H1", true, "H1=1", ""},
      {"H01 + H", true, "H1=1 H=1", ""},
      {"C12", true, "C=12", ""},
      // At most two digits are a count; the third is a factor of nothing.
      {"C123", true, "C=12", ""},
      {"C123H", false, "", ""},
      // Digits inside brackets are not read: only the signs count.
      {"Fe[3+]", true, "Fe=1 c=1", ""},
      {"Fe[+++]", true, "Fe=1 c=3", ""},
      {"SO4[--]", true, "S=1 O=4 c=-2", ""},
      {"X[0]", true, "X=1 c=0", ""},
      {"OH[-", false, "", ""},
      {"O2g", true, "O=2", ""},
      {"", true, "", ""},
      {"    ", true, "", ""},
      {"X(aq)", false, "", "Problem parsing: X(aq)"},
      {"OH + -", false, "", "Problem parsing: OH + -"},
      {"OH\t+ H", false, "", "Problem parsing: OH\t+ H"},
      {"H2O.", false, "", "Problem parsing: H2O."},
      // A symbol counts once per side, with the factor where it first stands.
      {"x + x", true, "x=1", ""},
      {"x + 2*x", true, "x=1", ""},
      {"2*x + x", true, "x=2", ""},
      {"product + 3*H2O", true, "product=1 H=6 O=3", ""},
      // A factor holds up to the next "+".
      {"2*H2O2 + OH[-]", true, "H=5 O=5 c=-1", ""},
      {"2 * OH", true, "O=2 H=2", ""},
      // Symbol names run over letters and digits, at most 20 of them.
      {"aSymbol3 + e", true, "aSymbol3=1 e=1", ""},
      {"abcdefghijklmnopqrstUV", true, "abcdefghijklmnopqrst=1 U=1 V=1", ""},
      // As the case reader keeps reactions: without blanks. A lower-case
      // letter right after "H+" starts a symbol.
      {"OH+e[-]", true, "O=1 H=1 e=1 c=-1", ""},
      {"H+e[-]+H2O", true, "H=3 e=1 c=-1 O=1", ""},
      {"2*e[-]", true, "e=2 c=-2", ""},
  };
  for (const Example& ex : examples) {
    SCOPED_TRACE(ex.side);
    messages_->shown.clear();
    BalanceTables tables;
    CountVector counts;
    EXPECT_EQ(PARSE_REACTION(ex.side, counts, tables), ex.ok);
    if (ex.ok) {
      EXPECT_EQ(Shown(counts, tables), ex.counts);
    } else {
      EXPECT_TRUE(counts.empty());
      EXPECT_TRUE(tables.BalanceAtoms.empty());
    }
    if (*ex.warning)
      EXPECT_EQ(messages_->shown, std::vector<std::string>{ex.warning});
    else
      EXPECT_TRUE(messages_->shown.empty());
  }
}

TEST_F(FormulaParser, AddsToTheCountsAndSharesTheTables) {
  BalanceTables tables;
  CountVector counts;
  ASSERT_TRUE(PARSE_REACTION("H2O + e[-]", counts, tables));
  ASSERT_TRUE(PARSE_REACTION("OH + e", counts, tables));
  EXPECT_EQ(Shown(counts, tables), "H=3 O=2 e=2 c=-1");
  EXPECT_EQ(tables.BalanceSymbols, std::vector<std::string>{"e"});
  EXPECT_EQ(tables.BalanceAtoms, (std::vector<std::string>{"H", "O", "#1", "c"}));
  // A failed side adds nothing, but a symbol it met stays registered.
  ASSERT_FALSE(PARSE_REACTION("y + H2O(l)", counts, tables));
  EXPECT_EQ(Shown(counts, tables), "H=3 O=2 e=2 c=-1");
  EXPECT_EQ(tables.BalanceSymbols, (std::vector<std::string>{"e", "y"}));
}

TEST_F(FormulaParser, NothingCarriesOverFromTheSideBefore) {
  BalanceTables tables;
  CountVector counts;
  // Fails right after "H+": the next call must still read symbols.
  EXPECT_FALSE(PARSE_REACTION("OH+(", counts, tables));
  EXPECT_TRUE(PARSE_REACTION("e[-]", counts, tables));
  EXPECT_TRUE(PARSE_REACTION("OH+", counts, tables));
  EXPECT_TRUE(PARSE_REACTION("glucose", counts, tables));  // "g" after an element: a state mark
  EXPECT_EQ(Shown(counts, tables), "e=1 c=-1 O=1 H=1 lucose=1");
  // A factor ends with its side.
  CountVector two, one;
  BalanceTables t2;
  EXPECT_TRUE(PARSE_REACTION("3*OH", two, t2));
  EXPECT_TRUE(PARSE_REACTION("OH", one, t2));
  EXPECT_EQ(Shown(one, t2), "O=1 H=1");
}

TEST_F(FormulaParser, NoFixedLimitOnSpeciesOrSymbols) {
  BalanceTables tables;
  CountVector counts;
  std::string side;
  for (int i = 1; i <= 120; ++i) side += (i > 1 ? " + " : "") + std::string("s") + std::to_string(i) + " + H";
  ASSERT_TRUE(PARSE_REACTION(side, counts, tables));
  ASSERT_EQ(tables.BalanceSymbols.size(), 120u);
  ASSERT_EQ(tables.BalanceAtoms.size(), 121u);
  EXPECT_EQ(tables.BalanceAtoms[119], "#119");
  EXPECT_EQ(tables.displayName(119), "s119");
  EXPECT_EQ(counts[tables.atomPosition("H")], 120);
  EXPECT_EQ(counts[tables.atomPosition("#120")], 1);
}

}  // namespace
}  // namespace solvarion::casetest
