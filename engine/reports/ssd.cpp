// SSDCALC: for each SSD(DFn,PEm) command, the plot expression is evaluated
// at the times of the data file on the solution there (sampled by the
// integration from the solver's own interpolant, not read off the thinned
// rows of the graphics table), and the squared differences to the measured
// values are summed. The data file is read as the graph reads it
// (data_file_rows.h).
#include "engine/reports/ssd.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/data_file_rows.h"
#include "engine/base/error_exit.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/input_file.h"
#include "engine/base/open_channel.h"
#include "engine/base/table_real.h"
#include "engine/base/text_routines.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/solution_samples.h"
#include "engine/reports/graphics_table.h"
#include "engine/reports/report_support.h"

namespace solvarion {

SSDDataRecord SSDData;

const std::vector<std::string>* SSDDataRecord::find(const std::string& path) const {
  for (const File& f : Files)
    if (f.Path == path) return &f.Lines;
  return nullptr;
}

namespace {

// Plot expression K on the sample of the solution at TIME (row S of
// SolutionSamples); false with ErrorText set when it does not evaluate.
bool SampleValue(int s, double time, int k, double& value) {
  const SolutionSampleRecord& samples = SolutionSamples;
  const int U = RunParameters.UnknownCount;
  std::vector<double> y(static_cast<std::size_t>(std::max(U, 1)), std::numeric_limits<double>::quiet_NaN());
  std::vector<double> work(y.size(), 0.0);
  const std::size_t width = samples.Columns.size();
  for (std::size_t c = 1; c < width; ++c)
    y[static_cast<std::size_t>(samples.Columns[c] - 1)] = samples.Values[static_cast<std::size_t>(s) * width + c];
  const auto nd = static_cast<std::size_t>(samples.DerivativeCount);
  const std::span<const double> d(samples.Derivatives.data() + static_cast<std::size_t>(s) * nd, nd);
  return PlotExpressionValue(k, time, y, work, d, value);
}

// The model's value at TIME of plot expression K: on the solution sampled
// there, or (a time the integration was not asked for) linear between the
// stored rows of the graphics table; false when TIME lies outside the
// stored rows, and with ErrorText set when the expression fails.
bool ModelValue(double time, int k, double& value) {
  if (const int s = SolutionSamples.find(time); s >= 0) return SampleValue(s, time, k, value);
  const int N = RunParameters.PlotStepCount;
  if (N < 1 || !(time >= GraphicsTable(0, 0)) || !(time <= GraphicsTable(N, 0))) return false;
  // The first stored row at or after TIME (rows ascend in time).
  int lo = 1, hi = N;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (GraphicsTable(mid, 0) >= time) hi = mid;
    else lo = mid + 1;
  }
  const int r = lo;
  const double t0 = GraphicsTable(r - 1, 0), y0 = GraphicsTable(r - 1, k);
  const double t1 = GraphicsTable(r, 0), y1 = GraphicsTable(r, k);
  // Two stored steps at one time: the later value holds from that time on.
  value = t1 == t0 ? y1 : y0 + (y1 - y0) * (time - t0) / (t1 - t0);
  return true;
}

// The message for a reading of the data file PATH (its LINES) outside the
// run: it names the file, the span of its times and the run's, since a job's
// step reads its data file on the job's clock (TSTART..TEND of the run).
std::string OutOfRangeMessage(const std::string& path, const std::vector<std::string>& lines) {
  const DataFileLayout layout = AnalyseDataFile(lines);
  double first = 0.0, last = 0.0;
  std::vector<double> row;
  for (int r = 0; r < layout.rows; ++r) {
    ReadDataRow(lines[layout.firstRow + static_cast<std::size_t>(r)], std::max(layout.columns, 1), row);
    if (row.empty()) continue;
    first = r == 0 ? row[0] : std::min(first, row[0]);
    last = r == 0 ? row[0] : std::max(last, row[0]);
  }
  const auto time = [](double t) {
    std::string text = Trim(FmtKeepingLetter("(ES11.4)", {t}));
    return text.erase(0, text.find_first_not_of(' '));
  };
  return std::string(DataTimeOutOfRange) + ": " + path + " holds times " + time(first) + " to " + time(last) +
         " s, the run spans " + time(RunParameters.TSTART) + " to " + time(RunParameters.TEND) + " s";
}

// The message for a line of PATH too long to read (TOOLONG as
// ReadDataFileLines words it).
std::string TooLongMessage(std::string tooLong, const std::string& path) {
  CAPS(tooLong);
  return "ERROR READING DATA FILE: " + path + ": " + tooLong;
}

// The message for the line of LINES that ended the readings of PATH before
// the end of the file; empty when only blank lines follow them.
std::string UnreadLineMessage(const std::vector<std::string>& lines, const std::string& path) {
  const DataFileLayout layout = AnalyseDataFile(lines);
  if (!DataEndsOnAnUnreadLine(lines, layout)) return {};
  return "ERROR READING DATA FILE: LINE " + std::to_string(layout.end + 1) + " OF " + path;
}

// Sum of squared deviations of the data file PATH (its LINES) from plot
// expression K, over the rows the graph draws of it (time in the first
// column, the reading in the second); false with ErrorText set when the
// readings are not whole or the sum is no number.
bool SumOfSquares(const std::string& path, const std::vector<std::string>& lines, int k, double& sum) {
  const DataFileLayout layout = AnalyseDataFile(lines);
  // A line that does not read (a text line, a bad value) would leave the
  // sum short without a word: only a blank line ends the readings.
  if (std::string message = UnreadLineMessage(lines, path); !message.empty()) {
    ErrorText = message;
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
    // Thousands of readings take a while: a stop request ends the sums.
    if (StopRequest.load()) {
      SetError("Calculation stopped by user");
      return false;
    }
    ReadDataRow(lines[line], layout.columns, row);
    double m = 0.0;
    if (!ModelValue(row[0], k, m)) {
      if (!ErrorSet()) ErrorText = OutOfRangeMessage(path, lines);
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

// The file of data-file line DF (its DFn line's file, found beside the
// case).
std::string DataFilePath(const std::string& df) {
  return CaseRelativePath(Trim(df.substr(df.find(':') + 1)), Trim(InputFileName));
}

// SSD command S read as the run reads it: the entry DF of DFLines and the
// entry K of PECode it names (0 when not there), or the message that
// refuses it.
struct SSDParts {
  int df = 0, k = 0;
  std::string message;
};

SSDParts ReadSSDCommand(const std::string& S) {
  const RunParametersRecord& rp = RunParameters;
  SSDParts parts;
  const std::size_t open = S.find('(');
  const std::string A = open == std::string::npos ? S : S.substr(open + 1);
  const std::size_t comma = A.find(',');
  if (comma == std::string::npos) return {0, 0, "ILLEGAL SSD COMMAND:"};
  std::string dataFile = A.substr(0, comma) + ":";
  CAPS(dataFile);
  if (!CEQUAL(dataFile, "DF")) return {0, 0, "DATA FILE COULD NOT BE RETRIEVED"};
  // DF1(2): a sum always takes the first value column of its file.
  if (dataFile.find('(') != std::string::npos)
    return {0, 0, "NO COLUMN OF A DATA FILE CAN BE CHOSEN: SSD SUMS THE FIRST VALUE COLUMN OF DFn IN:"};
  for (int j = 1; j <= reports::Filled(DFLines, rp.DFLineCount) && parts.df == 0; ++j)
    if (CEQUAL(DFLines(j), dataFile)) parts.df = j;
  if (parts.df == 0) return {0, 0, "DATA FILE COULD NOT BE RETRIEVED"};
  const std::string rest = Trim(A.substr(comma + 1));
  const std::size_t close = rest.find(')');
  if (close == std::string::npos || close + 1 != rest.size()) return {parts.df, 0, "ILLEGAL SSD COMMAND:"};
  std::string plot = rest.substr(0, close) + ":";
  CAPS(plot);
  if (!CEQUAL(plot, "PE")) return {parts.df, 0, "PLOT EXPRESSION COULD NOT BE RETRIEVED"};
  const int plotExpressions = PECode.allocated() ? std::min(rp.PELineCount, PECode.ubound()) : 0;
  for (int j = 1; j <= plotExpressions && parts.k == 0; ++j)
    if (CEQUAL(ETOS(PECode(j)), plot)) parts.k = j;
  if (parts.k == 0) parts.message = "PLOT EXPRESSION COULD NOT BE RETRIEVED";
  return parts;
}

// Command I resolved as the run resolves it; false with ErrorText and
// ErrorLine set when its data file or plot expression is not there.
bool ResolveSSD(int i, int& df, int& k) {
  const std::string S = reports::Entry(SSDCommands, i);
  const SSDParts parts = ReadSSDCommand(S);
  if (!parts.message.empty()) {
    SetError(parts.message, S);
    return false;
  }
  df = parts.df;
  k = parts.k;
  return true;
}

}  // namespace

void CheckSSDCommands() {
  const int count = reports::Filled(SSDCommands, RunParameters.SSDCommandCount);
  int df = 0, k = 0;
  for (int i = 1; i <= count && !ErrorSet(); ++i) ResolveSSD(i, df, k);
}

std::vector<double> SSDReadingTimes() {
  SSDData.release();
  std::vector<double> times;
  const int count = reports::Filled(SSDCommands, RunParameters.SSDCommandCount);
  for (int i = 1; i <= count; ++i) {
    const int df = ReadSSDCommand(reports::Entry(SSDCommands, i)).df;
    if (df == 0) continue;
    const std::string path = DataFilePath(DFLines(df));
    if (SSDData.find(path) != nullptr) continue;
    Channel data;
    if (!data.open(path, true, LargestUserFile)) continue;
    std::vector<std::string> lines;
    if (!ReadDataFileLines(data, lines)) continue;
    SSDData.Files.push_back({path, lines});
    const DataFileLayout layout = AnalyseDataFile(lines);
    std::vector<double> row;
    for (int r = 0; r < layout.rows; ++r)
      if (ReadDataRow(lines[layout.firstRow + static_cast<std::size_t>(r)], std::max(layout.columns, 1), row))
        times.push_back(row[0]);
  }
  return times;
}

const char* const DataTimeOutOfRange = "TIME VALUE IN DATA FILE OUT OF RANGE";

void CHECK_DATA_FILES() {
  if (ErrorSet()) return;
  const int count = reports::Filled(DFLines, RunParameters.DFLineCount);
  for (int j = 1; j <= count; ++j) {
    const std::string& df = DFLines(j);
    // A file only drawn is held to the rule of a summed one: one the run
    // cannot open, or without a reading, is refused, never left out silently.
    ExperimentalFileName = DataFilePath(df);
    const std::string path = ExperimentalFileName;
    OPENCH(EXPERIMENTAL);
    Channel& data = CH(EXPERIMENTAL);
    if (ErrorSet()) {
      data.close();
      ErrorLine = df;
      return;
    }
    std::vector<std::string> lines;
    std::string tooLong;
    const bool whole = ReadDataFileLines(data, lines, &tooLong);
    data.close();
    if (!tooLong.empty()) {
      SetError(TooLongMessage(tooLong, path), df);
      return;
    }
    if (!whole) continue;  // a stop: the run driver reports it
    if (std::string message = UnreadLineMessage(lines, path); !message.empty()) {
      SetError(message, df);
      return;
    }
    const DataFileLayout layout = AnalyseDataFile(lines);
    if (layout.rows <= 0 || layout.columns < 1) {
      SetError("ERROR READING DATA FILE: NO DATA IN " + path, df);
      return;
    }
    // Every time within the run, as a sum needs the model there: a graph
    // draws the readings over the run's own time axis, never one cut off.
    std::vector<double> row;
    for (int r = 0; r < layout.rows; ++r) {
      ReadDataRow(lines[layout.firstRow + static_cast<std::size_t>(r)], std::max(layout.columns, 1), row);
      if (!row.empty() && !WithinRun(row[0])) {
        SetError(OutOfRangeMessage(path, lines), df);
        return;
      }
    }
  }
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
    ExperimentalFileName = DataFilePath(DFLines(df));
    // The readings the integration sampled; a file it could not read is
    // opened and read here, for its error.
    std::vector<std::string> read;
    const std::vector<std::string>* lines = SSDData.find(ExperimentalFileName);
    if (lines == nullptr) {
      OPENCH(EXPERIMENTAL);
      Channel& data = CH(EXPERIMENTAL);
      std::string tooLong;
      if (!ErrorSet() && !ReadDataFileLines(data, read, &tooLong))
        ErrorText = tooLong.empty() ? "ERROR READING DATA FILE: " + data.path() : TooLongMessage(tooLong, data.path());
      data.close();
      if (ErrorSet()) {
        ErrorLine = S;
        return;
      }
      lines = &read;
    }
    double sum = 0.0;
    if (!SumOfSquares(ExperimentalFileName, *lines, k, sum)) {
      ErrorLine = S;
      return;
    }
    // A sum of three exponent digits keeps its letter (8.2592385E+299, as
    // the graphics table and the graph write it), one column wider.
    out.write("(T10,A,T47,A)", {S.substr(0, std::min<std::size_t>(35, S.size())), RealWithExponentLetter("(1P,E14.7)", sum)});
    SSDValues(i) = sum;
  }
}

}  // namespace solvarion
