// What an editor or librarian takes, the run takes: every line the run's
// reader refuses is refused by the section's editor and by its librarian's
// Accept all, with the run's own message; keys typed on a page or in a
// dialog act there only; Cancel after a refusal leaves the case as it was.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/case_document.h"
#include "case/case_edit.h"
#include "case/isotope_section.h"
#include "editor_test_support.h"
#include "engine/base/common.h"
#include "runs/run_command.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;
using Lines = std::vector<std::string>;
using Fields = std::vector<std::pair<int, std::string>>;

namespace {

using edtest::ChooseFile;
using edtest::Items;

// Every section with one line the run takes; the refused lines of the table
// below go after the title of their section.
const char* const BaseCase =
    "$IDENTIFICATION\n lines the run refuses\n"
    "$SYMBOLIC CONSTANTS\n#c1 = 1.0\n"
    "$REFRESHABLE PARAMETERS\n<k1 = 0.6\n"
    "$CHEMICAL REACTIONS\nRE1: A + B = C; A=1E9\nRE2: C = A + B; A=1\n"
    "$CONCENTRATIONS\nCON(A) = 1.0E-6\n"
    "$INTEGRATION\nTEND = 1.0E-3\n"
    "$IRRADIATION\nG(A) = 2.7\nRADTIME = 1.0E-3\nTOTALDOSE = 1\n"
    "$EXCHANGE EQUATIONS\nD(X)/DT = 0\n"
    "$MISCELLANEOUS\nHCV(A) = 1\n"
    "$ENDDATA\n";

// BaseCase with LINE after the title that begins with TITLE.
std::string CaseWith(const std::string& title, const std::string& line) {
  std::string text = BaseCase;
  const std::size_t at = text.find('\n', text.find(title)) + 1;
  return text.insert(at, line + "\n");
}

struct RunnerResult {
  int status = -1;
  std::string err;
};

// The headless runner on the case TEXT: its exit status and what it told.
RunnerResult RunCase(const std::string& text) {
  const fs::path dir = apptest::TempDir("runchecks");
  std::ofstream(dir / "case.slc") << text;
  const std::string command = std::string("'") + SOLVARION_RUNNER + "' '" + (dir / "case.slc").string() + "' 2>'" +
                              (dir / "err.txt").string() + "' >/dev/null </dev/null";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, apptest::ReadAll(dir / "err.txt")};
}

// Clicks the button ID of dialog or page DIALOG as the mouse would: a
// disabled button does nothing.
void Click(int dialog, int id) {
  auto* b = qobject_cast<QAbstractButton*>(DialogTable[dialog].widget(id));
  ASSERT_NE(b, nullptr) << dialog << ":" << id;
  b->click();
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

bool Contains(const Lines& shown, const std::string& text) {
  return std::any_of(shown.begin(), shown.end(), [&](const std::string& s) { return s.find(text) != std::string::npos; });
}

class RunChecks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(apptest::StartProgram("runchecks", saved_, dir_)); }
  static void TearDownTestSuite() {
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    edtest::WaitForRun();
    SetFileChooser({});
    for (auto& f : sv::LibrarianOpen) f = false;
    for (int id : {121, 122, 123, 147, 166, 169, 170})
      if (QWidget* w = DialogTable[id].window()) w->hide();
    CaseChanged = false;
  }
  static void Load(const std::string& text) {
    const fs::path c = apptest::TempDir("runchecks") / "case.slc";
    std::ofstream(c) << text;
    ChooseFile(c);
    SOLVARIONCASEFILE(MainDialog(), 30002, dlg_click);
    ASSERT_EQ(sv::Trim(CaseName), c.string());
    ASSERT_EQ(sv::InputErrorCount, 0);
    CaseChanged = false;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

// One row a refused line: typed into the section's item dialog (then
// Cancel), taken by its librarian's Accept all from a library file, and read
// by the run from a case file. All three refuse it with MESSAGE and the
// page's list stays as it was.
TEST_F(RunChecks, WhatTheRunRefusesNoEditorOrLibrarianTakes) {
  struct Row {
    const char* what;
    int page, list, add;
    Fields fields;
    std::string library;  // the library file ("": no librarian)
    int librarian, acceptAll;
    std::string title, caseLine, message;
    std::size_t libraryTakes = 0;  // the lines of the library the librarian takes
  };
  std::string sum = "1";
  while (sum.size() < 1121) sum += "+1";
  std::string exchangeSum = "0";
  while (exchangeSum.size() < 1001) exchangeSum += "+0";
  const std::vector<Row> rows = {
      {"unknown species of a yield", 106, 1018, 1042, {{1230, "XYZ"}, {1082, "0.5"}}, "G(XYZ) = 0.5\n", 123, 5,
       "$IRRADIATION", "G(XYZ) = 0.5", "G-VALUE ERROR: UNKNOWN SPECIES:"},
      {"second yield of a species", 106, 1018, 1042, {{1230, "A"}, {1082, "1"}}, "G(A) = 1\nG(A) = 2\n", 123, 5,
       "$IRRADIATION", "G(A) = 1", "DUPLICATE SPECIES IN:"},
      {"unknown species of a concentration", 109, 1017, 1042, {{1083, "XYZ"}, {1073, "1"}}, "CON(XYZ) = 1\n", 122, 5,
       "$CONCENTRATIONS", "CON(XYZ) = 1", "CON-VALUE ERROR: UNKNOWN SPECIES:"},
      {"bad name of a constant", 141, 1121, 1042, {{1121, "a+b"}, {1185, "3"}}, "#a+b = 3\n", 169, 5,
       "$SYMBOLIC", "#a+b = 3", "BAD SYNTAX FOR SYMBOLIC CONSTANT:"},
      {"constant named twice", 141, 1121, 1042, {{1121, "c1"}, {1185, "2"}}, "#dup = 1\n#dup = 2\n", 169, 5,
       "$SYMBOLIC", "#c1 = 2", "DUPLICATE COMMAND:", 1},
      {"bad name of a parameter", 138, 1113, 1042, {{1083, "1bad"}, {1186, "1"}}, "<1bad = 1\n", 170, 5,
       "$REFRESHABLE", "<1bad = 1", "BAD SYNTAX FOR RP NAME:"},
      {"parameter named twice", 138, 1113, 1042, {{1083, "k1"}, {1186, "2"}}, "<d1 = 1\n<d1 = 2\n", 170, 5,
       "$REFRESHABLE", "<k1 = 2", "DUPLICATE COMMAND:", 1},
      {"parameter too long", 138, 1113, 1042, {{1083, "k2"}, {1186, sum}}, "<k2 = " + sum + "\n", 170, 5,
       "$REFRESHABLE", "<k2 = " + sum, "1023"},
      {"reaction given twice", 105, 1012, 1042, {{1080, "3"}, {1074, "B+A=C"}, {1075, "5"}}, "RE1: A + B = C; A=2\n",
       121, 5, "$CHEMICAL", "RE3: B + A = C; A=5", "DUPLICATE REACTION IS NOT ALLOWED"},
      {"reaction number out of range", 105, 1012, 1042, {{1080, "1000000"}, {1074, "D=E"}, {1075, "1"}},
       "RE1000000: D = E; A=1\n", 121, 5, "$CHEMICAL", "RE1000000: D = E; A=1", "IDENT-NO. ABOVE 999999 IN RE....:"},
      {"bad name of an exchange species", 142, 1120, 1042, {{1083, "1x"}, {1186, "0"}}, "D(1x)/DT = 0\n", 166, 7,
       "$EXCHANGE", "D(1x)/DT = 0", "ERROR IN EXCHANGE SPECIES NAME: ILLEGAL SYNTAX"},
      {"exchange equation too long", 142, 1120, 1042,
       {{1083, "Y"}, {1186, exchangeSum}, {1079, "a comment"}}, "d(Y)/dt=" + exchangeSum + "   !   a comment\n", 166, 7,
       "$EXCHANGE", "d(Y)/dt=" + exchangeSum + "   !   a comment", "1023"},
      {"unknown species of a heat capacity", 118, 1096, 1404, {{1160, "XYZ"}, {1096, "1"}}, "", 0, 0,
       "$MISCELLANEOUS", "HCV(XYZ) = 1", "HCV-ERROR: UNKNOWN SPECIES:"},
      // The species only an exchange equation names: what it is, not unknown.
      {"heat capacity of an exchange-only species", 118, 1096, 1404, {{1160, "X"}, {1096, "1"}}, "", 0, 0,
       "$MISCELLANEOUS", "HCV(X) = 1", "HCV-ERROR: NO REACTION NAMES THE SPECIES:"},
      {"species name too long", 105, 1012, 1042, {{1080, "3"}, {1074, "ABCDEFGHIJKLMNOPQRSTUVWXY=C"}, {1075, "5"}},
       "RE3: ABCDEFGHIJKLMNOPQRSTUVWXY = C; A=5\n", 121, 5, "$CHEMICAL", "RE3: ABCDEFGHIJKLMNOPQRSTUVWXY = C; A=5",
       "SPECIES NAME LONGER THAN 24 CHARACTERS"},
  };
  const RunnerResult base = RunCase(BaseCase);
  ASSERT_EQ(base.status, 0) << base.err;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CaseChanged = false;
    Load(BaseCase);
    apptest::ShowTab(r.page);
    const Lines before = Items(r.page, r.list);

    // The editor: OK refused, then Cancel.
    auto port = edtest::Script();
    {
      edtest::ModalDriver d({edtest::Fill(r.fields), edtest::Press(2)});
      Click(r.page, r.add);
      EXPECT_EQ(d.left(), 0u);
    }
    EXPECT_TRUE(Contains(port->shown, r.message)) << (port->shown.empty() ? "" : port->shown.back());
    EXPECT_EQ(Items(r.page, r.list), before);
    EXPECT_FALSE(CaseChanged);

    // The librarian: Accept all.
    if (!r.library.empty()) {
      const fs::path lib = apptest::TempDir("runchecks") / "library.sta";
      std::ofstream(lib) << r.library;
      ChooseFile(lib);
      port = edtest::Script();
      Click(r.page, 1071);
      Click(r.librarian, r.acceptAll);
      apptest::Spin(20);
      EXPECT_TRUE(Contains(port->shown, r.message)) << (port->shown.empty() ? "" : port->shown.back());
      EXPECT_EQ(Items(r.page, r.list).size(), before.size() + r.libraryTakes);
    }

    // The run.
    const RunnerResult run = RunCase(CaseWith(r.title, r.caseLine));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
  }
}

// Escape on a page's list or on its first button ends nothing: every page of
// the tab control keeps its window and its controls.
TEST_F(RunChecks, EscapeEndsNoPage) {
  Load(BaseCase);
  for (int page : {109, 106, 112, 111, 107, 105, 117, 143, 142, 118, 138, 137, 154, 140, 141}) {
    SCOPED_TRACE(page);
    apptest::ShowTab(page);
    QWidget* window = DialogTable[page].window();
    ASSERT_NE(window, nullptr);
    std::vector<QWidget*> targets;
    for (auto* list : window->findChildren<QAbstractItemView*>()) targets.push_back(list);
    if (auto buttons = window->findChildren<QAbstractButton*>(); !buttons.empty()) targets.push_back(buttons.front());
    for (QWidget* w : targets) {
      w->setFocus(Qt::OtherFocusReason);
      Key(w, Qt::Key_Escape);
      apptest::Spin(10);
      ASSERT_EQ(DialogTable[page].window(), window);
      EXPECT_FALSE(window->isHidden());
    }
  }
}

// Ctrl+A in the editable species box of an item dialog selects the box's
// text; the page's list behind the dialog keeps its selection.
TEST_F(RunChecks, CtrlAInASpeciesBoxSelectsItsText) {
  Load(BaseCase);
  apptest::ShowTab(106);
  CHANGETABSUB(MainDialog(), 1011, dlg_selchange);  // the page's keys are the Irradiation page's
  ASSERT_EQ(CurrentTab, TabOf(106));
  edtest::Select(106, 1018, {});
  QString selected = "-";
  std::string typed;
  edtest::ModalDriver d({[&](DialogObject& dlg) {
    auto* box = qobject_cast<QComboBox*>(dlg.widget(1230));
    ASSERT_NE(box, nullptr);
    box->setEditText("");
    dlg.window()->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    apptest::SpinUntil([&] { return QApplication::focusWidget() == box; });
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
    edtest::TypeKeys(target, "OH");
    Key(target, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    selected = box->lineEdit()->selectedText();
    typed = box->currentText().toStdString();
    DLGSENDEVENT(dlg, 2, dlg_click);
  }});
  Click(106, 1042);
  EXPECT_EQ(d.shown(), 1);
  EXPECT_EQ(typed, "OH");
  EXPECT_EQ(selected.toStdString(), "OH");
  EXPECT_TRUE(apptest::SpinUntil([] { return true; }));
  int first = 0;
  DLGREADINT(DialogTable[106], 1018, first, 1);
  EXPECT_EQ(first, 0);
}

// A refusal in the Isotope Yields editor stores nothing: the types typed
// before the refused one go with the Cancel that follows.
TEST_F(RunChecks, CancelAfterARefusedYieldTypeStoresNothing) {
  Load(std::string(BaseCase).insert(std::string(BaseCase).find("$MISCELLANEOUS"),
                                    "$ISOTOPES\nNR1: Co60 = Ni60; K=4.17E-9\nACTIVITY(Co60) = 1.0E3\n"));
  apptest::ShowTab(137);
  const int a = sv::ChemicalSpecies("A");
  ASSERT_GT(a, 0);
  auto port = edtest::Script();
  edtest::ModalDriver d({edtest::Fill({{1230, "A"}, {1183, "<k1"}, {1184, "0.5"}, {1185, "<nosuch"}}), edtest::Press(2)});
  Click(137, 1044);
  EXPECT_EQ(d.left(), 0u);
  EXPECT_TRUE(Contains(port->shown, "Unknown refreshable: <nosuch"));
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(sv::IsotopeYield(t, a).Index, -1) << t;
  EXPECT_FALSE(CaseChanged);
}
