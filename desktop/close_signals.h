// SIGTERM, SIGHUP and SIGINT to the window (a kill, the terminal closed,
// Ctrl+C in it, a session that ends this way) act as the main window's close
// box: a changed case or job is offered for saving. A run, a job or a job's
// start is stopped first, as Stop stops it (a signal is no user to ask), and
// a load or a load's check as Exit stops it. A second such signal while the
// first is being handled ends the program at once, with the status 128 + the signal's
// number, as the runner's second stop signal does.
#pragma once

namespace solvarion::ui {

// While it lives, the three signals are taken this way: the handler only
// writes a byte into a pipe that the window's event loop reads.
class CloseSignals {
 public:
  CloseSignals();
  ~CloseSignals();
  CloseSignals(const CloseSignals&) = delete;
  CloseSignals& operator=(const CloseSignals&) = delete;
};

}  // namespace solvarion::ui
