// The Text Output page's viewer: page fills, line numbers, the search with its
// options and directions, the scroll after a hit, and the file watch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../editors/editor_test_support.h"
#include "app/dialogs/shown_text.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/shell.h"
#include "app_test_support.h"
#include "window_press.h"
#include "engine/base/channels.h"
#include "engine/run/run_driver.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;

namespace {

std::string WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

// N numbered lines "line <n>".
std::string Lines(int n, const std::string& extra = {}) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + extra + "\n";
  return s;
}

std::string PageText() {
  auto* e = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
  return e ? e->toPlainText().toStdString() : std::string();
}

// The selection of the page: the line of the file it lies on, where it
// starts in the shown line, and the text.
struct Highlight {
  int line = 0;
  int column = -1;
  QString text;
};
Highlight PageSelection() {
  auto* e = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
  if (!e || !e->textCursor().hasSelection()) return {};
  const QTextCursor c = e->textCursor();
  const QTextBlock block = e->document()->findBlock(c.selectionStart());
  return {FirstShownLine + block.blockNumber(), c.selectionStart() - block.position(), c.selectedText()};
}

int Position() {
  int p = 0;
  DLGREADINT(DialogTable[107], 1252, p, dlg_position);
  return p;
}

class Viewer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("viewer", savedSettings_, dir_));
    MainWindow()->resize(900, 700);
    apptest::WaitForRedraw();
  }
  static void TearDownTestSuite() {
    apptest::StopProgram(savedSettings_);
  }
  void SetUp() override {
    port_ = apptest::Record();
    FindWholeWords = FindMatchCase = FindUpward = false;
    DLGPUTLOGICAL(DialogTable[107], 1209, false);
    MainWindow()->setFocus();
  }
  static inline std::shared_ptr<apptest::RecordingPort> port_;
  static inline fs::path dir_;
  static inline SettingsRecord savedSettings_;
};

}  // namespace

TEST_F(Viewer, PageLinesNumbersAndLimits) {
  // A blank first line is passed over: 3 lines show as 2, numbered 1 and 2.
  const std::string blankFirst = WriteFile(dir_ / "blank.txt", "   \nalpha  \nbeta\n");
  int first = 0;
  EXPECT_EQ(BuildViewerPage(blankFirst, 1, 20, 3, true, first), "   1 alpha\r\n   2 beta\r\n");
  EXPECT_EQ(first, 1);

  // Position 1 with 20 visible lines takes lines 1 to 21.
  const std::string many = WriteFile(dir_ / "many.txt", Lines(30));
  std::string page = BuildViewerPage(many, 1, 20, 30, false, first);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 21);
  EXPECT_EQ(page.rfind("line 21\r\n"), page.size() - 9);

  // Line 12 is numbered '  12 ', line 12345 '**** '.
  page = BuildViewerPage(many, 12, 0, 30, true, first);
  EXPECT_EQ(page, "  12 line 12\r\n");
  const std::string huge = WriteFile(dir_ / "huge.txt", Lines(12345));
  page = BuildViewerPage(huge, 12345, 0, 12345, true, first);
  EXPECT_EQ(page, "**** line 12345\r\n");
  EXPECT_EQ(first, 12345);

  // Long lines are cut at 2,000 characters and a page at 10,000.
  const std::string wide = WriteFile(dir_ / "wide.txt", std::string(3000, 'x') + "\n" + Lines(20, std::string(1990, 'y')));
  page = BuildViewerPage(wide, 1, 20, 21, false, first);
  EXPECT_EQ(page.find("\r\n"), 2000u);
  EXPECT_EQ(page.size(), 10000u);
}

TEST_F(Viewer, ShowsReportEmptyFileAndSwitchesToTheTextPage) {
  // A real report: the example case run by the engine in the test folder.
  const fs::path caseFile = dir_ / "water-gamma-steady.slc";
  fs::copy_file(std::string(SOLVARION_EXAMPLES) + "/water-gamma-steady.slc", caseFile,
                fs::copy_options::overwrite_existing);
  const std::string report = apptest::RunCaseHere(caseFile.string()).reportPath;
  ASSERT_TRUE(fs::exists(report));
  SelectTab(2);
  CHANGETABSUB(MainDialog(), 1011, dlg_click);
  ASSERT_TRUE(ShowResultFile(report, "Report", false, true));
  int tab = 0;
  DLGREADINT(MainDialog(), 1011, tab, dlg_current);
  EXPECT_EQ(tab, TabOf(107));
  EXPECT_EQ(ShownFileName, report);
  EXPECT_EQ(WatchedFileName, report);
  EXPECT_TRUE(TimerPending(TimerProc::U));
  std::string label;
  DLGREADTEXT(DialogTable[107], 1208, label);
  EXPECT_EQ(label, report);
  std::ifstream in(report);
  std::string firstLine;
  std::getline(in, firstLine);
  EXPECT_GT(ViewLineCount, 50) << apptest::ReadAll(report);
  EXPECT_EQ(FirstShownLine, 1);
  EXPECT_GT(VisibleLineCount, 5);
  EXPECT_NE(PageText().find("Chem"), std::string::npos);

  // A picture of the page for a person to look at.
  apptest::WaitForRedraw();
  MainWindow()->grab().save(QString::fromStdString(std::string(SOLVARION_APP_TEST_OUTPUT) + "/text_output_report.png"));

  // With line numbers.
  DLGPUTLOGICAL(DialogTable[107], 1209, true);
  SCROLL_RESULT(DialogTable[107], 1209, dlg_click);
  EXPECT_EQ(PageText().rfind("   1 ", 0), 0u);

  // An empty file shows its title.
  const std::string empty = WriteFile(dir_ / "empty.txt", "");
  ASSERT_TRUE(ShowResultFile(empty, "Graphics table", false, true));
  EXPECT_EQ(ViewLineCount, 0);
  EXPECT_EQ(PageText(), "Graphics table\n\n- the file is empty -");

  // Near the end: TOEND starts half a page above the last line.
  const std::string many = WriteFile(dir_ / "many.txt", Lines(400));
  ASSERT_TRUE(ShowResultFile(many, "x", true, true));
  EXPECT_GT(Position(), 300);
  EXPECT_LT(Position(), 400);
  // A file shorter than half a page starts at line 1.
  const std::string few = WriteFile(dir_ / "few.txt", Lines(3));
  ASSERT_TRUE(ShowResultFile(few, "x", true, true));
  EXPECT_EQ(Position(), 1);
}

TEST_F(Viewer, MatchingOptions) {
  struct Case {
    const char* pattern;
    const char* line;
    bool whole, matchCase;
    int col;  // 0: no match
  };
  const Case cases[] = {
      {"abc", "xABCx", false, false, 2},     {"abc", "xABCx", false, true, 0},
      {"cat", "the cat.", true, false, 5},   {"cat", "cat-like", true, false, 1},
      {"cat", "cat_1", true, false, 1},      {"cat", "concatenate", true, false, 0},
      {"[OH-]", "x + [OH-] = y", true, false, 5}, {"OH", "x + [OH-] = y", true, false, 0},
      {"CAT", "the cat", true, true, 0},     {"toolongpattern", "short", false, false, 0},
      {"+", "a + b", true, false, 3},
  };
  for (const Case& c : cases) {
    FindWholeWords = c.whole;
    FindMatchCase = c.matchCase;
    int col = 0;
    EXPECT_EQ(MATCHING(c.pattern, c.line, col), c.col > 0) << c.pattern << " in " << c.line;
    if (c.col > 0) {
      EXPECT_EQ(col, c.col) << c.pattern << " in " << c.line;
    }
  }
  // Upward takes the last occurrence in the line.
  FindWholeWords = false;
  FindUpward = true;
  int col = 0;
  EXPECT_TRUE(MATCHING("ab", "ab ab ab", col));
  EXPECT_EQ(col, 7);
}

TEST_F(Viewer, SearchDirectionsWrapAndMisses) {
  // Line 5 holds the word at columns 1 and 6; lines 2 and 8 hold it too.
  const std::string text = "line 1\nfoo at two\nline 3\nline 4\nfoo  foo five\nline 6\nline 7\nfoo eight\nline 9\nline 10\n";
  const std::string file = WriteFile(dir_ / "search.txt", text);
  ASSERT_TRUE(ShowResultFile(file, "x", false, true));
  MainWindow()->setFocus();  // the caret is not the starting point
  SearchText = "foo";

  // Downward from line 5, column 3: the rest of line 5 from column 4.
  FoundLine = 5, FoundColumn = 3, FoundLength = 3;
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 5);
  EXPECT_EQ(FoundColumn, 6);
  MainWindow()->setFocus();
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 8);
  EXPECT_EQ(FoundColumn, 1);

  // Upward from line 5, column 3: columns 1 and 2 of line 5 hold no whole
  // "foo", so line 2 is the nearest above.
  FindUpward = true;
  FoundLine = 5, FoundColumn = 3;
  MainWindow()->setFocus();
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 2);
  // From line 5, column 6: columns 1 to 5 of line 5 first.
  FoundLine = 5, FoundColumn = 6;
  MainWindow()->setFocus();
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 5);
  EXPECT_EQ(FoundColumn, 1);
  // From line 5 column 1: the nearest above is line 2.
  MainWindow()->setFocus();
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 2);
  // From line 2 column 1 upward: wraps once to the end of the file.
  MainWindow()->setFocus();
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 8);
  EXPECT_TRUE(port_->shown.empty());

  // A text that occurs nowhere: the message, the page stays, the match is forgotten.
  FindUpward = false;
  const int before = Position();
  SearchText = "zzz";
  MainWindow()->setFocus();
  FIND_NEXT();
  EXPECT_EQ(FoundLine, 0);
  ASSERT_EQ(port_->shown.size(), 1u);
  EXPECT_EQ(port_->shown[0], "Could not find \"zzz\"");
  EXPECT_EQ(Position(), before);
}

TEST_F(Viewer, HitScrollsThePageAndIsSelected) {
  const std::string file = WriteFile(dir_ / "long.txt", Lines(400));
  ASSERT_TRUE(ShowResultFile(file, "x", false, true));
  const int visible = VisibleLineCount;
  struct Case {
    int start, hit, expected;
  };
  const Case cases[] = {{150, 100, std::max(1, 100 - visible + 2)}, {150, 300, 298}, {150, 150 + visible / 2, 150}};
  for (const Case& c : cases) {
    DLGPUTINT(DialogTable[107], 1252, c.start, dlg_position);
    SCROLL_RESULT(DialogTable[107], 1252, dlg_change);
    ASSERT_EQ(FirstShownLine, c.start);
    SearchText = "line " + std::to_string(c.hit);
    FoundLine = c.hit - 1, FoundColumn = 0;
    MainWindow()->setFocus();
    FIND_NEXT();
    EXPECT_EQ(FoundLine, c.hit);
    EXPECT_EQ(Position(), c.expected) << "hit at " << c.hit;
    // The match is selected in the page.
    auto* e = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->textCursor().selectedText().toStdString(), SearchText);
  }
}

TEST_F(Viewer, FindDialogTakesTheSelectionAndKeysNeedAShownFile) {
  const std::string file = WriteFile(dir_ / "sel.txt", Lines(30));
  ASSERT_TRUE(ShowResultFile(file, "x", false, true));
  DLGPUTINT(DialogTable[107], 1252, 5, dlg_position);
  SCROLL_RESULT(DialogTable[107], 1252, dlg_change);
  auto* e = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
  ASSERT_NE(e, nullptr);
  // Select "line 7" (the third line shown).
  QTextCursor c(e->document()->findBlockByNumber(2));
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  e->setTextCursor(c);
  SEARCH_RESULT(DialogTable[152], 152, dlg_opened);
  std::string text;
  DLGREADTEXT(DialogTable[152], 1401, text);
  EXPECT_EQ(text, "line 7");
  EXPECT_EQ(FoundLine, 7);
  EXPECT_EQ(FoundColumn, 1);
  EXPECT_EQ(FoundLength, 6);

  // F3 searches in the Find dialog's direction, Shift+F3 against it; the
  // dialog keeps its own setting.
  DLGPUTTEXT(DialogTable[152], 1401, "line 2");
  DLGPUTLOGICAL(DialogTable[152], 1206, false);
  DLGPUTLOGICAL(DialogTable[152], 1207, true);
  MainWindow()->setFocus();
  FoundLine = 10, FoundColumn = 0;
  SEARCH_RESULT(DialogTable[107], 30024, dlg_click);
  EXPECT_EQ(FoundLine, 20);
  MainWindow()->setFocus();
  SEARCH_RESULT(DialogTable[107], 30030, dlg_click);
  EXPECT_EQ(FoundLine, 2);
  EXPECT_FALSE(FindUpward);

  // Nothing shown yet: the keys do nothing.
  const std::string watched = WatchedFileName;
  WatchedFileName.clear();
  port_->shown.clear();
  SEARCH_RESULT(DialogTable[107], 30024, dlg_click);
  SEARCH_RESULT(DialogTable[107], 1400, dlg_click);
  EXPECT_TRUE(port_->shown.empty());
  WatchedFileName = watched;
}

TEST_F(Viewer, ChangedFileIsShownAgain) {
  const fs::path file = dir_ / "watched.txt";
  WriteFile(file, Lines(3));
  ASSERT_TRUE(ShowResultFile(file.string(), "x", false, true));
  CurrentTab = TabOf(107);
  EXPECT_TRUE(TimerPending(TimerProc::U));
  EXPECT_EQ(PageText().find("line 4"), std::string::npos);
  // The file changes on disk: the next watch tick shows it again and ends.
  WriteFile(file, Lines(5));
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10));
  TIMERPROCU();
  EXPECT_NE(PageText().find("line 4"), std::string::npos);
  EXPECT_FALSE(TimerPending(TimerProc::U));

  // The shown case file changed outside: the user is asked about a reload.
  const fs::path caseFile = dir_ / "watched.slc";
  WriteFile(caseFile, "$CASE\n");
  ASSERT_TRUE(ShowResultFile(caseFile.string(), "Case file", false, true));
  CurrentTab = TabOf(107);
  CaseName = caseFile.string();
  WriteFile(caseFile, "$CASE\n* changed\n");
  fs::last_write_time(caseFile, fs::last_write_time(caseFile) + std::chrono::seconds(10));
  port_->answer = 'N';
  TIMERPROCU();
  ASSERT_FALSE(port_->asked.empty());
  EXPECT_EQ(port_->asked.back(), "The casefile has been modified outside Solvarion");
  CaseName = "Untitled";
}

TEST_F(Viewer, WheelAndKeysScrollTheReport) {
  const std::string file = WriteFile(dir_ / "keys.txt", Lines(200));
  ASSERT_TRUE(ShowResultFile(file, "x", false, true));
  DLGPUTINT(DialogTable[107], 1252, 100, dlg_position);
  QWidget* text = DialogTable[107].widget(1015);
  ASSERT_NE(text, nullptr);
  text->setFocus();
  auto key = [&](int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    return CHECKMESSAGE(QApplication::focusWidget() ? QApplication::focusWidget() : text, &press);
  };
  if (QApplication::focusWidget() != text) GTEST_SKIP() << "no keyboard focus on this platform";
  EXPECT_TRUE(key(Qt::Key_Down));
  EXPECT_EQ(Position(), 101);
  EXPECT_TRUE(key(Qt::Key_PageUp));
  EXPECT_EQ(Position(), 85);
  DLGPUTINT(DialogTable[107], 1252, 190, dlg_position);
  EXPECT_TRUE(key(Qt::Key_PageDown));
  EXPECT_EQ(Position(), 200 - 16 + 1);
  DLGPUTINT(DialogTable[107], 1252, 1, dlg_position);
  EXPECT_TRUE(key(Qt::Key_Up));
  EXPECT_EQ(Position(), 1);
}

// Ctrl+F, the text typed and Enter, then F3 and Shift+F3: each match is
// highlighted exactly where the line shows it, whether the line is shown as
// UTF-8 (a path with "études", a character past U+FFFF, a stray byte shown
// as \xNN) or as Latin-1 (a case comment with "µM"), with line numbers too.
TEST_F(Viewer, KeysHighlightTheMatchWhereTheLineShowsIt) {
  const std::vector<std::string> lines = {
      "Case: /home/u/\xC3\xA9tudes/caf\xC3\xA9/run1.slc",  // UTF-8
      "* 5 \xB5M caf\xE9 run1 (Latin-1)",                    // Latin-1
      "/\xC3\xA9tudes/caf\xE9 run1",                         // UTF-8 with a stray byte
      "\xF0\x9F\x98\x80 \xC3\xA9t\xC3\xA9 run1",             // a character of two UTF-16 units
      "plain run1",
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  ASSERT_TRUE(ShowResultFile(WriteFile(dir_ / "accents.txt", text), "x", false, true));
  auto* e = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->isVisible());
  e->setFocus();
  if (QApplication::focusWidget() != e) GTEST_SKIP() << "no keyboard focus on this platform";
  const auto key = [](int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "key " << k;
    QTest::keyClick(focus, static_cast<Qt::Key>(k), mods);
  };
  const auto findWith = [&](const std::string& typed) {
    edtest::ModalDriver driver({[typed](DialogObject& d) {
      auto* field = qobject_cast<QLineEdit*>(d.widget(1401));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      field->selectAll();
      QTest::keyClicks(field, QString::fromLatin1(typed.c_str()));
      QTest::keyClick(field, Qt::Key_Return);
    }});
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(driver.shown(), 1);
    // The main window is active again once the dialog has gone (the
    // offscreen platform leaves that to the program).
    apptest::Spin(20);
    MainWindow()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(MainWindow()));
  };
  const auto missed = [&] {
    return std::any_of(port_->shown.begin(), port_->shown.end(),
                       [](const std::string& m) { return m.starts_with("Could not find"); });
  };
  const auto expectHit = [&](int line, bool numbers) {
    const Highlight h = PageSelection();
    const QString shown = ShownText(lines[static_cast<std::size_t>(line - 1)]);
    EXPECT_EQ(h.line, line) << shown.toStdString();
    EXPECT_EQ(h.column, shown.indexOf("run1") + (numbers ? 5 : 0)) << shown.toStdString();
    EXPECT_EQ(h.text, "run1") << shown.toStdString();
  };

  findWith("run1");
  expectHit(1, false);
  // F3 goes on after the highlighted match, and wraps once at the end.
  for (int line : {2, 3, 4, 5, 1}) {
    key(Qt::Key_F3);
    expectHit(line, false);
  }
  // Shift+F3 goes back from the highlighted match.
  for (int line : {5, 4, 3, 2}) {
    key(Qt::Key_F3, Qt::ShiftModifier);
    expectHit(line, false);
  }
  // With line numbers.
  press::Click(107, 1209);
  for (int line : {3, 4}) {
    key(Qt::Key_F3);
    expectHit(line, true);
  }
  EXPECT_FALSE(missed());

  // A selected word is what the Find dialog looks for: "études" of line 3,
  // selected in the page, is found next on line 1.
  press::Click(107, 1209);
  QTextCursor c(e->document()->findBlockByNumber(2));
  c.movePosition(QTextCursor::NextCharacter);
  c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 6);
  e->setTextCursor(c);
  e->setFocus();
  ASSERT_EQ(c.selectedText(), QString::fromUtf8("\xC3\xA9tudes"));
  findWith("");  // the field holds the selection; Enter searches it
  std::string searched;
  DLGREADTEXT(DialogTable[152], 1401, searched);
  EXPECT_EQ(searched, "\xC3\xA9tudes");
  const Highlight h = PageSelection();
  EXPECT_EQ(h.line, 1);
  EXPECT_EQ(h.column, 14);
  EXPECT_EQ(h.text, QString::fromUtf8("\xC3\xA9tudes"));
  EXPECT_FALSE(missed());
}
