// The job's graphics table gathers the tables of its runs. Its time column
// is written with one count of digits for every run's rows, so that the rows
// of two runs compare as their times do (a run late in time that needs more
// digits than the runs before rewrites the column of the rows before).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace solvarion {

struct JobTableTimes {
  std::vector<double> times;  // of every row written so far, as the runs computed them
  int digits = 0;             // after the point, as the column is written now
  std::uintmax_t bytes = 0;   // the file's size after the last rows were written (0: none yet)
  std::vector<double> runEnds;  // the time of each run's last row, in run order
};

// The lines of a file of the job's own (a run's table, report or save file)
// into LINES, line ends of either kind; false when it cannot be opened.
bool ReadJobFileLines(const std::string& path, std::vector<std::string>& lines);

// Whether LINE is a row of values (not a "#" line).
bool IsTableRow(const std::string& line);

// Whether the job's table PATH is still the one the job wrote: there, and of
// the size it left it. False (the write refused, with the reason) when it
// was removed or changed meanwhile: appended to, it would pass for the whole
// job's table.
bool JobTableIntact(const JobTableTimes& table, const std::string& path);

// Appends the lines RUNLINES of a run's table to the job's table PATH. The
// run's rows carry the times TIMES (one per row). False when the file could
// not be written completely or is not intact. TIMES of another count than
// the rows (a table the run did not make from them) are appended as written.
bool AppendJobTableRows(JobTableTimes& table, const std::string& path, std::vector<std::string> runLines,
                        std::span<const double> times);

}  // namespace solvarion
