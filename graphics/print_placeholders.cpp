// Stand-ins for the renderers of the graph and table areas, which define the
// real routines; each is weak so that their definition replaces it. They
// only frame their box.
#include "graphics/canvas.h"
#include "graphics/print_results.h"

namespace solvarion::ui {

namespace {
void FrameBox(Canvas& dc, int x0, int yb, int x1, int yt, const std::string& caption) {
  dc.setPen(0, 1, PenStyle::Solid);
  dc.setBrush(-1);
  dc.rectangle(x0, yt, x1, yb);
  dc.setFont("Arial", std::max(8, (yb - yt) / 20), false, false, 0);
  dc.setTextColour(0);
  dc.text(x0 + (x1 - x0) / 20, yt + (yb - yt) / 20, caption);
}
}  // namespace

[[gnu::weak]] void PLOT_GRAPH(Canvas& dc, float, int x0, int yb, int x1, int yt, bool) {
  FrameBox(dc, x0, yb, x1, yt, "Graph " + std::to_string(CurrentPlot));
}

[[gnu::weak]] void PLOT_TABLE(Canvas& dc, float, int x0, int yb, int x1, int yt, bool) {
  FrameBox(dc, x0, yb, x1, yt, "Table " + std::to_string(CurrentTable));
}

}  // namespace solvarion::ui
