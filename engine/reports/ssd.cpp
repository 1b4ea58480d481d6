// SSDCALC: for each SSD(DFn,PEm) command, the plot expression's column of
// the graphics table is interpolated linearly at the times of the data
// file, and the squared differences to the measured values are summed. The
// data file is read as the graph reads it (data_file_rows.h).
#include "engine/reports/ssd.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/data_file_rows.h"
#include "engine/base/error_exit.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/open_channel.h"
#include "engine/base/text_routines.h"
#include "engine/kinetics/expressions.h"
#include "engine/reports/report_support.h"

namespace solvarion {

namespace {

// The reading at TIME of column K of the graphics table: linear between
// the stored steps; false when TIME lies outside them.
bool ModelValue(double time, int k, double& value) {
  const int N = RunParameters.PlotStepCount;
  int r = 0;
  for (int j = 1; j <= N; ++j)
    if (GraphicsTable(j, 0) >= time) {
      r = j;
      break;
    }
  if (r == 0 || time < GraphicsTable(0, 0)) return false;
  const double t0 = GraphicsTable(r - 1, 0), y0 = GraphicsTable(r - 1, k);
  const double t1 = GraphicsTable(r, 0), y1 = GraphicsTable(r, k);
  // Two stored steps at one time: the later value holds from that time on.
  value = t1 == t0 ? y1 : y0 + (y1 - y0) * (time - t0) / (t1 - t0);
  return true;
}

// Sum of squared deviations of the data file (open on EXPERIMENTAL) from
// column K of the graphics table, over the rows the graph draws of it (time
// in the first column, the reading in the second); false with ErrorText set
// when the file cannot be read whole or the sum is no number.
bool SumOfSquares(Channel& data, int k, double& sum) {
  const std::string& path = data.path();
  std::vector<std::string> lines;
  if (!ReadDataFileLines(data, lines)) {
    ErrorText = "ERROR READING DATA FILE: " + path;
    return false;
  }
  const DataFileLayout layout = AnalyseDataFile(lines);
  // A line that does not read (a text line, a bad value) would leave the
  // sum short without a word: only a blank line ends the readings.
  if (DataEndsOnAnUnreadLine(lines, layout)) {
    ErrorText = "ERROR READING DATA FILE: LINE " + std::to_string(layout.end + 1) + " OF " + path;
    return false;
  }
  // Not one reading: a sum of 0 would read as a perfect fit.
  if (layout.rows <= 0 || layout.columns < 1) {
    ErrorText = "ERROR READING DATA FILE: NO DATA IN " + path;
    return false;
  }
  if (layout.columns < 2) {
    ErrorText = "ERROR READING DATA FILE: ONE COLUMN IN " + path;
    return false;
  }
  sum = 0.0;
  std::vector<double> row;
  for (int i = 0; i < layout.rows; ++i) {
    const std::size_t line = layout.firstRow + static_cast<std::size_t>(i);
    ReadDataRow(lines[line], layout.columns, row);
    double m = 0.0;
    if (!ModelValue(row[0], k, m)) {
      ErrorText = "TIME VALUE IN DATA FILE OUT OF RANGE";
      return false;
    }
    sum += (m - row[1]) * (m - row[1]);
  }
  if (!std::isfinite(sum)) {
    ErrorText = "SUM OF SQUARED DEVIATIONS NOT FINITE FOR DATA FILE " + path;
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Command I resolved as the run resolves it: its data file DF (the entry of
// DFLines) and its plot expression K (the entry of PECode). False with
// ErrorText and ErrorLine set when either is not there.
bool ResolveSSD(int i, int& df, int& k) {
  const RunParametersRecord& rp = RunParameters;
  const int plotExpressions = PECode.allocated() ? std::min(rp.PELineCount, PECode.ubound()) : 0;
  const std::string S = reports::Entry(SSDCommands, i);
  auto fail = [&](const std::string& message) {
    SetError(message, S);
    return false;
  };
  const std::size_t open = S.find('(');
  const std::string A = open == std::string::npos ? S : S.substr(open + 1);
  const std::size_t comma = A.find(',');
  if (comma == std::string::npos) return fail("ILLEGAL SSD COMMAND:");
  std::string dataFile = A.substr(0, comma) + ":";
  CAPS(dataFile);
  if (!CEQUAL(dataFile, "DF")) return fail("DATA FILE COULD NOT BE RETRIEVED");
  df = 0;
  for (int j = 1; j <= reports::Filled(DFLines, rp.DFLineCount) && df == 0; ++j)
    if (CEQUAL(DFLines(j), dataFile)) df = j;
  if (df == 0) return fail("DATA FILE COULD NOT BE RETRIEVED");
  const std::string rest = Trim(A.substr(comma + 1));
  const std::size_t close = rest.find(')');
  if (close == std::string::npos || close + 1 != rest.size()) return fail("ILLEGAL SSD COMMAND:");
  std::string plot = rest.substr(0, close) + ":";
  CAPS(plot);
  if (!CEQUAL(plot, "PE")) return fail("PLOT EXPRESSION COULD NOT BE RETRIEVED");
  k = 0;
  for (int j = 1; j <= plotExpressions && k == 0; ++j)
    if (CEQUAL(ETOS(PECode(j)), plot)) k = j;
  if (k == 0) return fail("PLOT EXPRESSION COULD NOT BE RETRIEVED");
  return true;
}

}  // namespace

void CheckSSDCommands() {
  const int count = reports::Filled(SSDCommands, RunParameters.SSDCommandCount);
  int df = 0, k = 0;
  for (int i = 1; i <= count && !ErrorSet(); ++i) ResolveSSD(i, df, k);
}

void SSDCALC() {
  const RunParametersRecord& rp = RunParameters;
  const int count = reports::Filled(SSDCommands, rp.SSDCommandCount);
  if (count <= 0) return;
  // A message left by an earlier stage stands; the run driver acts on it.
  if (ErrorSet()) return;
  Channel& out = CH(OUTPUT);
  out.write("(/,1X,16('='),' SUM OF SQUARED DEVIATIONS ',16('='))");
  out.write("(/,T10,'SSD COMMAND',T50,'SSD VALUE')");

  for (int i = 1; i <= count; ++i) {
    const std::string S = reports::Entry(SSDCommands, i);
    int df = 0, k = 0;
    if (!ResolveSSD(i, df, k)) return;
    if (!GraphicsTable.allocated() || k > GraphicsTable.ubound2()) {
      SetError("PLOT EXPRESSION COULD NOT BE RETRIEVED", S);
      return;
    }
    const std::string& dfLine = DFLines(df);
    ExperimentalFileName = Trim(dfLine.substr(dfLine.find(':') + 1));

    ExperimentalFileName = CaseRelativePath(ExperimentalFileName, Trim(InputFileName));
    OPENCH(EXPERIMENTAL);
    Channel& data = CH(EXPERIMENTAL);
    if (ErrorSet()) {
      data.close();
      ErrorLine = S;
      return;
    }
    double sum = 0.0;
    const bool ok = SumOfSquares(data, k, sum);
    data.close();
    if (!ok) {
      ErrorLine = S;
      return;
    }
    out.write("(T10,A,T47,1P,E14.7)", {S.substr(0, std::min<std::size_t>(35, S.size())), sum});
    SSDValues(i) = sum;
  }
}

}  // namespace solvarion
