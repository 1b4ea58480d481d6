// Scales, axes and marks of the graphs: a rounded linear scale for a value
// range, the horizontal and vertical axes with ticks, labels and grid lines
// (linear or logarithmic), sixteen marker shapes and an arrow. They draw with
// the pen and font the caller selected, on any canvas, and leave the scale
// of the last drawing for the page controls and the mouse.
#pragma once
#include <climits>
#include <string>

#include "graphics/canvas.h"

namespace solvarion::ui {

// The scale part of the graph state: what the axes of the last graph drawn
// on any device computed.
struct GraphAxesRecord {
  std::string XLabelFormat = "(f5.1)";    // x tick labels
  std::string XReadoutFormat = "(f6.2)";  // a cursor x position (one more decimal)
  double XBase = 0.0;  // first tick of the full scale
  double XFrom = 0.0;  // linear: x at the left edge; logarithmic: 0
  double XSpan = 1.0;  // linear: x range across the frame; logarithmic: decade at the left edge
  int XFirstDecade = 0, XLastDecade = 1, XDecadeCount = 1;
  double YFrom = 0.0, YSpan = 1.0;
  int YFirstDecade = 0, YLastDecade = 1, YDecadeCount = 1;
  double XFullLow = 0.0, XFullHigh = 1.0, XFullSpan = 1.0, XFullStep = 0.2;  // the unzoomed x scale
  bool XLogAxis = false, YLogAxis = false;
};
extern GraphAxesRecord GraphAxes;
// Device length of 0.0254 cm, truncated (1 on the screen): ticks, offsets
// and markers are multiples of it.
extern int GraphUnit;

// A rounded scale NLO..NHI that reaches zero, with its tick STEP and NSUB.
void LISCAL(double lo, double hi, double& nlo, double& nhi, double& step, int& nsub);
// Widens NLO..NHI by a step where the data MIN..MAX come within half a step
// of an end (NLO only for negative data).
void ExtendScale(double min, double max, double& nlo, double& nhi, double step);
// A range LO..HI without extent (its ends equal to twelve digits: a
// constant, a single reading) becomes a range around its value, a tenth of
// it on each side (1 around 0), so that a linear axis spans it and the
// values stand inside the frame, not on its side.
void GiveExtent(double& lo, double& hi);
// The full (unzoomed) x scale for data XMIN..XMAX into GraphAxes: the
// rounded scale, widened on a linear axis (a logarithmic one keeps the last
// full span).
void FullXScale(double xmin, double xmax, bool xlog);
// The tick step S rounded to 1, 2, 5 or 10 times a power of ten; NSUB the
// digit it was rounded to.
double RoundedTickStep(double s, int& nsub);
// Label and read-out formats of a linear x axis with step S over XFROM,
// XSPAN for data from XMIN.
void XLabelFormats(double s, double xmin, double xfrom, double xspan, std::string& label, std::string& readout);
// VALUE written with the edit descriptor FORMAT, left-adjusted, trimmed.
std::string LabelText(const std::string& format, double value);
// The label of decade 10^E, in double precision (1.0E+39 and beyond are
// numbers, not the "Infinity" of single precision; 1.0E+100 in full).
std::string DecadeLabel(int e);
// Every how many decades a label stands on a horizontal log axis of COUNT
// decades from 10^FIRST over LENGTH device units, so that the labels keep a
// blank between them on any device (paper included).
int DecadeLabelEvery(Canvas& dc, int first, int count, int length, int unit);

// The horizontal axis at YPOS between LEFT and RIGHT (ticks, labels and grid
// lines up to YOTHER); no label reaches past LABELEND (the picture's side).
void X_AXIS(Canvas& dc, bool xlog, double xmin, double xmax, int left, int right, int ypos, bool labels, int scroll,
            double zoom, int& decades, double& xspan, double& xfrom, int& nsub, bool grid, int yother,
            double& xscale, double yscale, bool uniscale, int labelEnd = INT_MAX);
// The vertical axis at XPOS between BOTTOM and TOP (grid lines up to XOTHER).
void Y_AXIS(Canvas& dc, bool ylog, double ymin, double ymax, int xpos, int bottom, int top, bool labels,
            double& yspan, double& yfrom, int& decades, bool grid, int xother);
// Marker shape ((K - 1) mod 16) + 1 centred on (X, Y); nothing for K < 1.
void PLOT_MARK(Canvas& dc, int x, int y, int k);
// An arrow of length L pixels from (X, Y) in the direction (DX, DY); nothing
// when the direction has no length.
void ARROW(Canvas& dc, int x, int y, float dx, float dy, float l);

}  // namespace solvarion::ui
