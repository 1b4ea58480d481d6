#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <thread>

#include "app/services/services.h"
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
  void arm() {
    QTimer::singleShot(20, [this] { press(); });
  }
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
    QTimer::singleShot(20, [&] {
      shown = static_cast<QLabel*>(query.widget(1279))->text().toStdString();
      static_cast<QPushButton*>(query.widget(c.button))->click();
    });
    EXPECT_EQ(port.askAll("Replace the existing line?"), c.answer);
    EXPECT_EQ(shown, "Replace the existing line?");
  }
  DLGRELEASE(query);
}
