// Desktop implementation of the engine's message and progress ports.
#include "app/window/message_port.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/shown_text.h"
#include "app/services/services.h"
#include "app/window/case_read_wait.h"
#include "app/window/check_wait.h"
#include "app/window/shell.h"
#include "app/window/status_toolbar.h"

namespace solvarion::ui {

std::string QueryQuestion;

namespace {

// The lines a box may show and still fit the screen with its buttons.
int BoxLinesThatFit() {
  QWidget* parent = MainWindow();
  const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  const int height = screen ? screen->availableGeometry().height() : 600;
  const int line = std::max(1, QFontMetrics(QApplication::font("QMessageBox")).lineSpacing());
  // Room for the title bar, the margins and the buttons.
  return std::clamp((height - 200) / line, 6, 40);
}

// The box's text with line breaks as Qt takes them. A text of more lines
// than fit (a list of a thousand lines) keeps its first lines and its last
// two (the question), with the count of the lines left out between them;
// an endless line is cut too, so that the buttons stay on the screen.
QString BoxText(const std::string& text) {
  QString t = ShownText(text);
  while (t.endsWith(' ')) t.chop(1);
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  constexpr int LongestLine = 300;
  QStringList lines = t.split('\n');
  for (QString& l : lines)
    if (l.size() > LongestLine) l = l.left(LongestLine) + " ...";
  const int fit = BoxLinesThatFit();
  if (lines.size() > fit) {
    const int tail = 2, head = fit - tail - 1;
    const qsizetype left = lines.size() - head - tail;
    QStringList shown = lines.mid(0, head);
    shown << QString("... (%1 more lines) ...").arg(left);
    shown << lines.mid(lines.size() - tail);
    lines = shown;
  }
  return lines.join('\n');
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
  SetCaseCheckWaitPort(MakeCheckWaitPort());
  SetCaseReadPort(MakeCaseReadWait());
}

}  // namespace solvarion::ui

namespace solvarion::ui {

// The query dialog's opening: the stored question goes into its static.
void SETUP_YNAC(DialogObject& dialog, int, int kind) {
  if (kind == dlg_opened) DLGPUTTEXT(dialog, 1279, QueryQuestion);
}

}  // namespace solvarion::ui
