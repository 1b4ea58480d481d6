// The experimental data file reader shared by the graph and the sums of
// squared deviations.
#include "engine/base/data_file_rows.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/input_file.h"
#include "engine/base/number_text.h"

namespace solvarion {

namespace {

// The values of LINE; none when it holds no number character.
int ColumnCount(const std::string& line) {
  if (line.find_first_of("0123456789") == std::string::npos) return 0;
  return static_cast<int>(DataFields(line).size());
}

// The column names of a heading: its pieces between ";" (or TABs, or
// blanks when it has neither). A heading of one name tells no columns: 0.
int HeadingColumns(const std::string& heading) {
  const char sep = heading.find(';') != std::string::npos ? ';' : heading.find('\t') != std::string::npos ? '\t' : ' ';
  int names = 0;
  std::size_t i = 0;
  while (i <= heading.size()) {
    const std::size_t stop = std::min(heading.find(sep, i), heading.size());
    if (heading.substr(i, stop - i).find_first_not_of(" \t\r") != std::string::npos) ++names;
    i = stop + 1;
  }
  return names >= 2 ? names : 0;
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

bool ReadDataFileLines(Channel& ch, std::vector<std::string>& lines, std::string* tooLong) {
  lines.clear();
  std::string line;
  long number = 0;
  const auto refuse = [&](std::size_t length, bool endless) {
    if (tooLong) *tooLong = TooLongLineText(number, length, endless, DataLineLimit);
    return false;
  };
  while (ch.readLine(line)) {
    ++number;
    if (ch.recordLength() > DataLineLimit) return refuse(ch.recordLength(), false);
    // A lone CR ends a line too (files saved with old Mac line ends).
    std::size_t from = 0;
    for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', from)) {
      lines.push_back(line.substr(from, cr - from));
      from = cr + 1;
    }
    if (from == 0 || from < line.size()) lines.push_back(line.substr(from));
  }
  if (ch.interrupted() && !RunStopRequested()) {
    ++number;
    return refuse(0, true);
  }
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
  if (lines.empty()) return layout;
  // The columns of the rows after the first; a file of one reading (one
  // line, or one followed by blank lines) has its first line's.
  const bool second = lines.size() >= 2 && !BlankRow(lines[1]);
  layout.columns = ColumnCount(second ? lines[1] : lines[0]);
  std::vector<double> row;
  const std::string& first = lines[0];
  const bool numbers = first.find_first_not_of("0123456789.dDeE+-,; \t\r") == std::string::npos;
  if (numbers && ColumnCount(first) == layout.columns && ReadDataRow(first, layout.columns, row)) {
    layout.rows = 1;
  } else if (numbers && layout.columns > 0 && ColumnCount(first) > layout.columns) {
    // A first row with a value more than the rows after it.
    layout.end = 0;
    return layout;
  } else {
    layout.header = lines[0];
    layout.firstRow = 1;
  }
  // Every row holds as many values as the first (and no more than the
  // heading names): a row with one more ends the data at that row.
  const int named = HeadingColumns(layout.header);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int count = ColumnCount(lines[i]);
    if (layout.columns <= 0 || count != layout.columns || (named > 0 && count > named) ||
        !ReadDataRow(lines[i], layout.columns, row)) {
      layout.end = i;
      break;
    }
    ++layout.rows;
  }
  return layout;
}

bool DataEndsOnAnUnreadLine(const std::vector<std::string>& lines, const DataFileLayout& layout) {
  // A blank line ends the readings only when nothing but blank lines
  // follows it: readings after it would be dropped without a word.
  for (std::size_t i = layout.end; i < lines.size(); ++i)
    if (!BlankRow(lines[i])) return true;
  return false;
}

}  // namespace solvarion
