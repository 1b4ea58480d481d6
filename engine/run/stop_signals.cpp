// The signals of the process. The handler does only what is safe in a
// signal handler: atomic stores, write, unlink, ftruncate, sigaction, raise.
#include "engine/run/stop_signals.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/base/channels.h"
#include "engine/base/output_lock.h"
#include "engine/run/run_protocol.h"

namespace solvarion {

namespace {

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU};

static_assert(std::atomic<int>::is_always_lock_free, "the handler counts signals");
std::atomic<int> SignalsTaken{0};
std::atomic<bool> TimeLimitTold{false};

void Say(const char* text, std::size_t size) { [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, size); }

extern "C" void OnStopSignal(int signal) {
  if (signal == SIGXCPU) {
    // Sent again every second past the soft limit: a stop, never the
    // second signal that ends the program (the hard limit does that).
    RequestStop();
    if (!TimeLimitTold.exchange(true)) {
      constexpr char said[] = "Processor time limit reached: the run stops\n";
      Say(said, sizeof said - 1);
    }
    return;
  }
  if (SignalsTaken.fetch_add(1) == 0) {
    RequestStop();
    return;
  }
  // The second: the half-written files and the locks go, then the signal
  // ends the program as it would without a handler (the parent sees which).
  constexpr char said[] = "Ended at once by a second signal\n";
  Say(said, sizeof said - 1);
  // Which files kept their old contents and which were already replaced.
  AbandonReplacements(STDERR_FILENO);
  AbandonOutputLocks();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

}  // namespace

void IgnoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : {SIGPIPE, SIGXFSZ}) sigaction(signal, &ignore, nullptr);
}

void KeepRoomBeforeTheHardTimeLimit() {
  // "ulimit -t" in a shell sets the soft and the hard limit alike: the
  // kernel then kills (SIGKILL) where SIGXCPU would have stopped the run.
  // A second of processor time below the hard limit is left for the stop.
  rlimit limit{};
  if (::getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur != limit.rlim_max)
    return;
  if (limit.rlim_max > 1) {
    limit.rlim_cur = limit.rlim_max - 1;
    ::setrlimit(RLIMIT_CPU, &limit);
    return;
  }
  // A hard limit of one second leaves no whole second: a timer on the
  // process's processor time sends the stop signal half way (the kernel
  // kills at the full second).
  static timer_t timer;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGXCPU;
  if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0) return;
  itimerspec at{};
  at.it_value.tv_sec = static_cast<time_t>(limit.rlim_max) / 2;
  at.it_value.tv_nsec = limit.rlim_max % 2 != 0 ? 500'000'000 : 0;
  ::timer_settime(timer, TIMER_ABSTIME, &at, nullptr);
}

void InstallStopSignals() {
  IgnoreWriteSignals();
  KeepRoomBeforeTheHardTimeLimit();
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // While one of them is handled the others wait: the count stays exact.
  for (int signal : StopSignals) sigaddset(&action.sa_mask, signal);
  // A hangup the program was started to ignore (nohup) stays ignored. An
  // interrupt stays a stop even where a shell ignores it for a background
  // job: scripts stop such a run with kill -INT.
  for (int signal : StopSignals) {
    struct sigaction before {};
    if (signal == SIGHUP && sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  // A parent may start the program with them blocked, so that a stop it
  // sends early is not lost: from here on the handler takes it.
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : StopSignals) sigaddset(&stops, signal);
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

}  // namespace solvarion
