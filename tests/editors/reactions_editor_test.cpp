// The Reaction System page driven as a user would: Add with its checks and
// messages, Insert with renumbering, Edit, Disable, Restore, Remove with its
// questions, and the Reactions Librarian's two-pass accept.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "../app/window_press.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "case/case_check.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/case_files.h"
#include "case/utf8_text.h"
#include "editor_test_support.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

class ReactionsPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("reactions", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    SetFileChooser({});
    sv::LibrarianShown(sv::Librarian::Reactions) = false;
    if (QWidget* w = DialogTable[121].window()) w->hide();
    CaseChanged = false;
    sv::RunActive = false;
  }
  // Loads a case whose reaction section holds LINES.
  void Load(const std::vector<std::string>& lines, bool clean = true, const std::string& more = "") {
    const fs::path c = apptest::TempDir("rcase") / "r.slc";
    std::ofstream out(c);
    out << "$IDENTIFICATION\n test\n$CHEMICAL REACTIONS\n";
    for (const auto& l : lines) out << l << "\n";
    out << "$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=1\n" << more << "$ENDDATA\n";
    out.close();
    CaseName = c.string();
    EXPECT_EQ(sv::LOADCASE(CaseName, false), clean);
    SHOW_PARAMETERS();
    CaseChanged = false;
  }
  // RE1: A=B and MANY reactions Xi=Yi, each Xi named by "KEY(Xi) = VALUE" in SECTION.
  void LoadChainNamedBy(int many, const std::string& section, const std::string& key, const std::string& value) {
    std::vector<std::string> lines{"RE1: A=B; A=1"};
    std::string more = section + "\n";
    for (int i = 1; i <= many; ++i) {
      const std::string n = std::to_string(i);
      lines.push_back("RE" + std::to_string(i + 1) + ": X" + n + "=Y" + n + "; A=1");
      more += key + "(X" + n + ") = " + value + "\n";
    }
    Load(lines, true, more);
  }
  // Remove pressed, the time it took printed for WHAT.
  static void TimedRemove(const std::string& what) {
    const auto start = std::chrono::steady_clock::now();
    Click(1070);
    std::printf("Remove of %s: %.1f s\n", what.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  // The case saved as NAME is run by the runner to its end.
  static void ExpectSavedCaseRuns(const std::string& name) {
    const fs::path saved = apptest::TempDir("rcase") / name;
    ASSERT_TRUE(sv::SAVECASE(saved.string()));
    const std::string command = std::string("'") + SOLVARION_RUNNER + "' '" + saved.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  static std::vector<std::string> Reactions() { return sv::CaseListLines(sv::CaseList::Reactions); }
  static DialogObject& Page() { return DialogTable[105]; }
  static void Select(std::vector<int> positions) {
    DialogObject& p = Page();
    for (int i = 1; i <= 50; ++i) DLGPUTLOGICAL(p, 1012, false, i);
    for (int n : positions) DLGPUTLOGICAL(p, 1012, true, n);
  }
  static void Click(int id) { REACTIONS_EDITOR(Page(), id, dlg_click); }
  // Add: reaction N, EQUATION with A=1, and COMMENT typed into its field as
  // the keyboard gives the characters (QTest's key clicks know ASCII only).
  static void AddTyped(const std::string& n, const std::string& equation, const QString& comment) {
    edtest::ModalDriver add({[&](DialogObject& d) {
      DLGPUTTEXT(d, 1080, n);
      DLGPUTTEXT(d, 1074, equation);
      DLGPUTTEXT(d, 1075, "1");
      auto* field = qobject_cast<QLineEdit*>(d.widget(1079));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      for (const QChar c : comment) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
      }
      DLGSENDEVENT(d, 1, dlg_click);
    }});
    Click(1042);
  }
  static std::vector<std::string> PageItems() {
    std::vector<std::string> out;
    int n = 0;
    DLGREADINT(Page(), 1012, n, dlg_itemcount);
    for (int i = 1; i <= n; ++i) {
      std::string t;
      DLGREADTEXT(Page(), 1012, t, i);
      out.push_back(t);
    }
    return out;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

TEST_F(ReactionsPage, AddRefusesWithTheRunsMessageAndStoresTheLine) {
  Load({});
  EXPECT_EQ(PageItems(), std::vector<std::string>{" - no reactions specified -"});
  auto port = edtest::Script();
  // The number is the editor's to check; the text and the values are the
  // run's, which names the line it refuses.
  edtest::ModalDriver drv({
      edtest::Fill({{1080, "0"}}),
      edtest::Fill({{1080, "1"}, {1074, "A+B"}}),
      edtest::Fill({{1074, "A+B=D+"}}),
      edtest::Fill({{1074, "A+B=D"}, {1075, "<k9"}}),
      edtest::Fill({{1075, "1,5"}}),
      edtest::Fill({{1075, "1.5E9"}, {1076, "x"}}),
      edtest::Fill({{1076, "20"}, {1079, "test"}}),
  });
  Click(1042);
  EXPECT_EQ(drv.left(), 0u);
  EXPECT_EQ(port->shown, (std::vector<std::string>{
                             "We need a proper reaction-number\r\"0\"",
                             "BAD REACTION SYNTAX IN:\rRe1:A+B;A=",
                             "ILLEGAL SYNTAX\rRe1:A+B=D+;A=",
                             "INPUT AFTER SEMICOLON INCORRECT IN:\rRe1:A+B=D;A=<k9",
                             "INPUT AFTER SEMICOLON INCORRECT IN:\rRe1:A+B=D;A=1,5",
                             "INVALID NUMBER:\rRe1:A+B=D;A=1.5E9,Ea=x",
                         }));
  EXPECT_EQ(Reactions(), std::vector<std::string>{"Re1:A+B=D;A=1.5E9,Ea=20!test"});
  EXPECT_TRUE(CaseChanged);
  EXPECT_TRUE(sv::ReactionsEdited);
  ASSERT_EQ(PageItems().size(), 1u);
  EXPECT_EQ(PageItems()[0].substr(0, 9), "Re1:A+B=D");

  // A used number is refused; a blank reaction text beside a rate typed
  // too, and the dialog comes again with it (then Cancel).
  port = edtest::Script();
  edtest::ModalDriver drv2({edtest::Fill({{1080, "1"}, {1074, "X=Y"}, {1075, "1"}}), edtest::Fill({{1080, "7"}, {1074, ""}})});
  Click(1042);
  EXPECT_EQ(port->shown,
            (std::vector<std::string>{"You must choose an unused reaction-number", "The reaction may not be empty"}));
  // OK on the dialog as it opened, nothing typed, ends the action.
  edtest::ModalDriver empty({edtest::Press(1)});
  Click(1042);
  EXPECT_EQ(empty.shown(), 1);
  EXPECT_EQ(port->shown.back(), "Nothing added");
  EXPECT_EQ(Reactions().size(), 1u);

  // Number 7 beyond a list of 1 line grows it to 27 lines; Cancel changes nothing.
  edtest::ModalDriver drv3({edtest::Fill({{1080, "7"}, {1074, "X=Y"}, {1075, "2"}})});
  Click(1042);
  EXPECT_EQ(sv::ReactionCount, 27);
  EXPECT_EQ(Reactions()[6], "Re7:X=Y;A=2");
  edtest::ModalDriver drv4({edtest::Press(2)});
  Click(1042);
  EXPECT_EQ(sv::ReactionCount, 27);
}

TEST_F(ReactionsPage, InsertRenumbersUpToTheNextFreeNumberAndKeepsDisabledLines) {
  Load({"RE1: A=B; A=1", "RE2: B=C; A=2", "RE4: C=D; A=4", "RE5: D=E; A=5", "!RE6: E=F; A=6", "RE7: F=G; A=7"});
  ASSERT_EQ(Reactions()[5], "!Re6: E=F; A=6");
  // Insert on reaction 4 when 3 is free: the new one is 3, nothing moves.
  Select({3});
  edtest::ModalDriver drv({edtest::Fill({{1074, "N=M"}, {1075, "9"}})});
  Click(1072);
  EXPECT_EQ(Reactions()[2], "Re3:N=M;A=9");
  EXPECT_EQ(Reactions()[3], "Re4:C=D;A=4");
  // Insert on reaction 5 (position 5): 5, 6 and 7 move to 6, 7 and 8.
  Select({5});
  edtest::ModalDriver drv2({edtest::Fill({{1074, "P=Q"}, {1075, "3"}})});
  Click(1072);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"Re1:A=B;A=1", "Re2:B=C;A=2", "Re3:N=M;A=9", "Re4:C=D;A=4",
                                                    "Re5:P=Q;A=3", "Re6:D=E;A=5", "!Re7: E=F; A=6", "Re8:F=G;A=7"}));
}

TEST_F(ReactionsPage, EditSplitsTheLineDisablesAndRestores) {
  // The simulation refuses the parameter X; the page still shows the line.
  Load({"RE1: A=B; A=1.5, EA=20, X=3 ! first", "RE2: B=C; A=2"}, false);
  Select({1});
  auto port = edtest::Script({'Y'});
  edtest::ModalDriver drv({
      [](DialogObject& d) {
        std::string a, ea, text, comment;
        DLGREADTEXT(d, 1075, a);
        DLGREADTEXT(d, 1076, ea);
        DLGREADTEXT(d, 1074, text);
        DLGREADTEXT(d, 1079, comment);
        EXPECT_EQ(a, "1.5");
        EXPECT_EQ(ea, "20");
        EXPECT_EQ(text, "A=B");
        EXPECT_EQ(comment, "X=3  first");  // an unknown item goes in front of the comment
        DLGPUTTEXT(d, 1074, "A + B(aq = D");  // blanks squeezed, the parenthesis left open
        DLGSENDEVENT(d, 1, dlg_click);
      },
      edtest::Fill({{1074, "A+B=2*D"}, {1079, "edited"}}),
  });
  REACTIONS_EDITOR(Page(), 1012, dlg_doubleclick);
  ASSERT_EQ(port->shown.size(), 1u);
  // (The line as the check's copy of the case holds it: its label as written.)
  EXPECT_EQ(port->shown[0], "ILLEGAL SYNTAX\rRE1:A+B(aq=D;A=1.5,Ea=20,X=3");
  EXPECT_EQ(Reactions()[0], "Re1:A+B=2*D;A=1.5,EA=20 ! edited");  // the values and the "!" as written, X=3 of the comment gone with it

  // Disable keeps the line as it stood before the dialog.
  Select({2});
  edtest::ModalDriver drv2({edtest::Fill({{1074, "changed=X"}}, 4)});
  Click(1039);
  EXPECT_EQ(Reactions()[1], "!Re2:B=C;A=2");
  // Restore asks first.
  Select({2});
  Click(1039);
  EXPECT_EQ(port->asked.back(), "Do you want to restore this reaction?");
  EXPECT_EQ(Reactions()[1], "Re2:B=C;A=2");
  EXPECT_EQ(drv2.shown(), 1);
}

TEST_F(ReactionsPage, RemoveAsksPerLineWithAll) {
  Load({"RE1: A=B; A=1", "RE2: B=C; A=2", "RE3: C=D; A=3", "RE4: D=E; A=4"});
  // "C" at the first question: nothing changes.
  Select({1, 2});
  auto port = edtest::Script({'C'});
  Click(1070);
  EXPECT_EQ(port->asked.size(), 1u);
  EXPECT_FALSE(CaseChanged);
  EXPECT_EQ(Reactions().size(), 4u);
  // Three selected, answers N then A: the first stays, two questions only.
  Select({1, 3, 4});
  port = edtest::Script({'N', 'A'});
  Click(1070);
  EXPECT_EQ(port->asked, (std::vector<std::string>{"Do you really want to remove the reaction: Re1:A=B;A=1",
                                                   "Do you really want to remove the reaction: Re3:C=D;A=3"}));
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"Re1:A=B;A=1", "Re2:B=C;A=2", "", ""}));
  EXPECT_TRUE(CaseChanged);
  EXPECT_EQ(PageItems().size(), 2u);
  // Removing all: the concentration of A goes with them when the user
  // agrees, and the placeholder comes back.
  Select({1, 2});
  port = edtest::Script({'A', 'Y'});
  Click(1070);
  EXPECT_EQ(port->asked.back(), "These lines name species no reaction has without the removed one(s):\rCON(A)=1\r"
                                "Remove them with the reaction(s)?");
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  EXPECT_TRUE(sv::CaseListLines(sv::CaseList::Concentrations).empty());
  EXPECT_EQ(PageItems(), std::vector<std::string>{" - no reactions specified -"});
  // A double click on the placeholder opens nothing.
  edtest::ModalDriver drv({edtest::Press(2)});
  Select({1});
  REACTIONS_EDITOR(Page(), 1012, dlg_doubleclick);
  EXPECT_EQ(drv.shown(), 0);
}

// Removing the reactions of a species names the lines of other sections that
// name it; they go with the reactions, or nothing goes. The saved case runs.
TEST_F(ReactionsPage, RemoveNamesTheLinesThatLoseTheirSpecies) {
  Load({"RE1: A=B; A=1", "RE2: C=D; A=2"}, true,
       "$IRRADIATION\nG(C) = 0.1\nRADTIME = 1\nTOTALDOSE = 1\n$MISCELLANEOUS\nHCV(D) = 1\nHCV(A) = 2\n");
  const auto gValues = sv::CaseListLines(sv::CaseList::GValues);
  ASSERT_EQ(gValues.size(), 1u);
  const std::string question = "These lines name species no reaction has without the removed one(s):\r" +
                               sv::Trim(gValues[0]) + "\r" + sv::Trim(sv::CaseListLines(sv::CaseList::HCV)[0]) +
                               "\rRemove them with the reaction(s)?";
  // No: nothing goes.
  Select({2});
  auto port = edtest::Script({'Y', 'N'});
  Click(1070);
  EXPECT_EQ(port->asked.back(), question);
  EXPECT_EQ(Reactions().size(), 2u);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::GValues).size(), 1u);
  EXPECT_FALSE(CaseChanged);
  // Yes: the reaction and both lines go; the lines of A stay.
  Select({2});
  port = edtest::Script({'Y', 'Y'});
  Click(1070);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"Re1:A=B;A=1", ""}));
  EXPECT_TRUE(sv::CaseListLines(sv::CaseList::GValues).empty());
  ASSERT_EQ(sv::CaseListLines(sv::CaseList::HCV).size(), 1u);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Concentrations).size(), 1u);
  const fs::path saved = apptest::TempDir("rcase") / "removed.slc";
  ASSERT_TRUE(sv::SAVECASE(saved.string()));
  const std::string command = std::string("'") + SOLVARION_RUNNER + "' '" + saved.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// In a case the run already refuses for a reaction (charge), a species that
// refused reaction still makes is not lost by removing another reaction that
// makes it: only the lines of the species the removal takes are named.
TEST_F(ReactionsPage, RemoveInARefusedCaseKeepsTheLinesOfSpeciesARefusedReactionMakes) {
  Load({"RE1: A=B; A=1", "RE2: B=Q+T[+]; A=2", "RE3: Q+A=R; A=3E2"}, false,
       "$MISCELLANEOUS\nUNBAL\nMAXCON(R,Q)\nHCV(R) = 4.2\n");
  Select({3});
  auto port = edtest::Script({'Y', 'Y'});
  Click(1070);
  ASSERT_FALSE(port->asked.empty());
  const std::string& question = port->asked.back();
  EXPECT_NE(question.find("MAXCON(R)"), std::string::npos) << question;
  EXPECT_EQ(question.find("MAXCON(Q)"), std::string::npos) << question;
  EXPECT_EQ(Reactions().size(), 3u);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::Maxcon), std::vector<std::string>{"Q"});
  EXPECT_TRUE(sv::CaseListLines(sv::CaseList::HCV).empty());
}

// Beside a reaction the run refuses, a species it still makes keeps every
// line naming it, whatever its kind (a key or a value of the line is no
// species): Remove and Disable of another reaction that makes it ask nothing.
TEST_F(ReactionsPage, ARefusedReactionKeepsTheLinesOfEveryKindNamingItsSpecies) {
  for (const int button : {1070, 1039}) {
    SCOPED_TRACE(button == 1070 ? "Remove" : "Disable");
    const fs::path c = apptest::TempDir("rcase") / "kept.slc";
    std::ofstream(c) << "$IDENTIFICATION\n kept\n$CHEMICAL REACTIONS\nRE1: A = B; A=1\nRE2: B = R; A=2\n"
                        "RE3: B = R + T[+]; A=1\n$CONCENTRATIONS\nCON(A) = 1.0E-3\nCON(R) = 1.0E-6\n"
                        "$INTEGRATION\nTEND = 1\n$GRAPHICS\nPE1: R*2\nPLOT(TIME; PE1)\n"
                        "$MISCELLANEOUS\nUNBAL\nMAXCON(R)\nHCV(R) = 4.2\n$ENDDATA\n";
    CaseName = c.string();
    ASSERT_FALSE(sv::LOADCASE(CaseName, false));
    SHOW_PARAMETERS();
    CaseChanged = false;
    const std::vector<std::vector<std::string>> before{
        sv::CaseListLines(sv::CaseList::Concentrations), sv::CaseListLines(sv::CaseList::HCV),
        sv::CaseListLines(sv::CaseList::Maxcon), sv::CaseListLines(sv::CaseList::PlotExpressions),
        sv::CaseListLines(sv::CaseList::PlotCommands)};
    Select({2});
    auto port = edtest::Script({'Y', 'Y'});
    std::optional<edtest::ModalDriver> drv;
    if (button == 1039) drv.emplace(std::vector<edtest::Step>{edtest::Press(4)});
    Click(button);
    for (const std::string& q : port->asked) EXPECT_EQ(q.find("These lines"), std::string::npos) << q;
    EXPECT_EQ((std::vector<std::vector<std::string>>{
                  sv::CaseListLines(sv::CaseList::Concentrations), sv::CaseListLines(sv::CaseList::HCV),
                  sv::CaseListLines(sv::CaseList::Maxcon), sv::CaseListLines(sv::CaseList::PlotExpressions),
                  sv::CaseListLines(sv::CaseList::PlotCommands)}),
              before);
    const std::vector<std::string> reactions = Reactions();
    ASSERT_EQ(reactions.size(), 3u);
    EXPECT_EQ(reactions[1], button == 1070 ? "" : "!Re2:B=R;A=2");
  }
}

// Disabling the last reaction that makes a species names the lines of other
// sections that name it; they go with the Disable, or the reaction stays
// enabled. A Disable the run accepts asks nothing; Restore brings it back.
TEST_F(ReactionsPage, DisableNamesTheLinesThatLoseTheirSpecies) {
  const fs::path c = apptest::TempDir("rcase") / "first-case.slc";
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "first-case.slc", c, fs::copy_options::overwrite_existing);
  CaseName = c.string();
  ASSERT_TRUE(sv::LOADCASE(CaseName, false));
  SHOW_PARAMETERS();
  CaseChanged = false;
  const auto gValues = sv::CaseListLines(sv::CaseList::GValues);
  const auto h2o2 = std::find_if(gValues.begin(), gValues.end(),
                                 [](const std::string& l) { return l.find("H2O2") != std::string::npos; });
  ASSERT_NE(h2o2, gValues.end());
  const std::string re8 = Reactions()[7];
  ASSERT_EQ(re8.substr(0, 4), "Re8:");

  // Re5 alone: H2O2 is still made by Re8; nothing is asked.
  Select({5});
  auto port = edtest::Script();
  edtest::ModalDriver drv({edtest::Press(4)});
  Click(1039);
  EXPECT_EQ(drv.shown(), 1);
  EXPECT_TRUE(port->asked.empty());
  EXPECT_EQ(Reactions()[4].substr(0, 4), "!Re5");
  CaseChanged = false;

  // Re8 too: the question names G(H2O2); No leaves everything as it was.
  const std::string named = "These lines name species no reaction has without the disabled one(s):\r" + sv::Trim(*h2o2) + "\r";
  Select({8});
  port = edtest::Script({'N'});
  edtest::ModalDriver drv2({edtest::Press(4)});
  Click(1039);
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0].substr(0, named.size()), named);
  EXPECT_EQ(Reactions()[7], re8);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::GValues), gValues);
  EXPECT_FALSE(CaseChanged);

  // Yes: the reaction is disabled and the G value goes; the saved case gets
  // past the run's species checks (PE4 is the plot's, not the case check's).
  Select({8});
  port = edtest::Script({'Y'});
  edtest::ModalDriver drv3({edtest::Press(4)});
  Click(1039);
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0].substr(0, named.size()), named);
  EXPECT_EQ(Reactions()[7], "!" + re8);
  EXPECT_EQ(sv::CaseListLines(sv::CaseList::GValues).size(), gValues.size() - 1);
  EXPECT_TRUE(port->shown.empty()) << port->shown.front();
  const fs::path saved = apptest::TempDir("rcase") / "disabled.slc";
  ASSERT_TRUE(sv::SAVECASE(saved.string()));
  const fs::path out = apptest::TempDir("rcase") / "disabled.out";
  const std::string command =
      std::string("'") + SOLVARION_RUNNER + "' '" + saved.string() + "' >'" + out.string() + "' 2>&1";
  (void)std::system(command.c_str());
  std::string said;
  for (const fs::path& f : {out, fs::path(saved).replace_extension(".res")}) {
    std::ifstream in(f);
    said.append(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(said.find("UNKNOWN SPECIES"), std::string::npos) << said;

  // Restore brings the reaction back as it was.
  Select({8});
  port = edtest::Script({'Y'});
  Click(1039);
  EXPECT_EQ(port->asked, std::vector<std::string>{"Do you want to restore this reaction?"});
  EXPECT_EQ(Reactions()[7], re8);
}

TEST_F(ReactionsPage, LibrarianAcceptsFreeNumbersFirstThenRenumbersMarkedLines) {
  Load({"RE1: A=B; A=1", "RE2: B=C; A=2"});
  const fs::path lib = apptest::TempDir("rlib") / "lib.sta";
  std::ofstream(lib) << "$CONCENTRATIONS\r\nCON(RE3)=1\r\n* RE9: comment line\r\n$CHEMICAL REACTIONS\r\n"
                        "  re 2 : X=Y; A=5 ! from the library\r\nRE3: Y=Z; A=6\r\nREx: bad\r\nRE0: bad\r\n"
                     << "RE12: P=Q; A=1 !" << std::string(600, 'c') << "\r\n";
  SetFileChooser([lib](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return lib.string(); });
  Click(1071);
  DialogObject& l = DialogTable[121];
  std::vector<std::string> items;
  int n = 0;
  DLGREADINT(l, 1097, n, dlg_itemcount);
  for (int i = 1; i <= n; ++i) {
    std::string t;
    DLGREADTEXT(l, 1097, t, i);
    items.push_back(t);
  }
  // Items keep the whole line, however long.
  const std::string longItem = "RE12: P=Q; A=1 !" + std::string(600, 'c');
  EXPECT_EQ(items, (std::vector<std::string>{"*re 2 : X=Y; A=5 ! from the library", "RE3: Y=Z; A=6", longItem}));
  bool renumber = false;
  DLGREADLOGICAL(l, 1100, renumber);
  EXPECT_TRUE(renumber);
  EXPECT_TRUE(sv::LibrarianShown(sv::Librarian::Reactions));
  std::string field;
  DLGREADTEXT(l, 1098, field);
  EXPECT_EQ(field, lib.string());

  // While the librarian is shown the page does nothing, Comment included.
  edtest::ModalDriver idle({edtest::Press(2)});
  Click(1042);
  REACTIONS_EDITOR(DialogTable[109], 1075, dlg_click);
  EXPECT_EQ(idle.shown(), 0);

  REACTIONS_LIBRARIAN(l, 5, dlg_click);
  const std::vector<std::string> r = Reactions();
  ASSERT_EQ(r.size(), 16u);  // the list doubled until number 12 fitted
  EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + 4),
            (std::vector<std::string>{"Re1:A=B;A=1", "Re2:B=C;A=2", "Re3:Y=Z;A=6", "Re4:X=Y;A=5 ! from the library"}));
  EXPECT_EQ(r[11], "Re12:P=Q;A=1 !" + std::string(600, 'c'));
  EXPECT_EQ(PageItems().size(), 5u);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::Reactions));
  EXPECT_TRUE(CaseChanged);

  // Accept with nothing selected stores nothing but hides the librarian.
  Click(1071);
  CaseChanged = false;
  REACTIONS_LIBRARIAN(l, 4, dlg_click);
  EXPECT_EQ(Reactions().size(), 16u);
  EXPECT_TRUE(CaseChanged);
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::Reactions));

  // A file that cannot be opened.
  auto port = edtest::Script();
  const fs::path missing = dir_ / "missing.sta";
  SetFileChooser([missing](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return missing.string(); });
  Click(1071);
  EXPECT_EQ(port->shown, std::vector<std::string>{"Error opening library file: \"" + missing.string() +
                                                   "\"\rNo such file or directory"});
  EXPECT_FALSE(sv::LibrarianShown(sv::Librarian::Reactions));
}

// Two library lines of one free number are both taken: the second is
// renumbered, never stored over the first.
TEST_F(ReactionsPage, LibrarianKeepsTwoLinesOfOneFreeNumber) {
  Load({"RE1: A=B; A=1"});
  const fs::path lib = apptest::TempDir("rlib2") / "two.sta";
  std::ofstream(lib) << "$CHEMICAL REACTIONS\nRE101: X=Y; A=5 ! first block\n"
                        "$CHEMICAL REACTIONS\nRE101: Y=Z; A=6 ! second block\n";
  SetFileChooser([lib](bool, QWidget*, const std::string&, const std::string&, const std::string&) { return lib.string(); });
  press::Tab(105);
  press::Click(105, 1071);
  ASSERT_EQ(edtest::Items(121, 1097).size(), 2u);
  auto port = edtest::Script();
  press::Click(121, 5);  // Accept all
  std::vector<std::string> stored;
  for (const std::string& l : Reactions())
    if (!l.empty() && l.find(':') != std::string::npos) stored.push_back(l.substr(l.find(':') + 1));
  EXPECT_EQ(stored, (std::vector<std::string>{"A=B;A=1", "Y=Z;A=6 ! second block", "X=Y;A=5 ! first block"}))
      << ::testing::PrintToString(Reactions());
  EXPECT_EQ(Reactions()[100], "Re101:X=Y;A=5 ! first block");
}

TEST_F(ReactionsPage, NothingHappensDuringARun) {
  Load({"RE1: A=B; A=1"});
  sv::RunActive = true;
  Select({1});
  auto port = edtest::Script({'A'});
  edtest::ModalDriver drv({edtest::Press(2)});
  Click(1070);
  Click(1042);
  EXPECT_TRUE(port->asked.empty());
  EXPECT_EQ(drv.shown(), 0);
  EXPECT_EQ(Reactions().size(), 1u);
}

TEST_F(ReactionsPage, UseTableNeedsATableOfThatReaction) {
  Load({"RE1: A=B; A=1", "RE2: B=C; A=TABLE"}, true, "$TABULAR\nTABLE TEMP RE2\n290 1.0\n310 2.0\n");
  auto port = edtest::Script();
  bool tableShown = false;
  Select({2});
  edtest::ModalDriver two({[&](DialogObject& d) {
    DLGREADLOGICAL(d, 1235, tableShown);
    DLGPUTTEXT(d, 1079, "from the table");
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  Click(1039);
  EXPECT_TRUE(tableShown);
  // The table reference and the label's letters as written.
  EXPECT_EQ(Reactions()[1], "RE2:B=C;A=TABLE!from the table");
  Select({1});
  bool after = true;
  edtest::ModalDriver one({
      [](DialogObject& d) {
        DLGPUTLOGICAL(d, 1235, true);
        DLGSENDEVENT(d, 1, dlg_click);
      },
      [&](DialogObject& d) {
        DLGREADLOGICAL(d, 1235, after);
        DLGSENDEVENT(d, 2, dlg_click);
      },
  });
  Click(1039);
  EXPECT_EQ(port->shown, std::vector<std::string>{"There is no table available for RE1"});
  EXPECT_TRUE(after) << "the refusal unticked the box the user ticked";
  EXPECT_EQ(Reactions()[0], "Re1:A=B;A=1");
}

TEST_F(ReactionsPage, SpinnerWalksTheFreeNumbers) {
  Load({"RE1: A=B; A=1", "RE3: B=C; A=2"});
  std::vector<std::string> numbers;
  bool firstFree = true;
  edtest::ModalDriver drv({[&](DialogObject& d) {
    std::string n;
    DLGREADTEXT(d, 1080, n);
    numbers.push_back(n);
    for (int k : {2, 3}) {
      DLGPUTINT(d, 1246, k, dlg_position);
      DLGSENDEVENT(d, 1246, dlg_change);
      DLGREADTEXT(d, 1080, n);
      numbers.push_back(n);
    }
    DLGREADLOGICAL(d, 3, firstFree, dlg_enabled);
    DLGSENDEVENT(d, 3, dlg_click);
    DLGREADTEXT(d, 1080, n);
    numbers.push_back(n);
    DLGPUTTEXT(d, 1074, "X=Y");
    DLGPUTTEXT(d, 1075, "1");
    DLGPUTINT(d, 1246, 2, dlg_position);
    DLGSENDEVENT(d, 1246, dlg_change);
    DLGSENDEVENT(d, 1, dlg_click);
  }});
  Click(1042);
  // Free numbers: 2, then beyond the list 4 and 5; "First free no." back to 2.
  EXPECT_EQ(numbers, (std::vector<std::string>{"2", "4", "5", "2"}));
  EXPECT_TRUE(firstFree);
  EXPECT_EQ(Reactions()[3], "Re4:X=Y;A=1");
}

TEST_F(ReactionsPage, SelectionSetsTheButtonsAndTheFormulaText) {
  Load({"RE1: A=B; A=1", "!RE2: B=C; A=2", "RE4: C=D; A=3"});
  Select({3});
  REACTIONS_EDITOR(Page(), 1012, dlg_selchange);
  auto enabled = [](int id) {
    bool on = false;
    DLGREADLOGICAL(Page(), id, on, dlg_enabled);
    return on;
  };
  EXPECT_EQ(sv::FormulaTexts[1], "Re4:C=D;A=3");
  EXPECT_EQ(ListSelections.ReactionDrawing, 3);
  EXPECT_TRUE(enabled(1039) && enabled(1072) && enabled(1070) && enabled(1074));
  // A disabled reaction has no formula to save; two lines can only be removed.
  Select({2});
  REACTIONS_EDITOR(Page(), 1012, dlg_selchange);
  EXPECT_TRUE(enabled(1039));
  EXPECT_FALSE(enabled(1074));
  Select({1, 2});
  REACTIONS_EDITOR(Page(), 1012, dlg_selchange);
  EXPECT_TRUE(enabled(1070));
  EXPECT_EQ(sv::FormulaTexts[1], "Re1:A=B;A=1");
  Select({});
  REACTIONS_EDITOR(Page(), 1012, dlg_selchange);
  EXPECT_FALSE(enabled(1039) || enabled(1070) || enabled(1072) || enabled(1074));
  EXPECT_EQ(ListSelections.ReactionDrawing, 0);
  EXPECT_TRUE(sv::FormulaTexts[1].empty());
}

// Removing many reactions whose species other lines name: one question names
// every such line in the order of the case, more of them than one check of
// the run names at once; Yes takes them all and the saved case runs.
TEST_F(ReactionsPage, RemoveOfManyReactionsNamesEveryOrphanAtOnce) {
  constexpr int Many = 260;
  LoadChainNamedBy(Many, "$MISCELLANEOUS", "HCV", "1");
  DialogObject& p = Page();
  for (int n = 1; n <= Many + 1; ++n) DLGPUTLOGICAL(p, 1012, n > 1, n);
  std::string named = "These lines name species no reaction has without the removed one(s):";
  for (const std::string& l : sv::CaseListLines(sv::CaseList::HCV)) named += "\r" + sv::Trim(l);
  ASSERT_EQ(sv::CaseListLines(sv::CaseList::HCV).size(), static_cast<std::size_t>(Many));
  auto port = edtest::Script({'A', 'Y'});
  TimedRemove(std::to_string(Many) + " reactions with " + std::to_string(Many) + " lines that lose their species");
  ASSERT_EQ(port->asked.size(), 2u);
  EXPECT_EQ(port->asked[1], named + "\rRemove them with the reaction(s)?");
  EXPECT_TRUE(sv::CaseListLines(sv::CaseList::HCV).empty());
  EXPECT_EQ(Reactions().front(), "Re1:A=B;A=1");
  ExpectSavedCaseRuns("many-removed.slc");
}

// Removing thousands of reactions whose species the primary yields name:
// the yields go with them in one question, found without a read of the case
// for each of them.
TEST_F(ReactionsPage, RemoveOfThousandsOfReactionsTakesTheirYieldsAlong) {
  constexpr int Many = 6000;
  LoadChainNamedBy(Many, "$IRRADIATION", "G", "0.1");
  ASSERT_EQ(sv::CaseListLines(sv::CaseList::GValues).size(), static_cast<std::size_t>(Many));
  DialogObject& p = Page();
  for (int n = 2; n <= Many + 1; ++n) DLGPUTLOGICAL(p, 1012, true, n);
  auto port = edtest::Script({'A', 'Y'});
  TimedRemove(std::to_string(Many) + " reactions with " + std::to_string(Many) + " yields that lose their species");
  ASSERT_EQ(port->asked.size(), 2u);
  EXPECT_NE(port->asked[1].find("\rG(X5999)=0.1\rG(X6000)=0.1\rRemove them with the reaction(s)?"), std::string::npos);
  EXPECT_TRUE(sv::CaseListLines(sv::CaseList::GValues).empty());
  EXPECT_EQ(Reactions().front(), "Re1:A=B;A=1");
  ExpectSavedCaseRuns("yields-removed.slc");
}

// The pages as the window refreshes them, counted: the window's own hooks
// do the refresh.
class CountedRefreshes : public sv::CaseWindowHooks {
 public:
  explicit CountedRefreshes(sv::CaseWindowHooks& window) : window_(window) {}
  void showParameters() override {
    ++count;
    window_.showParameters();
  }
  int count = 0;

 private:
  sv::CaseWindowHooks& window_;
};

// Removing (or disabling) a reaction whose species lines of several other
// lists name: the same question names them, Yes takes them all, and the
// pages are refreshed once for the whole change (each refresh of a large
// case reads every list again).
TEST_F(ReactionsPage, RemoveAndDisableWithLinesOfSeveralListsRefreshThePagesOnce) {
  struct Way {
    const char* name;
    int button;
    std::deque<char> answers;
    std::vector<edtest::Step> dialogs;
    const char* what;
    std::string kept;  // reaction 2 after the change ("" when gone)
  };
  const Way ways[] = {
      {"Remove", 1070, {'Y', 'Y'}, {}, "removed", ""},
      {"Disable", 1039, {'Y'}, {edtest::Press(4)}, "disabled", "!Re2:X=Y;A=1"},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Load({"RE1: A=B; A=1", "RE2: X=Y; A=1"}, true,
         "$MISCELLANEOUS\nHCV(X) = 1\n$GRAPHICS\nPE1: X\nPLOT(TIME; PE1)\n");
    std::string named = std::string("These lines name species no reaction has without the ") + way.what + " one(s):";
    for (sv::CaseList l : {sv::CaseList::HCV, sv::CaseList::PlotExpressions, sv::CaseList::PlotCommands}) {
      ASSERT_EQ(sv::CaseListLines(l).size(), 1u);
      named += "\r" + sv::Trim(sv::CaseListLines(l).front());
    }
    press::Tab(105);
    press::Row(105, 1012, 2);
    auto port = edtest::Script(way.answers);
    edtest::ModalDriver drv(way.dialogs);
    CountedRefreshes counted(sv::CaseWindow());
    {
      sv::ThreadCaseWindowHooks hooks(counted);
      press::Click(105, way.button);
    }
    ASSERT_FALSE(port->asked.empty());
    EXPECT_EQ(port->asked.back(), named + "\r" + (way.kept.empty() ? "Remove them with the reaction(s)?"
                                                                   : "Remove them and disable the reaction?"));
    EXPECT_EQ(counted.count, 1);
    // A numbered list keeps the number's place blank.
    for (sv::CaseList l : {sv::CaseList::HCV, sv::CaseList::PlotExpressions, sv::CaseList::PlotCommands})
      for (const std::string& line : sv::CaseListLines(l)) EXPECT_EQ(sv::Trim(line), "") << static_cast<int>(l);
    const std::vector<std::string> r = Reactions();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front(), "Re1:A=B;A=1");
    if (way.kept.empty()) EXPECT_EQ(PageItems().size(), 1u);
    else EXPECT_EQ(r.at(1), way.kept);
  }
}

// The case without the removed reaction and the lines that lose their
// species is the text the first check's reading took once it had passed
// those lines by: it is not read again. The reader program is held for ever
// on that text, so a second reading would end only in the check's time,
// stopped and logged; the question, the lists left and the page are those
// of the reading all the same.
TEST_F(ReactionsPage, RemoveDoesNotReadTheCaseWithoutItsOrphansAgain) {
  struct Way {
    const char* name;
    std::string more;
    std::vector<sv::CaseList> lists;  // the lists whose lines go with the reaction
  };
  const Way ways[] = {
      {"a heat capacity", "$MISCELLANEOUS\nHCV(Q9) = 1\n", {sv::CaseList::HCV}},
      {"two heat capacities", "$MISCELLANEOUS\nHCV(W9) = 2\nHCV(A) = 1\nHCV(Q9) = 3\n", {sv::CaseList::HCV}},
  };
  // What the check logs (a reader stopped at the end of its time says so).
  struct HeardLog : sv::CaseLog {
    void line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
  };
  const std::string real = (fs::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  const fs::path held = apptest::TempDir("rcase") / "held-without-q9";
  std::ofstream(held, std::ios::binary | std::ios::trunc)
      << "#!/bin/sh\nif grep -q -e Q9 -e W9 \"$1\"; then exec '" << real << "' \"$@\"; fi\nexec sleep 1000\n";
  fs::permissions(held, fs::perms::owner_all);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Load({"RE1: A=B; A=1", "RE2: Q9=W9; A=1"}, true, way.more);
    std::string named = "These lines name species no reaction has without the removed one(s):";
    for (sv::CaseList l : way.lists)
      for (const std::string& line : sv::CaseListLines(l))
        if (line.find("9") != std::string::npos) named += "\r" + sv::Trim(line);
    press::Tab(105);
    press::Row(105, 1012, 2);
    auto port = edtest::Script({'Y', 'Y'});
    auto heard = std::make_shared<HeardLog>();
    {
      sv::ScopedCaseLog logged(heard);
      // Started for each reading with the file it reads (never kept warm).
      sv::UseCaseCheckerProgram(held.string(), false);
      press::Click(105, 1070);
      sv::UseCaseCheckerProgram(real);
    }
    const auto& log = heard->lines;
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("timed out") != std::string::npos; }))
        << "the case without the orphans was read again";
    ASSERT_EQ(port->asked.size(), 2u);
    EXPECT_EQ(port->asked[1], named + "\rRemove them with the reaction(s)?");
    for (sv::CaseList l : way.lists)
      for (const std::string& line : sv::CaseListLines(l)) EXPECT_EQ(line.find("9"), std::string::npos) << line;
    EXPECT_EQ(Reactions().front(), "Re1:A=B;A=1");
    EXPECT_EQ(PageItems().size(), 1u);
    ExpectSavedCaseRuns("orphans-removed.slc");
  }
}

// Remove of each reaction in turn, Yes to every question, as the user
// meets it with the checks' readers kept warm (the case without the lines
// the window expects to lose their species is read beside the first check)
// and with a reader started afresh for each reading (every check made after
// the one before): the same questions, and the same case left, byte for
// byte. The examples and a made case whose lines of every kind name the
// species of its reactions, one reaction disabled, one that alone makes a
// species, a removal that leaves no reaction, and a case the run refuses.
// The corpus runs in slices, each a test of its own: a few cases each, the
// chain of many lines alone.
class RemoveCorpusSlices : public ReactionsPage, public ::testing::WithParamInterface<int> {};
constexpr int kRemoveSlices = 5;  // slices of the cases; one more holds the chain

TEST_P(RemoveCorpusSlices, RemoveAsksAndLeavesTheSameWhetherTheNextCaseIsReadBesideOrAfter) {
  const int slice = GetParam();
  struct Case {
    std::string name;
    fs::path file;
    int stride;  // every STRIDE-th reaction is removed (each of a small case)
  };
  const fs::path made = apptest::TempDir("rcase") / "every-kind.slc";
  std::ofstream(made, std::ios::binary | std::ios::trunc)
      << "$IDENTIFICATION\n every kind\n$CHEMICAL REACTIONS\nRE1: A=B; A=1\nRE2: B=C; A=1\nRE3: C+D=E; A=1\n"
         "RE4: F=G; A=1\n!RE5: H=I; A=1\nRE6: A+F=K; A=2\n$CONCENTRATIONS\nCON(A)=1\nCON(D)=1\nCON(F)=1\n"
         "$IRRADIATION\nG(F) = 0.1\nG(K) = 0.2\nRADTIME = 1\nTOTALDOSE = 1\n$INTEGRATION\nTEND=1\n"
         "$MISCELLANEOUS\nHCV(E) = 1\nHCV(A) = 2\nMAXCON(G,E)\nPRINTONLY(C,K)\n"
         "$GRAPHICS\nPE1: A+E\nPE2: G\nPE3: K\nPLOT(TIME; PE1, PE2)\nPLOT(TIME; PE3)\n$ENDDATA\n";
  const fs::path alone = apptest::TempDir("rcase") / "one-reaction.slc";
  std::ofstream(alone, std::ios::binary | std::ios::trunc)
      << "$IDENTIFICATION\n one\n$CHEMICAL REACTIONS\nRE1: A=B; A=1\n$CONCENTRATIONS\nCON(A)=1\nCON(B)=1\n"
         "$INTEGRATION\nTEND=1\n$GRAPHICS\nPE1: B\nPLOT(TIME; PE1)\n$ENDDATA\n";
  const fs::path refused = apptest::TempDir("rcase") / "refused-charge.slc";
  std::ofstream(refused, std::ios::binary | std::ios::trunc)
      << "$IDENTIFICATION\n refused\n$CHEMICAL REACTIONS\nRE1: A=B; A=1\nRE2: B=Q+T[+]; A=2\nRE3: Q+A=R; A=3E2\n"
         "$CONCENTRATIONS\nCON(A)=1\n$INTEGRATION\nTEND=1\n$MISCELLANEOUS\nUNBAL\nMAXCON(R,Q)\nHCV(R) = 4.2\n$ENDDATA\n";
  std::vector<Case> cases{{"every kind", made, 1}, {"one reaction", alone, 1}, {"refused as it stands", refused, 1}};
  for (const auto& entry : fs::directory_iterator(SOLVARION_EXAMPLES))
    if (entry.path().extension() == ".slc") {
      const bool large = entry.path().filename().string().rfind("water-", 0) == 0;
      cases.push_back({entry.path().filename().string(), entry.path(), large ? 9 : 1});
    }
  std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
  const std::string real = (fs::path(SOLVARION_RUNNER).parent_path() / "solvarion-check").string();
  // The questions asked and the case saved after Remove of the rows ROWS
  // of FILE (one row pressed, or more selected: All to the first question).
  const auto removed = [&](const fs::path& file, const std::vector<int>& rows, bool warm) {
    sv::UseCaseCheckerProgram(real, warm);
    sv::EndWarmCaseCheckers();
    CaseName = file.string();
    sv::LOADCASE(CaseName, false);
    SHOW_PARAMETERS();
    CaseChanged = false;
    press::Tab(105);
    auto* view = qobject_cast<QAbstractItemView*>(Page().widget(1012));
    view->scrollTo(view->model()->index(rows.front() - 1, 0));
    press::Row(105, 1012, rows.front());
    for (const int more : rows) DLGPUTLOGICAL(Page(), 1012, true, more);
    auto port = edtest::Script({rows.size() > 1 ? 'A' : 'Y', 'Y', 'Y'});
    press::Click(105, 1070);
    const fs::path saved = apptest::TempDir("rcase") / (warm ? "beside.slc" : "after.slc");
    EXPECT_TRUE(sv::SAVECASE(saved.string()));
    std::ifstream in(saved, std::ios::binary);
    std::vector<std::string> said = port->asked;
    said.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return said;
  };
  for (std::size_t at = 0; slice < kRemoveSlices && at < cases.size(); ++at) {
    if (static_cast<int>(at % kRemoveSlices) != slice) continue;
    const Case& c = cases[at];
    CaseName = c.file.string();
    sv::LOADCASE(CaseName, false);
    SHOW_PARAMETERS();
    const int rows = static_cast<int>(PageItems().size());
    for (int row = 1; row <= rows; row += c.stride) {
      SCOPED_TRACE(c.name + ", row " + std::to_string(row));
      const std::vector<std::string> after = removed(c.file, {row}, false);
      EXPECT_EQ(removed(c.file, {row}, true), after);
      if (HasFatalFailure()) break;
    }
  }
  // More lines lose their species at once than one answer of the run names.
  if (slice == kRemoveSlices) {
    constexpr int Many = 600;
    LoadChainNamedBy(Many, "$MISCELLANEOUS", "HCV", "1");
    const fs::path chain = CaseName;
    std::vector<int> all;
    for (int row = 2; row <= Many + 1; ++row) all.push_back(row);
    const std::vector<std::string> after = removed(chain, all, false);
    EXPECT_EQ(removed(chain, all, true), after);
  }
  sv::UseCaseCheckerProgram(real);
  CaseChanged = false;
}
INSTANTIATE_TEST_SUITE_P(Corpus, RemoveCorpusSlices, ::testing::Range(0, kRemoveSlices + 1));

// A comment typed with a character beyond Latin-1 is kept, never a "?": the
// line stores it, the list shows it, and the item dialog shows it again as
// the list does; a UTF-8 comment of a loaded case shows alike in both.
TEST_F(ReactionsPage, ACommentBeyondLatin1IsKeptAndShownAsInTheList) {
  Load({"RE1: A=B; A=1 ! r\xC3\xA9sum\xC3\xA9", "RE2: B=C; A=2 ! caf\xE9"});
  const QString arrow = QString::fromUtf8("cobalt \xE2\x86\x92 nickel");
  auto port = edtest::Script();
  AddTyped("3", "C=D", arrow);
  EXPECT_TRUE(port->shown.empty()) << ::testing::PrintToString(port->shown);
  ASSERT_GE(Reactions().size(), 3u);  // the list grows by doubling past its end
  EXPECT_EQ(Reactions()[2], "Re3:C=D;A=1!cobalt \xE2\x86\x92 nickel");
  auto* list = qobject_cast<QAbstractItemView*>(Page().widget(1012));
  ASSERT_NE(list, nullptr);
  const auto shownRow = [&](int row) { return list->model()->index(row, 0).data().toString(); };
  EXPECT_TRUE(shownRow(2).endsWith(arrow)) << shownRow(2).toStdString();
  // Each comment in its dialog as the list shows it: UTF-8, Latin-1, typed.
  const std::vector<QString> comments{QString::fromUtf8("r\xC3\xA9sum\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"), arrow};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const QString want = comments[static_cast<std::size_t>(row - 1)];
    EXPECT_TRUE(shownRow(row - 1).endsWith(want)) << shownRow(row - 1).toStdString();
    Select({row});
    QString inDialog;
    edtest::ModalDriver edit({[&](DialogObject& d) {
      if (auto* field = qobject_cast<QLineEdit*>(d.widget(1079))) inDialog = field->text();
      DLGSENDEVENT(d, 2, dlg_click);
    }});
    REACTIONS_EDITOR(Page(), 1012, dlg_doubleclick);
    EXPECT_EQ(inDialog.trimmed(), want) << inDialog.toStdString();
  }
  // Unchanged by the dialogs: the bytes stay as the case holds them.
  EXPECT_EQ(Reactions()[0], "Re1:A=B;A=1 ! r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(Reactions()[1], "Re2:B=C;A=2 ! caf\xE9");
}

// What is typed into a case is stored in the case's encoding: in Latin-1 in
// a case written so, in UTF-8 in a case written in UTF-8 and in one that
// holds no byte beyond ASCII yet; the file saved never mixes the two.
TEST_F(ReactionsPage, TypedTextIsStoredInTheEncodingOfTheCase) {
  const QString typed = QString::fromUtf8("5 \xC2\xB5M at 25 \xC2\xB0" "C");
  const struct {
    const char* name;
    std::string comment;  // of the case's first reaction
    std::string stored;   // the typed comment as the case holds it
    sv::TextEncoding file;
  } cases[] = {
      {"no byte beyond ASCII", "plain", "5 \xC2\xB5M at 25 \xC2\xB0" "C", sv::TextEncoding::Utf8},
      {"Latin-1", "caf\xE9", "5 \xB5M at 25 \xB0" "C", sv::TextEncoding::Latin1},
      {"UTF-8", "r\xC3\xA9sum\xC3\xA9", "5 \xC2\xB5M at 25 \xC2\xB0" "C", sv::TextEncoding::Utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load({"RE1: A=B; A=1 ! " + c.comment});
    auto port = edtest::Script({'Y', 'Y'});
    AddTyped("2", "C=D", typed);
    ASSERT_GE(Reactions().size(), 2u);
    EXPECT_EQ(Reactions()[1], "Re2:C=D;A=1!" + c.stored);
    const fs::path saved = apptest::TempDir("typed") / "typed.slc";
    edtest::ChooseFiles({saved});
    press::Menu(30005);
    SetFileChooser({});
    const std::string bytes = apptest::ReadAll(saved);
    EXPECT_NE(bytes.find(c.stored), std::string::npos) << bytes;
    EXPECT_EQ(sv::EncodingOf(bytes), c.file) << bytes;
  }
}

// A save leaves the case as the window holds it: saved again at once, after
// a job was saved, or written for a run, it writes the edited line, never
// the line as first read.
TEST_F(ReactionsPage, EverySaveAfterAnEditWritesTheEditedLine) {
  Load({"RE1: A=B; A=1, Q=1.0E6 ! kept as written", "RE2: B=C; A=2, B=0.5"});
  Select({2});
  auto port = edtest::Script({'Y', 'Y', 'Y', 'Y'});
  edtest::ModalDriver drv({edtest::Fill({{1075, "3"}})});
  REACTIONS_EDITOR(Page(), 1012, dlg_doubleclick);
  ASSERT_EQ(drv.left(), 0u);
  ASSERT_TRUE(CaseChanged);
  const fs::path dir = apptest::TempDir("resave");
  const std::vector<fs::path> saves{dir / "one.slc", dir / "two.slc", dir / "three.slc"};
  edtest::ChooseFiles(saves);
  press::Menu(30005);
  ASSERT_TRUE(fs::exists(saves[0]));
  const std::string first = apptest::ReadAll(saves[0]);
  // The line not edited as written, the edited one with its value changed.
  EXPECT_NE(first.find("\nRE1: A=B; A=1, Q=1.0E6 ! kept as written\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\nRE2: B=C; A=3, B=0.5\n"), std::string::npos) << first;
  EXPECT_NE(first.find("A=3"), std::string::npos) << first;
  EXPECT_EQ(first.find("A=2"), std::string::npos) << first;
  // Nothing changed in between: the next save writes the same bytes.
  press::Menu(30005);
  ASSERT_TRUE(fs::exists(saves[1]));
  EXPECT_EQ(apptest::ReadAll(saves[1]), first);
  // A job saved in between does not save the case: the case keeps its edit.
  edtest::ChooseFile(dir / "job.slj");
  press::Menu(30046);
  edtest::ChooseFile(saves[2]);
  CaseChanged = true;
  press::Menu(30005);
  ASSERT_TRUE(fs::exists(saves[2]));
  EXPECT_EQ(apptest::ReadAll(saves[2]), first);
  // What a run reads is what was saved.
  const fs::path copy = dir / "copy.slc";
  ASSERT_TRUE(sv::SAVECASE(copy.string(), sv::CaseFileKind::ProgramCopy));
  EXPECT_NE(apptest::ReadAll(copy).find("A=3"), std::string::npos);
  EXPECT_EQ(apptest::ReadAll(copy).find("A=2"), std::string::npos);
}
