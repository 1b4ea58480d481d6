// Desktop implementation of the engine's message and progress ports.
#include "app/window/message_port.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>


#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/shown_text.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"

namespace solvarion::ui {

std::string QueryQuestion;

namespace {

QString BoxText(const std::string& text) {
  QString t = ShownText(text);
  while (t.endsWith(' ')) t.chop(1);
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return t;
}

void HideSplash() {
  if (QWidget* s = SplashDialog().window()) s->hide();
}

}  // namespace

void RunOnUiThread(const std::function<void()>& f, bool wait) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(app, f, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void DesktopMessagePort::show(Box kind, const std::string& caption, const std::string& text) {
  RunOnUiThread([&] {
    HideSplash();
    QMessageBox box(MainWindow());
    box.setWindowTitle(ShownText(caption));
    box.setText(BoxText(text));
    box.setStandardButtons(QMessageBox::Ok);
    switch (kind) {
      case Box::Error: box.setIcon(QMessageBox::Critical); break;
      case Box::Tell: box.setIcon(QMessageBox::Information); break;
      case Box::Warn:
        box.setIcon(QMessageBox::Warning);
        box.setWindowModality(Qt::ApplicationModal);  // the system-modal warning
        break;
      case Box::Warn0: box.setIcon(QMessageBox::Warning); break;
    }
    box.exec();
  });
}

char DesktopMessagePort::ask(Buttons buttons, bool defaultYes, const std::string& caption, const std::string& text) {
  char answer = 'C';
  RunOnUiThread([&] {
    HideSplash();
    QMessageBox box(MainWindow());
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(ShownText(caption));
    box.setText(BoxText(text));
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel) set |= QMessageBox::Cancel;
    box.setStandardButtons(set);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    if (buttons == Buttons::YesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
    int r = box.exec();
    answer = r == QMessageBox::Yes ? 'Y' : r == QMessageBox::No ? 'N' : 'C';
  });
  return answer;
}

char DesktopMessagePort::askAll(const std::string& text) {
  char answer = 'C';
  RunOnUiThread([&] {
    HideSplash();
    QueryQuestion = text.substr(0, std::min<std::size_t>(100, text.size()));
    // The query dialog's handler puts the question in when it opens; its
    // buttons end it with their ids.
    int code = DLGMODAL(DialogTable[163], MainWindow());
    answer = code == 6 ? 'Y' : code == 10 ? 'A' : code == 7 ? 'N' : 'C';
  });
  return answer;
}

void DesktopMessagePort::setStatusText(int part, const std::string& text) { SetStatusPart(part, text); }

void DesktopMessagePort::waitCursor(bool on) {
  RunOnUiThread([on] {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }, false);
}

bool DesktopProgressPort::hasWindow() const { return open_.load(std::memory_order_acquire); }

void DesktopProgressPort::open() {
  open_.store(true, std::memory_order_release);
  RunOnUiThread([] {
    DialogObject& d = ProgressDialog();
    if (!d.window()) DLGMODELESS(d, 5, nullptr);
    else d.window()->show();
  });
}

void DesktopProgressPort::hideWindow() {
  RunOnUiThread([] {
    if (QWidget* w = ProgressDialog().window()) w->hide();
  });
}

void DesktopProgressPort::close() {
  open_.store(false, std::memory_order_release);
  RunOnUiThread([] {
    DLGEXIT(ProgressDialog());
  });
}

void DesktopProgressPort::putText(int control, const std::string& text) {
  RunOnUiThread([control, text] { DLGPUTTEXT(ProgressDialog(), control, text); }, false);
}

void DesktopProgressPort::putInt(int control, int value) {
  RunOnUiThread([control, value] { DLGPUTINT(ProgressDialog(), control, value); }, false);
}

void DesktopProgressPort::setEnabled(int control, bool enabled) {
  RunOnUiThread([control, enabled] { DLGPUTLOGICAL(ProgressDialog(), control, enabled, dlg_enabled); }, false);
}

void InstallDesktopPorts() {
  SetMessagePort(std::make_shared<DesktopMessagePort>());
  SetProgressPort(std::make_shared<DesktopProgressPort>());
}

}  // namespace solvarion::ui

namespace solvarion::ui {

// The query dialog's opening: the stored question goes into its static.
void SETUP_YNAC(DialogObject& dialog, int, int kind) {
  if (kind == dlg_opened) DLGPUTTEXT(dialog, 1279, QueryQuestion);
}

}  // namespace solvarion::ui
