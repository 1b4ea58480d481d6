// The text the case writer makes, over a corpus: every example and fixture
// case, generated cases using every keyword and odd reaction labels, and
// cases written in users' habits (blanks around "=" and operators, lower
// case keywords and titles, tabs, aligned columns, CR LF, sections in an
// unusual order), each as it stands and after every kind of list edit (set,
// add, insert with its renumbering, remove, disable, enable) of every list
// and a change of a value in every section. Saved unchanged, a case is the
// bytes read; after an edit only the lines of what it changed (and the
// labels it moved) differ from the file read, and the file read again holds
// the list as edited. Each text is also compared with the digest recorded
// for it in data/writer/written_texts.txt: a faster writer writes the same
// bytes. SOLVARION_RECORD_WRITTEN_TEXTS=FILE writes the record anew (only
// when the writer is meant to write differently).
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "case/case_edit.h"
#include "case/line_match.h"
#include "case/references.h"
#include "case/written_text.h"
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

// Cases written in users' habits.
constexpr const char* kBlanksAndLowerCase = R"($identification
  Habits: lower case, blanks around every sign, aligned columns

$chemical reactions
re1 :  e[-]  +  OH   =  OH[-]     ;  A = 3.0E10    ! fast
re2 :  H     +  OH   =  H2O       ;  A = 7.0E9
re3 :  OH    +  OH   =  H2O2      ;  A = 5.5E9
! the end of the chain

$concentrations
con(H2O)   =  55.56
con(O2)    =  2.5e-4   ! air

$integration
tend   =  1.0e-3
eps    =  1.0e-6

$outputcontrol
prints =  10
save

$irradiation
g(e[-])    =  2.7
g(OH)      =  2.7
g(H)       =  0.6
totaldose  =  10
radtime    =  1e-6

$graphics
pe1 :  [OH]  ! hydroxyl
pe2 :  [H2O2]
plot ( time ; pe1 , pe2 : xlog )

$enddata
)";

constexpr const char* kTabsCrLfAndOrder =
    "* a case kept under version control\r\n"
    "$GRAPHICS\r\n"
    "PE1:\t[A]\r\n"
    "PLOT (TIME; PE1)\r\n"
    "\r\n"
    "$SYMBOLIC CONSTANTS\r\n"
    "#K1\t=\t1.0E9\t! rate\r\n"
    "\r\n"
    "$CHEMICAL REACTIONS\r\n"
    "! the one reaction\r\n"
    "RE1:\tA + B = C;\tA=#K1\r\n"
    "RE2:\tC = D;\tA=1.0E-2\r\n"
    "\r\n"
    "$MISCELLANEOUS\r\n"
    "TEMP = 300   ! K\r\n"
    "\r\n"
    "$INTEGRATION\r\n"
    "TEND\t= 10\r\n"
    "\r\n"
    "$CONCENTRATIONS\r\n"
    "CON(A)\t= 1E-3\r\n"
    "CON(B)\t= 2E-3\r\n"
    "$ENDDATA\r\n";

bool IsBlankText(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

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
  // Or a change of a value (or of a section's comments), and the keys of the
  // lines it may change (their beginnings, blanks squeezed out, in capitals).
  std::function<void()> value = {};
  std::vector<std::string> keys = {};
};

int FirstLine(const CaseListEditor& l, bool disabled) {
  for (int i = 1; i <= l.count(); ++i)
    if (!l.line(i).empty() && (l.line(i)[0] == '!') == disabled) return i;
  return 0;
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
  l.shiftUp(k, to);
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
         l.shiftUp(k, l.count() + 1);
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
  // A value of every section changed, and a section's comments.
  const auto value = [&](const char* name, std::vector<std::string> keys, std::function<void()> change) {
    edits.push_back({name, CaseList::Concentrations, nullptr, std::move(change), std::move(keys)});
  };
  value("integration_value", {"TEND"}, [] { double& t = RunParameters.TEND; t = t > 0 ? 2 * t : 7; });
  value("output_value", {"PRINTS"}, [] { RunParameters.PRINTS += 3; });
  value("irradiation_value", {"TOTALDOSE"}, [] { RunParameters.TOTALDOSE = 2 * RunParameters.TOTALDOSE + 1; });
  value("graphics_value", {"MAXPLOTSTEPS"}, [] { RunParameters.MAXPLOTSTEPS = 500; });
  value("miscellaneous_value", {"TEMP"}, [] { RunParameters.TEMP = 310.5; });
  value("symbol_value", {"#"}, [] {
    if (RunParameters.SymbolCount > 0 && IsBlankText(SymbolUnreadLines(1))) SymbolValues(1) = 2 * SymbolValues(1) + 1;
  });
  value("section_comment", {"!"}, [] {
    std::vector<std::string> lines = SectionComments(SEC_CONCENT);
    lines.push_back(" a note added");
    SetSectionComments(SEC_CONCENT, lines);
  });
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
  cases.push_back({"blanks_and_lower_case", {}, kBlanksAndLowerCase});
  cases.push_back({"tabs_crlf_and_order", {}, kTabsCrLfAndOrder});
  return cases;
}

// ---- What may differ ----

// A line as the reader compares it: blanks, tabs, CR and quotes aside, in
// capitals.
std::string Loose(const std::string& line) {
  std::string k;
  for (char c : line)
    if (c != ' ' && c != '\t' && c != '\r' && c != '"') k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

bool IsTitle(const std::string& line) {
  const auto at = line.find_first_not_of(" \t");
  return at != std::string::npos && line[at] == '$';
}

std::string TitleKey(const std::string& line) { return Loose(line).substr(0, 8); }

// The line with its numbers as "#".
std::string Numbered(const std::string& line) {
  std::string s;
  for (char c : line) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !s.empty() && s.back() == '#') continue;
    s += digit ? '#' : c;
  }
  return s;
}

// The entries of A not in B (as many times as A has them more).
std::vector<std::string> Without(std::vector<std::string> a, const std::vector<std::string>& b) {
  std::multiset<std::string> rest(b.begin(), b.end());
  std::vector<std::string> out;
  for (auto& x : a) {
    const auto it = rest.find(x);
    if (it != rest.end()) rest.erase(it);
    else if (!IsBlankText(x)) out.push_back(std::move(x));
  }
  return out;
}

// The set command a list of names is written as.
std::string SetKey(CaseList list) {
  switch (list) {
    case CaseList::Maxcon: return "MAXCON(";
    case CaseList::Derivatives: return "DERIVATIVE(";
    case CaseList::PrintOnly: return "PRINTONLY(";
    case CaseList::PrintOnlyRP: return "PRINTONLY_RP(";
    default: return "";
  }
}

// Blank when SAVED differs from READ only in the lines of what the edit
// changed: the entries of its list that went (BEFORE) and came (AFTER), or
// the lines of its keys, a title and an empty line of a section the case
// had not; and when every entry that only moved (a label renumbered) keeps
// the line as written, its numbers apart. Else what differs besides.
std::string OnlyWhatChanged(const Edit& e, const std::vector<std::string>& before, const std::vector<std::string>& after,
                            const std::vector<std::string>& read, const std::vector<std::string>& saved) {
  const MatchPairs same = MatchLines(read, saved);
  std::vector<std::string> dropped, put;
  std::size_t i = 0, j = 0;
  for (const auto& [a, b] : same) {
    for (; i < static_cast<std::size_t>(a); ++i) dropped.push_back(read[i]);
    for (; j < static_cast<std::size_t>(b); ++j) put.push_back(saved[j]);
    ++i;
    ++j;
  }
  for (; i < read.size(); ++i) dropped.push_back(read[i]);
  for (; j < saved.size(); ++j) put.push_back(saved[j]);
  std::set<std::string> titles;
  for (const auto& l : read)
    if (IsTitle(l)) titles.insert(TitleKey(l));
  std::vector<std::string> gone = Without(before, after), came = Without(after, before);
  for (auto* list : {&gone, &came})
    for (auto& x : *list) x = Loose(x);
  const std::string set = SetKey(e.list);
  const auto allowed = [&](const std::string& line, const std::vector<std::string>& entries) {
    const std::string k = Loose(line);
    if (k.empty()) return true;
    if (IsTitle(line)) return titles.count(TitleKey(line)) == 0;
    if (!e.keys.empty())
      return std::any_of(e.keys.begin(), e.keys.end(), [&](const std::string& key) { return k.rfind(key, 0) == 0; });
    if (!set.empty()) return k.rfind(set, 0) == 0;
    return std::any_of(entries.begin(), entries.end(), [&](const std::string& x) { return x.find(k) != std::string::npos; });
  };
  // Entries that only moved (a label renumbered): their lines put in are
  // lines dropped, their numbers apart, byte for byte; so are the lines
  // that name them elsewhere (a table of a reaction's rate).
  std::multiset<std::string> wentMoved;
  for (const auto& x : gone) wentMoved.insert(Numbered(x));
  std::size_t moved = 0;
  for (const auto& x : came)
    if (const auto it = wentMoved.find(Numbered(x)); it != wentMoved.end()) {
      wentMoved.erase(it);
      ++moved;
    }
  std::multiset<std::string> droppedLines;
  for (const auto& l : dropped) droppedLines.insert(Numbered(l));
  // A list of numbered items renumbers the lines that name them.
  const bool renumbers = moved > 0 || e.list == CaseList::Reactions || e.list == CaseList::PlotExpressions;
  std::multiset<std::string> relabelled;  // the lines dropped that came back renumbered
  std::size_t kept = 0;
  for (const auto& l : put)
    if (const auto it = droppedLines.find(Numbered(l)); it != droppedLines.end() && !Loose(l).empty() && renumbers) {
      droppedLines.erase(it);
      relabelled.insert(Numbered(l));
      ++kept;
    }
  const auto renumbered = [&](const std::string& l) { return relabelled.count(Numbered(l)) > 0; };
  for (const auto& l : dropped)
    if (!allowed(l, gone) && !renumbered(l)) return "a line dropped: [" + l + "]";
  for (const auto& l : put)
    if (!allowed(l, came) && !renumbered(l)) return "a line put in: [" + l + "]";
  if (kept < moved) return std::to_string(moved) + " entries moved, " + std::to_string(kept) + " lines of them kept as written";
  return "";
}

// The document as it is compared after a save and a reading of the file
// saved: its values and lists, blanks and letter case aside, without what
// the reading derives from the lines read (the reaction lines as read, the
// species found).
std::vector<std::string> Held() {
  std::vector<std::string> held;
  for (const auto& l : Snapshot()) {
    if (l.rfind("ReactionLines", 0) == 0 || l.rfind("Species", 0) == 0 || l.rfind("ChemicalSpecies", 0) == 0 ||
        l.rfind("UnknownCount", 0) == 0 || l.rfind("BlockComments", 0) == 0)
      continue;
    held.push_back(Loose(l));
  }
  // A section's comments as a set of texts: the writer's own form puts the
  // comments that stand between the lines of a section under its title.
  for (int k = 1; k <= SectionCount; ++k) {
    std::vector<std::string> comments;
    for (int i = 1; i <= BlockCommentCount[static_cast<std::size_t>(k)]; ++i)
      if (!IsBlankText(BlockComments(i, k))) comments.push_back(std::to_string(k) + ":" + Loose(BlockComments(i, k)));
    std::sort(comments.begin(), comments.end());
    held.insert(held.end(), comments.begin(), comments.end());
  }
  return held;
}

// The first entry where A and B differ.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
    if (x != y) return x + " | " + y;
  }
  return "";
}

class WrittenText : public CaseFixture {
 protected:
  // The corpus is saved thousands of times, and a save of a user's file
  // waits until the disk holds it: the folder is in memory where the system
  // offers one.
  void SetUp() override {
    CaseFixture::SetUp();
    std::error_code ec;
    const fs::path memory = "/dev/shm";
    if (!fs::is_directory(memory, ec)) return;
    const fs::path to = memory / dir_.filename();
    if (!fs::create_directories(to, ec)) return;
    fs::remove_all(dir_, ec);
    dir_ = to;
  }
  // The case C read into the document; its bytes in READ. False when it
  // cannot be saved.
  bool Read(const CorpusCase& c, std::string& read) {
    if (c.source.empty()) {
      Load(c.text, false);
      read = c.text;
    } else {
      for (const auto& f : fs::directory_iterator(c.source.parent_path()))
        if (f.is_regular_file())
          fs::copy_file(f.path(), dir_ / f.path().filename(), fs::copy_options::overwrite_existing);
      LOADCASE((dir_ / c.source.filename()).string(), false);
      read = ReadAll(dir_ / c.source.filename());
    }
    return CaseSaveRefusal().empty();
  }
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Every case of the corpus after every edit: "case edit" to its digest.
  // Each text saved differs from the text read only where the edit changed
  // the case, and reads back as the document the edit left.
  std::map<std::string, std::string> Written() {
    std::map<std::string, std::string> out;
    const std::vector<Edit> edits = Edits();
    for (const auto& c : Cases()) {
      for (const auto& e : edits) {
        SCOPED_TRACE(c.name + " " + e.name);
        std::string read;
        if (!Read(c, read)) break;
        const std::vector<std::string> before = e.value ? std::vector<std::string>{} : CaseListLines(e.list);
        if (e.change) EditCaseList(e.list, e.change);
        if (e.value) {
          e.value();
          MarkCaseChanged();
        }
        const std::vector<std::string> after = e.value ? std::vector<std::string>{} : CaseListLines(e.list);
        const std::vector<std::string> lines = CaseFileLines(dir_.string());
        std::ostringstream digest;
        digest << std::hex << Digest(lines);
        out[c.name + " " + e.name] = digest.str();
        const std::string saved = (dir_ / "saved.slc").string(), made = (dir_ / "made.slc").string();
        EXPECT_TRUE(SAVECASE(saved));
        const std::string bytes = ReadAll(saved);
        EXPECT_EQ(OnlyWhatChanged(e, before, after, Lines(read), Lines(bytes)), "") << bytes;
        // The file saved reads as the file the writer makes of the document
        // in its own form, where that file is read whole (a line that stops
        // the reading stops it where each file has it) and the edit made no
        // comment line of an item (whose reading depends on the line before
        // it).
        ForgetWrittenText();
        EXPECT_TRUE(SAVECASE(made));
        LOADCASE(made, false);
        const bool comment = e.name.find("_disabled") != std::string::npos && e.list != CaseList::Reactions &&
                             e.list != CaseList::PlotExpressions;
        if (!CaseReadCut.empty() || comment) continue;
        const std::vector<std::string> held = Held();
        LOADCASE(saved, false);
        EXPECT_EQ(FirstDifference(Held(), held), "") << bytes;
      }
    }
    return out;
  }
};

// Saved unchanged, every case is the bytes read: a copy for a run too.
TEST_F(WrittenText, EveryCaseUnchangedIsSavedAsRead) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string read;
    if (!Read(c, read)) continue;
    ASSERT_TRUE(SAVECASE((dir_ / "saved.slc").string()));
    EXPECT_EQ(ReadAll(dir_ / "saved.slc"), read);
    ASSERT_TRUE(SAVECASE((dir_ / "copy.tmp").string(), CaseFileKind::ProgramCopy));
    EXPECT_EQ(Lines(ReadAll(dir_ / "copy.tmp")), Lines(read));
  }
}

TEST_F(WrittenText, EveryCaseAfterEveryEditIsWrittenAsRecorded) {
  HoldToRecord(Written(), "SOLVARION_RECORD_WRITTEN_TEXTS", fs::path(SOLVARION_TEST_DATA) / "writer" / "written_texts.txt",
               "written differently: ");
}

}  // namespace
}  // namespace solvarion::casetest
