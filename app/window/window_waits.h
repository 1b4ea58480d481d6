// The waits of the window's thread for work done elsewhere (a case read on a
// thread of its own, a check in a copy of the program). Such a wait serves
// the window's events, so a command may arrive inside it; a command that ends
// or resets the program must never wait there for the work, whose end comes
// only after the wait returns. It stops the work instead and is done again
// once every wait is over.
#pragma once
#include <functional>
#include <string>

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

}  // namespace solvarion::ui
