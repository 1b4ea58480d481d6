// GRAPHTAB: every plot expression at every stored plotter step, kept in
// memory for the graphs and the sums of squared deviations and written as
// the graphics table file <base>.tbl.
#include "engine/reports/graphics_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/base/error_exit.h"
#include "engine/base/file_names.h"
#include "engine/base/fortran_format.h"
#include "engine/base/table_real.h"
#include "engine/base/messages.h"
#include "engine/base/open_channel.h"
#include "engine/base/text_routines.h"
#include "engine/kinetics/expressions.h"
#include "engine/kinetics/integration.h"
#include "engine/kinetics/plot_columns.h"
#include "engine/kinetics/rhs.h"

namespace solvarion {

std::string GraphicsTableSource;
std::string GraphicsTableDate;
std::string GraphicsTableStop;

PERangesRecord PERanges;

namespace {

// Control of the progress dialog that shows the expression being evaluated.
constexpr int kSecondMessageLine = 1411;

std::string Label(int i) { return HEAD(ETOS(PECode(i)), 0, ":"); }

}  // namespace

bool PlotExpressionValue(int i, double t, std::vector<double>& y, std::vector<double>& work, std::span<const double> d,
                         double& v) {
  const int U = RunParameters.UnknownCount;
  const std::span<const double> ys(y.data(), static_cast<std::size_t>(U));
  // Refreshable parameters (a temperature, a dose rate ...) at this state.
  if (RunParameters.RPCount > 0) {
    F(U, t, y.data(), work.data());
    RPVALUES(t, ys);
  }
  v = 0.0;
  EVALUATE(KIND_PLOT, i, t, ys, d, v);
  return !ErrorSet();
}

void GRAPHTAB() {
  // A message left by an earlier stage stands; the run driver acts on it.
  if (ErrorSet()) return;
  const RunParametersRecord& rp = RunParameters;
  const int E = PECode.allocated() ? std::min(rp.PELineCount, PECode.ubound()) : 0;
  if (E <= 0) return;
  const int N = rp.PlotStepCount;
  const int U = rp.UnknownCount;

  GraphicsTable.allocate(0, N, 0, E);
  PERanges.Min.allocate(1, E);
  PERanges.Max.allocate(1, E);
  std::fill(PERanges.Min.begin(), PERanges.Min.end(), static_cast<double>(1.0e30f));
  std::fill(PERanges.Max.begin(), PERanges.Max.end(), static_cast<double>(-1.0e30f));

  P_PHASE("Calculating Plotexpressions for Graphics");
  // Only the unknowns the expressions read are kept in the plot rows (a
  // column not kept fails to read); the others are no number here, so
  // that a value read by mistake could not pass for a concentration.
  const std::vector<int> read = PlotExpressionUnknowns(E);
  std::vector<double> y(static_cast<std::size_t>(std::max(U, 1)), std::numeric_limits<double>::quiet_NaN());
  std::vector<double> work(y.size(), 0.0);
  const int derivatives = PlotDerivativeStore.allocated() ? PlotDerivativeStore.extent2() : 0;
  std::vector<double> d(static_cast<std::size_t>(std::max(derivatives, 1)), 0.0);
  for (int i = 1; i <= E; ++i) {
    // Many expressions over many steps take a while: a stop request ends
    // the table here (no file), and the run driver reports the stop.
    if (RunStopRequested()) return;
    ProgressDialogPort().putText(kSecondMessageLine, Label(i));
    PROGRESS(i, (4 * E) / 3);
    for (int j = 0; j <= N; ++j) {
      const double t = PlotStepStore(j, 0);
      for (const int s : read) y[static_cast<std::size_t>(s - 1)] = PlotStepStore(j, s);
      for (int m = 1; m <= derivatives; ++m) d[static_cast<std::size_t>(m - 1)] = PlotDerivativeStore(j, m);
      double v = 0.0;
      if (!PlotExpressionValue(i, t, y, work, std::span<const double>(d.data(), static_cast<std::size_t>(derivatives)), v))
        return;
      if (v <= PERanges.Min(i)) PERanges.Min(i) = v;
      if (v >= PERanges.Max(i)) PERanges.Max(i) = v;
      GraphicsTable(j, i) = v;
      GraphicsTable(j, 0) = t;
    }
  }
  for (int j = 0; j <= N; ++j)
    for (int k = 1; k <= E; ++k)
      if (std::fabs(GraphicsTable(j, k)) < 1.0e-99) GraphicsTable(j, k) = 0.0;

  // The heading: each label from its own column to the end of the line, so
  // a long label is cut where the next one begins.
  std::string heading = "#    TIME";
  for (int k = 1; k <= E; ++k) {
    heading.resize(static_cast<std::size_t>(17 + 12 * (k - 1)), ' ');
    heading += Trim(Label(k));
  }
  CAPS(heading);
  GraphicsTableHeader = Trim(heading);
  GraphicsTableSource = CaseName(Trim(InputFileName));
  const std::size_t dateStart = rp.RunDateText.find_first_not_of(' ');
  GraphicsTableDate = dateStart == std::string::npos ? std::string() : Trim(rp.RunDateText.substr(dateStart));

  OPENCH(PLOT_TABLE);
  if (ErrorSet()) return;  // nothing to write into; the driver ends the run
  Channel& out = CH(PLOT_TABLE);
  out.write("('#',A,1X,A)", {rp.RunDateText, CaseBase(Trim(InputFileName))});
  out.write("(A)", {GraphicsTableHeader});
  // The time column has as many digits as its rows need to differ (a short
  // run late in time: 3600 s + 1 us steps); the other columns ES12.4.
  std::vector<double> times(static_cast<std::size_t>(N) + 1);
  for (int j = 0; j <= N; ++j) times[static_cast<std::size_t>(j)] = GraphicsTable(j, 0);
  const int timeDigits = TimeColumnDigits(times);
  P_PHASE("Saving graphics table");
  for (int j = 0; j <= N; ++j) {
    // A stop leaves the old table as it was; the run driver reports it.
    if (RunStopRequested()) {
      out.discard();
      return;
    }
    if (N > 0) PROGRESS(3 * N + j, 4 * N);
    std::string row = TableReal(GraphicsTable(j, 0), timeDigits + 8, timeDigits);
    for (int k = 1; k <= E; ++k) row += TableReal(GraphicsTable(j, k), 12, 4);
    out.writeLine(row);
  }
  // Put in place with the report and the save file, or not at all.
  if (!out.finish()) SetError("PLOT TABLE FILE COULD NOT BE WRITTEN COMPLETELY");
}

}  // namespace solvarion
