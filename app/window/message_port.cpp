// Desktop implementation of the engine's message and progress ports.
#include "app/window/message_port.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

namespace {
QuestionWhile* OpenQuestionWhile = nullptr;
}  // namespace

QuestionWhile::QuestionWhile(std::function<bool()> holds) : holds_(std::move(holds)), outer_(OpenQuestionWhile) {
  OpenQuestionWhile = this;
}

QuestionWhile::~QuestionWhile() { OpenQuestionWhile = outer_; }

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
    // A question about a state that may end meanwhile closes once it has
    // ended, looked at as often as the run's own poll looks at its worker;
    // the question asked next (a save question) is not this one.
    QuestionWhile* watched = std::exchange(OpenQuestionWhile, nullptr);
    QTimer watch;
    if (watched) {
      QObject::connect(&watch, &QTimer::timeout, &box, [&] {
        // An answer given already stands.
        if (!box.isVisible() || watched->holds_()) return;
        watched->ended_ = true;
        watch.stop();
        box.done(QMessageBox::NoButton);
      });
      watch.start(50);
    }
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

// The worker's puts are kept and shown together by one posted call, at most
// every ShowPeriodMs: a run of many short steps puts its percent hundreds of
// times a second, and each put shown on its own repaints the bar at once
// (the window thread would spend the run painting). The latest value of
// each control is shown, the controls in the order first put.
struct DesktopProgressPort::Puts : std::enable_shared_from_this<Puts> {
  static constexpr int ShowPeriodMs = 40;
  enum class Kind { Text, Int, Enabled };
  struct Put {
    int control;
    Kind kind;
    std::string text;
    int value;
  };
  std::mutex mutex;
  std::vector<Put> kept;
  bool posted = false;                   // a showing is on its way
  std::chrono::steady_clock::time_point shown{};  // the last showing (window thread)

  void keep(Put put) {
    {
      std::lock_guard lock(mutex);
      const auto same = std::find_if(kept.begin(), kept.end(),
                                     [&](const Put& p) { return p.control == put.control && p.kind == put.kind; });
      if (same != kept.end()) *same = std::move(put);
      else kept.push_back(std::move(put));
      if (posted) return;
      posted = true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Posted from the worker: on the window thread, wait out the period
    // since the last showing.
    QMetaObject::invokeMethod(app, [self = shared_from_this()] {
      const auto since = std::chrono::steady_clock::now() - self->shown;
      const int wait = std::max<int>(
          0, ShowPeriodMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
      QTimer::singleShot(wait, QCoreApplication::instance(), [self] { self->showKept(); });
    }, Qt::QueuedConnection);
  }
  // On the window thread: everything kept, shown now.
  void showKept() {
    std::vector<Put> now;
    {
      std::lock_guard lock(mutex);
      now.swap(kept);
      posted = false;
    }
    shown = std::chrono::steady_clock::now();
    for (const Put& put : now) show(put);
  }
  static void show(const Put& put) {
    switch (put.kind) {
      case Kind::Text: DLGPUTTEXT(ProgressDialog(), put.control, put.text); break;
      case Kind::Int: DLGPUTINT(ProgressDialog(), put.control, put.value); break;
      case Kind::Enabled: DLGPUTLOGICAL(ProgressDialog(), put.control, put.value != 0, dlg_enabled); break;
    }
  }
  // A put on the window thread is shown at once, after what the worker
  // put before it.
  void put(Put p) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
      keep(std::move(p));
      return;
    }
    showKept();
    show(p);
  }
};

DesktopProgressPort::DesktopProgressPort() : puts_(std::make_shared<Puts>()) {}

bool DesktopProgressPort::hasWindow() const { return open_.load(std::memory_order_acquire); }

// Opening, hiding and closing wait for the window thread, which shows what
// the worker put before them first.
void DesktopProgressPort::open() {
  open_.store(true, std::memory_order_release);
  RunOnUiThread([puts = puts_] {
    puts->showKept();
    DialogObject& d = ProgressDialog();
    if (!d.window()) DLGMODELESS(d, 5, nullptr);
    else d.window()->show();
  });
}

void DesktopProgressPort::hideWindow() {
  RunOnUiThread([puts = puts_] {
    puts->showKept();
    if (QWidget* w = ProgressDialog().window()) w->hide();
  });
}

void DesktopProgressPort::close() {
  open_.store(false, std::memory_order_release);
  RunOnUiThread([puts = puts_] {
    puts->showKept();
    DLGEXIT(ProgressDialog());
  });
}

void DesktopProgressPort::putText(int control, const std::string& text) {
  puts_->put({control, Puts::Kind::Text, text, 0});
}

void DesktopProgressPort::putInt(int control, int value) { puts_->put({control, Puts::Kind::Int, {}, value}); }

void DesktopProgressPort::setEnabled(int control, bool enabled) {
  puts_->put({control, Puts::Kind::Enabled, {}, enabled ? 1 : 0});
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
