// The message filter of the main loop: deferred redraws on paint, the report
// scrolled by wheel and keys, button tips, the splitter between a page's list
// and its formula area, and the mouse actions on the two graph pages (zoom
// with a dragged band, pan with a held button, x and y read-outs).
#pragma once
#include <string>

class QObject;
class QEvent;

namespace solvarion::ui {

// ---- What the graph and table-graph drawings leave for the mouse ----
// Plot area in pixels of the picture control (top above bottom: top < bottom).
struct PlotFrameRecord {
  int Left = 0, Bottom = 0, Right = 0, Top = 0;
};
extern PlotFrameRecord PlotFrame;
struct GraphStateRecord {
  double XMinimum = 0.0, XSpan = 1.0;
  bool XLog = false;
  int XFirstDecade = 0, XLastDecade = 1;
  std::string XLabelFormat = "(F10.3)";   // edit descriptor of the x labels
  bool YLog = false;
  int YFirstDecade = 0, YLastDecade = 1;
  double YMinimum = 0.0, YSpan = 1.0;            // graph page
  double TableYMinimum = 0.0, TableYSpan = 1.0;  // table graph
};
extern GraphStateRecord GraphState;
// The Graphics Output page shows the "Increase Final Time ..." notice.
extern bool GraphNoticeShown;
// The band being dragged (all 0: none); drawn as two dotted lines.
struct ZoomBandRecord {
  int StartX = 0, StartY = 0, EndX = 0, EndY = 0;
};
extern ZoomBandRecord ZoomBand;

// ---- The filter's own state ----
extern int WheelCount;
struct SplitterStateRecord {
  bool OverSplitter = false;
  bool SplitterDragging = false;
  int SplitterMinimum = 0;
  int SplitterStart = 0, SplitterLast = 0;
};
extern SplitterStateRecord SplitterState;
extern int MouseZoomState;  // 0..4
struct PanAnchorRecord {
  int X = 0, Y = 0, Position = 0;
};
extern PanAnchorRecord PanAnchor;
extern double ClickedXValue;

// Consumed (true) or passed on (false).
bool CHECKMESSAGE(QObject* target, QEvent* event);
void REFRESH();

// A mouse message of a graph page, in the picture's coordinates for page
// 112 and in the page's for page 140 (the routine subtracts the offset).
enum class MouseKind { Move, Press, Release, DoubleClick };
struct MouseMessage {
  int page = 112;  // 112 Graphics Output, 140 Tabular Data
  MouseKind kind = MouseKind::Move;
  int x = 0, y = 0;
  bool left = false, right = false;  // buttons held after the event
};
void CHECKMOUSEACTION(const MouseMessage& msg);

// Zoom in from a band LO..HI (pixels) on a plot LEFT..RIGHT with the scroll
// position POS and visible width W (thousandths): the new position, width
// and zoom level (at most MAXLEVEL). False, and nothing changed, when the
// band is too narrow at this zoom to give a width of at least 1.
bool ZoomIn(int lo, int hi, int left, int right, int& pos, int& w, int& level, int maxLevel);
// Visible width in thousandths at zoom LEVEL.
int ZoomWidth(int level);

}  // namespace solvarion::ui
