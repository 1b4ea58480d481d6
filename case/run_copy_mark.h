// The mark of the copies of a case the program writes for a run (Analyze's
// copy of a changed case, a job's copy of a step for one of its runs): their
// first line, a comment no reader takes into the case. A file under a
// copy's name without it is the user's (notes, a case of its own) and is
// never written over; one with it is a copy the program made and may make
// again.
#pragma once
#include <string>
#include <vector>

namespace solvarion {

// The first line of the copy the job file JOB writes for its run RUN, a run
// of its step STEP.
std::string JobCopyMark(const std::string& job, int step, int run);
// The first line of the copy Analyze writes of the changed case CASEPATH.
std::string AnalyzeCopyMark(const std::string& casePath);

// Whether LINE is the first line of a copy the program wrote for a run
// (either kind).
bool IsRunCopyMark(const std::string& line);

// The first COUNT lines of the file PATH (fewer when it has fewer; none when
// it cannot be read, or is no regular file), each cut at a bound: a head
// line is short, and a file of no lines must not be read whole.
std::vector<std::string> HeadLines(const std::string& path, int count);

// Whether a write at PATH loses nothing of the user's: no file there, an
// empty one, or a link (replaced, never written through). A folder, a FIFO
// or a device is no file either: the write says why it cannot be made.
bool NothingToLose(const std::string& path);

// Whether a run may write its copy at PATH: nothing to lose there, or a
// copy the program wrote (its first line is a mark of either kind).
bool RunCopyReplaceable(const std::string& path);

}  // namespace solvarion
