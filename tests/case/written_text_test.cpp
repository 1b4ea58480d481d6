// The text the case writer makes, over a corpus: every example and fixture
// case and generated cases using every keyword and odd reaction labels, each
// as it stands and after every kind of list edit (set, add, insert with its
// renumbering, remove, disable, enable) of every list. Each text is compared
// with the digest recorded for it in data/writer/written_texts.txt: a faster
// writer writes the same bytes. SOLVARION_RECORD_WRITTEN_TEXTS=FILE writes
// the record anew (only when the writer is meant to write differently).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "case/case_edit.h"
#include "case/references.h"
#include "case_test_support.h"
#include "meaning_corpus.h"

namespace solvarion::casetest {
namespace {

// Labels the reaction list has to match as read: a number with a leading
// zero or a blank, lower case, a duplicate (its label in other letters), a
// disabled twin, trailing blanks, comments, numbers out of the list's range
// and a label without a number.
constexpr const char* kReactionLabels = R"($IDENTIFICATION
 Reaction labels as written

$CHEMICAL REACTIONS
RE1: A = B; A=1
!RE2: B = C; A=1
RE03: C = D; A=1 ! a leading zero
re4: D = E; A=1
!RE5: E = F; A=1
re5: E = F; A=1
RE5: E = F; A=1    
RE 10: A = C; A=1
RE0: A = D; A=1
RE1000000: A = E; A=1
RE6: F = G; A=1   ! blanks before the comment
RE8: G = H; A=2
Re9 : H = A; A=1
RE7: A = H; A=1

$CONCENTRATIONS
CON(A) = 1

$INTEGRATION
TEND = 1
)";

std::uint64_t Digest(const std::vector<std::string>& lines) {
  std::uint64_t h = 14695981039346656037ull;
  for (const auto& l : lines) {
    for (unsigned char c : l) h = (h ^ c) * 1099511628211ull;
    h = (h ^ '\n') * 1099511628211ull;
  }
  return h;
}

struct Edit {
  std::string name;
  CaseList list;
  std::function<void(CaseListEditor&)> change;
};

int FirstLine(const CaseListEditor& l, bool disabled) {
  for (int i = 1; i <= l.count(); ++i)
    if (!l.line(i).empty() && (l.line(i)[0] == '!') == disabled) return i;
  return 0;
}

std::string Relabelled(const std::string& line, int n) {
  return RenumberedLine(CaseList::Reactions, line, NamedKind::Reaction, {{n - 1, n}});
}

int LastLine(const CaseListEditor& l) {
  for (int i = l.count(); i >= 1; --i)
    if (!l.line(i).empty()) return i;
  return 1;
}

// The first enabled line with a comment after its reaction (0: none).
int CommentedLine(const CaseListEditor& l) {
  for (int i = 1; i <= l.count(); ++i)
    if (!l.line(i).empty() && l.line(i)[0] != '!' && l.line(i).find('!') != std::string::npos) return i;
  return 0;
}

// A reaction inserted at line K as the Reactions Editor inserts it: the
// lines from K on move one number up into the next free one.
void InsertAt(CaseListEditor& l, int k) {
  int to = k + 1;
  while (to <= l.count() && !l.line(to).empty()) ++to;
  l.shiftUp(k, to, Relabelled);
  l.set(k, "RE" + std::to_string(k) + ": A = Z; A=1");
}

std::vector<Edit> Edits() {
  std::vector<Edit> edits = {
      {"as_it_stands", CaseList::Reactions, nullptr},
      {"reaction_added", CaseList::Reactions,
       [](CaseListEditor& l) {
         const int n = l.count() + 1;
         l.set(n, "RE" + std::to_string(n) + ": A = Z; A=1");
       }},
      {"reaction_set", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = FirstLine(l, false)) l.set(k, l.line(k) + " ! edited");
       }},
      {"reaction_set_again", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = FirstLine(l, false)) l.set(k, l.line(k));
       }},
      {"reaction_inserted", CaseList::Reactions,
       [](CaseListEditor& l) {
         const int k = std::max(FirstLine(l, false), 1);
         l.shiftUp(k, l.count() + 1, Relabelled);
         l.set(k, "RE" + std::to_string(k) + ": A = Z; A=1");
       }},
      // Inserts over the last line, a disabled line and a line with a
      // comment, and two in a row (the second over the line the first put in).
      {"reaction_inserted_at_last", CaseList::Reactions,
       [](CaseListEditor& l) { InsertAt(l, LastLine(l)); }},
      {"reaction_inserted_at_disabled", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = FirstLine(l, true)) InsertAt(l, k);
       }},
      {"reaction_inserted_at_comment", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = CommentedLine(l)) InsertAt(l, k);
       }},
      {"reaction_inserted_twice", CaseList::Reactions,
       [](CaseListEditor& l) {
         const int k = std::max(FirstLine(l, false), 1);
         InsertAt(l, k);
         InsertAt(l, k);
       }},
      {"reaction_removed", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = FirstLine(l, false)) l.remove({k});
       }},
      {"reaction_disabled", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = FirstLine(l, false)) l.set(k, "!" + l.line(k));
       }},
      {"reaction_enabled", CaseList::Reactions,
       [](CaseListEditor& l) {
         if (const int k = FirstLine(l, true)) l.set(k, l.line(k).substr(1));
       }},
      {"plot_expression_added", CaseList::PlotExpressions,
       [](CaseListEditor& l) {
         const int n = l.count() + 1;
         l.set(n, "PE" + std::to_string(n) + ": 1");
       }},
  };
  const std::pair<CaseList, const char*> plain[] = {
      {CaseList::Concentrations, "CON(Z) = 1"}, {CaseList::GValues, "G(Z) = 1"},
      {CaseList::Identification, " a line"},    {CaseList::SSDCommands, "SSD"},
      {CaseList::Exchange, "EX(Z) = 1"},        {CaseList::HCV, "HCV(Z) = 1"},
      {CaseList::Maxcon, "Z"},                  {CaseList::Derivatives, "Z"},
      {CaseList::PrintOnly, "Z"},               {CaseList::PrintOnlyRP, "Z"},
      {CaseList::PlotCommands, "PLOT(TIME; Z)"}};
  for (const auto& [list, text] : plain) {
    const std::string name = "list" + std::to_string(static_cast<int>(list));
    const std::string line = text;
    edits.push_back({name + "_appended", list, [line](CaseListEditor& l) { l.append(line); }});
    edits.push_back({name + "_inserted", list, [line](CaseListEditor& l) { l.insert(1, line); }});
    edits.push_back({name + "_removed", list, [](CaseListEditor& l) { l.remove({1}); }});
    edits.push_back({name + "_disabled", list, [](CaseListEditor& l) {
                       if (l.count() > 0) l.set(1, "!" + l.line(1));
                     }});
  }
  return edits;
}

std::vector<CorpusCase> Cases() {
  std::vector<CorpusCase> cases;
  for (const char* root : {SOLVARION_EXAMPLES, SOLVARION_TEST_DATA}) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".slc") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files)
      cases.push_back({fs::relative(f, fs::path(root).parent_path()).string(), f, {}});
  }
  for (auto& c : Corpus())
    if (c.source.empty()) cases.push_back(std::move(c));
  cases.push_back({"reaction_labels", {}, kReactionLabels});
  return cases;
}

class WrittenText : public CaseFixture {
 protected:
  // Every case of the corpus after every edit: "case edit" to its digest.
  std::map<std::string, std::string> Written() {
    std::map<std::string, std::string> out;
    const std::vector<Edit> edits = Edits();
    for (const auto& c : Cases()) {
      for (const auto& e : edits) {
        if (c.source.empty()) {
          Load(c.text, false);
        } else {
          for (const auto& f : fs::directory_iterator(c.source.parent_path()))
            if (f.is_regular_file())
              fs::copy_file(f.path(), dir_ / f.path().filename(), fs::copy_options::overwrite_existing);
          LOADCASE((dir_ / c.source.filename()).string(), false);
        }
        if (!CaseSaveRefusal().empty()) break;
        if (e.change) EditCaseList(e.list, e.change);
        std::ostringstream digest;
        digest << std::hex << Digest(CaseFileLines(dir_.string()));
        out[c.name + " " + e.name] = digest.str();
      }
    }
    return out;
  }
};

TEST_F(WrittenText, EveryCaseAfterEveryEditIsWrittenAsRecorded) {
  HoldToRecord(Written(), "SOLVARION_RECORD_WRITTEN_TEXTS", fs::path(SOLVARION_TEST_DATA) / "writer" / "written_texts.txt",
               "written differently: ");
}

}  // namespace
}  // namespace solvarion::casetest
