#include <gtest/gtest.h>

#include "app/services/timers.h"
#include "app_test_support.h"

using namespace solvarion::ui;

namespace {

// Runs the event loop until a timer of MS started now has ticked: a timer
// pending before it, due no later, would have ticked first.
bool WaitPastTheTimersBefore(int ms) {
  bool later = false;
  StartTimer(TimerProc::F, ms, [&] { later = true; });
  const bool ticked = apptest::SpinUntil([&] { return later; });
  KillTimer(TimerProc::F);
  return ticked;
}

}  // namespace

TEST(Timers, RestartingKillsThePendingTimerOfTheSameProcedure) {
  apptest::App();
  int runs = 0;
  bool entryClearedFirst = false;
  for (int i = 0; i < 10; ++i)
    StartTimer(TimerProc::G, 20, [&] {
      ++runs;
      entryClearedFirst = TimerIdTable[TimerProc::G] == 0;
    });
  EXPECT_TRUE(TimerPending(TimerProc::G));
  // The killed ones would have ticked before the last, started after them.
  EXPECT_TRUE(apptest::SpinUntil([] { return !TimerPending(TimerProc::G); }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(entryClearedFirst);
  EXPECT_FALSE(TimerPending(TimerProc::G));
}

TEST(Timers, ProceduresAreIndependentAndKillStopsOne) {
  apptest::App();
  int a = 0, e = 0;
  StartTimer(TimerProc::A, 10, [&] { ++a; });
  StartTimer(TimerProc::E, 10, [&] { ++e; });
  KillTimer(TimerProc::E);
  KillTimer(TimerProc::E);  // nothing pending: no effect
  EXPECT_TRUE(WaitPastTheTimersBefore(10));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(e, 0);
}

TEST(Timers, RepeatingWatchRunsUntilItKillsItself) {
  apptest::App();
  int ticks = 0;
  StartTimer(TimerProc::U, 10, [&] {
    if (++ticks == 3) KillTimer(TimerProc::U);
  }, true);
  // A loaded machine delivers ticks late: wait for the third, then for a
  // timer started after it, which a fourth tick would come before.
  EXPECT_TRUE(apptest::SpinUntil([&] { return ticks >= 3; }));
  EXPECT_TRUE(WaitPastTheTimersBefore(10));
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(TimerPending(TimerProc::U));
}

TEST(Timers, ShutDownEndsEveryPendingTimer) {
  apptest::App();
  int runs = 0;
  StartTimer(TimerProc::G, 10, [&] { ++runs; });
  StartTimer(TimerProc::U, 10, [&] { ++runs; }, true);
  ShutDown();
  EXPECT_FALSE(TimerPending(TimerProc::G));
  EXPECT_FALSE(TimerPending(TimerProc::U));
  EXPECT_TRUE(WaitPastTheTimersBefore(10));
  EXPECT_EQ(runs, 0);
}
