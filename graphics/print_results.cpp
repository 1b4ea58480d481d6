// Print and Save Result: what the current tab shows goes to the printer, into
// an enhanced metafile, or (a text file) to the text printer and the copy.
#include "graphics/print_results.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/commands/dispatcher.h"
#include "app/services/services.h"
#include "app/services/settings_file.h"
#include "app/services/timers.h"
#include "app/window/shell.h"
#include "engine/base/channels.h"
#include "engine/base/common.h"
#include "engine/reports/graphics_table.h"
#include "engine/base/messages.h"
#include "graphics/emf_writer.h"
#include "graphics/free_place.h"
#include "graphics/graph_page.h"
#include "graphics/graph_renderer.h"
#include "graphics/measuring_canvas.h"
#include "graphics/painter_canvas.h"

namespace solvarion::ui {

namespace {

ScreenMetricsRunner& ScreenMetrics() {
  static ScreenMetricsRunner runner = [](int& mm, int& px) {
    mm = px = 0;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      mm = static_cast<int>(s->physicalSize().width());
      px = s->geometry().width();
    }
    if (mm <= 0 || px <= 0) {  // no physical size known: 96 pixels per inch
      px = 1280;
      mm = static_cast<int>(px * 25.4 / 96);
    }
  };
  return runner;
}

// Draws the graph page as its picture shows it, onto nothing: the page's
// controls, Prev and Next and the frame the mouse reads follow the graph
// shown again; true when that is a graph (of results, or of data files
// alone), not a notice in its place.
bool DrawShownGraph() {
  QWidget* picture = DialogTable[112].widget(1023);
  QImage scratch(8, 8, QImage::Format_RGB32);
  QPainter painter(&scratch);
  PainterCanvas measure(painter);
  ShapeRecorder nothing(measure);
  DrawGraphPicture(nothing, picture ? picture->width() : 1024, picture ? picture->height() : 768);
  if (picture) picture->update();
  return !GraphFrame.NoGraphDrawn;
}

bool GraphShown() { return RunParameters.PlotCommandCount > 0 && DrawShownGraph(); }

// The case (or job) whose run the graphs draw, never the run's copy of the
// case; blank for graphs of data alone.
std::string GraphSource() { return GraphicsTable.allocated() ? GraphicsTableSource : std::string(); }

int PlotSpin() {
  int n = CurrentPlot;
  DLGREADINT(DialogTable[143], 1218, n, dlg_position);
  return n;
}

std::string TableSelectorText() {
  std::string t;
  DLGREADTEXT(DialogTable[140], 1499, t);
  return Trim(t);
}

bool IsOpenLog(const std::string& path) {
  Channel& log = CH(LogUnit);
  std::error_code ec;
  return log.isOpen() && !Trim(path).empty() && std::filesystem::equivalent(log.path(), Trim(path), ec);
}

// The printer's canvas for the document DOC with its ratio and page size;
// nothing, and "Nothing printed" warned, when the printing was cancelled.
struct PrintStart {
  Canvas* dc;
  float r;
  int w, h;
};
std::optional<PrintStart> StartPrinting(const std::string& doc, const std::string& pdfName = std::string()) {
  PrintStart p{nullptr, 0, 0, 0};
  int status = -1;
  STARTPRINT_DC(p.dc, p.r, p.w, p.h, status, doc, pdfName);
  if (status != 0 || !p.dc) {
    WARN("Nothing printed");
    return std::nullopt;
  }
  return p;
}

// Hands the text file the tab shows to USE, with the log channel closed
// around it when that file is the open log; warns MISSING when there is none.
void UseShownFile(const std::string& missing, const std::function<void(const std::string&)>& use) {
  std::error_code ec;
  if (Trim(ShownFileName).empty() || !std::filesystem::exists(Trim(ShownFileName), ec)) {
    WARN(missing);
    return;
  }
  const bool log = IsOpenLog(ShownFileName);
  if (log) CH(LogUnit).close();
  use(Trim(ShownFileName));
  if (log) CH(LogUnit).openAppend(ModulePaths.LogFile);
}

// Writes the graph or table graph into the metafile PATH (steps shared by
// both graph pages): description, frame from the reference screen, drawing
// area 1024 by 768 at 40.96 units per cm.
bool WriteMetafile(const std::string& path, bool table) {
  int mm = 0, px = 0;
  ScreenMetrics()(mm, px);
  const int k = MetafileFrameUnit(mm, px);
  const PathPartsRecord parts = SplitPath(path);
  MetafileCanvas emf(path, 1024 * k, 768 * k, MetafileDescription(parts.Name), 1024, 768, 40.96);
  if (!emf.ok()) {
    WARN("Unable to create file: " + path + "\r" + emf.failure());
    return false;
  }
  if (table) RenderTableGraph(emf, 40.96f, 0, 768, 1024, 0, true);
  else RenderGraph(emf, 40.96f, 0, 768, 1024, 0, true);
  if (!emf.close()) {
    WARN("Unable to create file: " + path + "\r" + emf.failure());
    return false;
  }
  SETSTATUSTEXT(2, path + " saved");
  return true;
}

}  // namespace

void SetScreenMetricsRunner(ScreenMetricsRunner runner) {
  if (runner) ScreenMetrics() = std::move(runner);
}

// ---- Layout helpers ----

std::vector<GraphBox> GraphBoxes(int count, int w, int h, double r, const std::array<double, 4>& m,
                                 const std::vector<int>& extra) {
  std::vector<GraphBox> boxes;
  const double bottom = m[BottomMargin], top = m[TopMargin], right = m[RightMargin], left = m[LeftMargin];
  // The box keeps the shape 3:2 within the page.
  const int gw = std::min(w, 3 * h / 2);
  const int gh = std::min(h, 2 * w / 3);
  const int x0 = static_cast<int>(r * left);
  const int x1 = static_cast<int>(gw - r * right);
  // A box made taller reaches the bottom margin at most, standing first on its page.
  auto more = [&](int i) {
    const int most = std::max(0, static_cast<int>(h - r * bottom) - static_cast<int>(gh - r * bottom));
    return i < static_cast<int>(extra.size()) ? std::clamp(extra[static_cast<std::size_t>(i)], 0, most) : 0;
  };
  auto first = [&](int page, int i) {
    return GraphBox{page, x0, static_cast<int>(gh - r * bottom) + more(i), x1, static_cast<int>(r * top)};
  };
  GraphBox box = first(1, 0);
  for (int i = 0; i < count; ++i) {
    boxes.push_back(box);
    GraphBox next = box;
    next.y1 = static_cast<int>(box.y0 + r * top);
    next.y0 = static_cast<int>(next.y1 + gh - r * (top + bottom)) + more(i + 1);
    if (next.y0 > h - r * top) next = first(box.page + 1, i + 1);
    box = next;
  }
  return boxes;
}

std::vector<GraphBox> PrintedGraphBoxes(Canvas& dc, int from, int to, int w, int h, double r,
                                        const std::array<double, 4>& margins) {
  const GraphBox b = GraphBoxes(1, w, h, r, margins).front();
  const int shown = CurrentPlot;
  std::vector<int> extra;
  for (int plot = from; plot <= to; ++plot) {
    CurrentPlot = plot;
    // A taller box may lay the legend and the sums out anew: measured again
    // until all stands inside.
    int grow = 0;
    for (int tries = 0; tries < 8; ++tries) {
      MeasuringCanvas nothing(dc);
      GraphFrame.Shortfall = 0;
      RenderGraph(nothing, static_cast<float>(r), b.x0, b.y0 + grow, b.x1, b.y1, false);
      if (GraphFrame.Shortfall <= 0) break;
      grow += GraphFrame.Shortfall;
    }
    extra.push_back(grow);
  }
  CurrentPlot = shown;
  return GraphBoxes(to - from + 1, w, h, r, margins, extra);
}

int MetafileFrameUnit(int horzSizeMm, int horzRes) {
  return horzRes > 0 ? static_cast<int>(100.0 * horzSizeMm / horzRes) : 0;
}

std::string PlotSuffix(int plot, int plotCount) {
  return plotCount > 1 ? "_" + std::to_string(plot) : std::string();
}

std::string Underscored(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

// ---- Print ----

void PrintPageShown(DialogObject& dialog) {
  const int tab = ShownTab();
  if (tab == TabOf(112)) {
    if (!GraphShown()) {
      WARN("No graphics to print");
      return;
    }
    const int plots = std::max(1, RunParameters.PlotCommandCount);
    CurrentPlot = std::clamp(PlotSpin(), 1, plots);
    int from = CurrentPlot, to = CurrentPlot;
    if (plots > 1 && ASK_NY("Print all pages (Yes) or just the present (No)")) from = 1, to = plots;
    const std::string source = GraphSource();
    const std::string doc = (source.empty() ? Trim(PathParts.Name) + Trim(PathParts.Extension) : source).substr(0, 40);
    const auto started = StartPrinting(doc, source);
    if (!started) return;
    // The page goes on showing the graph it showed, with its buttons.
    struct ShownPlot {
      int plot = CurrentPlot;
      ~ShownPlot() {
        CurrentPlot = plot;
        DrawShownGraph();
      }
    } shown;
    auto [dc, r, w, h] = *started;
    const auto boxes = PrintedGraphBoxes(*dc, from, to, w, h, r, Settings.PageMargins);
    int page = 1;
    for (int plot = from; plot <= to; ++plot) {
      const GraphBox& b = boxes[plot - from];
      if (b.page != page) {
        NEWPAGE(dc);
        page = b.page;
      }
      CurrentPlot = plot;
      RenderGraph(*dc, r, b.x0, b.y0, b.x1, b.y1, false);
    }
    ENDDOCUMENT(dc);
    STOPPRINT();
    return;
  }
  if (tab == TabOf(140)) {
    if (!TableGraphView) {
      WARN("Print table - not yet programmed");
      WARN("There is nothing to print");
      return;
    }
    const std::string doc = (Trim(PathParts.Name) + "_" + Underscored(TableSelectorText()) +
                             Trim(PathParts.Extension)).substr(0, 40);
    const auto started = StartPrinting(doc);
    if (!started) return;
    auto [dc, r, w, h] = *started;
    const GraphBox b = GraphBoxes(1, w, h, r, Settings.PageMargins).front();
    RenderTableGraph(*dc, r, b.x0, b.y0, b.x1, b.y1, false);
    ENDDOCUMENT(dc);
    STOPPRINT();
    return;
  }
  UseShownFile("There is nothing to print",
               [](const std::string& file) { PRINTFILE(MainDialog(), TitleText, file); });
}

// ---- Save Result ----

std::string SaveGraphAs(const std::string& chosen, const std::string& suffix, bool table) {
  PathParts = SplitPath(Trim(chosen));
  std::string path = Trim(chosen);
  if (PathParts.Extension.empty()) path = PathParts.Drive + PathParts.Folder + PathParts.Name + suffix + ".emf";
  return WriteMetafile(path, table) ? path : std::string();
}

void SaveResultShown(DialogObject& dialog) {
  const int tab = ShownTab();
  QWidget* owner = dialog.window() ? dialog.window() : MainWindow();
  if (tab == TabOf(112)) {
    if (!GraphShown()) {
      WARN("No graphics to save");
      return;
    }
    CurrentPlot = PlotSpin();
    const std::string suffix = PlotSuffix(CurrentPlot, RunParameters.PlotCommandCount);
    std::string file = PathParts.Drive + PathParts.Folder + Trim(PathParts.Name) + suffix + ".emf";
    SAVE_FILEW(owner, file, "Solvarion WMF Imagefile", "WMF file (*.emf)|*.emf||");
    if (Trim(file).empty()) return;
    SaveGraphAs(file, suffix, false);
    return;
  }
  if (tab == TabOf(140)) {
    if (!TableGraphView) return;
    std::string file = PathParts.Drive + PathParts.Folder + Trim(PathParts.Name) + "_" +
                       Underscored(TableSelectorText()) + ".emf";
    SAVE_FILEW(owner, file, "Solvarion WMF Imagefile", "WMF file (*.emf)|*.emf||");
    if (Trim(file).empty()) return;
    SaveGraphAs(file, std::string(), true);
    return;
  }
  UseShownFile("There is nothing ready to save", [](const std::string& file) { SAVEFILE(MainDialog(), file); });
}

}  // namespace solvarion::ui
