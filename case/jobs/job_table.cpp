#include "case/jobs/job_table.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/base/fortran_format.h"
#include "engine/base/input_file.h"
#include "engine/base/table_real.h"
#include "engine/base/user_files.h"
#include "engine/reports/graphics_table.h"

namespace solvarion {

namespace {

// ROW with its time, its first number, written anew (a time of three
// exponent digits is a character wider than the others).
std::string WithTime(const std::string& row, double time, int digits) {
  const std::size_t start = row.find_first_not_of(' ');
  const std::size_t end = start == std::string::npos ? row.size() : std::min(row.find(' ', start), row.size());
  return TableReal(time, digits + 8, digits) + row.substr(end);
}

std::size_t RowCount(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), IsTableRow));
}

}  // namespace

bool ReadJobFileLines(const std::string& path, std::vector<std::string>& lines) {
  // A FIFO or a device at a run's file name is never waited on.
  InputFile in(path);
  if (!in) return false;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return true;
}

bool IsTableRow(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line[first] != '#';
}

bool JobTableIntact(const JobTableTimes& table, const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (!error && (table.bytes == 0 || size == table.bytes)) return true;
  return RefuseWrite("The file was removed or changed while the job ran: the rows of the runs before are lost");
}

bool AppendJobTableRows(JobTableTimes& table, const std::string& path, std::vector<std::string> runLines,
                        std::span<const double> times) {
  if (!JobTableIntact(table, path)) return false;
  const auto appended = [&] {
    if (!AppendLines(path, runLines)) return false;
    // Where the run ended, for the job's graph: its last row's time.
    if (!times.empty()) {
      table.runEnds.push_back(times.back());
    } else if (const auto last = std::find_if(runLines.rbegin(), runLines.rend(), IsTableRow); last != runLines.rend()) {
      std::istringstream row(*last);
      std::string first;
      double end = 0.0;
      if (row >> first && ReadFortranReal(first, end)) table.runEnds.push_back(end);
    }
    std::error_code error;
    table.bytes = std::filesystem::file_size(path, error);
    return !error;
  };
  if (table.digits < 0 || RowCount(runLines) != times.size()) {
    table.digits = -1;  // the column is no longer one: every later run's rows as written too
    return appended();
  }
  // The digits that part the run's rows, its first row from the last row
  // before it included.
  std::vector<double> joined;
  if (!table.times.empty()) joined.push_back(table.times.back());
  joined.insert(joined.end(), times.begin(), times.end());
  const int digits = std::max(table.digits, TimeColumnDigits(joined));
  if (digits > table.digits && !table.times.empty()) {
    std::vector<std::string> lines;
    if (!ReadJobFileLines(path, lines) || RowCount(lines) != table.times.size()) return false;
    std::size_t k = 0;
    for (std::string& l : lines)
      if (IsTableRow(l)) l = WithTime(l, table.times[k++], digits);
    if (!WriteFreshFile(path, lines)) return false;
  }
  std::size_t k = 0;
  for (std::string& l : runLines)
    if (IsTableRow(l)) l = WithTime(l, times[k++], digits);
  table.digits = digits;
  table.times.insert(table.times.end(), times.begin(), times.end());
  return appended();
}

}  // namespace solvarion
