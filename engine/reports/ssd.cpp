// SSDCALC: for each SSD(DFn,PEm) command, the plot expression's column of
// the graphics table is interpolated linearly at the times of the data
// file, and the squared differences to the measured values are summed.
#include "engine/reports/ssd.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/open_channel.h"
#include "engine/base/text_routines.h"
#include "engine/kinetics/expressions.h"
#include "engine/reports/report_support.h"

namespace solvarion {

namespace {

enum class LineRead { Values, TooFew, Bad };

// The first two numbers of LINE (separated by blanks or commas).
LineRead TwoNumbers(const std::string& line, double& t, double& v) {
  std::vector<std::string> tokens;
  std::string token;
  for (char c : line) {
    if (c == ' ' || c == ',') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
      if (tokens.size() == 2) break;
    } else {
      token += c;
    }
  }
  if (!token.empty() && tokens.size() < 2) tokens.push_back(token);
  if (tokens.size() < 2) return LineRead::TooFew;
  if (!ReadFortranReal(tokens[0], t) || !ReadFortranReal(tokens[1], v)) return LineRead::Bad;
  return LineRead::Values;
}

// Sum of squared deviations of the data file (open on EXPERIMENTAL) from
// column K of the graphics table; false with ErrorText set on a failure.
bool SumOfSquares(Channel& data, int k, double& sum) {
  const int N = RunParameters.PlotStepCount;
  std::string line;
  if (data.readLine(line)) {
    if (line.find_first_not_of(" 0123456789-+") == std::string::npos) data.rewind();
  }
  sum = 0.0;
  int points = 0;
  while (data.readLine(line)) {
    REPLACE(line, ";\t", "  ");
    // Blank lines before the first data point (a blank line under the
    // heading, say) are skipped; after data, a blank line ends the data.
    if (points == 0 && line.find_first_not_of(' ') == std::string::npos) continue;
    double T = 0.0, V = 0.0;
    const LineRead read = TwoNumbers(line, T, V);
    if (read == LineRead::TooFew) break;
    if (read == LineRead::Bad) {
      ErrorText = "ERROR READING DATA FILE";
      return false;
    }
    int r = 0;
    for (int j = 1; j <= N; ++j)
      if (GraphicsTable(j, 0) >= T) {
        r = j;
        break;
      }
    if (r == 0 || T < GraphicsTable(0, 0)) {
      ErrorText = "TIME VALUE IN DATA FILE OUT OF RANGE";
      return false;
    }
    const double t0 = GraphicsTable(r - 1, 0), y0 = GraphicsTable(r - 1, k);
    const double t1 = GraphicsTable(r, 0), y1 = GraphicsTable(r, k);
    // Two stored steps at one time: the later value holds from that time on.
    const double m = t1 == t0 ? y1 : y0 + (y1 - y0) * (T - t0) / (t1 - t0);
    sum += (m - V) * (m - V);
    ++points;
  }
  // Not one data point: a sum of 0 would read as a perfect fit.
  if (points == 0) {
    ErrorText = "ERROR READING DATA FILE: NO DATA IN " + data.path();
    return false;
  }
  return true;
}

}  // namespace

void SSDCALC() {
  const RunParametersRecord& rp = RunParameters;
  const int count = reports::Filled(SSDCommands, rp.SSDCommandCount);
  if (count <= 0) return;
  // A message left by an earlier stage stands; the run driver acts on it.
  if (ErrorSet()) return;
  Channel& out = CH(OUTPUT);
  out.write("(/,1X,16('='),' SUM OF SQUARED DEVIATIONS ',16('='))");
  out.write("(/,T10,'SSD COMMAND',T50,'SSD VALUE')");

  const int plotExpressions = PECode.allocated() ? std::min(rp.PELineCount, PECode.ubound()) : 0;
  for (int i = 1; i <= count; ++i) {
    const std::string S = reports::Entry(SSDCommands, i);
    auto fail = [&](const std::string& message) { SetError(message, S); };

    const std::size_t open = S.find('(');
    const std::string A = open == std::string::npos ? S : S.substr(open + 1);
    const std::size_t comma = A.find(',');
    if (comma == std::string::npos) return fail("ILLEGAL SSD COMMAND:");
    std::string dataFile = A.substr(0, comma) + ":";
    CAPS(dataFile);
    if (!CEQUAL(dataFile, "DF")) return fail("DATA FILE COULD NOT BE RETRIEVED");
    int df = 0;
    for (int j = 1; j <= reports::Filled(DFLines, rp.DFLineCount) && df == 0; ++j)
      if (CEQUAL(DFLines(j), dataFile)) df = j;
    if (df == 0) return fail("DATA FILE COULD NOT BE RETRIEVED");
    const std::string& dfLine = DFLines(df);
    ExperimentalFileName = Trim(dfLine.substr(dfLine.find(':') + 1));

    const std::string rest = Trim(A.substr(comma + 1));
    const std::size_t close = rest.find(')');
    if (close == std::string::npos || close + 1 != rest.size()) return fail("ILLEGAL SSD COMMAND:");
    std::string plot = rest.substr(0, close) + ":";
    CAPS(plot);
    if (!CEQUAL(plot, "PE")) return fail("PLOT EXPRESSION COULD NOT BE RETRIEVED");
    int k = 0;
    for (int j = 1; j <= plotExpressions && k == 0; ++j)
      if (CEQUAL(ETOS(PECode(j)), plot)) k = j;
    if (k == 0 || !GraphicsTable.allocated() || k > GraphicsTable.ubound2())
      return fail("PLOT EXPRESSION COULD NOT BE RETRIEVED");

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
