// A line the window rewrites keeps what the user did not change: every
// reaction, start concentration, primary yield and nuclear reaction (with
// its activity) of every example, fixture and refused-lines case, opened
// in its editor and confirmed unchanged, is
// the line as written and saves byte for byte; with its comment changed
// every other part of the line stays as written; and a value changed is
// written where the run reads it, the lines not edited saved as written.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "../app/window_press.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/case_reader.h"
#include "case/isotope_section.h"
#include "case/written_text.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "engine/input/isotope_reader.h"
#include "tests/support/lines_as_written.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

// The lines of the heat balance (a heat capacity of a species present from
// the start, so the run can start) and the rate laws the editor used to drop or
// reorder, with a comment longer than any field cut.
const std::string Mu = "\xC2\xB5";
const std::string LongComment = "a long comment with " + Mu + "M and more, " + std::string(90, 'x') + " " + Mu;
const std::string HeatCase = "$IDENTIFICATION\n heat and parameters\n"
                             "$REFRESHABLE PARAMETERS\n<KT = 1.0E3*(1+TIME)\n"
                             "$CHEMICAL REACTIONS\nRE1: A + B = C; A=TABLE, Q=1.0E6 ! " + LongComment + "\n"
                             "RE2: C = D; Q=1.0E3, A=<KT\nRE3: D = E; EA = 20, A = 1.5E3 ! order as written\n"
                             "$CONCENTRATIONS\nCON(A) = 1.0E-3 ! " + LongComment + "\nCON(B)=1.0E-3\n"
                             "$INTEGRATION\nTEND = 1\n"
                             "$IRRADIATION\nG(A) = 0.5 ! " + Mu + "mol/J\nTOTALDOSE = 1\nRADTIME = 1\n"
                             "$MISCELLANEOUS\nTEMP = 298\nHCV(A) = 75.3\n"
                             "$TABULAR\nTABLE TEMP RE1\n290 1.0E6\n310 2.0E6\n$ENDDATA\n";

template <sv::CaseList L>
std::vector<std::string> ListLines() {
  return sv::CaseListLines(L);
}
// The nuclear reactions with the activities their dialog rewrites (none
// without a reaction: the list then shows only a note).
std::vector<std::string> NuclearReactionLines() {
  std::vector<std::string> lines = sv::NuclearReactionRows();
  if (lines.empty()) return lines;
  for (int i = 1; i <= sv::RunParameters.ActivityLineCount; ++i) lines.push_back(sv::ActivityLines(i));
  return lines;
}

struct Editor {
  const char* what;
  int page, list, dialog, comment, edit;
  std::vector<std::string> (*lines)();
};
const Editor Editors[] = {
    {"reactions", 105, 1012, 113, 1079, 1039, ListLines<sv::CaseList::Reactions>},
    {"concentrations", 109, 1017, 115, 1079, 1039, ListLines<sv::CaseList::Concentrations>},
    {"primary yields", 106, 1018, 114, 1079, 1039, ListLines<sv::CaseList::GValues>},
    {"nuclear reactions", 137, 1108, 146, 1079, 1171, NuclearReactionLines},
};

// The part of LINE before its comment (a leading "!" marks a disabled line),
// without the blanks before the comment.
std::string Body(const std::string& line) {
  const std::size_t bang = line.find('!', 1);
  std::string body = line.substr(0, bang);
  while (!body.empty() && body.back() == ' ') body.pop_back();
  return body;
}
std::string CommentOf(const std::string& line) {
  const std::size_t bang = line.find('!', 1);
  if (bang == std::string::npos) return "";
  const std::size_t from = line.find_first_not_of(' ', bang + 1);
  std::string c = from == std::string::npos ? std::string() : line.substr(from);
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// The blanks before a comment, its "!" and the blanks after it.
std::string Separator(const std::string& line) {
  const std::size_t bang = line.find('!', 1);
  if (bang == std::string::npos) return "";
  const std::size_t from = line.find_last_not_of(' ', bang - 1) + 1;
  const std::size_t to = line.find_first_not_of(' ', bang + 1);
  return line.substr(from, (to == std::string::npos ? line.size() : to) - from);
}

class RewrittenLines : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("rewritten", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override { CaseChanged = false; }

  // The corpus: every example, fixture and refused-lines case, and the case
  // of the lines the editors dropped parts of.
  static std::vector<fs::path> Corpus() {
    std::vector<fs::path> out;
    for (const fs::path& file : Files()) out.push_back(Case(file));
    return out;
  }
  // The corpus's files, the heat case by its name (written at each use).
 public:
  static std::vector<fs::path> Files() {
    std::vector<fs::path> out;
    for (const std::string& folder : {std::string(SOLVARION_EXAMPLES), std::string(SOLVARION_TEST_DATA) + "/case",
                                     std::string(SOLVARION_TEST_DATA) + "/refused"})
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".slc") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    out.push_back("heat.slc");
    return out;
  }
 protected:
  // The case of FILE ("heat.slc": the heat case, written now).
  static fs::path Case(const fs::path& file) {
    return file == "heat.slc" ? Heat() : file;
  }
  static fs::path Heat() {
    const fs::path heat = apptest::TempDir("rewritten") / "heat.slc";
    std::ofstream(heat) << HeatCase;
    return heat;
  }
  // The rows of E's list that hold a line of the case (a list without one
  // shows a note on filler rows, and its Edit stays greyed).
  static int Rows(const Editor& e) {
    const std::vector<std::string> lines = e.lines();
    if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return sv::Trim(l).empty(); })) return 0;
    return static_cast<int>(edtest::Items(e.page, e.list).size());
  }
  static void Load(const fs::path& c) {
    CaseName = c.string();
    sv::LOADCASE(CaseName, false);
    SHOW_PARAMETERS();
    CaseChanged = false;
  }
  static std::vector<std::string> Saved(const std::string& name) {
    const fs::path p = apptest::TempDir("rewritten") / name;
    EXPECT_TRUE(sv::SAVECASE(p.string()));
    return edtest::FileLines(p);
  }
  // Opens row ROW of E in its editor with the Edit button; STEP answers the
  // dialog. The run's refusals and questions are answered No.
  static std::shared_ptr<edtest::ScriptedPort> Edit(const Editor& e, int row, edtest::Step step) {
    auto port = edtest::Script({'N', 'N', 'N'});
    press::Tab(e.page);
    press::Row(e.page, e.list, row);
    // The selection enables Edit once the click has been handled: late on a
    // loaded machine.
    apptest::SpinUntil([&e] { return DialogTable[e.page].widget(e.edit)->isEnabled(); });
    edtest::ModalDriver drv({std::move(step)});
    press::Click(e.page, e.edit);
    return port;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

// OK pressed on the dialog as it opened.
edtest::Step PressOk(int dialog) {
  return [dialog](DialogObject&) { press::Click(dialog, 1); };
}
// The comment field typed over with TEXT, then OK; the comment shown first
// goes to SHOWN.
edtest::Step NewComment(const Editor& e, const std::string& text, std::string& shown) {
  return [&e, text, &shown](DialogObject& d) {
    if (auto* field = qobject_cast<QLineEdit*>(d.widget(e.comment))) shown = field->text().trimmed().toStdString();
    press::Type(e.dialog, e.comment, text);
    press::Click(e.dialog, 1);
  };
}

// One case of the corpus a test, each in its own time.
class RewrittenCase : public RewrittenLines, public ::testing::WithParamInterface<fs::path> {
 protected:
  // EACH(editor, row, the editor's lines before) for every row of every editor.
  template <class Each>
  static void EveryRow(Each each) {
    for (const Editor& e : Editors) {
      SCOPED_TRACE(e.what);
      const int rows = Rows(e);
      for (int row = 1; row <= rows; ++row) {
        SCOPED_TRACE(row);
        each(e, row, e.lines());
      }
    }
  }
};

TEST_P(RewrittenCase, AnUnchangedOkKeepsTheLine) {
  const fs::path c = Case(GetParam());
  Load(c);
  const std::vector<std::string> before = Saved("before.slc");
  // A case of lines the run refuses may have its OK refused; any other is
  // taken without a word.
  const bool refused = c.parent_path().filename() == "refused";
  EveryRow([refused](const Editor& e, int row, const std::vector<std::string>& lines) {
    const auto port = Edit(e, row, PressOk(e.dialog));
    EXPECT_EQ(e.lines(), lines);
    if (!refused) {
      EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
    }
  });
  // Every line confirmed unchanged: the save is the save before, byte for byte.
  EXPECT_EQ(Saved("after.slc"), before);
}

TEST_P(RewrittenCase, AChangedCommentKeepsTheRestOfTheLine) {
  Load(Case(GetParam()));
  EveryRow([](const Editor& e, int row, const std::vector<std::string>& lines) {
    std::string shown;
    const auto port = Edit(e, row, NewComment(e, "changed  as typed", shown));
    const std::vector<std::string> now = e.lines();
    if (now == lines) return;  // a disabled line, one the run refuses, or no line of the editor's
    ASSERT_EQ(now.size(), lines.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] == lines[i]) continue;
      // The comment field showed the comment alone: all before it stays
      // as written (a reaction's label letters too).
      if (shown == CommentOf(lines[i])) {
        EXPECT_EQ(Body(now[i]), Body(sv::ReactionAsRead(lines[i]))) << lines[i];
      }
      EXPECT_EQ(CommentOf(now[i]), "changed  as typed") << now[i];
      // The "!" and the blanks around it as written.
      if (!CommentOf(lines[i]).empty()) {
        EXPECT_EQ(Separator(now[i]), Separator(lines[i])) << now[i];
      }
    }
  });
}

// The comment of LINE from its "!" on, without trailing blanks, in its bytes.
std::string CommentBytes(const std::string& line) {
  const std::size_t bang = line.find('!', 1);
  if (bang == std::string::npos) return "";
  std::string c = line.substr(bang);
  while (!c.empty() && (c.back() == ' ' || c.back() == '\r')) c.pop_back();
  return c;
}

// The text after the first "=" of LINE's body, less its leading blanks.
std::string ValueOf(const std::string& line) {
  const std::string body = Body(line);
  const std::size_t from = body.find_first_not_of(' ', body.find('=') + 1);
  return from == std::string::npos ? std::string() : body.substr(from);
}

// Every reaction and start concentration of the case, taken by its
// librarian into a case that has none: each line taken keeps its comment in
// its bytes, and its values as the file wrote them (the blanks of the key
// aside).
TEST_P(RewrittenCase, ALibrarianKeepsEachCommentInItsBytes) {
  const fs::path library = Case(GetParam());
  const fs::path bare = apptest::TempDir("rewritten") / "bare.slc";
  std::ofstream(bare) << "$IDENTIFICATION\n bare\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  Load(bare);
  std::vector<std::string> comments, values;
  for (const std::string& line : edtest::FileLines(library)) {
    if (!CommentBytes(line).empty()) comments.push_back(CommentBytes(line));
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && eq < Body(line).size()) values.push_back(ValueOf(line));
  }
  const struct {
    int page, librarian;
    sv::CaseList lines;
  } librarians[] = {{105, 121, sv::CaseList::Reactions}, {109, 122, sv::CaseList::Concentrations}};
  for (const auto& l : librarians) {
    SCOPED_TRACE(l.page);
    auto port = edtest::Script({'Y', 'Y', 'Y', 'Y'});
    edtest::ChooseFile(library);
    press::Tab(l.page);
    press::Click(l.page, 1071);
    if (QWidget* w = DialogTable[l.librarian].widget(5); w && w->isEnabled()) press::Click(l.librarian, 5);
    if (QWidget* w = DialogTable[l.librarian].window()) w->hide();
    sv::LibrarianShown(l.page == 105 ? sv::Librarian::Reactions : sv::Librarian::Concentrations) = false;
    for (const std::string& line : sv::CaseListLines(l.lines)) {
      const std::string comment = CommentBytes(line);
      if (!comment.empty()) {
        EXPECT_NE(std::find(comments.begin(), comments.end(), comment), comments.end()) << line;
      }
      if (l.lines != sv::CaseList::Concentrations) continue;
      const std::string value = ValueOf(line);
      EXPECT_NE(std::find(values.begin(), values.end(), value), values.end()) << line;
    }
  }
  SetFileChooser({});
}

// Through the window: the case loaded, each value page shown and left, one
// line changed in its editor and the case saved with Save as: every
// setting, flag, set command and "*" comment line of the case is in the
// file as written (never "TEMP=3E+02" for "TEMP = 300"), every isotope
// yield with its value as written.
TEST_P(RewrittenCase, ASaveAfterAnEditKeepsEveryLineNotChangedAsWritten) {
  const fs::path source = Case(GetParam());
  // A case the run refuses for a pair of its values is kept on its page and
  // saved by no command until it is mended (the case gate's rule).
  if (source.parent_path().filename() == "refused") return;
  const fs::path dir = apptest::TempDir("rewritten-as-written");
  for (const auto& e : fs::directory_iterator(source.parent_path()))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  const fs::path c = dir / source.filename();
  Load(c);
  for (int page : {111, 117, 106, 118, 143, 154}) press::Tab(page);
  bool edited = false;
  for (const Editor& e : Editors) {
    if (edited || Rows(e) == 0) continue;
    std::string shown;
    const auto port = Edit(e, 1, NewComment(e, "edited", shown));
    edited = true;
  }
  auto port = edtest::Script({'N', 'N', 'N'});
  const fs::path saved = dir / "saved-as.slc";
  fs::remove(saved);
  edtest::ChooseFile(saved);
  press::Menu(30005);  // File > Save as
  SetFileChooser({});
  ASSERT_TRUE(fs::exists(saved)) << ::testing::PrintToString(port->shown);
  const std::vector<std::string> lines = sv::aswritten::Lines(saved);
  for (const sv::aswritten::WrittenLine& line : sv::aswritten::LinesKeptAsWritten(c)) {
    EXPECT_TRUE(sv::aswritten::Holds(lines, line)) << line.text;
  }
}

// The isotope lines of the case in the writer's own form (the file read
// aside): nuclear reactions, yields and dose-rate selections.
std::vector<std::string> IsotopeLinesWritten() {
  std::vector<std::string> out;
  bool in = false;
  sv::ForgetWrittenText();
  for (const std::string& l : sv::CaseFileLines()) {
    if (!l.empty() && l[0] == '$') in = l == "$Isotopes";
    else if (in && (l.rfind("NR", 0) == 0 || l.rfind("G", 0) == 0 || l.rfind("DOSERATE", 0) == 0)) out.push_back(l);
  }
  return out;
}

// The Isotopes page's librarians take a library line as every librarian
// does, as the reader takes it from a case: its comment in its bytes, its
// values as written. Replace from file and Add from file, pressed on a
// case without isotopes, give the nuclear reactions, dose-rate selections
// and yields that loading the library as a case gives.
TEST_F(RewrittenLines, TheIsotopeLibrariansKeepEachCommentInItsBytes) {
  const fs::path library = fs::path(SOLVARION_TEST_DATA) / "case" / "nuclear-reaction-orders.slc";
  Load(library);
  const std::vector<std::string> expected = IsotopeLinesWritten();
  ASSERT_GT(expected.size(), 6u);
  const fs::path bare = apptest::TempDir("rewritten") / "bare-isotopes.slc";
  std::ofstream(bare) << "$IDENTIFICATION\n bare\n$CHEMICAL REACTIONS\nRE1: e[-] + OH = OH[-]; A=3E10\n"
                         "$INTEGRATION\nTEND = 1\n$ENDDATA\n";
  Load(bare);
  auto port = edtest::Script({'Y', 'Y', 'Y', 'Y'});
  press::Tab(137);
  edtest::ChooseFile(library);
  press::Click(137, 1170);  // Replace from file
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::IsotopesNuclear)) << ::testing::PrintToString(port->shown);
  press::Click(145, 1157);  // Replace all
  edtest::ChooseFile(library);
  press::Click(137, 1043);  // Add from file (yields)
  ASSERT_TRUE(sv::LibrarianShown(sv::Librarian::IsotopesYields)) << ::testing::PrintToString(port->shown);
  press::Click(147, 5);  // Accept all
  SetFileChooser({});
  EXPECT_EQ(IsotopeLinesWritten(), expected) << ::testing::PrintToString(port->shown);
}

// The identification as read, through the window: a case whose only
// identification line is blank, or whose lines have leading blanks and a
// trailing blank line, is shown on its page, confirmed unchanged in its
// editor, changed elsewhere and saved: the lines come back as they were
// read; a case without one gains none.
TEST_F(RewrittenLines, TheIdentificationIsSavedAsRead) {
  const struct {
    const char* identification;
    std::vector<std::string> saved;  // the lines from "$Identification" to the next title
  } cases[] = {
      {"$IDENTIFICATION\n\n", {"$IDENTIFICATION", ""}},
      {"$IDENTIFICATION\n  two blanks\n second\n\n", {"$IDENTIFICATION", "  two blanks", " second", ""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identification);
    const fs::path path = apptest::TempDir("rewritten") / "identification.slc";
    std::ofstream(path) << c.identification << "$CHEMICAL REACTIONS\nRE1: A = B; A=1\n$INTEGRATION\nTEND = 1\n$ENDDATA\n";
    Load(path);
    auto port = edtest::Script({'N', 'N'});
    press::Tab(154);
    {
      edtest::ModalDriver drv({edtest::Press(1)});
      press::Click(154, 1045);  // the identification editor, OK as it opened
    }
    press::Tab(111);
    press::TypeAndLeave(DialogTable[111], 1027, "2");
    const fs::path saved = apptest::TempDir("rewritten") / "identification-saved.slc";
    fs::remove(saved);
    edtest::ChooseFile(saved);
    press::Menu(30005);  // File > Save as
    SetFileChooser({});
    const std::vector<std::string> lines = edtest::FileLines(saved);
    std::vector<std::string> identification;
    const auto title = std::find(lines.begin(), lines.end(), "$IDENTIFICATION");
    for (auto l = title; l != lines.end() && (l == title || l->empty() || (*l)[0] != '$'); ++l) identification.push_back(*l);
    EXPECT_EQ(identification, c.saved) << ::testing::PrintToString(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RewrittenCase, ::testing::ValuesIn(RewrittenLines::Files()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           std::string name = info.param.stem().string();
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name + "_" + std::to_string(info.index);
                         });

// The corpus gives the editors more than a hundred rows to open.
TEST_F(RewrittenLines, TheCorpusHasRowsToOpen) {
  int rows = 0;
  for (const fs::path& c : Corpus()) {
    Load(c);
    for (const Editor& e : Editors) rows += Rows(e);
  }
  EXPECT_GT(rows, 100);
}

// A field of a nuclear reaction changed, in a line written in any order the
// run reads: the line keeps every other part (values, keys, comment in its
// bytes) and the mother's activity line keeps its comment, following a
// renamed mother; every other line stays as it was.
TEST_F(RewrittenLines, AChangedNuclearReactionKeepsEveryOtherPart) {
  const fs::path orders = fs::path(SOLVARION_TEST_DATA) / "case" / "nuclear-reaction-orders.slc";
  const struct {
    int row, field;
    std::string text;
  } changes[] = {
      {2, 1066, "1.5E-6"},  // k of a line that gives DB= first
      {1, 1171, "2.0E6"},   // the activity of a commented activity line
      {1, 1181, "Sr89"},    // the mother renamed
      {3, 1168, "0.4"},     // DB of a line that gives k last
      {4, 1066, "7.0E-10"}, {5, 1170, "3"}, {6, 1167, "5"}, {3, 1182, "Ni61"},
  };
  const Editor& isotopes = Editors[3];
  for (const auto& c : changes) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << ", field " << c.field << " = " << c.text);
    Load(orders);
    const std::vector<std::string> rows = sv::NuclearReactionRows();
    const std::vector<std::string> activities(sv::ActivityLines.vec().begin(),
                                              sv::ActivityLines.vec().begin() + sv::RunParameters.ActivityLineCount);
    sv::NuclearReactionFields was;
    ASSERT_TRUE(sv::LoadNuclearReaction(rows[static_cast<std::size_t>(c.row - 1)], was));
    auto port = Edit(isotopes, c.row, [&c](DialogObject&) {
      press::Type(146, c.field, c.text);
      press::Click(146, 1);
    });
    std::vector<std::string> told = port->shown;
    std::erase_if(told, [](const std::string& t) { return t.rfind("New ", 0) == 0; });
    EXPECT_TRUE(told.empty()) << ::testing::PrintToString(port->shown);
    const std::vector<std::string> now = sv::NuclearReactionRows();
    ASSERT_EQ(now.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (static_cast<int>(i) + 1 != c.row) {
        EXPECT_EQ(now[i], rows[i]);
      }
    }
    const std::string& line = now[static_cast<std::size_t>(c.row - 1)];
    sv::NuclearReactionFields is;
    ASSERT_TRUE(sv::LoadNuclearReaction(line, is)) << line;
    sv::NuclearReactionFields expected = was;
    if (c.field == 1066) expected.k = c.text;
    if (c.field == 1181) expected.mother = c.text;
    if (c.field == 1182) expected.daughter = c.text;
    for (int t = 0; t < 4; ++t)
      if (c.field == 1167 + t) expected.decay[static_cast<std::size_t>(t)] = c.text;
    EXPECT_EQ(sv::NuclearReactionLine(is, false), sv::NuclearReactionLine(expected, false)) << line;
    EXPECT_EQ(CommentBytes(line), CommentBytes(rows[static_cast<std::size_t>(c.row - 1)])) << line;
    // The activities: the mother's keeps its comment, the others stay.
    ASSERT_EQ(sv::RunParameters.ActivityLineCount, static_cast<int>(activities.size()));
    for (std::size_t i = 0; i < activities.size(); ++i) {
      const std::string& a = sv::ActivityLines(static_cast<int>(i) + 1);
      if (activities[i].find("(" + was.mother + ")") == std::string::npos) {
        EXPECT_EQ(a, activities[i]);
        continue;
      }
      EXPECT_EQ(CommentBytes(a), CommentBytes(activities[i])) << a;
      EXPECT_NE(a.find("(" + sv::Trim(is.mother) + ")"), std::string::npos) << a;
      if (c.field == 1171) EXPECT_NE(a.find(c.text), std::string::npos) << a;
      else EXPECT_EQ(a.substr(a.find('=')), activities[i].substr(activities[i].find('='))) << a;
    }
  }
  // The line the run reads with DB= before K=, its k changed: DB= is kept.
  Load(orders);
  auto port = Edit(isotopes, 2, [](DialogObject&) {
    press::Type(146, 1066, "1.5E-6");
    press::Click(146, 1);
  });
  EXPECT_EQ(sv::NuclearReactionRows()[1], "NR2:Y90=Zr90;K=1.5E-6,DB=2.0E-5");
}

// A value changed is written in place and in an order the run reads: a heat
// of reaction beside a rate parameter's name, the table and the heat of a
// tabled reaction, a value of a line written with blanks, the label's
// letters as written; a value the run refuses leaves the line as it was.
// The Heat Capacity Editor's value field holds the value and its comment:
// a comment emptied to its lone "!" and then given anew is written as typed,
// its blank after the "!" kept.
TEST_F(RewrittenLines, AHeatCapacityCommentEmptiedAndGivenAgainIsWrittenAsTyped) {
  const fs::path heat = apptest::TempDir("rewritten") / "heat-comment.slc";
  std::ofstream(heat) << HeatCase;
  Load(heat);
  const struct {
    const char* typed;
    const char* line;
  } steps[] = {{"75.3 ! first", "HCV(A)=75.3 ! first"}, {"75.3 !", "HCV(A)=75.3 !"}, {"75.3 ! new", "HCV(A)=75.3 ! new"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    auto port = edtest::Script({'N'});
    press::Tab(118);
    press::Row(118, 1096, 1);
    apptest::SpinUntil([] { return DialogTable[118].widget(1406)->isEnabled(); });
    edtest::ModalDriver drv({[&s](DialogObject&) {
      press::Type(155, 1096, s.typed);
      press::Click(155, 1);
    }});
    press::Click(118, 1406);
    EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
    EXPECT_EQ(sv::CaseListLines(sv::CaseList::HCV).at(0), s.line);
  }
}

TEST_F(RewrittenLines, AChangedValueIsWrittenWhereTheRunReadsIt) {
  const fs::path heat = apptest::TempDir("rewritten") / "heat-values.slc";
  std::ofstream(heat) << HeatCase;
  Load(heat);
  const std::vector<std::string> before = Saved("heat-before.slc");
  const Editor& reactions = Editors[0];
  auto value = [](int id, const std::string& text) {
    return [id, text](DialogObject&) {
      press::Type(113, id, text);
      press::Click(113, 1);
    };
  };
  auto port = Edit(reactions, 2, value(1078, "2.0E3"));
  EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions)[1], "RE2:C=D;Q=2.0E3,A=<KT");
  // The reactions not edited are saved as before, their labels' letters too.
  const std::vector<std::string> one = Saved("heat-one.slc");
  int kept = 0;
  for (const std::string& line : before)
    if (line.rfind("RE1:", 0) == 0 || line.rfind("RE3:", 0) == 0) {
      ++kept;
      EXPECT_NE(std::find(one.begin(), one.end(), line), one.end()) << line;
    }
  EXPECT_EQ(kept, 2);
  // An activation energy beside a rate parameter's name is the run's to
  // refuse: named, and the line stays as it was.
  port = Edit(reactions, 2, value(1076, "5"));
  ASSERT_EQ(port->shown.size(), 1u);
  EXPECT_NE(port->shown[0].find("INPUT AFTER SEMICOLON INCORRECT"), std::string::npos) << port->shown[0];
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions)[1], "RE2:C=D;Q=2.0E3,A=<KT");
  // A value changed keeps the key as written.
  port = Edit(reactions, 3, value(1076, "25"));
  EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions)[2], "RE3:D=E;EA=25,A=1.5E3 ! order as written");
  port = Edit(reactions, 1, value(1078, "2.0E6"));
  EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions)[0], "RE1:A+B=C;A=TABLE,Q=2.0E6 ! " + LongComment);
  port = Edit(reactions, 3, value(1075, "2.5E3"));
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Reactions)[2], "RE3:D=E;EA=25,A=2.5E3 ! order as written");
  port = Edit(Editors[1], 1, [](DialogObject&) {
    press::Type(115, 1073, "2.0E-3");
    press::Click(115, 1);
  });
  // The line as the case holds it (its blanks squeezed by the reader), the
  // value changed, the rest as written.
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Concentrations)[0], "CON(A)=2.0E-3 ! " + LongComment);
  // The saved case runs with what was written.
  const fs::path saved = apptest::TempDir("rewritten") / "heat-saved.slc";
  ASSERT_TRUE(sv::SAVECASE(saved.string()));
  const std::string command = std::string("'") + SOLVARION_RUNNER + "' '" + saved.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
