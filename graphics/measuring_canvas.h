// A canvas that draws nothing but takes the fonts, and so measures texts,
// as the canvas it stands for does: a layout made on it is the layout on
// that canvas (the boxes of printed graphs, the parts of a formula).
#pragma once
#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui {

class MeasuringCanvas final : public Canvas {
 public:
  explicit MeasuringCanvas(Canvas& dc) : dc_(dc) {}
  void setPen(int, int, PenStyle) override {}
  void setBrush(int) override {}
  void setTextColour(int) override {}
  void polyline(const std::vector<CanvasPoint>&) override {}
  void polygon(const std::vector<CanvasPoint>&) override {}
  void rectangle(int, int, int, int) override {}
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override {
    dc_.setFont(face, height, bold, italic, angleTenths);
  }
  void text(int, int, const std::string&) override {}
  CanvasPoint textExtent(const std::string& text) override { return dc_.textExtent(text); }
  void setClip(const CanvasRect&) override {}
  void clearClip() override {}
  void save() override { dc_.save(); }
  void restore() override { dc_.restore(); }
  double unitsPerCm() const override { return dc_.unitsPerCm(); }
  int dpiX() const override { return dc_.dpiX(); }
  int dpiY() const override { return dc_.dpiY(); }
  int width() const override { return dc_.width(); }
  int height() const override { return dc_.height(); }

 private:
  Canvas& dc_;
};

}  // namespace solvarion::ui
