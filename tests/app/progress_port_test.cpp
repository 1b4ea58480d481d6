// The desktop progress port as the worker meets it: asking whether the
// progress dialog is up is answered at once, even while the window thread
// is busy, so a run's progress calls never wait for the window; and what the
// worker puts faster than the window shows it is shown as its latest.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/dialogs/dialog_table.h"
#include "app/services/settings_file.h"
#include "app/window/message_port.h"
#include "app_test_support.h"

using namespace solvarion::ui;

TEST(DesktopProgress, WorkerAsksForTheDialogWithoutWaitingForTheWindowThread) {
  apptest::App();
  DesktopProgressPort port;
  EXPECT_FALSE(port.hasWindow());
  port.open();
  std::atomic<bool> answered{false};
  std::atomic<bool> has{false};
  std::thread worker([&] {
    has = port.hasWindow();
    answered = true;
  });
  // The window thread does not look at its events meanwhile.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!answered && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const bool withoutTheWindow = answered;
  while (!answered) QCoreApplication::processEvents();  // frees a worker that waits for the window
  worker.join();
  EXPECT_TRUE(withoutTheWindow);
  EXPECT_TRUE(has);
  port.close();
  EXPECT_FALSE(port.hasWindow());
  QCoreApplication::processEvents();
}

// A run of many short steps puts its percent hundreds of times a second:
// the bar is repainted at once for each value it shows, so the window shows
// only the latest value of each control, not every one the worker put.
TEST(DesktopProgress, AWorkersBurstOfPutsIsShownOnceAsItsLatestValues) {
  SettingsRecord saved;
  std::filesystem::path dir;
  ASSERT_TRUE(apptest::StartProgram("progressputs", saved, dir));
  DesktopProgressPort port;
  port.open();
  auto* bar = qobject_cast<QProgressBar*>(ProgressDialog().widget(1023));
  auto* percent = qobject_cast<QLabel*>(ProgressDialog().widget(1410));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(percent, nullptr);
  port.putInt(1023, 0);
  int shown = 0;
  QObject::connect(bar, &QProgressBar::valueChanged, [&] { ++shown; });
  // The window thread serves nothing while the worker puts.
  std::thread worker([&] {
    for (int p = 1; p <= 100; ++p) {
      port.putInt(1023, p);
      port.putText(1410, std::to_string(p) + "%");
    }
  });
  worker.join();
  EXPECT_TRUE(apptest::SpinUntil([&] { return bar->value() == 100; }, 60000));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(percent->text(), "100%");
  // A put on the window thread is shown at once.
  port.putInt(1023, 7);
  EXPECT_EQ(bar->value(), 7);
  port.close();
  EXPECT_FALSE(port.hasWindow());
  QCoreApplication::processEvents();
  apptest::StopProgram(saved);
}
