// Every change of the case document, found from the code: each routine of
// the window's rooms that calls one of the document's change entry points
// (a list edit, section comments, the isotope section, the named lists, the
// table index) asks the one judge in the same routine (the run's reader,
// case/case_check.h, through the editors' CaseTakes, RemovalTakes or
// ChangeTakes or the check itself), or is named in the table below with the
// routine that judges it before calling it, or with the reason it needs no
// verdict. A new change that has neither, and a row that names no change any
// more, fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/source_routines.h"

namespace fs = std::filesystem;

namespace {

using namespace sourcescan;

const std::vector<std::string>& ChangeEntries = CaseChangeEntries;
const std::vector<std::string> Judges{
    "CaseTakes(",       "RemovalTakes(",    "ChangeTakes(",     "CheckCaseChange(", "NewCaseRefusals(",
    "CheckItemsChange(", "CheckListChange(", "CheckCaseFile(",   "CheckTableChange(",
    // The Reaction System page's own ways to the judge (a refusal told, the
    // lines that lose their species found by it).
    "RunRefuses(",      "OrphansMayGo("};

bool Calls(const std::string& body, const std::vector<std::string>& tokens, std::string* which = nullptr) {
  return CallsAny(body, tokens, which);
}

// A changing routine judged elsewhere: JUDGEDIN ("file:routine") judges the
// change before it calls ROUTINE; "-" no verdict is needed, for WHY.
struct Row {
  std::string key;
  std::string judgedIn;
  std::string why;
};

const std::vector<Row>& Table() {
  static const std::vector<Row> rows{
      {"editors/isotopes_editor.cpp:Store", "editors/isotopes_editor.cpp:AddReaction",
       "stores the reaction Add and Edit judged"},
      {"editors/isotopes_editor.cpp:ISOTOPES_EDITOR", "-",
       "DECAYPRINT on or off: a flag the run reads either way"},
      {"editors/reactions_editor.cpp:RemoveOrphans", "editors/reactions_editor.cpp:FindOrphans",
       "takes out the lines the judge found would lose their species"},
      {"editors/refreshables_editor.cpp:Store", "editors/refreshables_editor.cpp:Sort",
       "stores the entries its callers judged"},
      {"editors/section_comments.cpp:BLOCK_COMMENT_EDITOR", "-", "section comments: the run skips them"},
      {"editors/section_comments.cpp:IDENTIFICATION_EDITOR", "-",
       "identification lines: the run prints them as they stand"},
      {"graphics/setup/graphic_details.cpp:DeletePlot", "-",
       "a plot command: no line of the case names one, the run draws the others"},
      {"graphics/setup/graphic_details.cpp:DeleteAll", "-", "as DeletePlot"},
  };
  return rows;
}

std::map<std::string, Routine> AllRoutines(const fs::path& root, const std::vector<std::string>& rooms) {
  std::map<std::string, Routine> all;
  for (const std::string& room : rooms) {
    const fs::path dir = root / room;
    if (!fs::exists(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.path().extension() != ".cpp") continue;
      const std::string rel = fs::relative(e.path(), root).generic_string();
      for (Routine& r : RoutinesOf(e.path(), rel)) {
        const std::string key = rel + ":" + r.name;
        if (all.count(key)) all[key].body += r.body;  // overloads: one routine here
        else all[key] = std::move(r);
      }
    }
  }
  return all;
}

// The changing routines of ALL that are judged neither in themselves nor by
// a row of the table.
std::vector<std::string> Unjudged(const std::map<std::string, Routine>& all, std::set<std::string>* found) {
  std::vector<std::string> out;
  for (const auto& entry : all) {
    const std::string& key = entry.first;
    const Routine& r = entry.second;
    std::string which;
    if (!Calls(r.body, ChangeEntries, &which)) continue;
    if (found) found->insert(key);
    if (Calls(r.body, Judges)) continue;
    const auto row = std::find_if(Table().begin(), Table().end(), [&](const Row& t) { return t.key == key; });
    if (row == Table().end()) {
      out.push_back(key + " (line " + std::to_string(r.firstLine) + ") calls " + which);
      continue;
    }
    if (row->judgedIn == "-") continue;
    const auto judge = all.find(row->judgedIn);
    const bool judged = judge != all.end() && Calls(judge->second.body, Judges) &&
                        judge->second.body.find(r.name + "(") != std::string::npos;
    if (!judged) out.push_back(key + ": " + row->judgedIn + " judges no call of it");
  }
  return out;
}

}  // namespace

TEST(JudgedChanges, EveryChangeOfTheCaseIsJudged) {
  const auto all = AllRoutines(SourceRoot(), Rooms);
  ASSERT_GT(all.size(), 500u) << "the sources were not found under " << SourceRoot();
  std::set<std::string> found;
  const std::vector<std::string> unjudged = Unjudged(all, &found);
  EXPECT_TRUE(unjudged.empty()) << "changes of the case the run's reader does not judge:\n"
                                << ::testing::PrintToString(unjudged);
  EXPECT_GE(found.size(), 30u) << "too few changes found for a scan of the real sources";
  for (const Row& t : Table()) EXPECT_TRUE(found.count(t.key)) << "no change of the case any more: " << t.key;
}

// The scan itself: a Remove that stores without a verdict is found.
TEST(JudgedChanges, TheScanFindsAChangeWithoutAVerdict) {
  const fs::path root = fs::temp_directory_path() / ("judged-" + std::to_string(::getpid()));
  fs::create_directories(root / "editors");
  std::ofstream(root / "editors" / "sample.cpp")
      << "namespace x {\n\nvoid Quiet() {\n  EditCaseList(CaseList::HCV, [](CaseListEditor& l) { l.remove({1}); });\n}\n\n"
         "void Asked() {\n  if (!CaseTakes(CaseList::HCV, drop)) return;\n  EditCaseList(CaseList::HCV, drop);\n}\n\n"
         "bool EditCaseList(CaseList list) { return true; }\n\n}  // namespace x\n";
  const auto unjudged = Unjudged(AllRoutines(root, {"editors"}), nullptr);
  fs::remove_all(root);
  ASSERT_EQ(unjudged.size(), 1u) << ::testing::PrintToString(unjudged);
  EXPECT_EQ(unjudged[0].rfind("editors/sample.cpp:Quiet", 0), 0u) << unjudged[0];
}
