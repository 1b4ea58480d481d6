// The start-up with a case on the command line and the log file it writes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QSpinBox>
#include <QTest>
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
#include "app/dialogs/shown_text.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/viewer/report_viewer.h"
#include "app/window/case_read_wait.h"
#include "app/window/fonts.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "case/case_read_port.h"
#include "case/jobs/job_document.h"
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
    SetCommandLine({});
    EmptyCaseWarningDelayMs = 1000;
    CaseLoaded = CaseChanged = false;
  }
  void Start(const std::string& argument) {
    SetCommandLine({"solvarion", argument});
    ASSERT_TRUE(StartUp((dir / "solvarion").string()));
    ASSERT_TRUE(apptest::WaitForStartUp());
    apptest::WaitForRedraw();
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
  apptest::WaitForRedraw();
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

// The start case's read stopped with the Stop of its progress (held by a
// latch until the Stop is pressed on the shown button): the log says the
// load was stopped, never that it failed.
TEST_F(StartUpLog, AStartCaseLoadTheUserStopsIsLoggedAsStopped) {
  const fs::path caseFile = dir / "water.slc";
  fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "water-gamma-steady.slc", caseFile);
  sv::SetProgressPort(std::make_shared<DesktopProgressPort>());
  const auto latch = std::make_shared<ReadLatch>();
  sv::SetCaseReadPort(MakeCaseReadWait(latch));
  bool pressed = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* window = ProgressDialog().window();
    QWidget* stop = ProgressDialog().widget(1114);
    if (pressed || !latch->holding() || !window || !window->isVisible() || !stop || !stop->isVisible()) return;
    pressed = true;
    QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
    latch->open();
  });
  timer.start(5);
  Start(caseFile.string());
  ASSERT_TRUE(apptest::SpinUntil([&] { return pressed && !latch->holding(); }));
  timer.stop();
  sv::SetCaseReadPort(nullptr);
  sv::SetProgressPort(nullptr);
  EXPECT_EQ(latch->reads("water.slc"), 1);
  port->answer = 'N';
  SOLVARIONAPPLY_SUB(MainDialog(), 30001, dlg_click);
  const auto lines = Lines(dir / "Solvarion.log");
  EXPECT_TRUE(Contains(lines, "Loading stopped"));
  EXPECT_FALSE(Contains(lines, "Loading failed"));
}

// A damaged settings file (hundreds of lines the program does not know)
// brings up one box at start-up that names the first few and the count,
// not a box for each line.
TEST_F(StartUpLog, ADamagedSettingsFileIsToldInOneBox) {
  for (const int wrong : {1, 300}) {
    std::ofstream ini(dir / "Solvarion.ini", std::ios::binary);
    ini << "[Solvarion]\r\nFontsize=12\r\n";
    for (int i = 1; i <= wrong; ++i) ini << "junk line " << i << "=x\r\n";
    ini.close();
    port->shown.clear();
    Start("");
    int boxes = 0;
    std::string told;
    for (const std::string& shown : port->shown)
      if (shown.starts_with("Wrong ini-parameter")) {
        ++boxes;
        told = shown;
      }
    EXPECT_EQ(boxes, 1) << wrong;
    if (wrong == 1) {
      EXPECT_EQ(told, "Wrong ini-parameter: junk line 1=x");
    } else {
      EXPECT_EQ(told, "Wrong ini-parameters: 300 lines of " + (dir / "Solvarion.ini").string() +
                          "\rjunk line 1=x\rjunk line 2=x\rjunk line 3=x\rjunk line 4=x\rjunk line 5=x\r... and 295 more");
    }
    EXPECT_EQ(Settings.Fonts[ReportFont].Size, "12") << wrong;  // the good lines are taken
    TearDown();
  }
}

// A settings file that is a FIFO once held the start-up in open() for ever;
// one that is a device or a folder is no settings file either. Each is
// skipped with a word, the defaults are used, and the name is left alone.
TEST_F(StartUpLog, ASettingsFileThatCannotBeReadIsSkippedWithAWordAndTheDefaultsUsed) {
  const fs::path ini = dir / "Solvarion.ini";
  for (const std::string kind : {"fifo", "device", "folder"}) {
    fs::remove_all(ini);
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    }
    if (kind == "device") fs::create_symlink("/dev/zero", ini);
    if (kind == "folder") fs::create_directory(ini);
    port->shown.clear();
    Start("");
    EXPECT_TRUE(Contains(port->shown, "Unable to read the settings file \"" + ini.string() +
                                          "\"\rNot a regular file (a folder, a pipe or a device)"
                                          "\rThe default settings are used"))
        << kind;
    EXPECT_EQ(Settings.WindowFontSize, 8) << kind;
    EXPECT_EQ(Settings.Fonts[ReportFont].Size, "10") << kind;
    TearDown();  // the exit writes no settings over it
    EXPECT_EQ(kind == "fifo", fs::is_fifo(ini)) << kind;
    EXPECT_EQ(kind == "device", fs::is_symlink(ini)) << kind;
    EXPECT_EQ(kind == "folder", fs::is_directory(fs::symlink_status(ini))) << kind;
  }
}

// Sizes the window cannot show (the window font blanks the pages or puts the
// controls off the window; a report font of thousands of points draws empty
// boxes) are refused once, the default is used, and the exit writes the
// default back, so the next start is quiet.
TEST_F(StartUpLog, SettingsTheWindowCannotShowAreRefusedOnceAndNotWrittenBack) {
  const struct {
    std::string line;
    std::string key;  // the line the exit writes
  } rows[] = {{"WindowFontsize=100000", "WindowFontsize=8"}, {"WindowFontsize=200", "WindowFontsize=8"},
              {"WindowFontsize=9", "WindowFontsize=8"},      {"Fontsize=99999", "Fontsize=10"},
              {"GraphicsFontsize=73", "GraphicsFontsize=10"}, {"Fontsize=0", "Fontsize=10"}};
  const fs::path ini = dir / "Solvarion.ini";
  for (const auto& row : rows) {
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[Solvarion]\r\n" << row.line << "\r\n";
    port->shown.clear();
    Start("");
    int boxes = 0;
    for (const std::string& shown : port->shown) boxes += shown.starts_with("Wrong ini-parameter") ? 1 : 0;
    EXPECT_EQ(boxes, 1) << row.line;
    EXPECT_TRUE(Contains(port->shown, "Wrong ini-parameter: " + row.line)) << row.line;
    EXPECT_EQ(Settings.WindowFontSize, 8) << row.line;
    EXPECT_EQ(Settings.Fonts[ReportFont].Size, "10") << row.line;
    EXPECT_EQ(Settings.Fonts[GraphicsFont].Size, "10") << row.line;
    TearDown();
    std::ifstream in(ini, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_NE(written.str().find(row.key + "\n"), std::string::npos) << row.line << "\n" << written.str();
    port->shown.clear();
    Start("");
    for (const std::string& shown : port->shown) EXPECT_FALSE(shown.starts_with("Wrong ini-parameter")) << shown;
    TearDown();
  }
  // The sizes the window offers are taken.
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << "[Solvarion]\nWindowFontsize=12\nFontsize=72\n";
  port->shown.clear();
  Start("");
  EXPECT_EQ(Settings.WindowFontSize, 12);
  EXPECT_EQ(Settings.Fonts[ReportFont].Size, "72");
  for (const std::string& shown : port->shown) EXPECT_FALSE(shown.starts_with("Wrong ini-parameter")) << shown;
}

TEST_F(StartUpLog, FirstStartWarnsOfTheEmptyCaseAndRestartsWithoutSettings) {
  Start("");
  EXPECT_TRUE(apptest::SpinUntil([this] {
    return Contains(port->shown, "An empty (default) case is loaded - fill in data or load an existing case file");
  }));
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

// ---- What the start-up loaded, and its paths ----

namespace {

// The text the label ID of dialog PAGE shows on the screen.
std::string ShownLabel(int page, int id) {
  auto* label = qobject_cast<QLabel*>(DialogTable[page].widget(id));
  return label ? label->text().toStdString() : std::string("(no label)");
}

}  // namespace

TEST_F(StartUpLog, AJobJustLoadedIsUnchangedAndShowsItsCyclesWhole) {
  for (const char* f : {"decay-fast.slc", "decay-slow.slc"}) fs::copy_file(fs::path(SOLVARION_EXAMPLES) / f, dir / f);
  std::string job = apptest::ReadAll(fs::path(SOLVARION_EXAMPLES) / "decay-job.slj");
  job.replace(job.find("CYCLES=2"), 8, "CYCLES=150");
  std::ofstream(dir / "decay-job.slj") << job;
  Start((dir / "decay-job.slj").string());
  ASSERT_TRUE(sv::JobState.JobOpen);
  EXPECT_FALSE(sv::JobState.JobChanged);
  EXPECT_EQ(ShownLabel(154, 1482), "Job file");
  EXPECT_EQ(sv::JobState.JobCycles, 150);
  auto* spin = qobject_cast<QSpinBox*>(DialogTable[154].widget(1485));
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->value(), 150);
  EXPECT_EQ(spin->maximum(), sv::MaxJobCycles);
  // Wide enough for its largest number beside the arrows.
  EXPECT_GE(spin->width(), spin->sizeHint().width());
  CaseChanged = false;
  ExitCommand(MainDialog());
  ShutDown();
  sv::ClearJob();
}

TEST_F(StartUpLog, APathIsTheFileSystemsBytesAndShownAsTheSystemNamesIt) {
  struct Case {
    const char* what;
    std::string folder;  // bytes
    QString shown;       // how the case field shows the case's path
  };
  const std::vector<Case> cases{
      {"UTF-8", "\xC3\xA9tudes", QString::fromUtf8("\xC3\xA9tudes")},
      {"a Latin-1 byte", "caf\xE9", QString::fromLatin1("caf\xE9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir / c.folder;
    fs::create_directories(folder);
    fs::copy_file(fs::path(SOLVARION_EXAMPLES) / "decay-fast.slc", folder / "decay.slc", fs::copy_options::overwrite_existing);
    Start((folder / "decay.slc").string());
    EXPECT_TRUE(CaseLoaded);
    EXPECT_EQ(CaseName, (folder / "decay.slc").string());
    EXPECT_EQ(ShownLabel(101, 1006), (QString::fromLatin1(dir.string().c_str()) + "/" + c.shown + "/decay.slc").toStdString());
    CaseChanged = false;
    ExitCommand(MainDialog());
    ShutDown();
  }
}

TEST(ShownText, LinesAreShownAsUtf8WhereTheyHoldItAndAsLatin1Otherwise) {
  struct Case {
    std::string bytes;
    QString shown;
  };
  const std::vector<Case> cases{
      {"plain", "plain"},
      {"/home/\xC3\xA9tudes/x.slc", QString::fromUtf8("/home/\xC3\xA9tudes/x.slc")},
      {"CON(A) = 1 ! 5 \xB5M", QString::fromLatin1("CON(A) = 1 ! 5 \xB5M")},
      {"/\xC3\xA9tudes/caf\xE9", QString::fromUtf8("/\xC3\xA9tudes/caf\\xE9")},
      {"\xC3\xA9tudes\n\xB5M", QString::fromUtf8("\xC3\xA9tudes\n\xC2\xB5M")},
      {"\xC0\xAF overlong", QString::fromLatin1("\xC0\xAF overlong")},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.bytes), c.shown) << c.bytes;
}

// Offsets between the bytes and the shown text, line by line: "é" is two
// bytes and one character in a UTF-8 line, a stray byte one byte and four
// characters, a character past U+FFFF four bytes and two characters; a
// Latin-1 line has one character per byte.
TEST(ShownText, OffsetsFollowTheShownCharacters) {
  const std::string text = "\xC3\xA9t\xE9\n\xB5M\n\xF0\x9F\x98\x80x";
  ASSERT_EQ(ShownText(text), QString::fromUtf8("\xC3\xA9t\\xE9\n\xC2\xB5M\n\xF0\x9F\x98\x80x"));
  struct Case {
    std::size_t byte;
    qsizetype shown;
  };
  // Each byte offset with the character offset where it is shown.
  const Case cases[] = {{0, 0}, {1, 0},   {2, 1},   {3, 2},   {4, 6},   {5, 7},  {6, 8},
                        {7, 9}, {8, 10}, {10, 10}, {11, 10}, {12, 12}, {13, 13}, {99, 13}};
  for (const Case& c : cases) EXPECT_EQ(ShownOffset(text, c.byte), c.shown) << c.byte;
  // And back: a character offset inside an escape or a pair falls to its start.
  const Case back[] = {{0, 0}, {2, 1},  {3, 2},  {3, 5},   {4, 6},   {5, 7},
                       {7, 9}, {8, 10}, {8, 11}, {12, 12}, {13, 13}, {13, 40}};
  for (const Case& c : back) EXPECT_EQ(ByteOffset(text, c.shown), c.byte) << c.shown;
}
