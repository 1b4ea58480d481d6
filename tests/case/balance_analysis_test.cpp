// The balance analysis of reaction lists: classes, notes, symbol
// compositions, the report "Analysis.log" and the result list, on small
// systems with known answers and on the water radiolysis example.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "case/balance/reaction_analysis.h"
#include "case/balance/result_list.h"
#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

using balance::BalanceClass;
using balance::BalanceResultLines;
using balance::REACTION_ANALYSIS;
using balance::WriteAnalysisLog;
using Lines = std::vector<std::string>;

class BalanceAnalysisTest : public CaseFixture {
 protected:
  balance::BalanceAnalysis Analyse(const Lines& lines) {
    messages_->shown.clear();
    return REACTION_ANALYSIS(lines, "C:\\cases\\demo.slc  ");
  }
  static std::vector<int> Classes(const balance::BalanceAnalysis& a) {
    std::vector<int> c;
    for (BalanceClass k : a.BalanceClasses) c.push_back(static_cast<int>(k));
    return c;
  }
  const Lines title{"", "Reaction analysis of the case C:\\cases\\demo.slc",
                    "-----------------------------------------------"};
};

TEST_F(BalanceAnalysisTest, BalancedSystemWritesOnlyTheTitle) {
  const Lines lines{"Re1: H2O = H + OH ;A=1", "", "!Re3: H2 = H + OH ;A=1"};
  auto a = Analyse(lines);
  EXPECT_EQ(Classes(a), (std::vector<int>{0, 0, 0}));  // the disabled line counts as balanced
  EXPECT_TRUE(a.AllBalanced);
  EXPECT_EQ(a.AnalysisLog, title);
  EXPECT_EQ(BalanceResultLines(lines, a), Lines{"All reactions are in balance"});
  ASSERT_TRUE(WriteAnalysisLog(a, (dir_ / "Analysis.log").string()));
  EXPECT_EQ(ReadLines(dir_ / "Analysis.log"), title);
}

TEST_F(BalanceAnalysisTest, UnbalancedReactionReportAndList) {
  const Lines lines{"Re2: OH + H = H2O2 ;A=1"};
  auto a = Analyse(lines);
  EXPECT_EQ(Classes(a), std::vector<int>{1});
  EXPECT_EQ(a.BalanceNotes[0], "      1*O    <>   2*O  ");
  EXPECT_FALSE(a.AllBalanced);
  Lines log = title;
  for (const char* l : {"Checking reaction: Re2: OH + H = H2O2 ;A=1", "",
                        "------ Unbalanced reaction: Re2: OH + H = H2O2 ;A=1      1*O    <>   2*O", "",
                        "Atoms [ O  H  ] - left count: (1 2) - right count: (2 2)"})
    log.push_back(l);
  EXPECT_EQ(a.AnalysisLog, log);
  ASSERT_TRUE(WriteAnalysisLog(a, (dir_ / "Analysis.log").string()));
  std::string expected;
  for (const auto& l : log) expected += l + "\n";
  EXPECT_EQ(ReadAll(dir_ / "Analysis.log"), expected);
  // The unbalanced section, the balanced section's lone separator; O and H
  // stand on both sides, so the symbol section has no title.
  EXPECT_EQ(BalanceResultLines(lines, a),
            (Lines{"\t\tList of obviously unbalanced reactions", "Re2:\t OH + H \t=    H2O2 \t      1*O    <>   2*O",
                   "--------------", "--------------"}));
}

TEST_F(BalanceAnalysisTest, SymbolCompositionDecidesBalance) {
  Lines lines{"Re1: H2O = H + OH ;A=1", "Re2: H + OH = x ;A=1", "Re3: x = H2O ;A=1"};
  auto a = Analyse(lines);
  // x stands for H2O (from Re2, where it stands on the right only).
  EXPECT_EQ(Classes(a), (std::vector<int>{0, 0, 0}));
  EXPECT_FALSE(a.AllBalanced);
  const Lines log{"Checking reaction: Re2: H + OH = x ;A=1", "",
                  "------ Dubious reaction: Re2: H + OH = x ;A=1", "",
                  "Atoms [ H  O  #1 ] - left count: (2 1 0) - right count: (0 0 1)",
                  "Checking reaction: Re3: x = H2O ;A=1", "", "------ Dubious reaction: Re3: x = H2O ;A=1", "",
                  "Atoms [ H  O  #1 ] - left count: (0 0 1) - right count: (2 1 0)"};
  EXPECT_EQ(Lines(a.AnalysisLog.begin() + 3, a.AnalysisLog.end()), log);
  EXPECT_EQ(BalanceResultLines(lines, a),
            (Lines{"\t\tList of balanced reactions", "Re1:\t H2O \t=    H + OH \t", "Re2:\t H + OH \t=    x \t",
                   "Re3:\t x \t=    H2O \t", "--------------", "\t\tList of nonatomic symbols",
                   "\tx represents:\t2*H+O"}));
  // With H2O2 the oxygen still differs after the substitution.
  lines[2] = "Re3: x = H2O2 ;A=1";
  a = Analyse(lines);
  EXPECT_EQ(Classes(a), (std::vector<int>{0, 0, -1}));
  EXPECT_EQ(a.BalanceNotes[2], "      0*H    <>   2*H  ");
}

TEST_F(BalanceAnalysisTest, EveryClassInOneSystem) {
  const Lines lines{
      "Re1: H2O = H + OH ;A=1",
      "Re2: H + OH = x ;A=1",
      "Re3: x = H2O2 ;A=1",
      "Re4: OH + H = H2O2 ;A=1",
      "Re5: HO2[-] = H2O2 + OH[-] ;A=1",  // water left out of the reactants
      "!Re6: H2 = 2*H ;A=1",
      "Re7: H2O(l) = H2O ;A=1",
      "Re8: OH = y + O2 ;A=1",
      "Re9: 0*z = H ;A=1",
  };
  auto a = Analyse(lines);
  EXPECT_EQ(Classes(a), (std::vector<int>{0, 0, -1, 1, 2, 0, 3, 0, -1}));
  EXPECT_EQ(messages_->shown, Lines{"Problem parsing:  H2O(l)"});
  EXPECT_EQ(BalanceResultLines(lines, a),
            (Lines{"\t\tList of reactions not parsed",
                   "Re7:\t H2O(l) \t=    H2O \t",
                   "--------------",
                   "\t\tList of obviously unbalanced reactions",
                   "Re4:\t OH + H \t=    H2O2 \t      1*O    <>   2*O",
                   "--------------",
                   "\t\tList of dubious reactions",
                   "Re3:\t x \t=    H2O2 \t",
                   "Re9:\t 0*z \t=    H \t",
                   "--------------",
                   "\t\tList of balanced reactions adding H2O",
                   "Re5:\t HO2[-] \t=    H2O2 + OH[-] \t",
                   "--------------",
                   "\t\tList of balanced reactions",
                   "Re1:\t H2O \t=    H + OH \t",
                   "Re2:\t H + OH \t=    x \t",
                   "Re8:\t OH \t=    y + O2 \t",
                   "--------------",
                   "\t\tList of nonatomic symbols",
                   "\tx represents:\t2*H+O",
                   "\ty represents:\tH-O",
                   "\tz is not assigned"}));
  auto has = [&](const std::string& l) {
    return std::find(a.AnalysisLog.begin(), a.AnalysisLog.end(), l) != a.AnalysisLog.end();
  };
  EXPECT_TRUE(has("------ Reaction balanced when adding H2O: Re5: HO2[-] = H2O2 + OH[-] ;A=1"));
  EXPECT_TRUE(has("------ Reaction not parsed: Re7: H2O(l) = H2O ;A=1"));
}

// A reaction that cannot be read used to stop every later reaction from
// being read, and those were then listed as balanced.
TEST_F(BalanceAnalysisTest, UnreadableReactionDoesNotHideTheOthers) {
  const Lines lines{"Re1: 2OH = H2O2 ;A=1", "Re2: OH + H = H2O2 ;A=1", "Re3: e[-] + H[+] = H ;A=1"};
  auto a = Analyse(lines);
  EXPECT_EQ(Classes(a), (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(messages_->shown.empty());  // a factor that is not an integer fails silently
  EXPECT_FALSE(a.AllBalanced);

  // Alone, it still leaves the system not balanced.
  a = Analyse({"Re1: 2OH = H2O2 ;A=1"});
  EXPECT_EQ(Classes(a), std::vector<int>{3});
  EXPECT_FALSE(a.AllBalanced);
  EXPECT_EQ(BalanceResultLines({"Re1: 2OH = H2O2 ;A=1"}, a),
            (Lines{"\t\tList of reactions not parsed", "Re1:\t 2OH \t=    H2O2 \t", "--------------",
                   "--------------"}));

  // A line without "=" reads its label as part of the right side.
  a = Analyse({"Re1: H2O + OH"});
  EXPECT_EQ(Classes(a), std::vector<int>{3});
  EXPECT_EQ(messages_->shown, Lines{"Problem parsing: Re1: H2O + OH"});
}

// The charge alone on one side with a left count of 0 reached a division
// by that count.
TEST_F(BalanceAnalysisTest, ChargeWithoutLeftCountIsNotDividedBy) {
  auto a = Analyse({"Re1: H = H[-] ;A=1"});
  EXPECT_EQ(Classes(a), std::vector<int>{1});
  EXPECT_EQ(a.BalanceNotes[0], "      0*c    <>  -1*c  ");
  EXPECT_EQ(a.AnalysisLog.back(), "Atoms [ H  c  ] - left count: (1 0) - right count: (1 -1)");
  a = Analyse({"Re1: H[-] = H ;A=1"});
  EXPECT_EQ(Classes(a), std::vector<int>{1});
}

TEST_F(BalanceAnalysisTest, ReactionEntries) {
  using balance::ReactionEntry;
  EXPECT_EQ(ReactionEntry("Re3: H2O + e[-] = H + OH[-] ;A=1.0E10"), "Re3:\t H2O + e[-] \t=    H + OH[-] \t");
  EXPECT_EQ(ReactionEntry("Re3:H2O=H+OH;A=1 ! note"), "Re3:\tH2O\t=   H+OH\t");
  EXPECT_EQ(ReactionEntry("Re3: H2O = H + OH ! note ;A=1"), "Re3:\t H2O \t=    H + OH \t");
  EXPECT_EQ(ReactionEntry("!Re3: H2O = H + OH ;A=1"), "");
  EXPECT_EQ(ReactionEntry("Re3: H2O = H + OH"), "");
  EXPECT_EQ(ReactionEntry("H2O = H + OH ;A=1"), "\tH2O \t=    H + OH \t");
  EXPECT_EQ(ReactionEntry("Re3: " + std::string(200, 'H') + " = H ;A=1").size(), 100u);
}

TEST_F(BalanceAnalysisTest, ReportThatCannotBeCreatedWarnsAndTheAnalysisStands) {
  auto a = Analyse({"Re2: OH + H = H2O2 ;A=1"});
  const std::string path = (dir_ / "missing" / "Analysis.log").string();
  EXPECT_FALSE(WriteAnalysisLog(a, path));
  EXPECT_EQ(messages_->shown,
            Lines{"Unable to create the balance report " + path + "\rNo such file or directory"});
  EXPECT_EQ(BalanceResultLines({"Re2: OH + H = H2O2 ;A=1"}, a).size(), 4u);
}

// The water radiolysis set (Buxton et al. 1988) writes water only where it
// enters the rate law: every reaction balances, twelve of them once the
// water that the set leaves out is added.
TEST_F(BalanceAnalysisTest, WaterRadiolysisExample) {
  ASSERT_TRUE(LOADCASE(std::string(SOLVARION_EXAMPLES) + "/water-gamma-steady.slc", false));
  const Lines lines(ReactionList.begin(), ReactionList.end());
  ASSERT_EQ(lines.size(), 73u);
  auto a = Analyse(lines);
  EXPECT_TRUE(messages_->shown.empty());
  std::vector<int> water;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    SCOPED_TRACE(lines[r]);
    const BalanceClass c = a.BalanceClasses[r];
    EXPECT_TRUE(c == BalanceClass::Balanced || c == BalanceClass::BalancedAddingWater);
    if (c == BalanceClass::BalancedAddingWater) water.push_back(static_cast<int>(r) + 1);
  }
  // HO2- + H2O -> H2O2 + OH-, O- + H2O -> OH + OH-, O2- + H2O -> HO2 + OH-,
  // e- + O2- + H2O -> HO2- + OH-, 2 e- + 2 H2O -> H2 + 2 OH-, e- + H + H2O ->
  // H2 + OH-, e- + O- + H2O -> 2 OH-, e- + O3- + H2O -> O2 + 2 OH-,
  // 2 O2- + 2 H2O -> H2O2 + O2 + 2 OH-, O2- + O- + H2O -> O2 + 2 OH-,
  // O2- + O3- + H2O -> 2 O2 + 2 OH-, 2 O- + H2O -> HO2- + OH-.
  EXPECT_EQ(water, (std::vector<int>{6, 12, 18, 21, 24, 25, 27, 28, 58, 59, 62, 64}));
  // The hydrated electron carries its charge in brackets: e itself stands
  // for no atom, and the line says so.
  const Lines list = BalanceResultLines(lines, a);
  EXPECT_EQ(Lines(list.end() - 2, list.end()),
            (Lines{"\t\tList of nonatomic symbols", "\te represents:\tno atoms, charge -1"}));
  EXPECT_EQ(list.front(), "\t\tList of balanced reactions adding H2O");
}

}  // namespace
}  // namespace solvarion::casetest
