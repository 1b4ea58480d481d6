// The start-up with a case on the command line and the log file it writes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "app/commands/accelerators.h"
#include "app/commands/dispatcher.h"
#include "app/commands/page_events.h"
#include "app/commands/tab_switch.h"
#include "app/dialogs/dialog_values.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/fonts.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "tests/app/commands_fixture.h"

using namespace commandstest;

// ---- Start-up and the log file ----

class StartUpLog : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("startup");
    EmptyCaseWarningDelayMs = 0;
  }
  void TearDown() override {
    if (MainWindow()) ExitCommand(MainDialog());
    sv::SetCaseLog(nullptr);
    ShutDown();
    SetCommandLineForTest({});
    EmptyCaseWarningDelayMs = 1000;
    CaseLoaded = CaseChanged = false;
  }
  void Start(const std::string& argument) {
    SetCommandLineForTest({"solvarion", argument});
    ASSERT_TRUE(StartUp((dir / "solvarion").string()));
    ASSERT_TRUE(apptest::WaitForStartUp());
    apptest::Spin(150);
  }
  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
};

TEST_F(StartUpLog, CaseOnTheCommandLineIsLoadedAndLogged) {
  const fs::path caseFile = dir / "water.slc";
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "water-gamma-steady.slc", caseFile);
  Start(caseFile.string());
  EXPECT_TRUE(CaseLoaded);
  EXPECT_EQ(CaseName, caseFile.string());
  EXPECT_EQ(Text(MainDialog(), 1006), caseFile.string());
  EXPECT_TRUE(Contains(port->status, "2:Case file [water.slc] loaded"));
  EXPECT_TRUE(Contains(port->status, "1:Ready for Analysis"));
  EXPECT_EQ(ReportFileName, (dir / "water.res").string());
  EXPECT_EQ(CurrentTab, 1);
  // No empty-case notice with a case.
  apptest::Spin(20);
  EXPECT_FALSE(Contains(port->shown, "An empty (default) case is loaded - fill in data or load an existing case file"));
  // A picture of the window with its case, for a person to look at.
  MainWindow()->resize(900, 620);
  SelectTab(TabOf(105));
  apptest::Spin(150);
  MainWindow()->grab().save(QString(SOLVARION_APP_TEST_OUTPUT) + "/main_window_case.png");
  SelectTab(1);

  port->answer = 'N';
  SOLVARIONAPPLY_SUB(MainDialog(), 30001, dlg_click);
  EXPECT_EQ(MainWindow(), nullptr);
  const auto lines = Lines(dir / "Solvarion.log");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].rfind("Solvarion (Version 3.90) - started on ", 0), 0u);
  EXPECT_EQ(lines[0].size(), std::string("Solvarion (Version 3.90) - started on 01-jun-2018 14:05").size());
  EXPECT_EQ(lines[1], "  --- Error log ---");
  EXPECT_EQ(lines[2], "------------------");
  EXPECT_EQ(lines[3], "Loading Case file " + caseFile.string());
  EXPECT_EQ(lines[4], "- ok -");
}

TEST_F(StartUpLog, MissingStartCaseGivesAnEmptyCaseQuietly) {
  const std::string missing = (dir / "gone.slc").string();
  Start(missing);
  EXPECT_FALSE(CaseLoaded);
  EXPECT_EQ(CaseName, missing);
  EXPECT_EQ(Text(MainDialog(), 1006), "Untitled");
  EXPECT_TRUE(Contains(port->status, "2:Empty case"));
  apptest::Spin(20);
  EXPECT_TRUE(port->shown.empty());
}

TEST_F(StartUpLog, StartCaseThatIsNoFileSaysWhyTheCaseIsEmpty) {
  // A FIFO (never opened: the open would wait for a writer), a link to a
  // device and a folder named like a case once gave an empty Untitled case
  // without a word.
  const fs::path fifo = dir / "pipe.slc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.slc");
  fs::create_directories(dir / "x.slc");
  const struct {
    fs::path path;
    std::string why;
  } cases[] = {{fifo, "Not a regular file (a folder, a pipe or a device)"},
               {dir / "zero.slc", "Not a regular file (a folder, a pipe or a device)"},
               {dir / "x.slc", "Is a directory"}};
  for (const auto& c : cases) {
    port->shown.clear();
    Start(c.path.string());
    EXPECT_FALSE(CaseLoaded) << c.path;
    EXPECT_EQ(Text(MainDialog(), 1006), "Untitled");
    EXPECT_TRUE(Contains(port->shown, "Unable to open the case file " + c.path.string() + "\r" + c.why +
                                          "\rAn empty case is started"))
        << c.path;
    TearDown();  // ends this start as the test's end does
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(StartUpLog, FirstStartWarnsOfTheEmptyCaseAndRestartsWithoutSettings) {
  Start("");
  apptest::Spin(30);
  EXPECT_TRUE(Contains(port->shown, "An empty (default) case is loaded - fill in data or load an existing case file"));
  EXPECT_TRUE(Contains(port->status, "2:No data"));
  EXPECT_EQ(CaseName, "Untitled");
  QStatusBar* statusBar = StatusBarWindow();
  ASSERT_NE(statusBar, nullptr);

  LogWrite("a line of the first session");
  std::ofstream(dir / "Solvarion.ini") << "[Solvarion]\nFontsize=12\n";
  Settings.Fonts[ReportFont].Size = "11";
  SOLVARIONAPPLY_SUB(MainDialog(), 30027, dlg_click);
  EXPECT_EQ(StatusBarWindow(), statusBar);  // reused
  EXPECT_EQ(Settings.Fonts[ReportFont].Size, "10");  // defaults, the file not read
  sv::CH(LogUnit).close();
  const auto lines = Lines(dir / "Solvarion.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "  --- Error log ---");
  ASSERT_TRUE(sv::CH(LogUnit).openAppend((dir / "Solvarion.log").string()));
}

TEST_F(StartUpLog, InputErrorsOfTheStartCaseGoToTheLog) {
  const fs::path caseFile = dir / "broken.slc";
  std::ofstream(caseFile) << "$INTEGRATION\nTEND=x\nEPS=y\n$ENDDATA\n";
  Start(caseFile.string());
  EXPECT_FALSE(CaseLoaded);
  // The reader listed the errors and the log is shown; no second message.
  EXPECT_FALSE(Contains(port->shown, "Error loading Case file " + caseFile.string()));
  EXPECT_EQ(ShownFileName, (dir / "Solvarion.log").string());
  sv::CH(LogUnit).close();
  const auto lines = Lines(dir / "Solvarion.log");
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "Loading Case file " + caseFile.string());
  EXPECT_FALSE(Contains(lines, "- ok -"));
  EXPECT_FALSE(Contains(lines, "Loading failed"));
  ASSERT_TRUE(sv::CH(LogUnit).openAppend((dir / "Solvarion.log").string()));
}

