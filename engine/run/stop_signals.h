// The process's environment in one place, for a program without a window
// (the headless runner) and, for the write signals, the desktop program:
//   INT, TERM, HUP  the first asks the run to stop the way the Stop button
//                   does, so its report gets its error block; a second ends
//                   the program at once, leaving no temporary file or lock
//                   beside the results and every finished result file as it
//                   was;
//   XCPU            the processor time limit (ulimit -t): the run stops the
//                   same way; the kernel's later reminders change nothing;
//                   a soft limit equal to the hard one is lowered by a
//                   second, so the stop comes before the kernel's kill;
//   PIPE, XFSZ      ignored: a closed pipe or a file size limit makes the
//                   write fail (EPIPE, EFBIG), which the writers take like a
//                   full disk; output to a closed pipe fails quietly.
#pragma once

namespace solvarion {

// Ignores SIGPIPE and SIGXFSZ: a write they would end the program at
// becomes a failed write.
void IgnoreWriteSignals();

// Lowers a soft processor time limit that equals the hard one by a second
// (to no less than one), so that SIGXCPU comes before the kernel's SIGKILL.
void KeepRoomBeforeTheHardTimeLimit();

// IgnoreWriteSignals, KeepRoomBeforeTheHardTimeLimit, and installs the handler for SIGINT, SIGTERM, SIGHUP
// and SIGXCPU and unblocks them (a parent that blocked them before the
// start loses no early stop).
void InstallStopSignals();

}  // namespace solvarion
