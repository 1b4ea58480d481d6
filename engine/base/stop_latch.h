// Seams for the tests of stop requests, which must ask for a stop while a
// run (a job) is at a known point whatever the machine's speed: the point
// says "Held at WHERE" on standard error and waits there until the stop is
// asked, which the run (the job) meets at its next check. Without the test's
// environment variable the points cost a look at a flag.
#pragma once

#include <string>
#include <string_view>

namespace solvarion {

// Says "Held at WHERE" on standard error and waits (at most a minute, so a
// forgotten variable cannot hang a run for good) until a stop is asked.
void HoldUntilStop(const std::string& where);

// A run's points: "step" (the integration's first step), "table" (the
// result table's first row), "read" (a case read between its two passes)
// and "job files" (a job's judgement of the files under its names). With
// SOLVARION_RUN_LATCH set to one of them, the process's first pass by that
// point holds there until a stop.
void RunLatch(std::string_view where);

}  // namespace solvarion
