// A canvas that passes every call on to another and notes how far what is
// drawn reaches (texts by their cells, lines and shapes by their points), so
// that a frame made from it holds every piece of a formula: the root sign,
// fraction bars and big parentheses as well as the texts.
#pragma once
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui {

class ReachCanvas final : public Canvas {
 public:
  explicit ReachCanvas(Canvas& inner) : inner_(inner) {}

  // False while nothing has been drawn.
  bool reached() const { return reach_.left <= reach_.right; }
  // Left, top, right, bottom of everything drawn (right and bottom just outside).
  const CanvasRect& reach() const { return reach_; }

  void setPen(int colour, int width, PenStyle style) override {
    penWidth_ = std::max(width, 1);
    inner_.setPen(colour, width, style);
  }
  void setBrush(int colour) override { inner_.setBrush(colour); }
  void setTextColour(int colour) override { inner_.setTextColour(colour); }
  void polyline(const std::vector<CanvasPoint>& points) override {
    Points(points);
    inner_.polyline(points);
  }
  void polygon(const std::vector<CanvasPoint>& points) override {
    Points(points);
    inner_.polygon(points);
  }
  void rectangle(int left, int top, int right, int bottom) override {
    Points({{left, top}, {right, bottom}});
    inner_.rectangle(left, top, right, bottom);
  }
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override {
    inner_.setFont(face, height, bold, italic, angleTenths);
  }
  void text(int x, int y, const std::string& text) override {
    const CanvasPoint size = inner_.textExtent(text);
    Add(x, y, x + size.x, y + size.y);
    inner_.text(x, y, text);
  }
  CanvasPoint textExtent(const std::string& text) override { return inner_.textExtent(text); }
  void setClip(const CanvasRect& rect) override { inner_.setClip(rect); }
  void clearClip() override { inner_.clearClip(); }
  void save() override { inner_.save(); }
  void restore() override { inner_.restore(); }
  double unitsPerCm() const override { return inner_.unitsPerCm(); }
  int dpiX() const override { return inner_.dpiX(); }
  int dpiY() const override { return inner_.dpiY(); }
  int width() const override { return inner_.width(); }
  int height() const override { return inner_.height(); }
  bool isMetafile() const override { return inner_.isMetafile(); }

 private:
  void Add(int left, int top, int right, int bottom) {
    reach_.left = std::min(reach_.left, left);
    reach_.top = std::min(reach_.top, top);
    reach_.right = std::max(reach_.right, right);
    reach_.bottom = std::max(reach_.bottom, bottom);
  }
  // A line reaches half its pen's width beyond its points.
  void Points(const std::vector<CanvasPoint>& points) {
    const int half = (penWidth_ + 1) / 2;
    for (const CanvasPoint& p : points) Add(p.x - half, p.y - half, p.x + half + 1, p.y + half + 1);
  }

  Canvas& inner_;
  int penWidth_ = 1;
  CanvasRect reach_{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

}  // namespace solvarion::ui
