// A window of the least size at the Normal font, as a first start makes it:
// the pages fill its client area exactly, so no page scrolls (the bars
// around the client take their room only once the window is shown).
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

#include <filesystem>
#include <string>

#include "app/dialogs/dialog_layer.h"
#include "app/window/layout.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"
#include "app_test_support.h"
#include "window_press.h"

using namespace solvarion::ui;

namespace {

class LeastWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path dir;
    ASSERT_TRUE(apptest::StartProgram("leastwindow", saved_, dir));
  }
  static void TearDownTestSuite() { apptest::StopProgram(saved_); }
  static inline SettingsRecord saved_;
};

// The scrolled view around the client area, when the window has one.
QScrollArea* ClientView() {
  QWidget* client = DlgClient(MainDialog());
  for (QWidget* p = client ? client->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* view = qobject_cast<QScrollArea*>(p)) return view;
  return nullptr;
}

TEST_F(LeastWindow, NoPageScrollsAtTheNormalFont) {
  ASSERT_EQ(Settings.WindowFontSize, 8);
  QWidget* window = MainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->width(), 800);
  EXPECT_EQ(window->height(), 630);
  for (int page : PageTemplates) {
    press::Tab(page);
    apptest::Spin(20);
    if (QScrollArea* view = ClientView()) {
      EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << "page " << page;
      EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "page " << page;
    }
    // The page reaches the status bar and no further.
    QWidget* client = DlgClient(MainDialog());
    EXPECT_EQ(client->mapTo(window, QPoint(0, client->height())).y(), StatusBarWindow()->y()) << "page " << page;
  }
}

}  // namespace
