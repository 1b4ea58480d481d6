// A canvas that records what is drawn on it, for tests: every call as one
// line of text ("text 10 20 Title", "polyline 0,0 5,5"), and the texts with
// their positions. Text extents follow a fixed rule (each character half the
// font height wide, the cell one height high), so layouts are reproducible on
// any machine and golden files can be compared.
#pragma once
#include <string>
#include <vector>

#include "graphics/canvas.h"

namespace solvarion::ui {

class RecordingCanvas final : public Canvas {
 public:
  // A drawable WIDTH by HEIGHT at DPI units per inch (both directions).
  explicit RecordingCanvas(int width = 800, int height = 600, int dpi = 96);

  struct Text {
    int x = 0, y = 0;
    std::string text;
    std::string face;
    int height = 0;
    bool bold = false, italic = false;
    int angleTenths = 0;
    int colour = 0;
  };
  // Every call in order, one line each.
  const std::vector<std::string>& operations() const { return operations_; }
  // The texts drawn, with the font and colour in force.
  const std::vector<Text>& texts() const { return texts_; }
  // All operations as one text, a line each (for golden files).
  std::string transcript() const;
  void clear();

  void setPen(int colour, int width, PenStyle style) override;
  void setBrush(int colour) override;
  void setTextColour(int colour) override;
  void polyline(const std::vector<CanvasPoint>& points) override;
  void polygon(const std::vector<CanvasPoint>& points) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override;
  void text(int x, int y, const std::string& text) override;
  CanvasPoint textExtent(const std::string& text) override;
  void setClip(const CanvasRect& rect) override;
  void clearClip() override;
  void save() override;
  void restore() override;
  double unitsPerCm() const override { return dpi_ / 2.54; }
  int dpiX() const override { return dpi_; }
  int dpiY() const override { return dpi_; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  struct State {
    std::string face = "Arial";
    int fontHeight = 12;
    bool bold = false, italic = false;
    int angleTenths = 0;
    int textColour = 0;
  };
  void record(std::string line) { operations_.push_back(std::move(line)); }
  int width_, height_, dpi_;
  State state_;
  std::vector<State> saved_;
  std::vector<std::string> operations_;
  std::vector<Text> texts_;
};

}  // namespace solvarion::ui
