// The desktop progress port as the worker meets it: asking whether the
// progress dialog is up is answered at once, even while the window thread
// is busy, so a run's progress calls never wait for the window.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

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
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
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
