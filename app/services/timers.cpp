// One-shot timers of the user-interface thread (QTimer based).
#include "app/services/timers.h"

#include <QTimer>

#include <map>
#include <memory>

namespace solvarion::ui {

// Keeps at most one pending QTimer per timer procedure. StartTimer kills the procedure's old
// timer, gives the new one a fresh id and records that id both here and in Timers(). A tick works
// only while the two agree, so a timer that was replaced or killed does no work. While a
// TimersHeld lives, ticks do no work either.
TimerIdTableRecord TimerIdTable;

namespace {

struct Pending {
  std::unique_ptr<QTimer> timer;
  std::function<void()> work;
};

std::map<int, Pending>& Timers() {  // by timer id
  static std::map<int, Pending> timers;
  return timers;
}

int NextId() {
  static int next = 0;
  return ++next;
}

// How many TimersHeld live (window thread only).
int HeldCount = 0;
constexpr int HeldRetryMs = 20;

void Tick(TimerProc proc, int id, bool repeating) {
  int& entry = TimerIdTable[proc];
  auto it = Timers().find(id);
  if (it == Timers().end()) return;
  // A held one-shot keeps its id and entry, so it still counts as pending and KillTimer can still
  // end it.
  if (HeldCount > 0 && entry == id) {
    if (!repeating) it->second.timer->start(HeldRetryMs);
    return;
  }
  if (entry != id) {
    // A stale tick: the entry names another timer or none.
    if (!repeating) Timers().erase(it);
    return;
  }
  // Copied because the work may start or kill this same procedure's timer, which would destroy the
  // stored function while it runs.
  std::function<void()> work = it->second.work;
  if (!repeating) {
    // The procedure kills its timer and clears its entry before it works.
    entry = 0;
    it->second.timer->stop();
    // This runs inside the timer's own timeout signal, so the object must outlive the call; the
    // event loop deletes it afterwards.
    it->second.timer.release()->deleteLater();
    Timers().erase(it);
  }
  if (work) work();
}

}  // namespace

TimersHeld::TimersHeld() { ++HeldCount; }
TimersHeld::~TimersHeld() { --HeldCount; }

void KillTimer(TimerProc proc) {
  int& entry = TimerIdTable[proc];
  if (entry != 0) {
    auto it = Timers().find(entry);
    if (it != Timers().end()) {
      it->second.timer->stop();
      it->second.timer.release()->deleteLater();
      Timers().erase(it);
    }
  }
  entry = 0;
}

bool TimerPending(TimerProc proc) { return TimerIdTable[proc] != 0; }

void TickNow(TimerProc proc) {
  if (const int id = TimerIdTable[proc]; id != 0) Tick(proc, id, false);
}

void KillAllTimers() {
  for (int p = 0; p < static_cast<int>(TimerProc::Count); ++p) KillTimer(static_cast<TimerProc>(p));
}

void StartTimer(TimerProc proc, int ms, std::function<void()> work, bool repeating) {
  KillTimer(proc);
  const int id = NextId();
  Pending p;
  p.timer = std::make_unique<QTimer>();
  p.timer->setSingleShot(!repeating);
  p.timer->setInterval(ms);
  p.work = std::move(work);
  QObject::connect(p.timer.get(), &QTimer::timeout, [proc, id, repeating] { Tick(proc, id, repeating); });
  p.timer->start();
  Timers()[id] = std::move(p);
  TimerIdTable[proc] = id;
}

}  // namespace solvarion::ui
