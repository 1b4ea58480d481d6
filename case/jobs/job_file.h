// The job file (".slj"): the writer SAVEJOB and the reader LOADJOB, which
// loads every step's case as it meets it, checks its species against step 1
// and takes the step's duration from its case.
#pragma once
#include <string>
#include <vector>

namespace solvarion {

// A job file by its extension (".slj"), letter case aside: what the runner
// runs as a job rather than as a case.
bool IsJobFile(const std::string& path);

// Writes the job in memory to JOBNAME through a temporary file in the same
// folder; the old file is replaced only by a completely written one. False
// (after the warning "Error saving job file ") when it could not be written.
bool SAVEJOB(const std::string& jobName);
// The lines SAVEJOB writes for JOBNAME.
std::vector<std::string> JobFileLines(const std::string& jobName);

// Reads the job file JOBNAME into the job in memory. True exactly when the
// read reached "$End Job" without an error; otherwise the job in memory is
// the one before (a job read in part is never run nor saved, see Load job)
// and the warning names the line the read stopped at. REPORT: warn about the file and
// offer a replacement for a missing case file (JobWindow().chooseCaseFile).
// Afterwards the document holds the last step's case read.
// AHEAD, when given, is told each step case before it is read.
class StepChecksAhead;
bool LOADJOB(const std::string& jobName, bool report, StepChecksAhead* ahead = nullptr);
// After LOADJOB: the read ended because the user stopped a step's case read
// (nothing was told; the job before stays).
bool JobReadWasStopped();

// After LOADJOB: a notice for every step whose DURATION in the file JOBNAME
// differs from its case's TEND - TSTART, which is what the step runs for.
std::vector<std::string> StepDurationNotices(const std::string& jobName);

// A plot command as the job file holds it: every blank before the comment
// mark removed, the blanks directly in front of the mark shrunk to one.
std::string JobPlotCommand(const std::string& command);

}  // namespace solvarion
