// The progress dialog between the runs of a job.
#pragma once

namespace solvarion {

// A job's next run begins: its bar starts empty, not full from the run
// before. With FIRST (the job's first run) the time left is measured from
// here on: the reading and checking of the job's steps before it is no part
// of the pace of its runs.
void P_JOB_RUN(bool first);

}  // namespace solvarion
