// The run's reader is the one judge of what an editor or librarian stores:
// every handler of that kind the program registers has rows here; each bad
// line typed into its dialog (OK pressed) or taken by Accept all is refused
// with the run's message naming it and nothing of it is stored, and the
// good line is stored and the saved case runs in the runner.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>

#include "app/commands/file_dialogs.h"
#include "app/services/registry.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "editor_test_support.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;
using Fields = std::vector<std::pair<int, std::string>>;

namespace {

// The case that every row starts from. Its reactions know the species A, B and C only, so Q serves
// as a species of no reaction. A already has a concentration, a G-value and an HCV entry, and X
// already has an exchange equation, so good entries use B or Y. A change here can turn a bad row
// good, or the reverse.
const char* const BaseCase =
    "$IDENTIFICATION\n one judge\n"
    "$SYMBOLIC CONSTANTS\n#c1 = 1.0\n"
    "$REFRESHABLE PARAMETERS\n<k1 = 0.6\n"
    "$CHEMICAL REACTIONS\nRE1: A + B = C; A=1E9\nRE2: C = A + B; A=1\n"
    "$CONCENTRATIONS\nCON(A) = 1.0E-6\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$IRRADIATION\nG(A) = 2.7\nRADTIME = 1.0E-3\nTOTALDOSE = 1\n"
    "$EXCHANGE EQUATIONS\nD(X)/DT = 0\n"
    "$MISCELLANEOUS\nHCV(A) = 1\n"
    "$ENDDATA\n";

const std::string Long25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // one more than a name holds
// At 1100 characters the comment alone is past 1023, so the rest of the line can stay correct and
// its length is the only ground for refusal.
const std::string Comment1100(1100, 'c');

// One bad entry: the fields typed (or the library line) and the start of
// the run's message ("" when only the refusal and the line named matter).
struct Bad {
  const char* what;
  // Pairs of control id and text, typed when the row is an item editor. Librarian rows take the
  // library text instead.
  Fields fields;
  // Ends in a newline, because the good library line is appended directly after it.
  std::string library;
  std::string message;
};

// The rows of one handler: an item editor (page, its Add button, a good
// entry and the bad ones) or a librarian (page, its Add-from-file button,
// its dialog and Accept all, a good library line and the bad ones).
struct Row {
  // Must equal the name the program registers, since the coverage test compares the two. It also
  // becomes part of the test's name.
  const char* handler;
  // Ids of the page, of the control on it whose items are compared before and after an entry, and
  // of the button that starts the entry.
  int page, list, add;
  // A librarian of 0 marks an item editor. Enter and the tests choose their path by this value, so
  // a librarian row must give its dialog here.
  int librarian = 0, acceptAll = 0;
  Fields good;
  std::string goodLibrary, goodKey;  // the good library line, and as the case holds it
  std::vector<Bad> bad;
  bool wholeList = false;  // the librarian replaces the list: a refusal takes nothing
};

// Gives the editor and the librarian the same bad reactions, so that both are held to the same
// messages.
std::vector<Bad> ReactionLines(bool library) {
  // Builds the typed fields and the library line from one set of arguments. For "order three" the
  // fields are 1080 = "3", 1074 = "A+B+C=D" and 1075 = "1", and the library line is "RE3: A+B+C=D;
  // A=1".
  auto line = [&](const char* what, const std::string& text, const std::string& a, const std::string& message,
                  const std::string& comment = "") {
    // Number 3 is the next one free after RE1 and RE2 of the base case, so the number itself gives
    // no cause for refusal.
    Fields f{{1080, "3"}, {1074, text}, {1075, a}};
    if (!comment.empty()) f.push_back({1079, comment});
    return Bad{what, f, "RE3: " + text + "; A=" + a + (comment.empty() ? "" : " !" + comment) + "\n", message};
  };
  std::vector<Bad> bad{
      line("order three", "A+B+C=D", "1", "ORDER OF REACTION EXCEEDS 2"),
      line("charge written as a number", "X=Y[2+]", "1", "ELECTRO NEUTRALITY VIOLATED"),
      line("charge not kept", "E=F[+]", "1", "ELECTRO NEUTRALITY VIOLATED"),
      line("factor three", "3*G=H", "1", "STOICHIOMETRIC FACTOR EXCEEDS 2"),
      line("a Latin-1 letter", "\xE4=P", "1", "ILLEGAL SYNTAX"),
      line("a value that is no number", "A=Q", "abc", "INVALID NUMBER"),
      line("an unknown parameter", "A=Q", "<NOSUCH", "INPUT AFTER SEMICOLON INCORRECT"),
      line("a decimal comma", "A=Q", "2,5E3", "INPUT AFTER SEMICOLON INCORRECT"),
      // The run would read them squeezed, as 1.52 and 55.56E-3.
      line("a blank inside a number", "A=Q", "1.5 2", "You must enter a proper (real) value\r\"1.5 2\""),
      line("a blank before an exponent", "A=Q", "55.56 E-3", "You must enter a proper (real) value"),
      line("an unknown symbol", "A=Q", "#NOSUCH", ""),
      line("a name of 25 characters", Long25 + "=Q", "1", ""),
      line("a reaction given twice", "B+A=C", "5", "DUPLICATE REACTION IS NOT ALLOWED"),
  };
  // Only the editor row gets the over-long line; the librarian row has the other entries alone.
  if (!library) bad.push_back(line("a line over 1023 characters", "A=Q", "1", "1023", Comment1100));
  return bad;
}

// The tests carry only an index into this list. It is built once, at the first call, and handed
// out as const, so an index means the same row when the tests are named and when they run.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> r;
    // The two zeros stand for no librarian dialog and no Accept all button, which makes this an
    // editor row; the empty strings are the library line it does not need.
    r.push_back({"REACTIONS_EDITOR", 105, 1012, 1042, 0, 0, {{1080, "3"}, {1074, "C=Q"}, {1075, "1"}}, "", "", ReactionLines(false)});
    // The good line is RE4 while the bad ones are RE3, so it does not clash with them and keeps
    // its own number when they are refused. The key is compared with whole lines of the case, so
    // it is written in the squeezed form the case holds, "Re4:C=Q;A=1".
    r.push_back({"REACTIONS_LIBRARIAN", 105, 1012, 1071, 121, 5, {}, "RE4: C = Q; A=1\n", "Re4:C=Q;A=1", ReactionLines(true)});
    const auto yield = [](const char* what, const std::string& species, const std::string& value, std::string message) {
      return Bad{what, {{1230, species}, {1082, value}}, "G(" + species + ") = " + value + "\n", std::move(message)};
    };
    // The entry for A is refused because the base case already gives G(A) = 2.7; its value is
    // otherwise acceptable.
    r.push_back({"G_VALUES_EDITOR", 106, 1018, 1042, 0, 0, {{1230, "B"}, {1082, "0.5"}}, "", "",
                 {yield("a species of no reaction", "Q", "0.5", "G-VALUE ERROR: UNKNOWN SPECIES:"),
                  yield("a Latin-1 letter", "\xE4", "0.5", ""), yield("a name of 25 characters", Long25, "0.5", ""),
                  yield("a species named twice", "A", "1", ""),
                  yield("a blank inside a number", "B", "0.5 5", "You must fill in a proper value")}});
    // The closing true sets wholeList. As this librarian replaces the list, the good text repeats
    // G(A) beside the new G(B), and after a refusal the whole case is compared with its former
    // state instead of being searched for the key.
    r.push_back({"G_VALUES_LIBRARIAN", 106, 1018, 1071, 123, 5, {}, "G(A) = 2.7\nG(B) = 0.5\n", "G(B)=0.5",
                 {yield("a species of no reaction", "Q", "0.5", "G-VALUE ERROR: UNKNOWN SPECIES:"),
                  yield("a Latin-1 letter", "\xE4", "0.5", ""),
                  yield("a blank inside a number", "B", "0.5 5", "You must enter a proper (real) value")},
                 true});
    const auto concentration = [](const char* what, const std::string& species, const std::string& value,
                                  std::string message) {
      return Bad{what, {{1083, species}, {1073, value}}, "CON(" + species + ") = " + value + "\n", std::move(message)};
    };
    r.push_back({"CONCENTRATIONS_EDITOR", 109, 1017, 1042, 0, 0, {{1083, "B"}, {1073, "1"}}, "", "",
                 {concentration("a species of no reaction", "Q", "1", "CON-VALUE ERROR: UNKNOWN SPECIES:"),
                  concentration("a Latin-1 letter", "\xE4", "1", ""),
                  concentration("a name of 25 characters", Long25, "1", ""),
                  concentration("a blank inside a number", "B", "1.5 2", "You must enter a proper (real) value")}});
    r.push_back({"CONCENTRATIONS_LIBRARIAN", 109, 1017, 1071, 122, 5, {}, "CON(B) = 1\n", "CON(B)=1",
                 {concentration("a species of no reaction", "Q", "1", "CON-VALUE ERROR: UNKNOWN SPECIES:"),
                  concentration("a Latin-1 letter", "\xE4", "1", ""),
                  concentration("a blank inside a number", "B", "1.5 2", "You must enter a proper (real) value"),
                  concentration("a blank before an exponent", "C", "55.56 E-3", "You must enter a proper (real) value")}});
    // The number 1096 is used twice, for the list on the page and for the value field of the
    // dialog. The library strings are empty because this handler has editor rows only.
    r.push_back({"MISC_EDITOR", 118, 1096, 1404, 0, 0, {{1160, "B"}, {1096, "1"}}, "", "",
                 {Bad{"a species of no reaction", {{1160, "Q"}, {1096, "1"}}, "", "HCV-ERROR: UNKNOWN SPECIES:"},
                  Bad{"a blank inside a number", {{1160, "B"}, {1096, "1.5 2"}}, "", "Please enter a proper value"},
                  Bad{"a blank before an exponent", {{1160, "B"}, {1096, "55.56 E-3"}}, "", "Please enter a proper value"}}});
    const auto exchange = [](const char* what, const std::string& species, const std::string& expression,
                             std::string message) {
      return Bad{what, {{1083, species}, {1186, expression}}, "D(" + species + ")/DT = " + expression + "\n",
                 std::move(message)};
    };
    // Y occurs in no reaction and is still a good entry: an exchange equation may bring in a
    // species of its own, as X does in the base case.
    r.push_back({"EXCHANGE_EDITOR", 142, 1120, 1042, 0, 0, {{1083, "Y"}, {1186, "0"}}, "", "",
                 {exchange("a bad name", "1x", "0", "ERROR IN EXCHANGE SPECIES NAME"),
                  exchange("a Latin-1 letter", "\xE4", "0", ""), exchange("an unknown symbol", "Y", "#NOSUCH", "")}});
    // Add all is button 7 in this dialog, where the other librarians here have 5.
    r.push_back({"EXCHANGE_LIBRARIAN", 142, 1120, 1071, 166, 7, {}, "D(Y)/DT = 0\n", "D(Y)/DT = 0",
                 {exchange("a bad name", "1x", "0", "ERROR IN EXCHANGE SPECIES NAME"),
                  exchange("a Latin-1 letter", "\xE4", "0", "")}});
    r.push_back({"SYMBCONST_EDITOR", 141, 1121, 1042, 0, 0, {{1121, "c2"}, {1185, "3"}}, "", "",
                 {Bad{"a bad name", {{1121, "a+b"}, {1185, "3"}}, "", "BAD SYNTAX FOR SYMBOLIC CONSTANT:"},
                  Bad{"a blank inside a number", {{1121, "c3"}, {1185, "1.5 2"}}, "", ""}}});
    // The key differs from the line read: the constant is held as a number and written out anew,
    // so "3" comes back as "3E+00".
    r.push_back({"SYMBCONST_LIBRARIAN", 141, 1121, 1071, 169, 5, {}, "#c2 = 3\n", "#c2 = 3E+00",
                 {Bad{"a bad name", {}, "#a+b = 3\n", "BAD SYNTAX FOR SYMBOLIC CONSTANT:"},
                  Bad{"a blank inside a number", {}, "#c3 = 1.5 2\n", "You must enter a proper (real) value"}}});
    // "<A" is well formed as a name and is refused because A is already a species of the
    // reactions.
    r.push_back({"REFRESHABLE_LIBRARIAN", 138, 1113, 1071, 170, 5, {}, "<k2 = 2*A\n", "<k2 = 2*A",
                 {Bad{"a bad name", {}, "<1bad = 1\n", "BAD SYNTAX FOR RP NAME:"},
                  Bad{"a species' name", {}, "<A = 1\n", ""}}});
    r.push_back({"REFRESHABLE_EDITOR", 138, 1113, 1042, 0, 0, {{1083, "k2"}, {1186, "2*A"}}, "", "",
                 {Bad{"a bad name", {{1083, "1bad"}, {1186, "1"}}, "", "BAD SYNTAX FOR RP NAME:"},
                  Bad{"an unknown symbol", {{1083, "k3"}, {1186, "#NOSUCH"}}, "", ""},
                  Bad{"a species' name", {{1083, "A"}, {1186, "1"}}, "", ""}}});
    const auto expression = [](const char* what, const std::string& text, std::string message,
                               const std::string& comment = "") {
      Fields f{{1063, text}};
      if (!comment.empty()) f.push_back({1079, comment});
      return Bad{what, f, "", std::move(message)};
    };
    // The expression "A" is good in itself, so the last row can only be refused for the length its
    // comment adds.
    r.push_back({"PLOTEXPRESSION_EDITOR", 143, 1063, 1042, 0, 0, {{1063, "A*2+B"}}, "", "",
                 {expression("a name of no species", "Q*1E3", "PLOT EXPRESSION ILLEGAL:"),
                  expression("a Latin-1 letter", "\xE4", ""), expression("an unknown symbol", "#NOSUCH", ""),
                  expression("a line over 1023 characters", "A", "1023", Comment1100)}});
    return r;
  }();
  return rows;
}

// Handlers of the kind that store no line a run reads, or whose lines are
// judged elsewhere, each with the reason; every other editor or librarian
// the program registers must have rows above.
const std::map<std::string, std::string>& NotJudgedHere() {
  // Only the keys are looked up, and they must match the registered names exactly. The reasons are
  // there for the reader.
  static const std::map<std::string, std::string> reasons{
      {"BLOCK_COMMENT_EDITOR", "section comments: the run skips them"},
      {"IDENTIFICATION_EDITOR", "identification lines: the run prints them as they stand"},
      {"FIND_EDITOR", "finds the external text editor"},
      {"HELP_SELECT_EDITOR", "chooses the external text editor"},
      {"INIT_SELECT_EDITOR", "chooses the external text editor"},
      {"CONCENTRATIONS_EDITOR_CHECK", "a value checked while it is typed"},
      {"TABLE_EDITOR", "tables: Accept, file import and paste are judged by the run's reader (Table Editor and "
                       "table store tests); a table is no line of these rows"},
      {"TABLE_EDITOR_SUB", "tables: the type given to a pasted table is judged by the run's reader (table tests)"},
      {"TABLE_LIBRARIAN", "tables: extraction is judged by the run's reader (table extraction tests)"},
      {"SSD_EDITOR", "judged by the run's reader on OK (section list tests); its commands are composed in a "
                     "working list from the case's data files and plot expressions, not typed as these rows are"},
      {"ISOTOPES_EDITOR", "judged by the run's reader on OK; its dialogs are not rowed here yet"},
      {"ISOTOPES_LIBRARIAN", "Accept, Accept all and Replace all are judged by the run's reader (Isotopes page "
                             "tests); its library is an $ISOTOPES block and Replace all leaves the activities "
                             "to be given afterwards, which these rows cannot express"},
  };
  return reasons;
}

// A status of -1 means that the runner did not end by a normal exit, so it cannot be mistaken for
// the 0 of a good run.
struct RunnerResult {
  int status = -1;
  std::string err;
};

// Runs the case in the runner as a separate process and keeps its error text for the failure
// message. The quotes let the paths hold blanks, and input from /dev/null keeps the runner from
// waiting on a terminal. Each call overwrites err.txt beside the case.
RunnerResult RunFile(const fs::path& file) {
  const fs::path err = file.parent_path() / "err.txt";
  const std::string command = std::string("'") + SOLVARION_RUNNER + "' '" + file.string() + "' 2>'" + err.string() +
                              "' >/dev/null </dev/null";
  // system returns a wait status, not the exit code: a runner that exits with 3 typically gives
  // 768, from which WEXITSTATUS takes the 3.
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, apptest::ReadAll(err)};
}

// Presses the real button rather than calling the handler, so a missing or greyed button fails the
// test. The ASSERTs leave only this function; the caller goes on after a failure.
void Click(int dialog, int id) {
  auto* b = qobject_cast<QAbstractButton*>(DialogTable[dialog].widget(id));
  ASSERT_NE(b, nullptr) << dialog << ":" << id;
  ASSERT_TRUE(b->isEnabled()) << dialog << ":" << id << " is greyed";
  b->click();
}

// Looks for the message anywhere in each text shown, not only at its start. An empty message would
// match as soon as anything is shown, so callers test for that first.
bool Names(const Lines& shown, const std::string& message) {
  return std::any_of(shown.begin(), shown.end(), [&](const std::string& s) { return s.find(message) != std::string::npos; });
}

// The program is started once for a whole suite, so what one test leaves behind is seen by the
// next. TearDown puts back the shared state, and Load gives each entry a fresh case.
class OneJudge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("onejudge", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    // Without this the next test could be handed the file chosen by this one.
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    // These are the librarian dialogs named in Rows. A librarian row with a new dialog needs its
    // id added here, or its window stays open for the tests that follow.
    for (int id : {121, 122, 123, 166, 169, 170})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    CaseChanged = false;
  }
  static void Load() {
    CaseChanged = false;  // the row before is not offered for saving
    const fs::path c = apptest::TempDir("onejudge") / "case.slc";
    std::ofstream(c) << BaseCase;
    edtest::ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    // A base case with input errors of its own would make the refusals of the rows meaningless.
    ASSERT_EQ(sv::InputErrorCount, 0);
    // Cleared again after the load, so that the entry starts from a case counted as unchanged.
    CaseChanged = false;
  }
  // Types FIELDS into the handler's dialog and presses OK, then Cancel if
  // the dialog comes back; or takes LIBRARY by Accept all.
  static void Enter(const Row& r, const Fields& fields, const std::string& library) {
    if (r.librarian == 0) {
      // The driver has to exist before the click, because the click does not return until the
      // modal dialog is closed. The second step is used only if the dialog comes back after OK.
      edtest::ModalDriver d({edtest::Fill(fields), edtest::Press(2)});
      Click(r.page, r.add);
      return;
    }
    const fs::path lib = apptest::TempDir("onejudge") / "library.sta";
    // The same three headings go before the lines of every librarian, so the lines always stand
    // below the last of them, whichever list they belong to. Binary mode writes the Latin-1 byte
    // and the line ends unchanged.
    std::ofstream(lib, std::ios::binary) << "$CHEMICAL REACTIONS\n$CONCENTRATIONS\n$EXCHANGE EQUATIONS\n" << library;
    edtest::ChooseFile(lib);
    // The page button reads the chosen file and opens the librarian, so the file must be chosen
    // before it and Accept all can only be clicked after it.
    Click(r.page, r.add);
    Click(r.librarian, r.acceptAll);
    apptest::Spin(20);
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

TEST_F(OneJudge, EveryEditorAndLibrarianIsRowedHere) {
  std::set<std::string> rowed;
  for (const Row& r : Rows()) rowed.insert(r.handler);
  for (const std::string& name : RegisteredHandlerNames()) {
    // The match is on part of the name, so CONCENTRATIONS_EDITOR_CHECK and TABLE_EDITOR_SUB count
    // as editors too and need their entries among the reasons.
    const bool kind = name.find("_EDITOR") != std::string::npos || name.find("_LIBRARIAN") != std::string::npos;
    if (!kind) continue;
    EXPECT_TRUE(rowed.count(name) || NotJudgedHere().count(name))
        << name << ": every editor and librarian is judged by the run's reader; give it rows here";
  }
}

// One test per editor or librarian: each enters its lines and runs them.
class EveryEditor : public OneJudge, public ::testing::WithParamInterface<std::size_t> {};

// Each bad entry gets its own load, entry, comparison and run, so one that is wrongly stored
// cannot affect the next.
TEST_P(EveryEditor, BadLinesAreRefusedWithTheRunsMessageAndGoodOnesRun) {
  {
    const Row& r = Rows().at(GetParam());
    for (const Bad& b : r.bad) {
      SCOPED_TRACE(b.what);
      Load();
      apptest::ShowTab(r.page);
      const Lines before = edtest::Items(r.page, r.list);
      const std::vector<std::string> caseBefore = sv::CaseFileLines();
      // Made after the load and anew for each entry, so that it holds only the messages this entry
      // causes.
      auto port = edtest::Script();
      // In a library the good line follows the bad one, which shows that a refusal does not stop
      // the reading of the rest. For an editor both strings are empty.
      Enter(r, b.fields, b.library + r.goodLibrary);
      EXPECT_FALSE(port->shown.empty()) << ::testing::PrintToString(sv::CaseFileLines());
      // Goes on with the next bad entry after the failure is noted; the check below calls back(),
      // which is undefined on an empty list.
      if (port->shown.empty()) continue;
      if (!b.message.empty()) {
        EXPECT_TRUE(Names(port->shown, b.message)) << port->shown.back();
      }
      if (r.librarian == 0) {
        // The page and the case are compared separately, as a line could be stored without being
        // shown, or shown without being stored.
        EXPECT_EQ(edtest::Items(r.page, r.list), before);
        EXPECT_EQ(sv::CaseFileLines(), caseBefore);
      } else if (r.wholeList) {
        EXPECT_EQ(sv::CaseFileLines(), caseBefore);
      } else {
        // The good line of the same file is taken.
        const auto lines = sv::CaseFileLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), r.goodKey), lines.end()) << ::testing::PrintToString(lines);
      }
      // Whatever was stored, the saved case runs.
      const fs::path saved = apptest::TempDir("onejudge") / "saved.slc";
      ASSERT_TRUE(sv::SAVECASE(saved.string()));
      const RunnerResult run = RunFile(saved);
      EXPECT_EQ(run.status, 0) << run.err;
    }
    // Only editors need this round, because a librarian row has its good line in the same file as
    // each bad one.
    if (r.librarian == 0) {
      SCOPED_TRACE("the good line");
      Load();
      apptest::ShowTab(r.page);
      const Lines before = edtest::Items(r.page, r.list);
      auto port = edtest::Script();
      Enter(r, r.good, "");
      EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
      // One item more shows that the entry was added and did not replace another.
      EXPECT_EQ(edtest::Items(r.page, r.list).size(), before.size() + 1);
      const fs::path saved = apptest::TempDir("onejudge") / "saved.slc";
      ASSERT_TRUE(sv::SAVECASE(saved.string()));
      const RunnerResult run = RunFile(saved);
      EXPECT_EQ(run.status, 0) << run.err;
    }
  }
}

// A case that holds a refusal the run gives at its isotope block, naming no
// line (an isotope with a dose rate and no activity): every later line is
// judged all the same, each bad line typed refused with its text named and
// nothing stored.
TEST_P(EveryEditor, BadLinesAreRefusedBesideARefusalTheCaseHolds) {
  const Row& r = Rows().at(GetParam());
  if (r.librarian != 0) GTEST_SKIP() << "the librarians read their lines from a file";
  std::string text = BaseCase;
  // Put in just before $ENDDATA, which leaves every section the rows depend on as it is in the
  // base case.
  text.insert(text.find("$ENDDATA"), "$ISOTOPES\nNR1: Sr90 = Y90; K=7.6E-10, DB=1.0E-4\n");
  const fs::path c = apptest::TempDir("onejudge") / "held.slc";
  std::ofstream(c) << text;
  for (const Bad& b : r.bad) {
    SCOPED_TRACE(b.what);
    CaseChanged = false;
    // Set up before the load, unlike in the test above, because the status line checked next is
    // given during the load.
    auto port = edtest::Script();
    edtest::ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    ASSERT_EQ(sv::Trim(CaseName), c.string());
    // Makes sure that the case really is refused. If it were accepted, this test would only repeat
    // the one above.
    ASSERT_TRUE(std::find(port->status.begin(), port->status.end(), "3:The run refuses this case - see the log") !=
                port->status.end())
        << ::testing::PrintToString(port->status);
    CaseChanged = false;
    // Drops what the load showed, so that its refusal cannot pass for the refusal of the line
    // typed next.
    port->shown.clear();
    apptest::ShowTab(r.page);
    const Lines before = edtest::Items(r.page, r.list);
    const std::vector<std::string> caseBefore = sv::CaseFileLines();
    Enter(r, b.fields, "");
    ASSERT_FALSE(port->shown.empty()) << ::testing::PrintToString(sv::CaseFileLines());
    if (!b.message.empty()) {
      EXPECT_TRUE(Names(port->shown, b.message)) << port->shown.back();
    }
    EXPECT_EQ(edtest::Items(r.page, r.list), before);
    // The comparison ends the check; the saved case is not run, since the run refuses it for its
    // isotope block in any event.
    EXPECT_EQ(sv::CaseFileLines(), caseBefore);
  }
}

// The range leaves out its upper end, so the indexes go from 0 to the last row, and a row added to
// Rows gets its tests without a change here.
INSTANTIATE_TEST_SUITE_P(OneJudge, EveryEditor, ::testing::Range<std::size_t>(0, Rows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = Rows().at(info.param).handler;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names. The index added at the end keeps them distinct, as in
                           // REACTIONS_EDITOR_0. The cast is needed because isalnum is undefined
                           // for negative values.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name + "_" + std::to_string(info.param);
                         });

}  // namespace

namespace {

// A blank inside a number of an expression: the run squeezes it out and
// reads one number ("1.5 2" as 1.52). Every editor and librarian of
// expressions takes the line as the run does and names the text and what
// the run reads of it; the saved case runs.
TEST_F(OneJudge, ABlankInsideANumberOfAnExpressionIsNamedWithWhatTheRunReads) {
  // Holds only what is entered; page, list and buttons come from the row with the same handler
  // name.
  struct Entry {
    const char* handler;
    Fields fields;
    std::string library;
  };
  const std::vector<Entry> entries{
      {"EXCHANGE_EDITOR", {{1083, "Y"}, {1186, "1.5 2*A"}}, ""},
      {"EXCHANGE_LIBRARIAN", {}, "D(Y)/DT = 1.5 2*A\n"},
      {"REFRESHABLE_EDITOR", {{1083, "k2"}, {1186, "1.5 2*A"}}, ""},
      {"REFRESHABLE_LIBRARIAN", {}, "<k2 = 1.5 2*A\n"},
      {"PLOTEXPRESSION_EDITOR", {{1063, "1.5 2*A"}}, ""},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.handler);
    // One side is made a std::string so that the texts are compared; two char pointers would be
    // compared by address.
    const auto row = std::find_if(Rows().begin(), Rows().end(), [&](const Row& r) { return r.handler == std::string(e.handler); });
    ASSERT_NE(row, Rows().end());
    Load();
    apptest::ShowTab(row->page);
    const Lines before = edtest::Items(row->page, row->list);
    auto port = edtest::Script();
    Enter(*row, e.fields, e.library);
    // The entry is stored and a message is shown all the same, unlike in the rows of plain values,
    // where a blank inside the number is refused.
    EXPECT_TRUE(Names(port->shown, "1.5 2 is read as 1.52")) << ::testing::PrintToString(port->shown);
    EXPECT_EQ(edtest::Items(row->page, row->list).size(), before.size() + 1);
    const fs::path saved = apptest::TempDir("onejudge") / "saved.slc";
    ASSERT_TRUE(sv::SAVECASE(saved.string()));
    const RunnerResult run = RunFile(saved);
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// A case the window's reader takes but the run refuses is told at its load,
// with the run's message: the user learns it before Go.
TEST_F(OneJudge, ALoadedCaseTheRunRefusesIsToldAtItsLoad) {
  // The two cases differ only in the species of PE1: Q is in no reaction, A is. The second shows
  // that the status line is not simply given at every load.
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    const fs::path c = apptest::TempDir("onejudge") / "plot.slc";
    std::ofstream(c) << std::string(BaseCase).insert(std::string(BaseCase).find("$MISCELLANEOUS"),
                                                     refused ? "$GRAPHICS\nPE1: Q*1E3\nPLOT(TIME;PE1)\n"
                                                             : "$GRAPHICS\nPE1: A*1E3\nPLOT(TIME;PE1)\n");
    CaseChanged = false;
    // Has to be in place before the load, which is when the status line is given.
    auto port = edtest::Script();
    edtest::ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    ASSERT_EQ(sv::Trim(CaseName), c.string());
    const bool told = std::find(port->status.begin(), port->status.end(), "3:The run refuses this case - see the log") !=
                      port->status.end();
    EXPECT_EQ(told, refused) << ::testing::PrintToString(port->status) << ::testing::PrintToString(port->shown);
  }
}

}  // namespace
