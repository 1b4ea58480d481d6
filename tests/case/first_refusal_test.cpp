// The verdict of one change (the refused reaction lines gathered in one
// read, the case as it stands read beside the changed one) is that of a
// fresh full check of the same texts, one read for each refusal: random
// sequences of editors' changes
// (reactions added, edited, removed, inserted, many at once; taken and
// refused; balancing and unbalancing; charged; duplicates; concentrations)
// on every example case and on generated ones, a case the run refuses
// already among them. Each change taken is made, so the next is judged on
// the case as it then stands.
#include <algorithm>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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

class FirstRefusal : public CaseFixture {
 protected:
  // Every refusal of the case file PATH, one read for each, read in a
  // child process (the readers fill the shared lists).
  std::vector<CaseRefusal> WholeCheck(const std::filesystem::path& path) {
    const std::filesystem::path answer = dir_ / "answer", scratch = dir_ / "scratch";
    std::filesystem::create_directories(scratch);
    const int fd = ::open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t pid = ::fork();
    if (pid == 0)
      ::_exit(CaseCheckAnswer(path.string(), scratch.string(), 200, fd, CheckReading::InTurn, RefusalReads::OnePerRead)
                  ? 0
                  : 1);
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(answer, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<CaseRefusal> refusals;
    for (std::size_t at = 0; at + 13 <= text.size() && text[at] == 'R';) {
      const std::size_t length = std::stoul(text.substr(at + 1, 12));
      const std::string frame = text.substr(at + 13, length);
      const std::size_t zero = frame.find('\0');
      refusals.push_back({frame.substr(0, zero), zero == std::string::npos ? "" : frame.substr(zero + 1)});
      at += 13 + length;
    }
    return refusals;
  }
  // The case file as the document holds it, with CHANGE made in a child
  // process (the document here stays as it is); false when the change
  // renumbered lines.
  bool Written(const std::filesystem::path& path, CaseList list, const std::function<void(CaseListEditor&)>& change) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      RenumberingWatch watch;
      if (change) EditCaseList(list, change, true);
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (const std::string& l : CaseFileLines(dir_.string(), CaseFileKind::User)) out << l << '\n';
      out.close();  // _exit flushes nothing
      ::_exit(!out ? 1 : watch.reactions().empty() && watch.plotExpressions().empty() ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

// A line's text as a refusal names it: blanks out, capitals, no comment.
std::string Squeezed(const std::string& line) {
  std::string s;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!s.empty() && s[0] == '!') s.erase(0, 1);
  if (const auto bang = s.find('!'); bang != std::string::npos) s.erase(bang);
  return s;
}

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

// The first refusal of AFTER that BEFORE does not have (each of BEFORE
// stands for one of AFTER).
CaseRefusal FirstNew(std::vector<CaseRefusal> after, std::vector<CaseRefusal> before) {
  for (const CaseRefusal& r : after) {
    const auto same = std::find_if(before.begin(), before.end(), [&](const CaseRefusal& b) {
      return b.message == r.message && Squeezed(b.line) == Squeezed(r.line);
    });
    if (same == before.end()) return r;
    before.erase(same);
  }
  return {};
}

TEST_F(FirstRefusal, EachChangeIsJudgedAsAFreshFullCheckOfItsTextsJudgesIt) {
  std::vector<std::pair<std::string, std::string>> cases = solvarion::casetest::ExampleCaseTexts();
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
      const CaseRefusal verdict = CheckListChange(list, change);
      // A renumbering makes older refusals name lines by their new numbers:
      // the fresh texts are compared only without one.
      if (Written(dir_ / "before.slc", list, {}) && Written(dir_ / "after.slc", list, change)) {
        const CaseRefusal whole = FirstNew(WholeCheck(dir_ / "after.slc"), WholeCheck(dir_ / "before.slc"));
        EXPECT_EQ(verdict.message, whole.message);
        EXPECT_EQ(verdict.line, whole.line);
        if (verdict.message != whole.message) break;
      }
      if (verdict) ++refused;
      else EditCaseList(list, change, true);
    }
  }
  // The changes give both verdicts.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, changes);
}

// Many items put in at once, judged as a check of each change whole would
// judge them: one check finds every refused item, the rest is checked again
// until it is taken; a round whose refusals name none of the items judges
// them one by one, each with those kept before it.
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
    if (named) continue;
    std::vector<int> kept;
    for (int i : taken) {
      std::vector<int> one = kept;
      one.push_back(i);
      const std::vector<CaseRefusal> alone = NewCaseRefusals([&] { apply(one); });
      if (alone.empty()) {
        kept.push_back(i);
        continue;
      }
      const CaseRefusal& r = alone.front();
      refused.push_back({r.message, r.line.empty() ? items[static_cast<std::size_t>(i)] : r.line});
    }
    taken = kept;
    break;
  }
  return refused;
}

// ITEMS (reactions put in from place COUNT + 1 on, each at its own) judged
// by CheckItemsChange as ItemsOneCheckEach judges them: the same refusals,
// the same items kept. Each is judged apart (no text one took is known
// taken by the other). The refusals.
std::vector<CaseRefusal> JudgedAsWholeChecks(const std::vector<std::string>& items, int count) {
  const auto apply = [&](const std::vector<int>& chosen) {
    EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
      for (int c : chosen) l.set(count + 1 + c, items[static_cast<std::size_t>(c)]);
    }, true);
  };
  std::string said;
  for (const std::string& i : items) said += i + "\n";
  SCOPED_TRACE(said);
  const std::string checker = (std::filesystem::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  std::vector<int> takenFast, takenWhole;
  UseCaseCheckerProgram(checker);
  const std::vector<CaseRefusal> fast = CheckItemsChange(items, apply, takenFast);
  UseCaseCheckerProgram(checker);
  const std::vector<CaseRefusal> whole = ItemsOneCheckEach(items, apply, takenWhole);
  EXPECT_EQ(takenFast, takenWhole);
  EXPECT_EQ(fast.size(), whole.size());
  for (std::size_t k = 0; k < fast.size() && k < whole.size(); ++k) {
    EXPECT_EQ(fast[k].message, whole[k].message);
    EXPECT_EQ(fast[k].line, whole[k].line);
  }
  return whole;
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
    refusedItems += static_cast<int>(JudgedAsWholeChecks(items, count).size());
  }
  EXPECT_GT(refusedItems, 8);
}

// A batch of reactions as a librarian's Accept all brings them, labelled
// from NEXT on: taken ones, ones the run refuses at their own lines (passed
// over in one read), ones refused only with the rest of the case (read
// after the others), the same reaction as a refused one under another
// label, and ones naming a species only a refused one brings.
std::vector<std::string> AcceptAllBatch(std::mt19937& random, int next, bool charged) {
  std::vector<std::string> items, bodies;
  const auto fresh = [&] { return "M" + std::to_string(random() % 6); };
  const int size = 4 + static_cast<int>(random() % 9);
  for (int k = 0; k < size; ++k) {
    std::string body;
    switch (random() % 12) {
      case 0:
      case 1:  // a reactant too many
        body = fresh() + " + " + fresh() + " + " + fresh() + " + Z" + std::to_string(k) + " = " + fresh() + "; A=1";
        break;
      case 2: body = fresh() + " = ; A=1"; break;
      case 3: body = fresh() + " = " + fresh() + "; A=-1"; break;
      case 4: body = fresh() + " + " + fresh() + " = " + fresh() + "; A=1"; break;  // unbalancing
      case 5: body = fresh() + " = " + fresh() + "; A=1, Q=5"; break;            // a heat, no capacity
      case 6:  // charged: the charge test judges every line of the read
        if (charged) {
          body = fresh() + " = " + fresh() + " + H[+]; A=1";
          break;
        }
        [[fallthrough]];
      case 7:
        if (!bodies.empty()) {
          body = bodies[random() % bodies.size()];
          break;
        }
        [[fallthrough]];
      case 8:  // a species a refused one brings (Zk)
        if (k > 0) {
          body = "Z" + std::to_string(random() % static_cast<unsigned>(k)) + " = " + fresh() + "; A=1";
          break;
        }
        [[fallthrough]];
      default: body = fresh() + " = " + fresh() + "; A=1E2"; break;
    }
    bodies.push_back(body);
    items.push_back("RE" + std::to_string(next + k) + ": " + body);
  }
  return items;
}

// Accept all of reaction batches (AcceptAllBatch) on every example case and
// generated ones is judged as checks of each whole changed case, round after
// round, judge it: the same refusals in their order and words, the same
// items kept (so the same case after). The refused lines gathered in one
// read and the items left checked while the case without them is read
// change nothing of that.
TEST_F(FirstRefusal, AcceptAllBatchesAreJudgedAsWholeChecksJudgeThem) {
  std::vector<std::pair<std::string, std::string>> cases = solvarion::casetest::ExampleCaseTexts();
  ASSERT_FALSE(cases.empty());
  cases.emplace_back("chain", Chain(60, false, ""));
  cases.emplace_back("charged chain", Chain(60, true, ""));
  cases.emplace_back("chain with an unknown species", Chain(60, false, "CON(NOSUCH) = 1\n"));
  // Batches of known paths on the chain (60 reactions): refused lines
  // gathered, then a refusal of the case without them that names no line
  // (the items then judged one by one), or one that names a line, or none.
  const std::vector<std::vector<std::string>> known = {
      {"M1 + M2 + M3 + M4 = M5; A=1", "M1 = M2; A=1, Q=5", "M2 = M3; A=1", "M3 = ; A=1"},
      {"M1 = M2; A=-1", "M1 + M2 = M3; A=1", "M2 = M3; A=1", "M1 = M2; A=-1"},
      {"M1 + M2 + M3 + Z0 = M5; A=1", "Z0 = M1; A=1", "M4 = M5; A=1", "Z0 = M1; A=1"},
  };
  std::mt19937 random(7402);
  int compared = 0, refusedItems = 0, mixed = 0;
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    if (!Load(text, false)) continue;
    const int count = static_cast<int>(CaseListLines(CaseList::Reactions).size());
    for (int batch = 0; batch < 4 + (name == "chain" ? static_cast<int>(known.size()) : 0); ++batch) {
      std::vector<std::string> items = AcceptAllBatch(random, count + 1, batch == 3);
      if (batch >= 4) {
        items = known[static_cast<std::size_t>(batch - 4)];
        for (std::size_t k = 0; k < items.size(); ++k)
          items[k] = "RE" + std::to_string(count + 1 + static_cast<int>(k)) + ": " + items[k];
      }
      const std::vector<CaseRefusal> whole = JudgedAsWholeChecks(items, count);
      ++compared;
      refusedItems += static_cast<int>(whole.size());
      // Refused at their own lines (gathered) and for another reason.
      const auto own = [](const CaseRefusal& r) {
        return r.message.find("ORDER") != std::string::npos || r.message.find("NEGATIVE") != std::string::npos;
      };
      mixed += std::any_of(whole.begin(), whole.end(), own) && !std::all_of(whole.begin(), whole.end(), own) ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 20);
  EXPECT_GT(refusedItems, 40);
  EXPECT_GT(mixed, 10);
}

}  // namespace
}  // namespace solvarion::casetest
