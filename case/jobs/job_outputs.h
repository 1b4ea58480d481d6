// The files of a job run by name, their writes, and the outputs of an
// earlier run of the job set aside while it runs and put back when it fails.
// For the rooms of the job run in this folder (job_run.cpp, job_copy.cpp,
// job_results.cpp, job_output_guard.cpp).
#pragma once
#include <string>
#include <vector>

namespace solvarion {

// The job's own file with EXTENSION: <base><ext>.
std::string JobFile(const char* extension);

// A file of the running job not written: told at once, and kept for the
// job report.
void TellWriteFailure(const std::string& message);

// Writes LINES to PATH afresh, or appended with APPEND.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines, bool append);

// Sets aside the outputs of an earlier run of the job under hidden names;
// false (after the reason, with every file put back) when one cannot be.
bool SetAsideEarlierOutputs();

// Puts back what was set aside, in place of what this job wrote. The names
// put back are added to PUTBACK.
void PutBackEarlierOutputs(std::vector<std::string>* putBack = nullptr);

// Removes what was set aside: the job's new outputs stand.
void DropEarlierOutputs();

}  // namespace solvarion
