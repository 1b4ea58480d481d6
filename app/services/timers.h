// One-shot timers of the user-interface thread. Starting a timer kills the
// pending timer of the same procedure, so a burst of requests gives one call
// after the last one; the procedure's entry is cleared before it works.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace solvarion::ui {

// One entry per timer procedure.
enum class TimerProc : int {
  S, I, J, F, G, A, O, E, P, R, T, X, C, U,  // the shell's procedures
  Resize,                                    // layout (RESIZE_TIMER)
  ThreadPoll, JobPoll,                       // run poll timers
  Count
};

// Id of the pending timer of each procedure, 0 when none.
struct TimerIdTableRecord {
  int ids[static_cast<int>(TimerProc::Count)] = {};
  int& operator[](TimerProc p) { return ids[static_cast<int>(p)]; }
};
extern TimerIdTableRecord TimerIdTable;

// Starts (restarts) the one-shot timer of PROC after MS milliseconds; WORK
// runs once on its tick, with the entry already cleared. The watch timer U
// repeats until it kills itself.
void StartTimer(TimerProc proc, int ms, std::function<void()> work, bool repeating = false);
// Kills the pending timer of PROC (no effect when none) and clears its entry.
void KillTimer(TimerProc proc);
bool TimerPending(TimerProc proc);
// Ticks the pending one-shot timer of PROC now, as its own tick would (no
// effect when none; held, it ticks again a moment later).
void TickNow(TimerProc proc);
// Kills every pending timer: when the program ends, no procedure may run on
// the pages that are gone.
void KillAllTimers();
// While one lives, no procedure works (a case is being read on another
// thread): a one-shot tick comes again a moment later, a repeating one is
// left out.
class TimersHeld {
 public:
  TimersHeld();
  ~TimersHeld();
  TimersHeld(const TimersHeld&) = delete;
  TimersHeld& operator=(const TimersHeld&) = delete;
};

// Lines to highlight again after a redraw (1-based, 0 none).
struct ListSelectionsRecord {
  int Concentration = 0;
  int SymbolicConstant = 0;
  int ReactionOrExchange = 0;
  // The reaction selected on the Reaction System page, as a position among
  // the non-blank lines of ReactionList: marked in the formula view.
  int ReactionDrawing = 0;
};
extern ListSelectionsRecord ListSelections;
// Expression texts of the formula areas.
struct FormulaTextsRecord {
  std::string Exchange, Refreshable, PlotExpression;
};
extern FormulaTextsRecord FormulaTexts;
// The file the Text Output page showed when the watch began, its last-write
// time then, and the file shown now.
extern std::string WatchedFileName;
extern std::filesystem::file_time_type WatchedFileTime;
extern std::string ShownFileName;
// The program has written PATH itself: when it is the watched file, its new
// time is taken as seen, so the watch does not take the program's own save
// for a change made outside.
void WatchedFileWritten(const std::string& path);
extern bool TipShown;

// Starts a procedure of the shell by its name and period.
void StartTimerProc(TimerProc proc, int ms);

// The timer procedures' work. Owners outside this area fill the ones whose
// drawing routines they own (see services.h).
void TIMERPROCF();
void TIMERPROCG();
void TIMERPROCA();
void TIMERPROCO();
void TIMERPROCE();
void TIMERPROCP();
void TIMERPROCR();
void TIMERPROCT();
void TIMERPROCX();
void TIMERPROCC();
void TIMERPROCU();
// The watch's end when the shown case file changed on disk: asks, passes the
// gate, reads the file again and takes it in (app/window/timer_procs.cpp).
void ReadCaseChangedOutside();

}  // namespace solvarion::ui
