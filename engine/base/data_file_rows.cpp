// The experimental data file reader shared by the graph and the sums of
// squared deviations.
#include "engine/base/data_file_rows.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/base/channels.h"
#include "engine/base/number_text.h"

namespace solvarion {

namespace {

// The values of the second line; none when it holds no number character.
int ColumnCount(const std::string& line) {
  if (line.find_first_of("0123456789") == std::string::npos) return 0;
  return static_cast<int>(DataFields(line).size());
}

// One number (the one reader of number_text.h) within the range of a
// 32-bit real (the graph's store holds readings so).
bool ReadNumber(const std::string& token, double& value) {
  double x = 0.0;
  if (!ReadNumberText(token, x)) return false;
  // Beyond that range: no value to draw or compare.
  if (!(x >= -std::numeric_limits<float>::max() && x <= std::numeric_limits<float>::max())) return false;
  value = x;
  return true;
}

}  // namespace

bool ReadDataFileLines(Channel& ch, std::vector<std::string>& lines) {
  lines.clear();
  std::string line;
  while (ch.readLine(line)) lines.push_back(line);
  return !ch.interrupted();
}

std::vector<std::string> DataFields(const std::string& line) { return SplitNumberRow(line); }

bool ReadDataRow(const std::string& line, int ncol, std::vector<double>& values) {
  values.clear();
  const auto fields = DataFields(line);
  if (fields.size() < static_cast<std::size_t>(std::max(ncol, 0))) return false;
  for (int k = 0; k < ncol; ++k) {
    double x = 0.0;
    if (!ReadNumber(fields[static_cast<std::size_t>(k)], x)) return false;
    values.push_back(x);
  }
  return true;
}

DataFileLayout AnalyseDataFile(const std::vector<std::string>& lines) {
  DataFileLayout layout;
  layout.end = lines.size();
  if (lines.size() < 2) return layout;
  layout.columns = ColumnCount(lines[1]);
  std::vector<double> row;
  const std::string& first = lines[0];
  if (first.find_first_not_of("0123456789.dDeE+-,; \t\r") == std::string::npos &&
      ReadDataRow(first, layout.columns, row)) {
    layout.rows = 1;
  } else {
    layout.header = lines[0];
    layout.firstRow = 1;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!ReadDataRow(lines[i], layout.columns, row)) {
      layout.end = i;
      break;
    }
    ++layout.rows;
  }
  return layout;
}

bool DataEndsOnAnUnreadLine(const std::vector<std::string>& lines, const DataFileLayout& layout) {
  return layout.end < lines.size() && !BlankRow(lines[layout.end]);
}

}  // namespace solvarion
