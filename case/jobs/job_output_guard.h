// The guard of a job run's output names: before a job writes a file, a
// name it would write must not be a file the job reads, a step case's own
// result, a case beside the job or a file the job did not write. Called by
// BeginJobRun (job_run.cpp) alone.
#pragma once
#include <string>

namespace solvarion {

// The file the job JOBNAME reads that one of its outputs would replace;
// blank when there is none.
std::string InputUnderAnOutput(const std::string& jobName);

// The message naming an output of the job JOB that is a step case's own
// result or a case's beside the job; blank when there is none.
std::string OutputOfAStepCase(const std::string& job);

// The first file under a name the job writes that the job did not write;
// blank when there is none.
std::string ForeignOutput();

}  // namespace solvarion
