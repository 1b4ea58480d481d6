// The one reader of experimental data files (columns of measured values
// saved from a spreadsheet), used by the graph that draws them and by the
// sums of squared deviations that compare a run with them: both see the
// same rows.
//
// The format: a file is a semicolon file when its second line holds ";".
// There ";" separates and "," is the decimal comma; elsewhere "," separates.
// Blanks and tabs always separate. The column count is the number of runs of
// number characters in the second line. The first line is a data row when it
// holds only number characters and blanks and reads as a row, else it is
// the header. Rows follow for as long as each line reads as that many
// numbers; the first line that does not ends the data.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace solvarion {

class Channel;

// All lines of the file open on CH (line ends and a byte-order mark
// dropped, each line at most Channel::RecordLimit characters). False when
// the read ended early (a stop request, an endless record).
bool ReadDataFileLines(Channel& ch, std::vector<std::string>& lines);

// The separator convention of LINES: true for a semicolon file.
bool SemicolonFile(const std::vector<std::string>& lines);

// The working copy of LINE that is read: ";" (in a semicolon file) and tab
// become blanks, "," a point (semicolon file) or a blank (any other).
std::string DataWorkingCopy(std::string line, bool semicolon);

// The blank-separated tokens of a working copy.
std::vector<std::string> DataTokens(const std::string& working);

// The first NCOL numbers of a working copy (later ones are ignored), as
// written: false when the line holds fewer, a token before the NCOL-th is no
// number, or a value lies beyond a 32-bit real's range.
bool ReadDataRow(const std::string& working, int ncol, std::vector<double>& values);

// What a file holds: its convention, column count, header and rows.
struct DataFileLayout {
  bool semicolon = false;
  int columns = 0;
  int rows = 0;
  std::string header;        // the first line as written; blank when it is a data row
  std::size_t firstRow = 0;  // index in LINES of the first data row
  // Index of the line that ended the data (LINES.size() at the end of file).
  std::size_t end = 0;
};

// The layout of the file whose lines are LINES. Fewer than two lines give
// no columns and no rows; a second line without number characters gives no
// columns, and then every line from the second on is a row.
DataFileLayout AnalyseDataFile(const std::vector<std::string>& lines);

// True when the line that ended the data of LAYOUT still holds a digit: a
// reading the rows leave out (a bad value, a missing one), not the end of
// the data (the end of the file, a blank line, an empty spreadsheet row).
bool DataEndsOnAReading(const std::vector<std::string>& lines, const DataFileLayout& layout);

}  // namespace solvarion
