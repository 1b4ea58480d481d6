// The edit entry of the case document: list changes, counts, renumbering,
// the changed flags, the page refresh and the refusal during a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <memory>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "engine/base/common.h"

using namespace solvarion;

namespace {

struct CountingHooks : CaseWindowHooks {
  int refreshes = 0;
  void showParameters() override { ++refreshes; }
};

class CaseEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks = std::make_shared<CountingHooks>();
    SetCaseWindowHooks(hooks);
    DEFAULT_VALUES();
    ReactionList.release();
    ReactionCount = 0;
    CaseChanged = ReactionsEdited = false;
    RunActive = false;
  }
  void TearDown() override {
    SetCaseWindowHooks(nullptr);
    RunActive = false;
    CaseChanged = ReactionsEdited = false;
  }
  std::shared_ptr<CountingHooks> hooks;
};

std::vector<std::string> Reactions() { return CaseListLines(CaseList::Reactions); }

// The reaction list replaced by N lines, line I being LINE(I) (blank: a free
// number).
void RefillReactions(int n, const std::function<std::string(int)>& line) {
  EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
    std::vector<int> all(static_cast<std::size_t>(std::max(l.count(), 0)));
    std::iota(all.begin(), all.end(), 1);
    l.remove(all);
    l.grow(n);
    for (int i = 1; i <= n; ++i)
      if (std::string text = line(i); !text.empty()) l.set(i, std::move(text));
  });
}

}  // namespace

TEST_F(CaseEdit, NumberedListGrowsBlanksAndRenumbers) {
  EXPECT_TRUE(EditCaseList(CaseList::Reactions, [](CaseListEditor& l) {
    l.set(1, "Re1:A=B;A=1");
    l.set(2, "!Re2:B=C;A=2");
    l.set(3, "Re3:C=D;A=3");
  }));
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(ReactionsEdited);
  EXPECT_EQ(hooks->refreshes, 1);
  EXPECT_EQ(ReactionCount, 3);

  // Lines 1..3 move one number up into the free 4; line 1 is then free.
  EditCaseList(CaseList::Reactions, [](CaseListEditor& l) {
    ASSERT_TRUE(l.shiftUp(1, 4, [](const std::string& line, int n) {
      const std::string head = line[0] == '!' ? "!Re" : "Re";
      return head + std::to_string(n) + line.substr(line.find(':'));
    }));
    l.set(1, "Re1:X=Y;A=9");
  });
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"Re1:X=Y;A=9", "Re2:A=B;A=1", "!Re3:B=C;A=2", "Re4:C=D;A=3"}));

  // Removing blanks numbers; a line past the list grows it with blank lines.
  EditCaseList(CaseList::Reactions, [](CaseListEditor& l) {
    l.remove({3, 3, 99});
    l.set(7, "Re7:P=Q;A=1");
  });
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"Re1:X=Y;A=9", "Re2:A=B;A=1", "", "Re4:C=D;A=3", "", "", "Re7:P=Q;A=1"}));
  EXPECT_EQ(hooks->refreshes, 3);
}

// An insert at the top of a large reaction system moves every line one
// number up in one pass (each moved number looked for among the moves before
// held the window for minutes at 100,000 reactions); two inserts of one
// change count each line from where it started.
TEST_F(CaseEdit, AShiftOfEveryLineOfALargeListIsOnePass) {
  constexpr int n = 200000;
  EditCaseList(CaseList::Reactions, [](CaseListEditor& l) {
    l.grow(n);
    for (int i = 1; i <= n; ++i) l.set(i, "Re" + std::to_string(i) + ":A=B;A=1");
  });
  const auto relabel = [](const std::string& line, int k) { return "Re" + std::to_string(k) + line.substr(line.find(':')); };
  std::map<int, int> moved;
  EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
    ASSERT_TRUE(l.shiftUp(1, n + 1, relabel));
    ASSERT_TRUE(l.shiftUp(1, n + 2, relabel));
    l.set(1, "Re1:P=Q;A=9");
    l.set(2, "Re2:X=Y;A=9");
    moved = l.renumbered();
  });
  ASSERT_EQ(moved.size(), static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) ASSERT_EQ(moved[i], i + 2) << i;
  EXPECT_EQ(ReactionList(n + 2), "Re" + std::to_string(n + 2) + ":A=B;A=1");
  EXPECT_EQ(ReactionList(2), "Re2:X=Y;A=9");
  EXPECT_EQ(ReactionList(1), "Re1:P=Q;A=9");
}

// Several shifts of one change, over lists with free numbers between the
// lines: each line is found where its number moved, and the renumbering
// names every moved line from its first number to its last.
TEST_F(CaseEdit, ShiftsOfOneChangeRecordEachLineFromItsFirstNumber) {
  const auto relabel = [](const std::string& line, int k) { return "Re" + std::to_string(k) + line.substr(line.find(':')); };
  std::mt19937 random(74);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int n = 5 + static_cast<int>(random() % 40);
    std::map<int, int> at;  // first number -> number now (the model)
    RefillReactions(n, [&](int i) {
      if (random() % 3 == 0) return std::string();
      at[i] = i;
      return "Re" + std::to_string(i) + ":O" + std::to_string(i) + "=B;A=1";
    });
    std::map<int, int> moved;
    EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
      for (int shift = 0; shift < 4; ++shift) {
        const int from = 1 + static_cast<int>(random() % static_cast<unsigned>(l.count()));
        int to = from + 1;
        while (to <= l.count() && !l.line(to).empty()) ++to;
        ASSERT_TRUE(l.shiftUp(from, to, relabel));
        for (auto& [first, now] : at)
          if (now >= from && now < to) ++now;
      }
      moved = l.renumbered();
    });
    for (const auto& [first, now] : at) {
      ASSERT_EQ(ReactionList(now), "Re" + std::to_string(now) + ":O" + std::to_string(first) + "=B;A=1") << first;
      if (now != first) EXPECT_EQ(moved[first], now) << first;
      else EXPECT_FALSE(moved.contains(first)) << first;
    }
    EXPECT_EQ(moved.size(), static_cast<std::size_t>(std::count_if(at.begin(), at.end(), [](const auto& e) { return e.first != e.second; })));
  }
}

TEST_F(CaseEdit, PlainListInsertsRemovesAndKeepsItsCount) {
  EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) {
    l.append("Con(A)=1");
    l.append("Con(B)=2");
    l.insert(1, "Con(Z)=0");
    EXPECT_FALSE(l.set(5, "Con(Q)=1"));  // a plain list has no gaps
  });
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 3);
  EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.remove({1, 3}); });
  EXPECT_EQ(CaseListLines(CaseList::Concentrations), std::vector<std::string>{"Con(A)=1"});
  EXPECT_EQ(RunParameters.ConcentrationLineCount, 1);
  EXPECT_FALSE(ReactionsEdited);
}

TEST_F(CaseEdit, NothingChangesDuringARunOrWithoutAChange) {
  RunActive = true;
  bool called = false;
  EXPECT_FALSE(EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) { called = l.set(1, "Re1:A=B;A=1"); }));
  EXPECT_FALSE(called);
  EXPECT_FALSE(SetSectionComments(SEC_CHEMICA, {"x"}));
  RunActive = false;
  EXPECT_FALSE(EditCaseList(CaseList::Reactions, [](CaseListEditor&) {}));
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(hooks->refreshes, 0);
  EXPECT_EQ(ReactionCount, 0);
}

TEST_F(CaseEdit, LongLinesAreStoredWholeUpToTheRecordLengthAndRefusedBeyond) {
  const std::string full = "Re1:A=B;A=1!" + std::string(1023 - 12, 'c');
  EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
    EXPECT_TRUE(l.set(1, full));
    EXPECT_FALSE(l.set(2, full + "x"));
  });
  EXPECT_EQ(Reactions(), std::vector<std::string>{full});
}

TEST_F(CaseEdit, SectionCommentsKeepLinesUpToTheLastNonBlankOne) {
  EXPECT_TRUE(SetSectionComments(SEC_IRRADIA, {"first", "", "third", "", ""}));
  EXPECT_EQ(SectionComments(SEC_IRRADIA), (std::vector<std::string>{"first", "", "third"}));
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(SetSectionComments(SEC_IRRADIA, {""}));
  EXPECT_TRUE(SectionComments(SEC_IRRADIA).empty());
}

// A list replaced whole by the lines it holds (an editor's OK without a
// change) is not changed: no change mark, its lines stay as written.
TEST_F(CaseEdit, AListReplacedByItsOwnLinesIsNotChanged) {
  for (CaseList list : {CaseList::Identification, CaseList::Exchange, CaseList::GValues, CaseList::SSDCommands}) {
    SCOPED_TRACE(static_cast<int>(list));
    EXPECT_TRUE(EditCaseList(list, [](CaseListEditor& l) { l.replaceAll({" first", "second"}); }));
    CaseChanged = false;
    EXPECT_FALSE(EditCaseList(list, [](CaseListEditor& l) { l.replaceAll({" first", "second  "}); }));
    EXPECT_FALSE(CaseChanged);
    EXPECT_TRUE(EditCaseList(list, [](CaseListEditor& l) { l.replaceAll({" first"}); }));
    EXPECT_TRUE(CaseChanged);
  }
  CaseChanged = false;
  EXPECT_TRUE(SetSectionComments(SEC_IRRADIA, {"first", "", "third"}));
  EXPECT_TRUE(CaseChanged);
  CaseChanged = false;
  EXPECT_TRUE(SetSectionComments(SEC_IRRADIA, {"first", "", "third", ""}));
  EXPECT_FALSE(CaseChanged);
}

TEST_F(CaseEdit, TheWriterKeepsEveryReactionOfTheListWhole) {
  // A comment long enough to reach the record length, and a list longer
  // than the case's reaction count says.
  const std::string longLine = "Re2:A=B;A=1!" + std::string(1023 - 12, 'w');
  EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
    l.set(1, "Re1:A=C;A=2");
    l.set(2, longLine);
    l.set(5, "!Re5:C=D;A=3");
  });
  RunParameters.ReactionLineCount = 1;
  const std::vector<std::string> lines = CaseFileLines();
  std::vector<std::string> reactions;
  for (const auto& l : lines)
    if (l.rfind("Re", 0) == 0 || l.rfind("!Re", 0) == 0) reactions.push_back(l);
  EXPECT_EQ(reactions, (std::vector<std::string>{"Re1:A=C;A=2", longLine, "!Re5:C=D;A=3"}));
}

// The print lists' states: -1 all, 0 none, n these; a count change keeps
// the entries behind it, and only a real change marks the case.
TEST_F(CaseEdit, CountStatesKeepTheEntries) {
  EXPECT_EQ(RunParameters.PrintOnlyCount, -1);
  EXPECT_FALSE(EditCaseList(CaseList::PrintOnly, [](CaseListEditor& l) { l.setCount(-1); }));
  EXPECT_FALSE(CaseChanged);
  EditCaseList(CaseList::PrintOnly, [](CaseListEditor& l) {
    l.setCount(0);
    l.append("OH");
    l.append("H2O");
  });
  EXPECT_EQ(RunParameters.PrintOnlyCount, 2);
  EXPECT_TRUE(EditCaseList(CaseList::PrintOnly, [](CaseListEditor& l) { l.setCount(0); }));
  EXPECT_TRUE(CaseListLines(CaseList::PrintOnly).empty());
  EXPECT_EQ(PrintOnlyList(2), "H2O");
  // Neither below -1 nor past the lines held.
  EditCaseList(CaseList::PrintOnly, [](CaseListEditor& l) {
    l.setCount(-2);
    l.setCount(3);
  });
  EXPECT_EQ(RunParameters.PrintOnlyCount, 0);
  EditCaseList(CaseList::PrintOnly, [](CaseListEditor& l) { l.append("H"); });
  EXPECT_EQ(CaseListLines(CaseList::PrintOnly), std::vector<std::string>{"H"});
  RunActive = true;
  EXPECT_FALSE(EditCaseList(CaseList::PrintOnly, [](CaseListEditor& l) { l.setCount(-1); }));
  EXPECT_EQ(RunParameters.PrintOnlyCount, 1);
}

// A case written in the check's copy (a renumbering watched there) is the
// case the window writes after the same change, byte for byte: inserts at
// the first and the last line, over disabled lines and free numbers, several
// in a row, and a moved line read or changed again by the same change.
TEST_F(CaseEdit, ACheckCopyWritesTheShiftedCaseAsTheWindowHoldsIt) {
  const auto relabel = [](const std::string& line, int k) {
    return std::string(line[0] == '!' ? "!Re" : "Re") + std::to_string(k) + line.substr(line.find(':'));
  };
  const std::string dir = ::testing::TempDir();
  // The case written in a child process with CHANGE made, WATCHED or not.
  const auto written = [&](const std::function<void(CaseListEditor&)>& change, bool watched) {
    const std::string path = dir + (watched ? "/watched.slc" : "/plain.slc");
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::optional<RenumberingWatch> watch;
      if (watched) watch.emplace();
      EditCaseList(CaseList::Reactions, change);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (const std::string& l : CaseFileLines(dir, CaseFileKind::User)) out << l << '\n';
      out.close();
      ::_exit(out ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  std::mt19937 random(10);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int n = 3 + static_cast<int>(random() % 30);
    RefillReactions(n, [&](int i) {
      if (random() % 4 == 0) return std::string();
      return std::string(random() % 5 == 0 ? "!" : "") + "Re" + std::to_string(i) + ":O" + std::to_string(i) + "=B;A=1";
    });
    const unsigned shifts = 1 + random() % 3;
    const unsigned seed = random();
    const auto change = [&](bool own) { return [&, own](CaseListEditor& l) {
      std::mt19937 r(seed);
      for (unsigned s = 0; s < shifts; ++s) {
        // The first line, the last or one between.
        const int kind = static_cast<int>(r() % 3);
        const int from = kind == 0 ? 1 : kind == 1 ? l.count() : 1 + static_cast<int>(r() % static_cast<unsigned>(l.count()));
        int to = from + 1;
        while (to <= l.count() && !l.line(to).empty()) ++to;
        ASSERT_TRUE(own ? l.shiftUp(from, to) : l.shiftUp(from, to, relabel));
        if (to > l.count()) l.grow(to == l.count() + 1 ? 2 * l.count() : to);
        l.set(from, "Re" + std::to_string(from) + ":N" + std::to_string(s) + "=C;A=2");
        // A moved line changed by the same change.
        if (r() % 4 == 0 && to > from + 1 && !l.line(to).empty()) l.set(to, l.line(to) + "!again");
      }
    }; };
    const std::string plain = written(change(false), false);
    ASSERT_NE(plain.find(":N0=C;A=2"), std::string::npos);
    ASSERT_EQ(written(change(false), true), plain);
    // The reaction list's own relabelling writes the same.
    ASSERT_EQ(written(change(true), false), plain);
    ASSERT_EQ(written(change(true), true), plain);
  }
}

// The reaction list's own shift gives every moved line the label
// RenumberedReaction gives it, odd labels too; a line it would make too
// long stops it, in the window and in the check's copy alike.
TEST_F(CaseEdit, TheReactionListsOwnShiftRelabelsEveryMovedLine) {
  const std::vector<std::string> odd = {"RE 05:A=B;A=1", "!re6:B=C;A=1", "Re7:C=D;A=1!c", "no colon", "Re9:x", ""};
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "plain");
    ReactionList.release();
    ReactionCount = 0;
    std::optional<RenumberingWatch> watch;
    if (watched) watch.emplace();
    RefillReactions(static_cast<int>(odd.size()), [&](int i) { return odd[static_cast<std::size_t>(i - 1)]; });
    EditCaseList(CaseList::Reactions, [](CaseListEditor& l) { ASSERT_TRUE(l.shiftUp(1, 6)); });
    EXPECT_EQ(Reactions(), (std::vector<std::string>{"", "Re2:A=B;A=1", "!Re3:B=C;A=1", "Re4:C=D;A=1!c", "Re5:", "Re6:x"}));
    std::map<int, int> moved;
    EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
      ASSERT_TRUE(l.shiftUp(5, 7));
      moved = l.renumbered();
    });
    EXPECT_EQ(moved, (std::map<int, int>{{5, 6}, {6, 7}}));
    EXPECT_EQ(Reactions()[6], "Re7:x");
    // A line of the longest length whose number gains a digit.
    RefillReactions(10, [](int i) { return i == 9 ? "Re9:" + std::string(CaseLineLength - 4, 'A') : std::string(); });
    EditCaseList(CaseList::Reactions, [](CaseListEditor& l) {
      EXPECT_FALSE(l.shiftUp(9, 10));
      EXPECT_FALSE(l.shiftUp(9, 10, RenumberedReaction));
    });
    // The same list without the watch: its lines as the shift left them.
    watch.reset();
    EXPECT_EQ(Reactions()[8].size(), CaseLineLength);
  }
}
