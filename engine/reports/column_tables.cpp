// TABPRINT: a TIME column and value columns, split into blocks that fit the
// report line; each column is centred in a cell of the same width.
#include "engine/reports/column_tables.h"

#include <algorithm>
#include <span>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/fortran_format.h"
#include "engine/base/messages.h"
#include "engine/base/stop_latch.h"
#include "engine/base/table_real.h"

namespace solvarion {

namespace {

// The value layout of the tables, e.g. "ES11.04" for five digits.
std::string ValueFormat() {
  const std::string stored = Trim(RunParameters.NumberFormat);
  if (!stored.empty()) return stored;
  return Fmt("('ES',I2.2,'.',I2.2)", {RunParameters.DIG + 6, RunParameters.DIG - 1});
}

// A cell of WIDTH characters with TEXT centred (extra blank on the right).
std::string Cell(const std::string& text, int width) {
  const int before = std::max((width - static_cast<int>(text.size())) / 2, 0);
  std::string cell(static_cast<std::size_t>(before), ' ');
  cell += text;
  if (static_cast<int>(cell.size()) < width) cell.resize(static_cast<std::size_t>(width), ' ');
  return cell;
}

}  // namespace

void TABPRINT(int N, const Array1<std::string>& NAMES, const Array1<double>& TIMES,
              const Array2<double>& VALUES, const std::string& TITLE) {
  if (N <= 0) return;
  const RunParametersRecord& rp = RunParameters;
  Channel& out = CH(OUTPUT);

  int longest = 0;
  for (int k = 1; k <= N; ++k) longest = std::max(longest, static_cast<int>(Trim(NAMES(k)).size()));
  const int numberWidth = rp.DIG + 5;
  const int cellWidth = std::max(longest, numberWidth) + 2;
  // The TIME column has the digits its rows need to differ (a short run
  // late in time), at least those of the values; wider then than theirs.
  const std::span<const double> times(&TIMES(0), static_cast<std::size_t>(std::max(rp.PRINTS, 0)) + 1);
  const int timeDigits = TimeColumnDigits(times, rp.DIG - 1);
  const int timeNumberWidth = numberWidth + timeDigits - (rp.DIG - 1);
  const int timeCellWidth = std::max(longest, timeNumberWidth) + 2;
  // A column wider than half the line still gets a block of its own (one
  // value column), the line then being as long as that block needs.
  const int perBlock = std::max((rp.LINELE - timeCellWidth) / cellWidth, 1);
  const int lineLimit = std::max(rp.LINELE, timeCellWidth + cellWidth);
  const int blocks = (N + perBlock - 1) / perBlock;

  // A row: a blank, then each number centred in its cell (the blanks of
  // the cell's left part less one before it, those of its right part after
  // it), none after the last. A number of three exponent digits keeps its
  // letter, one column wider (1.0000E+150, as in the graphics table, where
  // the layout alone would write 1.0000+150, which other programs read as
  // 1 plus 150).
  const std::string timeFormat = "(" +
                                 (timeDigits == rp.DIG - 1 ? ValueFormat()
                                                           : Fmt("('ES',I2.2,'.',I2.2)", {timeDigits + 7, timeDigits})) +
                                 ")";
  const std::string valueFormat = "(" + ValueFormat() + ")";
  std::string row;
  auto put = [&row](double value, int width, int number, const std::string& format, bool last) {
    const int room = width - number;
    const int left = room / 2;
    row.append(static_cast<std::size_t>(std::max(left - 1, 0)), ' ');
    row += RealWithExponentLetter(format, value);
    if (!last) row.append(static_cast<std::size_t>(room - left), ' ');
  };
  const std::string title = Trim(TITLE);

  long long written = 0;  // rows written so far, of every block
  for (int b = 0; b < blocks; ++b) {
    // A table of millions of rows takes minutes to write: a stop ends it
    // at the next row, and the run driver reports the stop.
    if (RunStopRequested()) return;
    const int first = b * perBlock + 1;
    const int last = std::min((b + 1) * perBlock, N);
    out.write("(/,T2,A)", {title});
    out.write("(T2,A)", {std::string(title.size(), '-')});
    std::string heading = Cell("TIME", timeCellWidth);
    for (int k = first; k <= last; ++k) heading += Cell(Trim(NAMES(k)), cellWidth);
    if (static_cast<int>(heading.size()) > lineLimit) {
      SetError("STRINGS TOO LONG IN RESULTS");
      return;
    }
    out.write("(1X,A)", {Trim(heading)});
    for (int r = 0; r <= rp.PRINTS; ++r) {
      if (r == 0 && title == "RESULT TABLE") RunLatch("table");
      if (RunStopRequested()) return;
      // The elapsed time goes on counting while a long table is written;
      // every 256th row of the whole table (of many blocks of few rows too)
      // is often enough and costs nothing to speak of. The share is at
      // least 1 %: a progress of 0 would open the progress anew, its clock
      // and message gone.
      if (++written % 256 == 0) {
        const long long rows = static_cast<long long>(blocks) * (rp.PRINTS + 1);
        PROGRESS(static_cast<int>(std::max(1LL, 100 * written / rows)), 100);
      }
      row = " ";
      put(TIMES(r), timeCellWidth, timeNumberWidth, timeFormat, first > last);
      for (int k = first; k <= last; ++k) put(VALUES(k, r), cellWidth, numberWidth, valueFormat, k == last);
      out.writeLine(row);
    }
  }
}

}  // namespace solvarion
