// A canvas for the formula tests that records every drawing call as a line
// of text, with fixed font metrics (a character is 6/10 of the font height
// wide, a line 12/10 of it high), so that layouts compare exactly on any
// machine.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace formulatest {

class RecordingCanvas : public solvarion::ui::Canvas {
 public:
  void setPen(int colour, int width, solvarion::ui::PenStyle style) override {}
  void setBrush(int colour) override {}
  void polyline(const std::vector<solvarion::ui::CanvasPoint>& points) override {
    std::ostringstream s;
    s << "line";
    for (const auto& p : points) s << ' ' << p.x << ',' << p.y;
    records.push_back(s.str());
  }
  void rectangle(int left, int top, int right, int bottom) override {
    records.push_back("rect " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(right) +
                      "," + std::to_string(bottom));
  }
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override {
    height_ = height;
    font_ = std::to_string(height) + (bold ? "b" : "") + (italic ? "i" : "");
  }
  void setTextColour(int colour) override {}
  void text(int x, int y, const std::string& text) override {
    records.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + font_ + " \"" + text + "\"");
  }
  solvarion::ui::CanvasPoint textExtent(const std::string& text) override {
    return {static_cast<int>(text.size()) * height_ * 6 / 10, height_ * 12 / 10};
  }
  double unitsPerCm() const override { return 96 / 2.54; }
  int width() const override { return 800; }
  int height() const override { return 200; }

  std::string joined() const {
    std::string all;
    for (const auto& r : records) all += r + "\n";
    return all;
  }
  std::vector<std::string> records;

 private:
  int height_ = 10;
  std::string font_ = "10";
};

}  // namespace formulatest
