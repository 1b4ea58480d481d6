// What a job run keeps of each run: its column of the result table, its
// rows and sums in the job's graphics table and its lines in the job report.
// For the job run's rooms in this folder (job_run.cpp).
#pragma once

namespace solvarion {

// Records run N's end time and end values in the result table; false when
// it has more species than step 1.
bool Record(int n);

// Appends run N's graphics table to the job's; false when the table could
// not be written completely.
bool AppendRunTable(int n);

// The sums of every run, after the job's rows.
bool AppendJobSums();

// The job report's line on run N (step STEP of cycle CYCLE) that has ended.
bool ReportRun(int n, int step, int cycle, bool completed);

}  // namespace solvarion
