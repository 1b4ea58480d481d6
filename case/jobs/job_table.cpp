#include "case/jobs/job_table.h"

#include <algorithm>

#include "engine/base/input_file.h"
#include "engine/base/table_real.h"
#include "engine/base/user_files.h"
#include "engine/reports/graphics_table.h"

namespace solvarion {

namespace {

// ROW with its time column, the first WIDTH characters, written anew.
std::string WithTime(const std::string& row, std::size_t width, double time, int digits) {
  return TableReal(time, digits + 8, digits) + (row.size() > width ? row.substr(width) : std::string());
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  InputFile in(path);
  if (!in) return false;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return true;
}

std::size_t RowCount(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), IsTableRow));
}

}  // namespace

bool IsTableRow(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line[first] != '#';
}

bool AppendJobTableRows(JobTableTimes& table, const std::string& path, std::vector<std::string> runLines,
                        std::span<const double> times, int runDigits) {
  if (table.digits < 0 || RowCount(runLines) != times.size()) {
    table.digits = -1;  // the column is no longer one: every later run's rows as written too
    return AppendLines(path, runLines);
  }
  // The digits that part the run's rows, its first row from the last row
  // before it included.
  std::vector<double> joined;
  if (!table.times.empty()) joined.push_back(table.times.back());
  joined.insert(joined.end(), times.begin(), times.end());
  const int digits = std::max(table.digits, TimeColumnDigits(joined));
  if (digits > table.digits && !table.times.empty()) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines) || RowCount(lines) != table.times.size()) return false;
    std::size_t k = 0;
    for (std::string& l : lines)
      if (IsTableRow(l)) l = WithTime(l, static_cast<std::size_t>(table.digits) + 8, table.times[k++], digits);
    if (!WriteFreshFile(path, lines)) return false;
  }
  std::size_t k = 0;
  for (std::string& l : runLines)
    if (IsTableRow(l)) l = WithTime(l, static_cast<std::size_t>(runDigits) + 8, times[k++], digits);
  table.digits = digits;
  table.times.insert(table.times.end(), times.begin(), times.end());
  return AppendLines(path, runLines);
}

}  // namespace solvarion
