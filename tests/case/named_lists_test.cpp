// Symbolic constants, refreshable parameters and exchange equations as the
// editors store them: orders, references to parameters by position after a
// rename or removal, and the exchange lines' form, split, keys and the
// librarian's Add and Replace.
#include <algorithm>

#include "case/named_lists.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using Lines = std::vector<std::string>;

TEST(NamedLists, SortByNameOrdersByCharacterCodes) {
  std::vector<SymbolEntry> s{{"b", 1}, {"B", 2}, {"a1", 3}, {"A", 4}};
  SortByName(s);
  Lines names;
  for (const auto& e : s) names.push_back(e.name);
  EXPECT_EQ(names, (Lines{"A", "B", "a1", "b"}));
  EXPECT_EQ(s[0].value, 4);  // entries move whole
}

class RefreshableReferences : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    ASSERT_TRUE(Load("$CHEMICAL REACTIONS\nRE1: OH = P ; A=1\n$REFRESHABLE PARAMETERS\n<a = 1\n<b = 2\n<c = a+b\n"
                     "$ISOTOPES\nNR1: U = Th ; K=1\nGA(OH)=<b\nGB(P)=<c\n$ENDDATA\n"));
    oh_ = Species("OH");
    p_ = Species("P");
  }
  static int Species(const std::string& name) {
    for (int s = 1; s <= RunParameters.ChemicalSpeciesCount; ++s)
      if (Trim(SpeciesNames(s)) == name) return s;
    return 0;
  }
  static Lines Yields(const Lines& saved) {
    Lines out;
    for (const auto& l : saved)
      if (l.rfind("GA(", 0) == 0 || l.rfind("GB(", 0) == 0) out.push_back(l);
    return out;
  }
  int oh_ = 0, p_ = 0;
};

TEST_F(RefreshableReferences, RemoveAndRenameKeepTheYieldsOnTheirParameter) {
  ASSERT_EQ(IsotopeGTable(1, oh_).Index, 2);
  auto e = RefreshableEntries();
  e.erase(e.begin());  // a goes: b and c move up
  ASSERT_TRUE(StoreRefreshableEntries(e));
  EXPECT_EQ(IsotopeGTable(1, oh_).Index, 1);
  EXPECT_EQ(IsotopeGTable(2, p_).Index, 2);
  EXPECT_EQ(Yields(Saved()), (Lines{"GA(OH)=<b", "GB(P)=<c"}));

  e = RefreshableEntries();
  e[0].name = "bb";  // renamed: the yield follows it
  ASSERT_TRUE(StoreRefreshableEntries(e));
  EXPECT_EQ(Yields(Saved()), (Lines{"GA(OH)=<bb", "GB(P)=<c"}));
  SortByName(e);
  std::reverse(e.begin(), e.end());
  ASSERT_TRUE(StoreRefreshableEntries(e));
  EXPECT_EQ(Yields(Saved()), (Lines{"GA(OH)=<bb", "GB(P)=<c"}));

  e = RefreshableEntries();
  e.erase(std::find_if(e.begin(), e.end(), [](const RefreshableEntry& r) { return r.name == "c"; }));
  Lines dropped;
  ASSERT_TRUE(StoreRefreshableEntries(e, &dropped));
  EXPECT_EQ(dropped, Lines{"GB(P)=<c"});
  EXPECT_EQ(IsotopeGTable(2, p_).Index, -1);
  const Lines saved = Saved();
  EXPECT_EQ(Yields(saved), Lines{"GA(OH)=<bb"});
  // What was saved loads again without a finding.
  ASSERT_TRUE(LOADCASE((dir_ / "saved.slc").string(), true));
  EXPECT_EQ(InputErrorCount, 0);
}

// Entries that come without their origin (a parameter taken out and given
// again) are found by name: the yield stays on the parameter of that name.
TEST_F(RefreshableReferences, EntriesWithoutOriginAreFoundByName) {
  auto e = RefreshableEntries();
  for (auto& entry : e) entry.origin = 0;
  std::reverse(e.begin(), e.end());  // c, b, a
  Lines dropped;
  ASSERT_TRUE(StoreRefreshableEntries(e, &dropped));
  EXPECT_TRUE(dropped.empty());
  EXPECT_EQ(IsotopeGTable(1, oh_).Index, 2);
  EXPECT_EQ(IsotopeGTable(2, p_).Index, 1);
  EXPECT_EQ(Yields(Saved()), (Lines{"GA(OH)=<b", "GB(P)=<c"}));
}

TEST_F(RefreshableReferences, RefusedDuringARun) {
  RunActive = true;
  EXPECT_FALSE(StoreRefreshableEntries({}));
  EXPECT_FALSE(StoreSymbolEntries({}));
  RunActive = false;
  EXPECT_EQ(RunParameters.RPCount, 3);
}

TEST(ExchangeLines, FormSplitAndKey) {
  EXPECT_EQ(ExchangeLine("OH", "-1.0E-3*OH", "wall"), "d(OH)/dt=-1.0E-3*OH   !   wall");
  EXPECT_EQ(ExchangeLine("OH", "-1.0E-3*OH", "  "), "d(OH)/dt=-1.0E-3*OH");
  struct Case {
    const char* line;
    bool ok;
    const char* species;
    const char* expression;
    const char* comment;
  };
  const Case cases[] = {
      {"d(OH)/dt=-1.0E-3*OH   !   wall", true, "OH", "-1.0E-3*OH   ", "   wall"},
      {"d(OH)/dt=-1.0E-3*OH", true, "OH", "-1.0E-3*OH", ""},
      // Written by hand: capitals and blanks are read too.
      {"D(OH)/DT=-k*OH", true, "OH", "-k*OH", ""},
      {"d(OH)/dt = -k*OH", true, "OH", " -k*OH", ""},
      {"d( e[-] ) / dt=1", true, "e[-]", "1", ""},
      // Not an exchange equation: nothing is lost, the text stays in the expression.
      {"d()/dt=1", false, "", "d()/dt=1", ""},
      {"OH = 2", false, "", "OH = 2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ExchangeFields f = SplitExchangeLine(c.line);
    EXPECT_EQ(f.ok, c.ok);
    EXPECT_EQ(f.species, c.species);
    EXPECT_EQ(f.expression, c.expression);
    EXPECT_EQ(f.comment, c.comment);
  }
  EXPECT_EQ(ExchangeKey("d(OH)/dt=-k*OH"), "(OH)/dt");
  EXPECT_EQ(ExchangeKey("d (OH) /dt = -k*OH ! x", true), "(OH)/dt");
  // Written by hand in capitals and blanks, the same species; the species'
  // letter case counts.
  EXPECT_EQ(ExchangeKey("D(OH)/DT=-k*OH", true), "(OH)/dt");
  EXPECT_EQ(ExchangeKey("D(OH) / DT = -1.0*OH"), "(OH)/dt");
  EXPECT_NE(ExchangeKey("d(oh)/dt=-k*OH"), ExchangeKey("d(OH)/dt=-k*OH"));
}

TEST(ExchangeLines, LibrarianAddAndReplace) {
  const Lines hoNo{"d(HO2)/dt=1", "d(NO2)/dt=2"};
  const ExchangeItem newHO2{"d(HO2)/dt = 3 ! lib", true};
  // Replace puts the library line where the old one stood.
  std::string last;
  EXPECT_EQ(TakeExchangeItems(hoNo, {newHO2}, true, &last), (Lines{"d(HO2)/dt = 3 ! lib", "d(NO2)/dt=2"}));
  EXPECT_EQ(last, "d(HO2)/dt = 3 ! lib");
  // Add appends a second equation for the species.
  EXPECT_EQ(TakeExchangeItems(hoNo, {newHO2}, false),
            (Lines{"d(HO2)/dt=1", "d(NO2)/dt=2", "d(HO2)/dt = 3 ! lib"}));
  // Two HO2 equations are freed, the first is filled, the OH one closes up.
  EXPECT_EQ(TakeExchangeItems({"d(HO2)/dt=1", "d(HO2)/dt=4", "d(OH)/dt=5"}, {newHO2}, true),
            (Lines{"d(HO2)/dt = 3 ! lib", "d(OH)/dt=5"}));
  // Replace all of two marked lines fills both freed places in list order.
  EXPECT_EQ(TakeExchangeItems(hoNo, {{"d(NO2)/dt=7", true}, {"d(HO2)/dt=8", true}}, true),
            (Lines{"d(NO2)/dt=7", "d(HO2)/dt=8"}));
  // An unmarked line replaces nothing: it is appended, and the freed place
  // stays for the marked one.
  EXPECT_EQ(TakeExchangeItems(hoNo, {{"d(OH)/dt=9", false}, newHO2}, true),
            (Lines{"d(HO2)/dt = 3 ! lib", "d(NO2)/dt=2", "d(OH)/dt=9"}));
  // A line without "=" is never taken.
  EXPECT_EQ(TakeExchangeItems(hoNo, {{"d(HO2)/dt", true}}, true), hoNo);
}

}  // namespace
}  // namespace solvarion::casetest
