// The Graphics Output page's picture as the shell's redraw timer paints it:
// the painter over the picture, handed to the redraw as a canvas.
#include <QPainter>

#include "app/shell/services.h"
#include "graphics/canvas.h"
#include "graphics/graph_page.h"

namespace solvarion::ui {

void DRAW_GRAPH(QPainter& dc, QWidget* window, int id) {
  PainterCanvas canvas(dc);
  DRAW_GRAPH(canvas, window, id);
}

}  // namespace solvarion::ui
