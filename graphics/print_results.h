// The Print (30018, Ctrl+P) and Save Result (30028, Ctrl+S) commands: the
// graph of the Graphics Output page and the table graph of the Tabular Data
// page go to the printer (or a PDF file) and into enhanced metafiles; the
// text file of the Text Output page is printed or copied. Also the printing
// pipeline that they use.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialog_layer.h"
#include "app/services/services.h"
#include "app/services/shell_state.h"
#include "case/tables/table_store.h"  // CurrentTable
#include "graphics/canvas.h"
#include "graphics/listing.h"
#include "graphics/print_job.h"

class QPrinter;

namespace solvarion::ui {

// ---- State read here, owned by the graph, table and tab-switch areas ----
// CurrentTable (table shown on the Tabular Data page, 0 none), CurrentPlot
// (plot command shown on the Graphics Output page, app/services/services.h) and
// TableGraphView (the Tabular Data page shows its graph, app/services/shell_state.h).
using solvarion::CurrentTable;

// ---- The commands (branches of the dispatcher, which applies its status tail) ----
// Registered as the services PrintCommand and SaveResultCommand
// (app/services/services.h), through which the dispatcher calls them.
void PrintPageShown(DialogObject& dialog);
void SaveResultShown(DialogObject& dialog);

// ---- Page layout of graphs on paper ----
struct GraphBox {
  int page = 1;                 // 1-based page number
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, bottom, right, top (device units)
};
// The boxes of COUNT graphs on pages W by H pixels at R pixels per cm with
// the margins (cm: bottom, top, right, left); box I is EXTRA[I] pixels
// taller than the others (none when EXTRA is shorter), but never taller
// than the page holds.
std::vector<GraphBox> GraphBoxes(int count, int w, int h, double r, const std::array<double, 4>& margins,
                                 const std::vector<int>& extra = {});
// The boxes graphs FROM..TO are printed in on DC: those of GraphBoxes, each
// made as much taller as its legend and sums need below its frame (the
// graphs are drawn onto nothing to learn it).
std::vector<GraphBox> PrintedGraphBoxes(Canvas& dc, int from, int to, int w, int h, double r,
                                        const std::array<double, 4>& margins);
// Hundredths of a millimetre per pixel of a screen HORZSIZE mm and HORZRES pixels wide.
int MetafileFrameUnit(int horzSizeMm, int horzRes);
// "_" + N when the case has more than one plot command, else blank.
std::string PlotSuffix(int plot, int plotCount);
// TEXT with every blank replaced by "_".
std::string Underscored(std::string text);
// Writes the graph (TABLE: the table graph) into the metafile CHOSEN, which
// becomes PathParts; without an extension the name gets SUFFIX and ".emf".
// Returns the path written, blank when the file could not be made.
std::string SaveGraphAs(const std::string& chosen, const std::string& suffix, bool table);

// ---- The printing pipeline: graphics/print_job.h, graphics/listing.h ----
// The renderers of the graph and of the table graph into a box on a canvas
// (left X0, bottom YB, right X1, top YT in device units, R units per cm).
// The graphics and tables registrations set them (PLOT_GRAPH, PLOT_TABLE);
// until then each frames its box with a caption.
using BoxRenderer = std::function<void(Canvas& dc, float r, int x0, int yb, int x1, int yt, bool metafile)>;
void SetGraphRenderer(BoxRenderer renderer);
void SetTableGraphRenderer(BoxRenderer renderer);
// Draws through the renderer in force.
void RenderGraph(Canvas& dc, float r, int x0, int yb, int x1, int yt, bool metafile);
void RenderTableGraph(Canvas& dc, float r, int x0, int yb, int x1, int yt, bool metafile);

// The printer dialog: true when the user accepted (the printer is set up).
// Tests replace it to print into a PDF file without a dialog.
using PrinterDialogRunner = std::function<bool(QPrinter& printer)>;
void SetPrinterDialogRunner(PrinterDialogRunner runner);
// The reference screen's width in millimetres and pixels (tests replace it).
using ScreenMetricsRunner = std::function<void(int& horzSizeMm, int& horzRes)>;
void SetScreenMetricsRunner(ScreenMetricsRunner runner);

}  // namespace solvarion::ui
