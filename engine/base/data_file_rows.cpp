// The experimental data file reader shared by the graph and the sums of
// squared deviations.
#include "engine/base/data_file_rows.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/base/channels.h"
#include "engine/base/fortran_format.h"

namespace solvarion {

namespace {

constexpr std::string_view NumberCharacters = "0123456789.dDeE+-";

// Maximal runs of number characters (with "," in a semicolon file).
int ColumnCount(const std::string& line, bool semicolon) {
  int n = 0;
  bool inRun = false;
  for (char c : line) {
    const bool number = NumberCharacters.find(c) != std::string_view::npos || (semicolon && c == ',');
    if (number && !inRun) ++n;
    inRun = number;
  }
  return n;
}

// One number: sign, digits with an optional point, exponent with e, E, d or
// D, within the range of a 32-bit real (the graph's store holds readings so).
bool ReadNumber(const std::string& token, double& value) {
  if (token.find_first_not_of(NumberCharacters) != std::string::npos) return false;
  if (token.find_first_of("0123456789") == std::string::npos) return false;
  double x = 0.0;
  if (!ReadFortranReal(token, x)) return false;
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

bool SemicolonFile(const std::vector<std::string>& lines) {
  return lines.size() >= 2 && lines[1].find(';') != std::string::npos;
}

std::string DataWorkingCopy(std::string line, bool semicolon) {
  for (char& c : line) {
    if (c == '\t') c = ' ';
    else if (semicolon && c == ';') c = ' ';
    else if (c == ',') c = semicolon ? '.' : ' ';
  }
  return line;
}

std::vector<std::string> DataTokens(const std::string& working) {
  std::vector<std::string> t;
  std::size_t i = 0;
  while (i < working.size()) {
    while (i < working.size() && working[i] == ' ') ++i;
    const std::size_t from = i;
    while (i < working.size() && working[i] != ' ') ++i;
    if (i > from) t.push_back(working.substr(from, i - from));
  }
  return t;
}

bool ReadDataRow(const std::string& working, int ncol, std::vector<double>& values) {
  values.clear();
  const auto tokens = DataTokens(working);
  if (tokens.size() < static_cast<std::size_t>(std::max(ncol, 0))) return false;
  for (int k = 0; k < ncol; ++k) {
    double x = 0.0;
    if (!ReadNumber(tokens[static_cast<std::size_t>(k)], x)) return false;
    values.push_back(x);
  }
  return true;
}

DataFileLayout AnalyseDataFile(const std::vector<std::string>& lines) {
  DataFileLayout layout;
  layout.end = lines.size();
  if (lines.size() < 2) return layout;
  layout.semicolon = SemicolonFile(lines);
  layout.columns = ColumnCount(lines[1], layout.semicolon);
  std::vector<double> row;
  const std::string first = DataWorkingCopy(lines[0], layout.semicolon);
  if (first.find_first_not_of("0123456789.dDeE+- ") == std::string::npos && ReadDataRow(first, layout.columns, row)) {
    layout.rows = 1;
  } else {
    layout.header = lines[0];
    layout.firstRow = 1;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!ReadDataRow(DataWorkingCopy(lines[i], layout.semicolon), layout.columns, row)) {
      layout.end = i;
      break;
    }
    ++layout.rows;
  }
  return layout;
}

bool DataEndsOnAReading(const std::vector<std::string>& lines, const DataFileLayout& layout) {
  return layout.end < lines.size() && lines[layout.end].find_first_of("0123456789") != std::string::npos;
}

}  // namespace solvarion
