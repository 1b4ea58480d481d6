// The Graphics Output page's redraw and its automatic x scale.
#include "graphics/graph_page.h"

#include <QWidget>

#include <cmath>

#include "app/dialogs/dialog_layer.h"
#include "app/dialogs/scroll_window.h"
#include "app/pages/page_transfer.h"
#include "app/services/services.h"
#include "app/window/shell.h"
#include "case/plots/data_files.h"
#include "case/plots/plot_commands.h"
#include "engine/base/common.h"
#include "engine/base/messages.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_renderer.h"

namespace solvarion::ui {

namespace {

constexpr int Grey = 0xC0C0C0;

void Show(DialogObject& d, int id, bool on) { DLGPUTLOGICAL(d, id, on, dlg_visible); }

std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The command shown, parsed into CMD; false when there is none.
bool CurrentCommand(PlotCommandRecord& cmd) {
  const int plots = RunParameters.PlotCommandCount;
  if (plots < 1 || CurrentPlot < 1 || !PlotCommandList.allocated()) return false;
  if (CurrentPlot > std::min(plots, PlotCommandList.ubound())) CurrentPlot = 1;
  std::string line = PlotCommandList(CurrentPlot);
  bool undefined = false;
  PLOT2XY_LIST(line, cmd, undefined);
  return true;
}

}  // namespace

void DrawGraphPicture(Canvas& dc, int width, int height) {
  dc.setPen(Grey, 0, PenStyle::None);
  dc.setBrush(Grey);
  dc.rectangle(1, 1, width - 1, height - 1);
  dc.setBrush(-1);
  if (RunParameters.PlotCommandCount > 0) DLGREADINT(DialogTable[143], 1218, CurrentPlot, dlg_position);
  PlotCommandRecord& cmd = CurrentPlotCommand;
  if (!CurrentCommand(cmd)) return;
  DialogObject& page = DialogTable[112];
  if (cmd.Uniscale) {
    // The window follows the y scale: the bar runs over the whole range.
    DLGPUTINT(page, 1262, 1000, dlg_maximum);
    DLGPUTINT(page, 1262, 1000, dlg_pagestep);
    DLGPUTINT(page, 1263, 0, dlg_position);
  }
  for (int id : {1262, 1263, 1266, 1267}) Show(page, id, !cmd.Uniscale);
  if (cmd.LogX) {
    for (int id : {1262, 1263, 1266, 1267, 1410, 1467, 1468}) Show(page, id, false);
  } else if (cmd.Uniscale) {
    Show(page, 1262, true);
    Show(page, 1263, true);
    for (int id : {1410, 1467, 1468}) Show(page, id, false);
  } else {
    Show(page, 1262, true);
    Show(page, 1410, true);
    Show(page, 1467, false);
    Show(page, 1468, false);
  }
  PLOT_GRAPH(dc, 40.0f, 0, height, width, 0, false);
}

void DRAW_GRAPH(Canvas& dc, QWidget* window, int) {
  if (!window) return;
  DrawGraphPicture(dc, window->width(), window->height());
}

void AutoXScaleGraph() {
  DialogObject& page = DialogTable[112];
  PlotCommandRecord cmd;
  if (!CurrentCommand(cmd)) return;
  GraphAxes.XLogAxis = cmd.LogX;
  GraphAxes.YLogAxis = cmd.LogY;
  const std::string x = Trimmed(cmd.PlotNames[0]);
  double lo = 0, hi = 0;
  if (x.rfind("DF", 0) == 0) {
    int df = 0, column = 0;
    if (!ParseDataFileName(x, df, column) || !DataColumnUsable(df, column == 0 ? 1 : column)) return;
    if (column == 0) column = 1;
    if (!LoadDataFileEntry(df)) {
      WARN("Unable to load datafile: " + Trimmed(DataFileList.FileName(df)));
      return;
    }
    for (int r = 1; r <= LoadedRowCount; ++r) {
      const double v = DFValues(column, r);
      lo = r == 1 ? v : std::min(lo, v);
      hi = r == 1 ? v : std::max(hi, v);
    }
  } else {
    if (RunActive || !GraphicsTable.allocated() || RunParameters.PELineCount <= 0) return;
    const int n = std::min(GraphicsTable.ubound1(), RunParameters.PlotStepCount);
    if (n < 2) return;
    if (x == "TIME") {
      // The times of the rows stored (the run shown, for a job the whole
      // job), not the times the case holds now.
      lo = hi = GraphicsTable(0, 0);
      for (int r = 1; r <= n; ++r) {
        lo = std::min(lo, GraphicsTable(r, 0));
        hi = std::max(hi, GraphicsTable(r, 0));
      }
    } else {
      std::string key = x.substr(0, 12);
      key.resize(12, ' ');
      const auto at = (GraphicsTableHeader + std::string(12, ' ')).find(key);
      const int column = at == std::string::npos ? -1 : static_cast<int>((at + 1) / 12);
      if (column < 1 || column > GraphicsTable.ubound2()) return;
      lo = hi = GraphicsTable(2, column);
      for (int r = 2; r <= n; ++r) {
        lo = std::min(lo, GraphicsTable(r, column));
        hi = std::max(hi, GraphicsTable(r, column));
      }
    }
  }
  if (cmd.LogX) {
    WARN("Logarithmic x-axis already autoscaled");
    return;
  }
  // Data without extent (a constant, a single reading) have the scale
  // around their value the drawing gives them.
  GiveExtent(lo, hi);
  if (!(hi > lo) || !std::isfinite(hi - lo)) return;
  // The full scale the drawing takes for these data.
  FullXScale(lo, hi, false);
  auto& g = GraphAxes;
  const double z = static_cast<double>(0.9f) * g.XFullSpan / (hi - lo);
  const int slider = std::clamp(static_cast<int>(std::log10(z) / 0.150515), 0, 16);
  const int pageSize = std::clamp(static_cast<int>(1000 / z), 1, 1000);
  // The view starts a tenth of its width before the data; never before the
  // start of the scroll range.
  const int position = std::clamp(static_cast<int>(1000 * (lo - g.XFullLow) / g.XFullSpan - pageSize / 10), 0, 1000);
  PutScrollWindow(page, 1262, 1000, pageSize, position);
  DLGPUTINT(page, 1263, slider, dlg_position);
}

}  // namespace solvarion::ui
