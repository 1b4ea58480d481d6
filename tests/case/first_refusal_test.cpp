// The verdict of one change (the first refusal it brings, known as soon as
// the case as it stands is read) is the first of every refusal it brings,
// found by reading both cases whole: random sequences of editors' changes
// (reactions added, edited, removed, inserted, many at once; taken and
// refused; balancing and unbalancing; charged; duplicates; concentrations)
// on every example case and on generated ones, a case the run refuses
// already among them. Each change taken is made, so the next is judged on
// the case as it then stands.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "case/case_check.h"
#include "case/case_edit.h"

#include "case_test_support.h"

namespace solvarion::casetest {
namespace {

class FirstRefusal : public CaseFixture {};

std::string Chain(int reactions, bool charged, const std::string& concentrations) {
  std::string text = "$IDENTIFICATION\n chain\n$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= reactions; ++i) {
    const std::string s = "S" + std::to_string(i), t = "S" + std::to_string(i + 1);
    text += "RE" + std::to_string(i) + ": " +
            (charged && i % 3 == 0 ? s + "[-] + H[+] = " + t + "; A=1E3\n" : s + " + E = " + t + " + E; A=1E3\n");
  }
  return text + "$CONCENTRATIONS\nCON(S1) = 1\nCON(E) = 1\n" + concentrations + "$INTEGRATION\nTEND = 1\n$ENDDATA\n";
}

// A reaction's text after its label, or one the run refuses at its own
// line, or one it refuses with the others.
std::string Reaction(std::mt19937& random, const std::vector<std::string>& held) {
  const auto fresh = [&] { return "N" + std::to_string(random() % 5); };
  const auto body = [](const std::string& line) { return line.substr(line.find(':') + 1); };
  switch (random() % 11) {
    case 0: return fresh() + " + " + fresh() + " + " + fresh() + " = " + fresh() + "; A=1";
    case 1: return "3*" + fresh() + " = " + fresh() + "; A=1";
    case 2: return fresh() + " = ; A=1";
    case 3: return fresh() + " = " + fresh() + "; A=-1";
    case 4: return fresh() + " = " + fresh() + " + H[+]; A=1";
    case 5: return "Fe[++] = Fe[+++] + e[-]; A=1";
    case 6:
      if (!held.empty()) return body(held[random() % held.size()]);
      return fresh() + " = " + fresh() + "; A=2";
    case 7: return fresh() + " + " + fresh() + " = " + fresh() + " + " + fresh() + "; A=1E3";
    case 8: return fresh() + " = " + fresh() + "; A=1, X=2";
    default: return fresh() + " = " + fresh() + "; A=1";
  }
}

// Checks one change both ways; a change taken is made. False: the verdicts differ.
bool Judge(CaseList list, const std::function<void(CaseListEditor&)>& change, int& refused) {
  const CaseRefusal first = CheckListChange(list, change);
  const std::vector<CaseRefusal> every = NewCaseRefusals([&] { EditCaseList(list, change, true); });
  const CaseRefusal whole = every.empty() ? CaseRefusal{} : every.front();
  EXPECT_EQ(first.message, whole.message);
  EXPECT_EQ(first.line, whole.line);
  if (first) ++refused;
  else EditCaseList(list, change, true);
  return first.message == whole.message && first.line == whole.line;
}

TEST_F(FirstRefusal, TheFirstRefusalOfAChangeIsTheFirstOfEveryRefusalItBrings) {
  std::vector<std::pair<std::string, std::string>> cases;
  for (const auto& e : std::filesystem::directory_iterator(SOLVARION_EXAMPLES))
    if (e.path().extension() == ".slc") {
      std::ifstream in(e.path(), std::ios::binary);
      cases.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
  ASSERT_FALSE(cases.empty());
  cases.emplace_back("chain", Chain(40, false, ""));
  cases.emplace_back("charged chain", Chain(40, true, ""));
  // Refused already: every change brings that refusal again.
  cases.emplace_back("chain with an unknown species", Chain(40, false, "CON(NOSUCH) = 1\n"));
  std::mt19937 random(740);
  int refused = 0, changes = 0;
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    if (!Load(text, false)) continue;
    for (int step = 0; step < 5; ++step) {
      const std::vector<std::string> held = CaseListLines(CaseList::Reactions);
      const int count = static_cast<int>(held.size());
      const std::string what = Reaction(random, held);
      std::function<void(CaseListEditor&)> change;
      CaseList list = CaseList::Reactions;
      std::string said;
      switch (random() % 6) {
        case 0:  // added
          change = [&](CaseListEditor& l) { l.set(count + 1, "RE" + std::to_string(count + 1) + ": " + what); };
          said = "add RE" + std::to_string(count + 1) + ": " + what;
          break;
        case 1: {  // edited
          const int at = count > 0 ? 1 + static_cast<int>(random() % static_cast<unsigned>(count)) : 1;
          change = [at, what](CaseListEditor& l) { l.set(at, "RE" + std::to_string(at) + ": " + what); };
          said = "edit RE" + std::to_string(at) + ": " + what;
          break;
        }
        case 2: {  // removed
          const int at = count > 0 ? 1 + static_cast<int>(random() % static_cast<unsigned>(count)) : 1;
          change = [at](CaseListEditor& l) { l.remove({at}); };
          said = "remove " + std::to_string(at);
          break;
        }
        case 3: {  // several at once, as Accept all
          std::vector<std::string> items;
          for (int k = 0; k < 2 + static_cast<int>(random() % 6); ++k)
            items.push_back("RE" + std::to_string(count + 1 + k) + ": " + Reaction(random, held));
          change = [count, items](CaseListEditor& l) {
            for (std::size_t k = 0; k < items.size(); ++k) l.set(count + 1 + static_cast<int>(k), items[k]);
          };
          said = "add " + std::to_string(items.size()) + " from " + items.front();
          break;
        }
        case 4:  // a start concentration
          list = CaseList::Concentrations;
          change = [&random](CaseListEditor& l) {
            l.append(random() % 2 ? "CON(N" + std::to_string(random() % 5) + ") = 1E-3" : "CON(NOSUCH2) = 1");
          };
          said = "concentration";
          break;
        default: {  // inserted: the reactions from there move one number up
          const int at = count > 0 ? 1 + static_cast<int>(random() % static_cast<unsigned>(count)) : 1;
          change = [at, count, what](CaseListEditor& l) {
            l.shiftUp(at, count + 1, [](const std::string& line, int n) {
              return "RE" + std::to_string(n) + line.substr(line.find(':'));
            });
            l.set(at, "RE" + std::to_string(at) + ": " + what);
          };
          said = "insert at " + std::to_string(at) + ": " + what;
          break;
        }
      }
      SCOPED_TRACE(said);
      ++changes;
      if (!Judge(list, change, refused)) break;
    }
  }
  // The changes give both verdicts.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, changes);
}

// Many items put in at once, judged as a check of each change whole would
// judge them: one check finds every refused item, the rest is checked again
// until it is taken.
std::vector<CaseRefusal> ItemsOneCheckEach(const std::vector<std::string>& items,
                                           const std::function<void(const std::vector<int>&)>& apply,
                                           std::vector<int>& taken) {
  std::vector<CaseRefusal> refused;
  taken.clear();
  for (int i = 0; i < static_cast<int>(items.size()); ++i) taken.push_back(i);
  while (!taken.empty()) {
    const std::vector<CaseRefusal> found = NewCaseRefusals([&] { apply(taken); });
    if (found.empty()) break;
    bool named = false;
    for (const CaseRefusal& r : found) {
      const auto item = std::find_if(taken.begin(), taken.end(),
                                     [&](int i) { return RefusalNames(r, items[static_cast<std::size_t>(i)]); });
      if (item == taken.end()) continue;
      refused.push_back(r);
      taken.erase(item);
      named = true;
    }
    if (!named) return {};  // not met by these items
  }
  return refused;
}

// Accept all of many reactions, some refused (at their own lines, or with
// the others), answers as checks of the whole changed case, round after
// round, would: the same refusals and the same items kept.
TEST_F(FirstRefusal, ManyItemsAtOnceAreJudgedAsWholeChecksJudgeThem) {
  std::mt19937 random(7401);
  int refusedItems = 0;
  for (int trial = 0; trial < 8; ++trial) {
    ASSERT_TRUE(Load(Chain(60, trial % 2 == 1, trial % 4 == 3 ? "CON(NOSUCH) = 1\n" : ""), false));
    const std::vector<std::string> held = CaseListLines(CaseList::Reactions);
    const int count = static_cast<int>(held.size());
    std::vector<std::string> items;
    for (int k = 0; k < 3 + static_cast<int>(random() % 10); ++k)
      items.push_back("RE" + std::to_string(count + 1 + k) + ": " + Reaction(random, held));
    const auto apply = [&](const std::vector<int>& chosen) {
      EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
        for (int c : chosen) l.set(count + 1 + c, items[static_cast<std::size_t>(c)]);
      }, true);
    };
    std::string said;
    for (const std::string& i : items) said += i + "\n";
    SCOPED_TRACE(said);
    std::vector<int> takenFast, takenWhole;
    const std::vector<CaseRefusal> fast = CheckItemsChange(items, apply, takenFast);
    const std::vector<CaseRefusal> whole = ItemsOneCheckEach(items, apply, takenWhole);
    EXPECT_EQ(takenFast, takenWhole);
    ASSERT_EQ(fast.size(), whole.size());
    for (std::size_t k = 0; k < fast.size(); ++k) {
      EXPECT_EQ(fast[k].message, whole[k].message);
      EXPECT_EQ(fast[k].line, whole[k].line);
    }
    refusedItems += static_cast<int>(whole.size());
  }
  EXPECT_GT(refusedItems, 8);
}

}  // namespace
}  // namespace solvarion::casetest
