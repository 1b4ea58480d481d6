#include "app/window/window_waits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

#include "app/dialogs/click_gate.h"
#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/dialog_table.h"
#include "app/window/status_toolbar.h"
#include "engine/base/messages.h"

namespace solvarion::ui {

namespace {

struct Wait {
  std::string what;
  std::function<void()> stop;
};

// The waits in progress, innermost last (window thread only).
std::vector<Wait>& Waits() {
  static std::vector<Wait> waits;
  return waits;
}

// Commands to be done again once no wait is in progress.
std::vector<std::pair<int, std::function<void()>>>& Again() {
  static std::vector<std::pair<int, std::function<void()>>> again;
  return again;
}

void DoAgain();

// A command was refused with a word during the waits.
bool& Told() {
  static bool told = false;
  return told;
}

// While the window waits, a click reaches only the progress dialog (its
// Stop) and the commands that end or reset the program, which stop the work
// first; any other is refused with a word (the accessibility interface
// presses items past the modal progress).
bool WaitingClickGate(DialogObject& dialog, int id) {
  if (Waits().empty()) return true;
  if (&dialog == &ProgressDialog()) {
    // Escape and the close box of the progress (it has no button 2) act as
    // its Stop at once: they must not end its window and leave the work on.
    if (id != 2) return true;
    if (Waits().back().stop) Waits().back().stop();
    return false;
  }
  if (&dialog == &MainDialog() && (id == 2 || id == 30001 || id == 30027)) return true;
  SETSTATUSTEXT(3, "Please wait: " + Waits().back().what);
  KeepStatusWord(3);
  Told() = true;
  return false;
}

// Posted to the event loop: the waits' own loops are gone by the time it
// is served, unless a new wait began meanwhile (it then comes after that one).
void PostAgain() {
  if (QCoreApplication* app = QCoreApplication::instance()) QTimer::singleShot(0, app, DoAgain);
}

void DoAgain() {
  if (!Waits().empty()) return;  // the end of the new wait posts it again
  // A box the work's own command opened after the stop (the word that its
  // change is not taken) is answered first: the command is not done inside
  // its loop, which returns into that command.
  if (QApplication::activeModalWidget()) {
    QTimer::singleShot(50, QCoreApplication::instance(), DoAgain);
    return;
  }
  std::vector<std::pair<int, std::function<void()>>> again;
  again.swap(Again());
  SetModalGate(nullptr);
  for (const auto& [command, f] : again) f();
}

// The user's input to any window but the progress is dropped.
class InputFilter final : public QObject {
 public:
  explicit InputFilter(QWidget* progress) : progress_(progress) { QCoreApplication::instance()->installEventFilter(this); }
  ~InputFilter() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }
  InputFilter(const InputFilter&) = delete;
  InputFilter& operator=(const InputFilter&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!UserInput(e->type()) || !progress_) return false;
    // A question asked meanwhile (whether to stop the work) is answered
    // through its own modal loop, which keeps the other windows' input.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != progress_->window()) return false;
    if (auto* w = qobject_cast<QWidget*>(watched)) return w->window() != progress_;
    if (auto* window = qobject_cast<QWindow*>(watched)) return window != progress_->windowHandle();
    // A shortcut (the progress's Escape) or a shortcut's action: its owner's
    // window decides.
    for (QObject* owner = watched->parent(); owner; owner = owner->parent())
      if (auto* w = qobject_cast<QWidget*>(owner)) return w->window() != progress_;
    return true;
  }

 private:
  static bool UserInput(QEvent::Type t) {
    switch (t) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }
  QPointer<QWidget> progress_;
};

}  // namespace

WindowWait::WindowWait(std::string what, std::function<void()> stop) {
  if (Waits().empty()) SetClickGate(WaitingClickGate);
  Waits().push_back({std::move(what), std::move(stop)});
}

WindowWait::~WindowWait() {
  Waits().pop_back();
  if (!Waits().empty()) return;
  // The word given to a command refused meanwhile is over with the wait.
  if (std::exchange(Told(), false)) SETSTATUSTEXT(3, "");
  SetClickGate(nullptr);
  if (!Again().empty()) PostAgain();
}

bool WindowWaiting() { return !Waits().empty(); }

std::string WindowWaitWhat() { return Waits().empty() ? std::string() : Waits().back().what; }

bool StopWaitsAndThen(int command, std::function<void()> again) {
  if (Waits().empty()) return false;
  // Stopped innermost first: an outer wait's work goes on only once the
  // inner one's is over.
  for (auto w = Waits().rbegin(); w != Waits().rend(); ++w)
    if (w->stop) w->stop();
  // Exit pressed twice meanwhile leaves once.
  for (const auto& [given, f] : Again())
    if (given == command) return true;
  Again().emplace_back(command, std::move(again));
  // The command that stopped the work comes next: the work's own command
  // (an item dialog given again after its refused change) opens nothing
  // meanwhile, or the command would wait inside it.
  SetModalGate([] { return Again().empty(); });
  return true;
}

InputToProgressAlone::InputToProgressAlone(QWidget* progress) : filter_(std::make_unique<InputFilter>(progress)) {}

InputToProgressAlone::~InputToProgressAlone() = default;

}  // namespace solvarion::ui
