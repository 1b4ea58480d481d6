// The waits of the window's thread for work done elsewhere (a case read on a
// thread of its own, a check in a copy of the program). Such a wait serves
// the window's events, so a command may arrive inside it; a command that ends
// or resets the program must never wait there for the work, whose end comes
// only after the wait returns. It stops the work instead and is done again
// once every wait is over.
#pragma once
#include <functional>
#include <memory>
#include <string>

class QObject;
class QWidget;

namespace solvarion::ui {

// One wait, from its making to its end. STOP asks the work to end soon (it
// may do nothing: the work is then waited for); WHAT names the work for the
// user ("a case is being loaded").
class WindowWait {
 public:
  WindowWait(std::string what, std::function<void()> stop);
  ~WindowWait();
  WindowWait(const WindowWait&) = delete;
  WindowWait& operator=(const WindowWait&) = delete;
};

// Whether a wait is in progress on the window's thread.
bool WindowWaiting();
// What the innermost wait waits for ("" when none).
std::string WindowWaitWhat();

// Asks every wait in progress to stop its work and does AGAIN once the
// last of them is over, from the window's own event loop (never inside a
// wait); COMMAND names it: the same command given twice meanwhile is done
// once. Without a wait, AGAIN is not called and false is returned.
bool StopWaitsAndThen(int command, std::function<void()> again);

// While it lasts, the user's input (mouse, keys, shortcuts, drops) goes to
// the window PROGRESS alone, as to a modal dialog; but no modal dialog
// blocks the main window, whose close box the window manager would then
// drop unseen: that close (and the session's end) acts as Exit during a
// wait. A PROGRESS gone lets the input go everywhere again.
class InputToProgressAlone {
 public:
  explicit InputToProgressAlone(QWidget* progress);
  ~InputToProgressAlone();
  InputToProgressAlone(const InputToProgressAlone&) = delete;
  InputToProgressAlone& operator=(const InputToProgressAlone&) = delete;

 private:
  std::unique_ptr<QObject> filter_;
};

}  // namespace solvarion::ui
