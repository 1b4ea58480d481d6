// The Graphics Output page: its redraw (grey picture, the page controls
// that the options of the PLOT command allow, then the graph at 40 pixels
// per cm) and "Auto", which sets zoom and scroll so that the data fill the
// x axis.
#pragma once
#include "graphics/canvas.h"

class QWidget;

namespace solvarion::ui {

// Redraws the picture WINDOW (control ID of page 112) on DC.
void DRAW_GRAPH(Canvas& dc, QWidget* window, int id);
// Redraws into a picture of WIDTH by HEIGHT pixels (DRAW_GRAPH without a widget).
void DrawGraphPicture(Canvas& dc, int width, int height);
// "Auto": slider, page size and scroll position of page 112 from the x data.
// AUTO_XSCALE as the graphics room registers it (Services().AUTO_XSCALE).
void AutoXScaleGraph();

}  // namespace solvarion::ui
