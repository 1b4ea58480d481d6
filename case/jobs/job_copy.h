// The copy a run of a job runs from: its step's case chained from the run
// before and written under the run's own name. For the job run's rooms in
// this folder (job_run.cpp).
#pragma once

namespace solvarion {

// Writes the copy of run JobRun.JobRunIndex from the case in memory and
// makes the run flags ready for its worker; false (after its message) when
// the copy cannot be written or the step's duration cannot be kept.
bool WriteCopy();

}  // namespace solvarion
