// The renderers in force for graphs and table graphs on any canvas (window
// picture, printer page, metafile), set by the graphics and tables
// registrations; until then each frames its box with a caption.
#include <string>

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

namespace {
BoxRenderer& GraphRenderer() {
  static BoxRenderer renderer = [](Canvas& dc, float, int x0, int yb, int x1, int yt, bool) {
    FrameBox(dc, x0, yb, x1, yt, "Graph " + std::to_string(CurrentPlot));
  };
  return renderer;
}
BoxRenderer& TableGraphRenderer() {
  static BoxRenderer renderer = [](Canvas& dc, float, int x0, int yb, int x1, int yt, bool) {
    FrameBox(dc, x0, yb, x1, yt, "Table " + std::to_string(CurrentTable));
  };
  return renderer;
}
}  // namespace

void SetGraphRenderer(BoxRenderer renderer) {
  if (renderer) GraphRenderer() = std::move(renderer);
}
void SetTableGraphRenderer(BoxRenderer renderer) {
  if (renderer) TableGraphRenderer() = std::move(renderer);
}
void RenderGraph(Canvas& dc, float r, int x0, int yb, int x1, int yt, bool metafile) {
  GraphRenderer()(dc, r, x0, yb, x1, yt, metafile);
}
void RenderTableGraph(Canvas& dc, float r, int x0, int yb, int x1, int yt, bool metafile) {
  TableGraphRenderer()(dc, r, x0, yb, x1, yt, metafile);
}

}  // namespace solvarion::ui
