// Where a block of text (a graph's legend, its sums of squared deviations)
// may stand without hiding a curve: the curves are drawn once more onto a
// canvas that only keeps their line segments, and the first candidate
// rectangle that no segment crosses is taken.
#pragma once
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui {

struct Segment {
  CanvasPoint a, b;
};

// A canvas that draws nothing and keeps every line segment drawn on it (the
// outlines of rectangles and polygons, the cells of texts as their four
// sides); its text extents and metrics are those of the canvas MEASURE.
class ShapeRecorder final : public Canvas {
 public:
  explicit ShapeRecorder(Canvas& measure) : measure_(measure) {}
  const std::vector<Segment>& segments() const { return segments_; }

  void setPen(int, int, PenStyle) override {}
  void setBrush(int) override {}
  void setTextColour(int) override {}
  void polyline(const std::vector<CanvasPoint>& points) override;
  void polygon(const std::vector<CanvasPoint>& points) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void setFont(const std::string&, int, bool, bool, int) override {}
  void text(int x, int y, const std::string& text) override;
  CanvasPoint textExtent(const std::string& text) override { return measure_.textExtent(text); }
  void setClip(const CanvasRect&) override {}
  void clearClip() override {}
  void save() override {}
  void restore() override {}
  double unitsPerCm() const override { return measure_.unitsPerCm(); }
  int dpiX() const override { return measure_.dpiX(); }
  int dpiY() const override { return measure_.dpiY(); }
  int width() const override { return measure_.width(); }
  int height() const override { return measure_.height(); }

 private:
  Canvas& measure_;
  std::vector<Segment> segments_;
};

// True when segment S passes through (or touches) rectangle R.
bool Crosses(const Segment& s, const CanvasRect& r);
// True when the rectangles share a point.
bool Overlap(const CanvasRect& a, const CanvasRect& b);

// The first of CANDIDATES that no segment crosses and no rectangle of TAKEN
// overlaps; false when every one is covered.
bool FirstFreePlace(const std::vector<CanvasRect>& candidates, const std::vector<Segment>& segments,
                    const std::vector<CanvasRect>& taken, CanvasRect& chosen);

}  // namespace solvarion::ui
