#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/commands/dispatcher.h"
#include "app/dialogs/dialog_values.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/button_tips.h"
#include "app/window/shell.h"
#include "app/window/startup_log.h"
#include "app_test_support.h"
#include "engine/base/common.h"

using namespace solvarion::ui;
namespace fs = std::filesystem;
namespace sv = solvarion;

namespace {

bool Shown(const std::vector<std::string>& v, const std::string& prefix) {
  for (const auto& s : v)
    if (s.rfind(prefix, 0) == 0) return true;
  return false;
}

// The whole program up with an empty case, so every page has its window.
class ButtonTips : public ::testing::Test {
 protected:
  void SetUp() override {
    apptest::App();
    port = apptest::Record();
    dir = apptest::TempDir("tips");
    EmptyCaseWarningDelayMs = 0;
    std::ofstream(dir / "Solvarion.ini") << "[Solvarion]\n";
    SetCommandLine({"solvarion"});
    ASSERT_TRUE(StartUp((dir / "solvarion").string()));
    ASSERT_TRUE(apptest::WaitForStartUp());
    apptest::WaitForRedraw();
  }
  void TearDown() override {
    REMOVE_TIP();
    TipShown = false;
    KillTimer(TimerProc::T);
    KillTimer(TimerProc::X);
    if (MainWindow()) ExitCommand(MainDialog());
    sv::SetCaseLog(nullptr);
    ShutDown();
    SetCommandLine({});
    EmptyCaseWarningDelayMs = 1000;
    Settings.ShowButtonTips = true;
    Settings.WindowFontSize = 8;
    sv::RunParameters = sv::RunParametersRecord{};
  }
  std::shared_ptr<apptest::RecordingPort> port;
  fs::path dir;
};

}  // namespace

TEST_F(ButtonTips, EveryEntryFindsItsButton) {
  EXPECT_FALSE(Shown(port->shown, "Error initializing tips for button #")) << "a tip button is missing";
  EXPECT_FALSE(Shown(port->shown, "Incomplete Tips initialization"));
  // Spot checks of the numbering that the bracket choices rely on.
  EXPECT_EQ(TipTextTable[20].control, 1134);
  EXPECT_EQ(TipTextTable[23].control, 1137);
  EXPECT_EQ(TipTextTable[77].control, 1173);
  EXPECT_EQ(TipTextTable[88].window, 15);
  EXPECT_STREQ(TipTextTable[43].text, "Save the (graphic) formula as a Windows Metafile");
}

TEST_F(ButtonTips, RestingMouseShowsTheTipThenItGoesAway) {
  QWidget* add = DialogTable[105].widget(1042);
  ASSERT_NE(add, nullptr);
  TipMouseMove(add);
  EXPECT_EQ(PreparedTipText(), "Add a new reaction");
  EXPECT_TRUE(TimerPending(TimerProc::T));
  EXPECT_FALSE(TipBoxVisible());
  // The half second's timer has shown the tip (a minute only guards a hang).
  ASSERT_TRUE(apptest::SpinUntil([] { return TipShown; }, 60000));
  EXPECT_TRUE(TipBoxVisible());
  EXPECT_TRUE(TimerPending(TimerProc::X));  // removed 3000 ms later
  // Another tip button does not replace a shown tip.
  TipMouseMove(DialogTable[105].widget(1070));
  EXPECT_EQ(PreparedTipText(), "Add a new reaction");
  TIMERPROCX();
  EXPECT_FALSE(TipBoxVisible());
  EXPECT_FALSE(TipShown);

  // Moving off the tip buttons cancels a prepared tip.
  TipMouseMove(add);
  TipMouseMove(DialogTable[105].widget(1012));
  EXPECT_FALSE(TimerPending(TimerProc::T));
  apptest::Spin(600);
  EXPECT_FALSE(TipBoxVisible());
}

TEST_F(ButtonTips, SwitchedOffNothingIsPrepared) {
  SOLVARIONAPPLY_SUB(MainDialog(), 30033, dlg_click);  // "Show &Tips on Buttons"
  ASSERT_FALSE(Settings.ShowButtonTips);
  TipMouseMove(DialogTable[105].widget(1042));
  EXPECT_FALSE(TimerPending(TimerProc::T));
}

TEST_F(ButtonTips, BoxSizeSideAndBracketChoice) {
  QWidget* main = MainWindow();
  ASSERT_NE(main, nullptr);
  // The Refresh button sits at the right: its tip goes to its left.
  QWidget* refresh = MainDialog().widget(1073);
  ASSERT_NE(refresh, nullptr);
  TipMouseMove(refresh);
  EXPECT_EQ(PreparedTipText(), "Refresh the graphic window");  // entry 1 before entry 2
  const QRect box = TipBoxRect();
  const int buttonLeft = refresh->mapToGlobal(QPoint(0, 0)).x() - main->frameGeometry().left();
  EXPECT_EQ(box.left(), buttonLeft - box.width() - 10);
  EXPECT_EQ(box.height(), 18);

  // A button near the left edge gets its tip on its right side.
  auto* nearLeft = new QPushButton(main);
  nearLeft->setGeometry(0, 100, 20, 20);
  TipHoverForTest(nearLeft, 1);
  EXPECT_EQ(TipBoxRect().left(), nearLeft->mapToGlobal(QPoint(0, 0)).x() + 20 - main->frameGeometry().left() + 10);
  delete nearLeft;

  // "Large" window fonts: a box of 22 pixels.
  Settings.WindowFontSize = 12;
  TipMouseMove(DialogTable[117].widget(1134));
  EXPECT_EQ(TipBoxRect().height(), 22);
  // Entry 20: "all the" while the species print list is empty, else "no".
  sv::RunParameters.PrintOnlyCount = 0;
  PREPARE_TIP(20, TipTextTable[20].text);
  EXPECT_EQ(PreparedTipText(), "Show all the species in final report");
  sv::RunParameters.PrintOnlyCount = 2;
  PREPARE_TIP(20, TipTextTable[20].text);
  EXPECT_EQ(PreparedTipText(), "Show no species in final report");
  sv::RunParameters.PrintOnlyRPCount = 0;
  PREPARE_TIP(23, TipTextTable[23].text);
  EXPECT_EQ(PreparedTipText(), "Show all the refreshable parameters in final report");
}

TEST_F(ButtonTips, AboutBoxShowsTheVersion) {
  DialogObject& about = DialogTable[103];
  std::string text;
  std::function<void()> close = [&] {
    if (!about.window() || !about.window()->isVisible()) {
      QTimer::singleShot(5, close);
      return;
    }
    DLGREADTEXT(about, 1008, text);
    DLGEXIT(about);
  };
  QTimer::singleShot(0, close);
  SOLVARIONAPPLY_SUB(MainDialog(), 1014, dlg_click);
  EXPECT_EQ(sv::Trim(text), "Version " + sv::Trim(VersionText));
}

// A dialog opened while a tip is up (or about to come up) takes the tip
// away: none stays on screen under the dialog or comes up over it.
TEST_F(ButtonTips, ADialogTakesTheTipAway) {
  QWidget* add = DialogTable[105].widget(1042);
  ASSERT_NE(add, nullptr);
  TipMouseMove(add);
  ASSERT_TRUE(apptest::SpinUntil([] { return TipShown; }, 60000));
  ASSERT_TRUE(TipBoxVisible());
  DialogObject& about = DialogTable[103];
  bool tipUnderDialog = true, pending = true;
  QTimer::singleShot(50, [&] {
    tipUnderDialog = TipBoxVisible();
    DLGEXIT(about);
  });
  DLGMODAL(about);
  EXPECT_FALSE(tipUnderDialog);
  EXPECT_FALSE(TipShown);
  // A tip waiting for its half second when the dialog opens stays away.
  TipMouseMove(add);
  ASSERT_TRUE(TimerPending(TimerProc::T));
  QTimer::singleShot(0, [&] {
    pending = TimerPending(TimerProc::T);
    DLGEXIT(about);
  });
  DLGMODAL(about);
  EXPECT_FALSE(pending);
}
