// The one reader of experimental data files (columns of measured values
// saved from a spreadsheet), used by the graph that draws them and by the
// sums of squared deviations that compare a run with them: both see the
// same rows.
//
// The format: every line is split into its values by the one row splitter
// of number_text.h (";", TAB, blanks, and commas in a row that is one word;
// a comma elsewhere is a decimal comma); a lone CR ends a line as LF and
// CRLF do. The column count is the number of values of the second line.
// The first line is a data row when it holds only number characters and
// separators and reads as such a row, else it is the heading. Rows follow
// for as long as each line reads as exactly that many numbers (and, under
// a heading of several names, no more values than it names); the first line
// that does not ends the data. Only blank lines may follow the end.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace solvarion {

class Channel;

// The most characters of a line of readings, as of a case line: a longer
// one is refused, never cut into other values.
inline constexpr std::size_t DataLineLimit = 1023;

// All lines of the file open on CH (line ends and a byte-order mark
// dropped). False when the read ended early: a stop request, or a line
// longer than DataLineLimit (or without an end), which TOOLONG (when given)
// then names (TooLongLineText).
bool ReadDataFileLines(Channel& ch, std::vector<std::string>& lines, std::string* tooLong = nullptr);

// The values of LINE as written, split as every row of numbers is.
std::vector<std::string> DataFields(const std::string& line);

// The first NCOL numbers of LINE (later ones are ignored): false when the
// line holds fewer, a value before the NCOL-th is no number, or a value
// lies beyond a 32-bit real's range.
bool ReadDataRow(const std::string& line, int ncol, std::vector<double>& values);

// What a file holds: its convention, column count, header and rows.
struct DataFileLayout {
  int columns = 0;
  int rows = 0;
  std::string header;        // the first line as written; blank when it is a data row
  std::size_t firstRow = 0;  // index in LINES of the first data row
  // Index of the line that ended the data (LINES.size() at the end of file).
  std::size_t end = 0;
};

// The layout of the file whose lines are LINES. Fewer than two lines give
// no columns and no rows; a second line without number characters (a
// second heading, a blank line) gives no columns and ends the data there.
DataFileLayout AnalyseDataFile(const std::vector<std::string>& lines);

// True when the data of LAYOUT ended before the end of the file and a line
// that is not blank lies at or after the end (a text line, a bad, missing
// or extra value, readings after a blank line): only blank lines (or rows
// of empty cells) may follow the readings of a file.
bool DataEndsOnAnUnreadLine(const std::vector<std::string>& lines, const DataFileLayout& layout);

}  // namespace solvarion
