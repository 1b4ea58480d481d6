// Commands of the main window pressed as the user does: the check marks of
// the menu follow what their commands did, looking at the tables changes no
// case, the Find dialog offers the text it took over for replacing, a stop
// the user asked for interrupts the run without an error box, and a report
// shown from its end on a page never opened fills the page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../editors/editor_test_support.h"
#include "app/bindings/bindings.h"
#include "app/commands/dispatcher.h"
#include "app/commands/file_dialogs.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/viewer/report_viewer.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "case/case_document.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "window_press.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

bool Flag(int page, int id) {
  bool on = false;
  DLGREADLOGICAL(DialogTable[page], id, on);
  return on;
}

std::string Label() {
  std::string t;
  DLGREADTEXT(MainDialog(), 1099, t);
  return sv::Trim(t);
}

bool HasErrorBox(const std::vector<std::string>& shown) {
  return std::any_of(shown.begin(), shown.end(),
                     [](const std::string& s) { return s.find("stopped after error") != std::string::npos; });
}

class WindowCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(apptest::StartProgram("wincmds", saved_, dir_));
    for (const char* f : {"rate-table.slc", "decay-fast.slc", "ssd-comparison.slc", "ssd-comparison.csv"})
      fs::copy_file(fs::path(SOLVARION_EXAMPLES) / f, dir_ / f, fs::copy_options::overwrite_existing);
  }
  static void TearDownTestSuite() {
    apptest::WaitForRun();
    CaseChanged = false;
    apptest::StopProgram(saved_);
  }
  void TearDown() override {
    apptest::WaitForRun();
    SetFileChooser({});
    CaseChanged = false;
  }
  // The log as written so far.
  static std::string Log() {
    sv::CH(LogUnit).close();
    std::string text = apptest::ReadAll(ModulePaths.LogFile);
    sv::CH(LogUnit).openAppend(ModulePaths.LogFile);
    return text;
  }
  static inline fs::path dir_;
  static inline SettingsRecord saved_;
};

}  // namespace

// Every checkable item of the menu, chosen twice: its mark and the setting
// its command keeps agree after each choice (Qt's own flip of the mark is
// not the command's).
TEST_F(WindowCommands, EveryCheckableMenuItemShowsWhatItsCommandDid) {
  auto port = apptest::Record();
  const std::vector<std::pair<int, std::function<bool()>>> kept{
      {30033, [] { return Settings.ShowButtonTips; }},
      {30034, [] { return Settings.DebugMode; }},
      {30041, [] { return Settings.WindowFontSize == 8; }},
      {30042, [] { return Settings.WindowFontSize == 10; }},
      {30043, [] { return Settings.WindowFontSize == 12; }},
  };
  int checkable = 0;
  for (const BoundControl& b : BoundControls()) {
    if (b.templateId != 101) continue;
    QAction* a = DlgMenuAction(MainDialog(), b.id);
    if (!a || !a->isCheckable()) continue;
    ++checkable;
    SCOPED_TRACE(b.id);
    const auto setting = std::find_if(kept.begin(), kept.end(), [&b](const auto& k) { return k.first == b.id; });
    ASSERT_NE(setting, kept.end()) << "a checkable item without its setting here";
    for (int round = 0; round < 2; ++round) {
      const bool before = setting->second();
      press::Menu(b.id);
      apptest::Spin(20);
      EXPECT_EQ(a->isChecked(), setting->second());
      // The toggles turn their setting over; a size item turns itself on.
      if (b.id == 30033 || b.id == 30034) EXPECT_NE(setting->second(), before);
      else EXPECT_TRUE(setting->second());
    }
  }
  EXPECT_EQ(checkable, 5);
  press::Menu(30041);  // back to the normal size
}

// Alt+G typed into the main window, its Tabular Data page shown: the
// page turns from table to graph or back.
void AltG() {
  MainWindow()->activateWindow();
  DialogTable[140].widget(1499)->setFocus();
  apptest::Spin(10);
  const bool graph = Flag(140, 1502);
  QTest::keyClick(MainWindow()->windowHandle(), Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(apptest::SpinUntil([graph] { return Flag(140, 1502) != graph; })) << "Alt+G turned no view";
}

// Looking at the tables (Alt+G, the view buttons, x-Log) changes nothing of
// the case: no mark, no save question.
TEST_F(WindowCommands, LookingAtTheTablesChangesNoCase) {
  auto port = apptest::Record();
  press::LoadCase(dir_ / "rate-table.slc");
  press::Tab(140);
  // The case's table chosen in the selector.
  auto* selector = qobject_cast<QComboBox*>(DialogTable[140].widget(1499));
  ASSERT_NE(selector, nullptr);
  ASSERT_GE(selector->count(), 2);
  selector->setCurrentIndex(1);
  emit selector->activated(1);
  ASSERT_TRUE(apptest::WaitForRedraw());
  ASSERT_EQ(Label(), "Case file");
  const struct {
    const char* what;
    std::function<void()> press;
  } looks[] = {
      {"Alt+G", AltG},
      {"Show as table", [] { press::Click(140, 1501); }},
      {"Alt+G again", AltG},
      {"Show as graph", [] { press::Click(140, 1502); }},
      {"Show as table", [] { press::Click(140, 1501); }},
  };
  ASSERT_FALSE(Flag(140, 1502));
  for (const auto& look : looks) {
    SCOPED_TRACE(look.what);
    look.press();
    ASSERT_TRUE(apptest::WaitForRedraw());
    EXPECT_FALSE(CaseChanged);
    EXPECT_EQ(Label(), "Case file");
    if (std::string(look.what).rfind("Alt+G", 0) == 0) {
      EXPECT_TRUE(Flag(140, 1502)) << "the graph is shown";
    }
  }
}

// The Find dialog opens with the text it took over from the page selected:
// typing replaces it.
TEST_F(WindowCommands, FindOffersTheTakenOverTextForReplacing) {
  auto port = apptest::Record();
  press::LoadCase(dir_ / "decay-fast.slc");
  press::Menu(30008);  // Show the case file
  press::Tab(107);
  auto* text = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
  ASSERT_NE(text, nullptr);
  QTextCursor c(text->document());
  c.setPosition(0);
  c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 3);
  text->setTextCursor(c);
  text->setFocus();
  const std::string taken = c.selectedText().toStdString();
  ASSERT_FALSE(taken.empty());
  std::string typedIn, shownFirst;
  // Typed once the dialog is up and its field has the focus.
  edtest::ModalDriver driver({[&](DialogObject& d) {
    if (auto* field = qobject_cast<QLineEdit*>(d.widget(1401))) {
      shownFirst = field->text().toStdString();
      EXPECT_TRUE(apptest::SpinUntil([field] { return QApplication::focusWidget() == field; }));
      if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, "zz");
      typedIn = field->text().toStdString();
    }
    DLGEXIT(d);
  }});
  // The key reaches its shortcut in the active window only: an earlier
  // test's window may still hold the activation.
  text->window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(text->window()));
  QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(driver.shown(), 1);
  EXPECT_EQ(shownFirst, taken);
  EXPECT_EQ(typedIn, "zz");
}

// A stop the user asks for interrupts the run: the report holds the stop,
// the status and the log say "interrupted", and no error box comes.
TEST_F(WindowCommands, AStopTheUserAskedForInterruptsTheRunWithoutAnErrorBox) {
  const struct {
    const char* what;
    std::function<void()> stop;
  } ways[] = {
      {"Stop", [] { press::Click(108, 1114); }},
      {"Start without ini-file", [] { press::Menu(30027); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    auto port = edtest::Script({'N'});
    sv::SetProgressPort(std::make_shared<DesktopProgressPort>());
    // A largest step of 1E-12 s: far more steps than the run takes before
    // the stop is seen.
    const fs::path c = dir_ / "long.slc";
    std::string text = apptest::ReadAll(dir_ / "ssd-comparison.slc");
    text.insert(text.find("$INTEGRATION\n") + 13, "HMAX = 1.0E-12\n");
    std::ofstream(c, std::ios::binary | std::ios::trunc) << text;
    press::LoadCase(c);
    press::Menu(1013);
    ASSERT_TRUE(RunBusy());
    ASSERT_TRUE(apptest::SpinUntil([] { return sv::ProgressPercent >= 0 || !RunBusy(); }, 20000));
    port->answers = {'Y', 'N', 'N'};
    port->shown.clear();
    way.stop();
    ASSERT_TRUE(apptest::WaitForRun());
    EXPECT_FALSE(HasErrorBox(port->shown));
    const std::string report = apptest::ReadAll(dir_ / "long.res");
    EXPECT_NE(report.find("Calculation stopped by user"), std::string::npos);
    const std::string log = Log();
    if (std::string(way.what) == "Stop") {
      EXPECT_NE(std::find(port->status.begin(), port->status.end(), "3:Simulation interrupted"), port->status.end());
      EXPECT_NE(log.rfind("- aborted -"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("- stopped with error(s) -"), std::string::npos) << log;
    EXPECT_FALSE(sv::RunActive);
    sv::SetProgressPort(nullptr);
  }
}

// A report shown from its end while the Text Output page has never been
// opened fills the page (half a page above the last line), as on a page
// shown before.
TEST(ReportFromItsEnd, ThePageNeverOpenedShowsHalfAPage) {
  SettingsRecord saved;
  fs::path dir;
  ASSERT_TRUE(apptest::StartProgram("neveropened", saved, dir));
  const fs::path file = dir / "long.res";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 1; i <= 400; ++i) out << " line " << i << "\n";
  }
  ASSERT_NE(ShownTab(), TabOf(107));
  ASSERT_TRUE(ShowResultFile(file.string(), "Report", true, true));
  apptest::WaitForRedraw();
  ASSERT_EQ(ShownTab(), TabOf(107));
  auto* text = qobject_cast<QPlainTextEdit*>(DialogTable[107].widget(1015));
  ASSERT_NE(text, nullptr);
  const int shownLines = text->document()->blockCount();
  EXPECT_GE(shownLines, std::max(2, VisibleLineCount / 2)) << text->toPlainText().toStdString();
  EXPECT_GE(VisibleLineCount, 10);
  EXPECT_NE(text->toPlainText().toStdString().find("line 400"), std::string::npos);
  apptest::StopProgram(saved);
}
