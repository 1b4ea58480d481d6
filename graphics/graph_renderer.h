// The graph of one PLOT command: computed curves from the graphics table and
// measured points from data files, with frame, axes, titles, header, legend
// and sums of squared deviations, drawn on any canvas (the Graphics Output
// page, a printer page, a metafile) with every size derived from the
// device's pixels per cm. Messages take the graph's place when there is
// nothing to draw.
#pragma once
#include <array>

#include "graphics/canvas.h"

namespace solvarion::ui {

// Options of the curve styles that the settings file does not keep (the
// colours and line types themselves are Settings.CurveColours and
// Settings.CurveLineTypes: 0 the frame, 1..8 the curves).
struct CurveStyleOptions {
  bool BWPrint = false;        // every pen 1 pixel wide
  bool ShowLineTypes = false;  // kept and shown by the dialog only
  std::array<int, 9> ColourDraft{};    // 1..8 while the Curve Setup dialog is open
  std::array<int, 16> CustomColours{};  // the colour chooser's own, black at start
};
extern CurveStyleOptions CurveStyle;

// The plot frame of the last graph (also left in PlotFrame for the mouse).
struct GraphFrameRecord {
  int PlotLeft = 0, PlotRight = 0, PlotTop = 0, PlotBottom = 0;
  bool NoGraphDrawn = true;
  // How much taller the box would have to be for what stands below the
  // frame (legend, sums) to fit inside it with the frame keeping half its
  // height; 0 when it does. A printed graph gets a box that much taller.
  int Shortfall = 0;
};
extern GraphFrameRecord GraphFrame;

// Draws PLOT command CurrentPlot into the rectangle LEFT..RIGHT, TOP..BOTTOM
// of DC at RES pixels per cm; NOGRAPHNO leaves out the graph number.
void PLOT_GRAPH(Canvas& dc, float res, int left, int bottom, int right, int top, bool noGraphNo);

}  // namespace solvarion::ui
