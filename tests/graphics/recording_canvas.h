// A canvas that records what is drawn, as text lines, with text extents of
// a fixed-pitch font (half the character height per character): the
// drawings become comparable line by line.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui::testing {

// Appends a text line to log for pens, brushes, fonts, clips and shapes, in call order, and keeps
// polylines and texts a second time as numbers, so that a test can check geometry without parsing.
// What setFont leaves behind feeds later calls: the height sizes textExtent, the angle is stored
// with every text drawn after it. No method empties the vectors, so a canvas used twice still
// holds the first drawing.
class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(double unitsPerCm = 40.0, int width = 1000, int height = 700)
      : unitsPerCm_(unitsPerCm), width_(width), height_(height) {}
  std::vector<std::string> log;
  struct Text {
    int x, y;
    std::string text;
    int angle;
  };
  std::vector<Text> texts;
  struct Line {
    int x0, y0, x1, y1;
  };
  std::vector<Line> lines;
  int fontHeight = 13;
  int angle = 0;

  void setPen(int colour, int width, PenStyle style) override {
    log.push_back("pen " + std::to_string(colour) + " " + std::to_string(width) + " " +
                  std::to_string(static_cast<int>(style)));
  }
  void setBrush(int colour) override { log.push_back("brush " + std::to_string(colour)); }
  void polyline(const std::vector<CanvasPoint>& p) override {
    std::ostringstream o;
    o << "line";
    for (const auto& q : p) o << " " << q.x << "," << q.y;
    log.push_back(o.str());
    // Splits the polyline into its segments: three points give two entries, a single point or none
    // gives no entry, though the log still gets its line.
    for (std::size_t i = 1; i < p.size(); ++i) lines.push_back({p[i - 1].x, p[i - 1].y, p[i].x, p[i].y});
  }
  void rectangle(int l, int t, int r, int b) override {
    log.push_back("rect " + std::to_string(l) + "," + std::to_string(t) + " " + std::to_string(r) + "," +
                  std::to_string(b));
  }
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override {
    fontHeight = height;
    angle = angleTenths;
    log.push_back("font " + face + " " + std::to_string(height) + (bold ? " bold" : "") + (italic ? " italic" : "") +
                  " " + std::to_string(angleTenths));
  }
  void setTextColour(int colour) override { log.push_back("textcolour " + std::to_string(colour)); }
  void text(int x, int y, const std::string& t) override {
    texts.push_back({x, y, t, angle});
    log.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " \"" + t + "\"");
  }
  CanvasPoint textExtent(const std::string& t) override {
    // The halving is done in integers: at height 13 a character is 6 wide, so "abc" measures 18 by
    // 13. Bytes are counted, not characters.
    return {static_cast<int>(t.size()) * (fontHeight / 2), fontHeight};
  }
  // Logged as "line" like an open polyline; the edge from the last point back to the first is not
  // added.
  void polygon(const std::vector<CanvasPoint>& p) override { polyline(p); }
  void setClip(const CanvasRect& r) override {
    log.push_back("clip " + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
                  "," + std::to_string(r.bottom));
  }
  void clearClip() override { log.push_back("clip none"); }
  void save() override {}
  void restore() override {}
  // Rounds to the nearest whole dot: 40 units per cm give 101.6, hence 102.
  int dpiX() const override { return static_cast<int>(unitsPerCm_ * 2.54 + 0.5); }
  int dpiY() const override { return dpiX(); }
  double unitsPerCm() const override { return unitsPerCm_; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  double unitsPerCm_;
  int width_, height_;
};

}  // namespace solvarion::ui::testing
