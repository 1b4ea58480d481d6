#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/services/instance_lock.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "engine/base/channels.h"

using namespace solvarion::ui;

namespace {

// Records messages and hands status texts on to the status bar.
class StatusPort : public apptest::RecordingPort {
 public:
  void setStatusText(int part, const std::string& text) override {
    apptest::RecordingPort::setStatusText(part, text);
    SetStatusPart(part, text);
  }
};

using apptest::ReadAll;

std::string LabelText(int part) {
  auto labels = StatusBarWindow()->findChildren<QLabel*>();
  return part <= labels.size() ? labels[part - 1]->text().toStdString() : std::string();
}

}  // namespace

TEST(Shell, SecondCopyIsRefusedWithoutTouchingTheLog) {
  apptest::App();
  auto dir = apptest::TempDir("shell");
  SetModulePaths((dir / "solvarion").string());
  EXPECT_EQ(ModulePaths.LogFile, (dir / "Solvarion.log").string());
  EXPECT_EQ(ModulePaths.SettingsFile, (dir / "Solvarion.ini").string());
  std::ofstream(ModulePaths.LogFile) << "first copy's log\n";

  InstanceLock firstCopy;
  ASSERT_TRUE(firstCopy.acquire(LockFileFor(ModulePaths.LogFile)));
  InstanceLock second;
  EXPECT_FALSE(second.acquire(LockFileFor(ModulePaths.LogFile)));
  EXPECT_FALSE(OpenLogFile());
  EXPECT_EQ(ReadAll(ModulePaths.LogFile), "first copy's log\n");

  firstCopy.release();
  EXPECT_TRUE(OpenLogFile());  // now this copy runs: the log starts empty
  solvarion::CH(LogUnit).close();
  EXPECT_EQ(ReadAll(ModulePaths.LogFile), "");
  ShutDown();
}

TEST(Shell, ReadOnlyProgramFolderUsesTheConfigurationFolder) {
  apptest::App();
  // A program "folder" that is a regular file: nobody can write into it, not
  // even root, so the fallback is taken whoever runs the tests. The user's
  // configuration folder is a fresh one here.
  auto dir = apptest::TempDir("ro");
  const auto blocker = dir / "not-a-folder";
  std::ofstream(blocker) << "a file\n";
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "config").string()));
  SetModulePaths((blocker / "solvarion").string());
  const std::string expected =
      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString() + "/";
  if (savedConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", savedConfig);
  EXPECT_EQ(ModulePaths.ProgramFolder, expected);
  EXPECT_TRUE(ModulePaths.ProgramFolder.starts_with((dir / "config").string() + "/")) << ModulePaths.ProgramFolder;
  EXPECT_TRUE(std::filesystem::is_directory(ModulePaths.ProgramFolder));
  EXPECT_EQ(ModulePaths.LogFile, expected + "Solvarion.log");
  EXPECT_EQ(ModulePaths.SettingsFile, expected + "Solvarion.ini");
  // A writable program folder keeps settings and log beside the program.
  SetModulePaths((dir / "solvarion").string());
  EXPECT_EQ(ModulePaths.ProgramFolder, dir.string() + "/");
}

// A program folder whose name is no UTF-8 (a Latin-1 "é" as one byte) keeps
// its bytes: the settings and the log stay beside the program, never in a
// folder named with U+FFFD or in the user's configuration folder.
TEST(Shell, AProgramFolderWhoseNameIsNoUtf8KeepsItsBytes) {
  apptest::App();
  const auto dir = apptest::TempDir("shellbytes") / "caf\xE9 program";
  std::filesystem::create_directories(dir);
  SetModulePaths((dir / "solvarion").string());
  EXPECT_EQ(ModulePaths.ProgramFolder, dir.string() + "/");
  EXPECT_EQ(ModulePaths.SettingsFile, (dir / "Solvarion.ini").string());
  EXPECT_EQ(ModulePaths.LogFile, (dir / "Solvarion.log").string());
}

TEST(Shell, ProgramStartsShowsItsPagesAndExits) {
  apptest::App();
  auto port = std::make_shared<StatusPort>();
  solvarion::SetMessagePort(port);
  auto dir = apptest::TempDir("shell");
  // A first start: nothing left from an earlier start in this process.
  Settings = SettingsRecord{};
  ASSERT_TRUE(StartUp((dir / "solvarion").string()));
  ASSERT_NE(SplashDialog().window(), nullptr);
  EXPECT_TRUE(SplashDialog().window()->isVisible());
  EXPECT_TRUE(TimerPending(TimerProc::S));  // hidden 3000 ms later
  EXPECT_TRUE(TimerPending(TimerProc::I));  // the deferred start-up
  // The deferred start-up and the tab selections.
  EXPECT_TRUE(apptest::SpinUntil([] { return StatusPartText(1) == "Ready" && DialogTable[154].window() &&
                                             DialogTable[154].window()->isVisible(); }));
  ASSERT_TRUE(apptest::WaitForStartUp());

  QWidget* main = MainWindow();
  ASSERT_NE(main, nullptr);
  auto* bar = MainDialog().widget(1011)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 15);
  const char* names[] = {"Identification", "Reaction System", "Concentrations", "Integration Parameters",
                         "Output Control", "Text Output", "Graphics Setup", "Graphics Output",
                         "Exchange Equations", "Symbolic Constants", "Refreshable Parameters",
                         "Miscellaneous", "Tabular Data", "Irradiation", "Isotopes"};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(bar->tabText(i).toStdString(), names[i]);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(TabIndex[i], i + 1);

  // Tab 1 is shown, with its page; the other pages are hidden children.
  int current = 0;
  DLGREADINT(MainDialog(), 1011, current, dlg_current);
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(DialogTable[154].window()->isVisible());
  EXPECT_FALSE(DialogTable[105].window()->isVisible());
  EXPECT_EQ(DialogTable[105].window()->parentWidget(), MainDialog().widget(1011));
  // The librarians exist, hidden.
  EXPECT_NE(DialogTable[121].window(), nullptr);
  EXPECT_FALSE(DialogTable[121].window()->isVisible());
  EXPECT_FALSE(SplashDialog().window() == nullptr);

  // Status bar, tool bar and menu.
  ASSERT_NE(StatusBarWindow(), nullptr);
  EXPECT_EQ(StatusPartText(1), "Ready");
  EXPECT_EQ(LabelText(1), "Ready");
  EXPECT_EQ(LabelText(2), "No data");
  EXPECT_EQ(LabelText(3), ModulePaths.SettingsFile);
  ASSERT_NE(ToolBarWindow(), nullptr);
  EXPECT_EQ(ToolbarTipText(6), "Analyze (CTRL+F5)");
  EXPECT_EQ(ToolbarTipText(10), "Nothing to save");
  TOOLBARTIPTEXT(10, "Save graph (CTRL+S)   ");
  EXPECT_EQ(ToolbarTipText(10), "Save graph (CTRL+S)");
  // Every button has a name for screen readers and shows its tip when the
  // mouse rests on it (the tool-tip event the window system sends then).
  const std::vector<std::pair<int, std::string>> named = {
      {1, "New case"}, {2, "Load case"}, {3, "Save case as"}, {5, "Graphics details"},
      {6, "Analyze"}, {8, "Setup page and print font"}, {9, "Print last result"}, {10, "Save graph"}};
  for (const auto& [button, name] : named) {
    SCOPED_TRACE(name);
    auto* tool = qobject_cast<QToolButton*>(ToolBarWindow()->widgetForAction(ToolBarWindow()->actions()[button - 1]));
    ASSERT_NE(tool, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tool);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name).toStdString(), name);
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), tool->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(tool, &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), ToolbarTipText(button));
    QToolTip::hideText();
  }
  // Qt brings up a tip only in the active window unless told otherwise: the
  // newcomer's window, not the active one, showed none.
  EXPECT_TRUE(ToolBarWindow()->window()->testAttribute(Qt::WA_AlwaysShowToolTips));
  auto menus = DlgMenuBar(MainDialog())->actions();
  ASSERT_EQ(menus.size(), 5);
  EXPECT_EQ(menus[0]->text().toStdString(), "&File");
  EXPECT_EQ(menus[1]->text().toStdString(), "&Analyze");
  EXPECT_EQ(menus[4]->text().toStdString(), "&Help");

  // A worker's status text reaches the bar through the user-interface thread.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    solvarion::SETSTATUSTEXT(3, "Calculating water   ");
    done = true;
  });
  while (!done) apptest::Spin(5);
  worker.join();
  EXPECT_EQ(LabelText(3), "Calculating water");

  // A long text in the last part (a settings file deep in the folders) is
  // cut in the bar: it does not widen the window, not even past the screen.
  const std::string deep = "/home/" + std::string(150, 'd') + "/.config/Solvarion/Solvarion.ini";
  SetStatusPart(3, deep);
  for (int pass = 0; pass < 5; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(LabelText(3), deep);
  EXPECT_LE(main->minimumWidth(), 680);

  // A "Window=" line whose right edge lies left of its left edge.
  SettingsRecord placed = Settings;
  placed.Window = {100, 50, 0, 0, 0, 1};
  placed.WindowRead = true;
  ApplyWindowPlacement(placed);
  EXPECT_EQ(main->geometry(), QRect(100, 0, 680, 380));
  // Fields at the ends of the integers (their differences once overflowed,
  // which only a sanitizer sees): the window's corner lies on the screen.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (const int state : {1, 3}) {
    placed.Window = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, state};
    ApplyWindowPlacement(placed);
    const QRect placedAt = main->geometry();
    EXPECT_TRUE(screen.contains(placedAt.topLeft())) << state << " " << placedAt.x() << "," << placedAt.y() << " " << placedAt.width()
                                           << "x" << placedAt.height() << " in " << screen.width() << "x" << screen.height();
    main->showNormal();
  }

  // A picture for a person to look at.
  main->resize(900, 620);
  apptest::WaitForRedraw();
  const std::string png = std::string(SOLVARION_APP_TEST_OUTPUT) + "/main_window.png";
  QPixmap shot = main->grab();
  EXPECT_TRUE(shot.save(QString::fromStdString(png)));
  EXPECT_EQ(shot.size(), main->size());
  for (int tab = 1; tab <= 15; ++tab) {
    SelectTab(tab);
    apptest::Spin(10);
    main->grab().save(QString::fromStdString(std::string(SOLVARION_APP_TEST_OUTPUT) + "/main_window_tab" +
                                             std::to_string(tab) + ".png"));
  }
  SelectTab(1);

  // The close box is the exit command: cancelling its question goes on.
  CaseLoaded = CaseChanged = true;
  CaseName = "/cases/water.slc";
  DLGPUTTEXT(MainDialog(), 1006, CaseName);  // the case label the commands read
  port->answer = 'C';
  main->close();
  ASSERT_EQ(port->asked.size(), 1u);
  EXPECT_EQ(port->asked[0], "Do you want to save the case file /cases/water.slc before leaving?");
  EXPECT_EQ(MainWindow(), main);
  EXPECT_TRUE(main->isVisible());

  // Exit without saving: settings written, log closed, main dialog ended.
  port->answer = 'N';
  Settings.Fonts[ReportFont].Size = "11";
  main->close();
  EXPECT_EQ(MainWindow(), nullptr);
  CaseLoaded = CaseChanged = false;
  const std::string ini = ReadAll(ModulePaths.SettingsFile);
  // The recent list is written as the commands left it: only the files the
  // user opened or saved stand in it, not a name the program holds.
  EXPECT_EQ(ini.rfind("[Solvarion]\nProject[1]=", 0), 0u);
  EXPECT_EQ(ini.find("/cases/water.slc"), std::string::npos);
  EXPECT_NE(ini.find("\nFontsize=11\n"), std::string::npos);
  EXPECT_NE(ini.find("\nWindow="), std::string::npos);
  EXPECT_NE(ReadAll(ModulePaths.LogFile).find("--- Error log ---"), std::string::npos);
  ShutDown();
  // The lock went with the program.
  InstanceLock next;
  EXPECT_TRUE(next.acquire(LockFileFor(ModulePaths.LogFile)));
}

TEST(Shell, AcceleratorKeysMapToTheirCommands) {
  apptest::App();
  DialogObject main;
  ASSERT_TRUE(DLGLOAD(101, main));
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int command;
  };
  const std::vector<Case> cases = {
      {Qt::Key_F5, Qt::ControlModifier, "", 1013},
      {Qt::Key_G, Qt::AltModifier, "g", 30023},
      {Qt::Key_Plus, Qt::AltModifier | Qt::ShiftModifier, "+", 30017},
      {Qt::Key_Minus, Qt::AltModifier, "-", 30031},
      {Qt::Key_F3, Qt::NoModifier, "", 30024},
      {Qt::Key_F3, Qt::ShiftModifier, "", 30030},
      {Qt::Key_S, Qt::ControlModifier, "\x13", 30005},
      {Qt::Key_S, Qt::AltModifier, "s", 30005},
      {Qt::Key_A, Qt::ControlModifier, "\x01", 1},
      {Qt::Key_Home, Qt::ControlModifier, "", 30035},
      {Qt::Key_G, Qt::NoModifier, "g", 0},
      {Qt::Key_F5, Qt::NoModifier, "", 0},
  };
  for (const Case& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, c.mods, QString::fromLatin1(c.text));
    EXPECT_EQ(AcceleratorOf(&event), c.command) << c.key << " " << c.text;
  }
}
