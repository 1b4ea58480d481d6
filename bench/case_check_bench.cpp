// How long the run's reader takes to answer an editor's OK: a reaction added
// that the run takes, one that unbalances the system and one refused before
// the balance test (a refused change has the case as it stands read too, beside
// it), on cases of a few hundred to a few thousand reactions; each row says
// whether the change was taken; Add of a concentration to a case of 100,000 reactions
// and to a case with a 100,000-row table; Accept all of 1000 reactions (one
// check for the whole list, and again with some refused: the refused
// reaction lines are gathered in one read) and Remove of 1000 reactions; "huge":
// the load's check of a case of 100,000 reactions and every edit after it
// (Add taken and refused, Edit, Insert, Remove of one reaction, Accept all
// of 100 with and without refused ones), the median of three rounds, each
// beside its figure before this round of work. The goal
// is printed beside the figures. Not run by the tests.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"

using namespace solvarion;

namespace {

constexpr double GoalMs = 300.0;

std::string ChainCase(int reactions, const std::string& extra = "") {
  std::string text = "$IDENTIFICATION\n chain\n" + extra + "$CHEMICAL REACTIONS\n";
  for (int i = 1; i <= reactions; ++i)
    text += "RE" + std::to_string(i) + ": S" + std::to_string(i) + " + E = S" + std::to_string(i + 1) + " + E; A=1E3\n";
  text += "$CONCENTRATIONS\nCON(S1) = 1\nCON(E) = 1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  return text;
}

// A temperature table of ROWS rows (time, temperature).
std::string TableSection(int rows) {
  std::string text = "$TABULAR DATA\nTABLE TIME TEMP\n";
  for (int i = 0; i < rows; ++i) text += std::to_string(i) + "E-6 " + std::to_string(290 + i % 20) + "\n";
  return text;
}

double Ms(const std::function<void()>& f, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < times; ++i) f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / times;
}

bool Load(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  const auto file = dir / (name + ".slc");
  std::ofstream(file) << text;
  if (LOADCASE(file.string(), false)) return true;
  std::printf("%-44s the case does not load\n", name.c_str());
  return false;
}

void Row(const std::string& what, double ms) {
  std::printf("%-62s %10.1f  %s\n", what.c_str(), ms, ms < GoalMs ? "met" : "NOT MET");
}

// The same with the figure this row had before the check gathered the
// refusals of reaction lines in one read, read the case as it stands beside
// the changed one and ended at the first new refusal (the shared 8-core
// machine at a load of about 2, ms).
void Row(const std::string& what, double ms, double before) {
  std::printf("%-62s %10.1f  %s  (before: %.0f)\n", what.c_str(), ms, ms < GoalMs ? "met" : "NOT MET", before);
}

// The edits of one round of Huge on the case of N reactions loaded, each
// timed once and handed to NOTE (what, ms, the figure before).
void Edits(int n, const std::function<bool(const std::string&)>& wanted,
           const std::function<void(const std::string&, double, double)>& note) {
  CaseRefusal verdict;
  const auto said = [&verdict] { return std::string(verdict ? " (refused)" : " (taken)"); };
  const auto reactions = [&](const std::string& what, double before,
                             const std::function<void(CaseListEditor&)>& change) {
    if (!wanted(what)) return;
    const double ms = Ms([&] { verdict = CheckListChange(CaseList::Reactions, change); }, 1);
    note(what + ", 100,000 reactions" + said(), ms, before);
  };
  const std::string next = "RE" + std::to_string(n + 1) + ": ";
  reactions("Add reaction", 883, [&](CaseListEditor& l) { l.set(n + 1, next + "S1 = S3; A=1"); });
  reactions("Add reaction", 1401, [&](CaseListEditor& l) { l.set(n + 1, next + "S1 + S2 + S3 = S4; A=1"); });
  reactions("Add reaction, unbalancing", 771, [&](CaseListEditor& l) { l.set(n + 1, next + "S1 + S2 = S3; A=1"); });
  // Charged reactions: the merged chain leaves a system of a few classes.
  const auto added = [&](const std::string& what, double before, const std::string& reaction) {
    if (!wanted(what)) return;
    const double ms = Ms([&] { verdict = CheckListChange(CaseList::Reactions, [&](CaseListEditor& l) { l.set(n + 1, next + reaction); }); }, 1);
    note(what + ", 100,000 reactions" + said(), ms, before);
  };
  added("Add charged reaction of three species", 470, "Fe[++] = Fe[+++] + e[-]; A=1");
  added("Add charged reaction, unbalancing", 697, "S1 = S2 + H[+] + e[-]; A=1");
  reactions("Edit reaction", 652, [&](CaseListEditor& l) { l.set(500, "RE500: S500 + E = S501 + E; A=2E3"); });
  reactions("Edit reaction", 1828, [&](CaseListEditor& l) { l.set(500, "RE500: S500 + E + S1 = S501 + E; A=2E3"); });
  // As the reaction editor inserts: the reactions from 500 on move one number up.
  reactions("Insert reaction", 596, [&](CaseListEditor& l) {
    l.grow(n + 1);
    l.shiftUp(500, n + 1, [](const std::string& old, int k) {
      return "RE" + std::to_string(k) + old.substr(std::min(old.find(':'), old.size()));
    });
    l.set(500, "RE500: S1 = S3; A=1");
  });
  reactions("Remove of one reaction", 745, [&](CaseListEditor& l) { l.remove({n}); });
  // Remove of the one reaction that makes S1, which CON(S1) names, as the
  // Reaction System page checks it: the run refuses the concentration, and
  // the case without it is checked next (read beside the first check).
  if (wanted("Remove of a reaction a concentration names")) {
    const auto remove = [] { EditCaseList(CaseList::Reactions, [](CaseListEditor& l) { l.remove({1}); }, true); };
    const auto orphanGone = [&] {
      remove();
      EditCaseList(CaseList::Concentrations, [](CaseListEditor& l) { l.remove({1}); }, true);
    };
    std::vector<CaseRefusal> found, after;
    const double ms = Ms([&] {
          std::string read;
          bool foreseenTaken = false;
          found = NewCaseRefusals(remove, read, read, orphanGone, foreseenTaken);
          if (!foreseenTaken) after = NewCaseRefusals(orphanGone, read, read);
        }, 1);
    note("Remove of a reaction a concentration names, 100,000 reactions (" + std::to_string(found.size()) +
             " refused, then " + (after.empty() ? "taken)" : "refused)"),
         ms, 0);
  }
  for (int every : {0, 10}) {
    if (!wanted("Accept all of 100 reactions")) break;
    std::vector<std::string> items;
    for (int i = 1; i <= 100; ++i)
      items.push_back("RE" + std::to_string(n + i) + ": S" + std::to_string(i) +
                      (every && i % every == 0 ? " + S1 + S2 + S3" : "") + " = T" + std::to_string(i) + "; A=1");
    std::vector<int> taken;
    std::vector<CaseRefusal> refused;
    const double ms = Ms([&] {
          refused = CheckItemsChange(items, [&](const std::vector<int>& chosen) {
            EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
              for (int c : chosen) l.set(n + 1 + c, items[static_cast<std::size_t>(c)]);
            }, true);
          }, taken);
        }, 1);
    note("Accept all of 100 reactions, 100,000 reactions, " + std::to_string(refused.size()) + " refused", ms,
         every ? 4753 : 719);
  }
}

// The edits of a reaction editor and a librarian on a case of 100,000
// reactions (a check of this size is what the user waits for at every OK),
// after the load's check as the window makes it. The whole row of edits is
// made ROUNDS times, each on a fresh load (its title apart, so nothing a
// round's readings took is known to the next) with fresh readers; each row
// prints the median.
// WANTED picks the edit rows by their text (the load's check is always made).
void Huge(const std::filesystem::path& dir, const std::function<bool(const std::string&)>& wanted, int rounds = 3) {
  constexpr int n = 100000;
  std::vector<std::string> order;
  std::map<std::string, std::pair<std::vector<double>, double>> rows;  // times, before
  const auto note = [&](const std::string& what, double ms, double before) {
    if (!rows.count(what)) order.push_back(what);
    rows[what].first.push_back(ms);
    rows[what].second = before;
  };
  for (int round = 0; round < rounds; ++round) {
    EndWarmCaseCheckers();
    const std::string name = "chain" + std::to_string(n);
    if (!Load(dir, name, ChainCase(n, " round " + std::to_string(round) + "\n"))) return;
    const std::string file = (dir / (name + ".slc")).string();
    note("The load's check, 100,000 reactions", Ms([&] { CheckLoadedCase(file); }, 1), 0);
    Edits(n, wanted, note);
  }
  for (const std::string& what : order) {
    std::vector<double>& times = rows[what].first;
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    if (rows[what].second > 0) Row(what, median, rows[what].second);
    else Row(what, median);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // An argument picks the rows: "add", "large", "lists", "huge" (default:
  // all); after "huge", texts apart by "|" pick the edits whose rows hold
  // one of them, and a number the rounds (3).
  const std::string only = argc > 1 ? argv[1] : "";
  const std::string edits = argc > 2 ? argv[2] : "";
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const auto want = [&](const char* rows) { return only.empty() || only == rows; };
  // A folder of this run's own: benchmarks run side by side on a shared
  // machine would remove each other's cases.
  const auto dir =
      std::filesystem::temp_directory_path() / ("solvarion-case-check-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::printf("%-62s %10s  goal < %.0f ms\n", "check", "ms", GoalMs);
  for (int n : want("add") ? std::vector<int>{100, 300, 1000, 3000} : std::vector<int>{}) {
    if (!Load(dir, "chain" + std::to_string(n), ChainCase(n))) continue;
    const std::string number = "RE" + std::to_string(n + 1) + ": ";
    // A reaction the run takes, one that unbalances the system (the balance
    // test, the longest part of the reading, then has to prove it) and one
    // with a reactant too many (refused before the balance test).
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"balanced", number + "S1 = S3; A=1"},
        {"unbalanced", number + "S1 + S2 = S3; A=1"},
        {"three reactants", number + "S1 + S2 + S3 = S4; A=1"}};
    for (const auto& row : lines) {
      CaseRefusal verdict;
      const double ms = Ms(
          [&] {
            verdict = CheckListChange(CaseList::Reactions, [&](CaseListEditor& l) { l.set(n + 1, row.second); });
          },
          5);
      Row("Add reaction, " + std::to_string(n) + " reactions, " + row.first + (verdict ? " (refused)" : " (taken)"), ms);
    }
  }
  CaseRefusal verdict;
  const auto addCon = [&verdict] {
    verdict = CheckListChange(CaseList::Concentrations, [](CaseListEditor& l) { l.append("CON(S2) = 1E-3"); });
  };
  const auto taken = [&verdict] { return std::string(verdict ? " (refused)" : " (taken)"); };
  if (want("large") && Load(dir, "chain100000", ChainCase(100000))) {
    const double ms = Ms(addCon, 3);
    Row("Add CON, 100,000 reactions" + taken(), ms);
  }
  if (want("large") && Load(dir, "table100000", ChainCase(10, TableSection(100000)))) {
    const double ms = Ms(addCon, 3);
    Row("Add CON, a 100,000-row table" + taken(), ms);
  }

  // Accept all of 1000 reactions and Remove of 1000 reactions, one list
  // change each, as a librarian and the Reaction System page make them.
  if (want("lists") && Load(dir, "chain1000", ChainCase(1000))) {
    std::vector<CaseRefusal> refused;
    const auto accept = [&refused](int refusedEvery) {
      std::vector<std::string> items;
      for (int i = 1; i <= 1000; ++i)
        items.push_back("RE" + std::to_string(1000 + i) + ": S" + std::to_string(i) +
                        (refusedEvery && i % refusedEvery == 0 ? " + S1 + S2 + S3" : "") + " = T" + std::to_string(i) +
                        "; A=1");
      std::vector<int> taken;
      refused = CheckItemsChange(items, [&](const std::vector<int>& chosen) {
        EditCaseList(CaseList::Reactions, [&](CaseListEditor& l) {
          for (int c : chosen) l.set(1001 + c, items[static_cast<std::size_t>(c)]);
        }, true);
      }, taken);
    };
    for (int every : {0, 100}) {
      const double ms = Ms([&] { accept(every); }, 1);
      Row("Accept all of 1000 reactions, " + std::to_string(refused.size()) + " refused", ms);
    }
    const double ms = Ms([&verdict] {
          verdict = CheckListChange(CaseList::Reactions, [](CaseListEditor& l) {
            std::vector<int> all(1000);
            std::iota(all.begin(), all.end(), 1);
            l.remove(all);
          });
        }, 1);
    Row("Remove of 1000 reactions" + taken(), ms);
  }
  const auto picked = [&](const std::string& what) {
    for (std::size_t at = 0;;) {
      const std::size_t bar = edits.find('|', at);
      if (what.find(edits.substr(at, bar - at)) != std::string::npos) return true;
      if (bar == std::string::npos) return false;
      at = bar + 1;
    }
  };
  if (want("huge")) Huge(dir, picked, rounds);
  std::filesystem::remove_all(dir);
  return 0;
}
