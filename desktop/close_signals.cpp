#include "desktop/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <memory>

#include "app/commands/dispatcher.h"

namespace solvarion::ui {

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's ends (read, write): the handler writes, the event loop reads.
int pipeEnds[2] = {-1, -1};
// The signal being handled (0: none); a second one meanwhile ends the
// program at once.
std::atomic<int> handling{0};
static_assert(std::atomic<int>::is_always_lock_free);

std::unique_ptr<QSocketNotifier>& Notifier() {
  static std::unique_ptr<QSocketNotifier> notifier;
  return notifier;
}

extern "C" void OnCloseSignal(int signal) {
  int none = 0;
  if (!handling.compare_exchange_strong(none, signal)) ::_exit(128 + signal);
  const int saved = errno;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

// In the event loop: the close box is given for the signal; once the user
// kept the program the next signal is a first one again. Until then (a run
// being stopped, a wait of the window being ended, the save question open)
// and once the program ends, a second signal ends it at once: nothing
// still to do on the way out (an editor's dialog being left, the windows
// being released) can hold it.
void CloseAsTheCloseBox() {
  char bytes[16];
  while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
  }
  CloseForStopSignal([](bool ending) {
    if (!ending) handling = 0;
  });
}

}  // namespace

CloseSignals::CloseSignals() {
  if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  Notifier() = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
  QObject::connect(Notifier().get(), &QSocketNotifier::activated, Notifier().get(), CloseAsTheCloseBox);
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t taken;
  sigemptyset(&taken);
  for (int s : Signals) {
    ::sigaction(s, &action, nullptr);
    sigaddset(&taken, s);
  }
  // A parent that blocked them before the start loses no close.
  ::pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
}

CloseSignals::~CloseSignals() {
  if (pipeEnds[0] < 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : Signals) ::sigaction(s, &action, nullptr);
  Notifier().reset();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
  handling = 0;
}

}  // namespace solvarion::ui
