/*
 * Drives message boxes, the four-answer query dialog and the progress of a slow case check as a
 * user would, with clicks on their buttons. The calls under test block until they are answered, so
 * each test schedules its click on a timer first and the event loop that runs during the call
 * fires it. The timer callback copies what the dialog shows into locals or a BoxPresser, and the
 * expectations read those copies once the call has returned.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <thread>

#include <QElapsedTimer>

#include "app/services/services.h"
#include "app/window/check_wait.h"
#include "case/case_check.h"
#include "app/window/message_port.h"
#include "app/window/shell.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

// Presses BUTTON of the next message box as soon as it is up; records what
// it showed.
struct BoxPresser {
  explicit BoxPresser(QMessageBox::StandardButton b) : button(b) {}
  QMessageBox::StandardButton button;
  std::string caption, text, defaultText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Must be called before the blocking call that opens the box. The callback holds this object's
  // address, so the presser has to stay alive until the press has happened.
  void arm() {
    QTimer::singleShot(20, [this] { press(); });
  }
  // With no message box up yet it arms itself again, so it polls every 20 ms until one appears.
  // Everything is recorded before the click, because the click ends the box.
  void press() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      arm();
      return;
    }
    caption = box->windowTitle().toStdString();
    text = box->text().toStdString();
    icon = box->icon();
    if (box->defaultButton()) defaultText = box->defaultButton()->text().toStdString();
    box->button(button)->click();
  }
};

}  // namespace

TEST(DesktopPort, BoxesShowCaptionTextAndAnswer) {
  apptest::App();
  DesktopMessagePort port;
  BoxPresser no(QMessageBox::No);
  no.arm();
  EXPECT_EQ(port.ask(DesktopMessagePort::Buttons::YesNoCancel, true, "Solvarion Query", "Save?"), 'N');
  EXPECT_EQ(no.caption, "Solvarion Query");
  EXPECT_EQ(no.text, "Save?");
  EXPECT_EQ(no.icon, QMessageBox::Question);
  // The expected label comes from a throwaway box with a Yes button, so the comparison holds
  // whatever text Qt gives that button.
  EXPECT_EQ(no.defaultText, QMessageBox(QMessageBox::Question, "", "", QMessageBox::Yes).button(QMessageBox::Yes)->text().toStdString());

  BoxPresser cancel(QMessageBox::Cancel);
  cancel.arm();
  EXPECT_EQ(port.ask(DesktopMessagePort::Buttons::YesNoCancel, false, "Solvarion Query", "Leave?"), 'C');

  BoxPresser ok(QMessageBox::Ok);
  ok.arm();
  port.show(DesktopMessagePort::Box::Warn, "Solvarion Warning", "line one\\rline two   ");
  EXPECT_EQ(ok.caption, "Solvarion Warning");
  EXPECT_EQ(ok.icon, QMessageBox::Warning);
}

TEST(DesktopPort, WorkerBoxIsShownByTheUserInterfaceThread) {
  apptest::App();
  DesktopMessagePort port;
  BoxPresser ok(QMessageBox::Ok);
  ok.arm();
  // Set only after show has returned in the worker. This thread has to keep spinning its event
  // loop until then: joining at once would block the thread that must put up the box, and neither
  // would go on.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    port.show(DesktopMessagePort::Box::Tell, "Solvarion Message", "from the worker");
    done = true;
  });
  while (!done) apptest::Spin(10);
  worker.join();
  EXPECT_EQ(ok.text, "from the worker");
  EXPECT_EQ(ok.caption, "Solvarion Message");
}

TEST(DesktopPort, FourAnswerQueryRunsTheQueryDialog) {
  apptest::App();
  DialogObject& query = DialogTable[163];
  ASSERT_TRUE(DLGLOAD(163, query));
  ASSERT_TRUE(DLGSETHANDLER(query, 163, SETUP_YNAC));
  DesktopMessagePort port;
  struct Case { int button; char answer; };
  for (const Case& c : std::vector<Case>{{10, 'A'}, {6, 'Y'}, {7, 'N'}, {2, 'C'}}) {
    std::string shown;
    // Reads the question label before clicking, while the query is still up. Each pass runs the
    // same loaded dialog again, and the button id alone decides the letter: 10 gives A, 2 gives C.
    QTimer::singleShot(20, [&] {
      shown = static_cast<QLabel*>(query.widget(1279))->text().toStdString();
      static_cast<QPushButton*>(query.widget(c.button))->click();
    });
    EXPECT_EQ(port.askAll("Replace the existing line?"), c.answer);
    EXPECT_EQ(shown, "Replace the existing line?");
  }
  DLGRELEASE(query);
}

// A box listing a thousand lines (Remove of a thousand reactions) fits the
// screen with its buttons: it shows the first lines, how many are left out
// and the closing question.
TEST(DesktopPort, ABoxOfManyLinesFitsTheScreen) {
  apptest::App();
  DesktopMessagePort port;
  std::string text = "These lines name what would go:";
  for (int i = 1; i <= 1000; ++i) text += "\rRE" + std::to_string(i) + ": A" + std::to_string(i) + " = B; A=1";
  // One unbroken line of 5000 characters tests the width as well as the line count; the question
  // comes last and must survive the shortening.
  text += "\r" + std::string(5000, 'x') + "\rRemove them too?";
  int height = 0, screen = 0, bottom = 0;
  std::string shown;
  QTimer::singleShot(20, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text().toStdString();
    height = box->sizeHint().height();
    screen = box->screen()->availableGeometry().height();
    QAbstractButton* yes = box->button(QMessageBox::Yes);
    // Lower edge of the Yes button in the box's own coordinates, taken before the click closes the
    // box.
    bottom = yes->mapTo(box, QPoint(0, yes->height())).y();
    yes->click();
  });
  EXPECT_EQ(port.ask(DesktopMessagePort::Buttons::YesNo, false, "Solvarion Query", text), 'Y');
  EXPECT_GT(height, 0);
  EXPECT_LE(height, screen);
  EXPECT_LE(bottom, screen);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // also shows that the carriage returns of the input arrive as newlines.
  EXPECT_EQ(shown.rfind("These lines name what would go:\nRE1: A1 = B; A=1\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("more lines"), std::string::npos);
  EXPECT_TRUE(shown.ends_with("\nRemove them too?")) << shown;
  EXPECT_EQ(shown.find(std::string(400, 'x')), std::string::npos);
}

// A check of the case that takes long keeps the window painting and shows a
// progress with Cancel; Cancel stops the check and nothing is taken.
// A short check shows nothing.
TEST(CheckWait, ASlowCheckShowsProgressWithCancelAndCancelTakesNothing) {
  apptest::App();
  solvarion::SetCaseCheckWaitPort(MakeCheckWaitPort());
  int ticks = 0;
  QTimer painter;
  QObject::connect(&painter, &QTimer::timeout, [&] { ++ticks; });
  painter.start(10);
  bool shownAtAll = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (apptest::CheckProgress()) shownAtAll = true;
  });
  watch.start(5);
  QElapsedTimer quick;
  quick.start();
  (void)solvarion::CheckCaseChange([] {});
  // On a loaded machine even a short check may outlast the moment after
  // which the progress shows; only a check within it must show nothing.
  if (quick.elapsed() < CheckProgressDelayMs) {
    EXPECT_FALSE(shownAtAll);
  }

  QElapsedTimer clock;
  clock.start();
  qint64 shownAfter = -1;
  int ticksWhenShown = 0;
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    QProgressDialog* progress = apptest::CheckProgress();
    if (!progress || !progress->isVisible()) return;
    // The -1 marks that no progress has been seen yet, so the time and tick count are taken once,
    // at the first sighting.
    if (shownAfter < 0) {
      shownAfter = clock.elapsed();
      ticksWhenShown = ticks;
    }
    // With 30 ticks at the first sighting, Cancel is pressed only from tick 41 on, which proves
    // that timers kept firing while the progress was up.
    if (ticks - ticksWhenShown <= 10) return;  // the window paints meanwhile
    if (auto* button = progress->findChild<QPushButton*>()) button->click();
  });
  cancel.start(10);
  const int ticksBefore = ticks;
  // The pause call sleeps until a signal comes, so the check cannot finish by itself. The
  // 10-second bound below is half the 20 seconds passed here, which tells a cancelled check from
  // one that used up that time.
  const solvarion::CaseRefusal r = solvarion::CheckCaseChange([] { ::pause(); }, std::chrono::milliseconds(20000));
  cancel.stop();
  watch.stop();
  painter.stop();
  solvarion::SetCaseCheckWaitPort(nullptr);
  EXPECT_TRUE(solvarion::CheckCancelled(r)) << r.text();
  EXPECT_GE(shownAfter, CheckProgressDelayMs - 50);
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_GT(ticks - ticksBefore, 10);  // the window's timers ran during the check
  EXPECT_EQ(apptest::CheckProgress(), nullptr);
}
