// A drawing surface for graphs, tables and formulas: the window, the printer
// (or a PDF file), an image, or an enhanced metafile. Coordinates are device
// units with y growing downward. Text is placed by the top-left corner of its
// cell, as the drawing routines compute it (QPainter itself places text at the
// baseline; the painter canvas converts).
#pragma once
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPaintDevice;

namespace solvarion::ui {

struct CanvasPoint {
  int x = 0, y = 0;
};

// Left, top, right, bottom; right and bottom lie just outside.
struct CanvasRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, None };

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Colour as 0x00BBGGRR (the settings file's form); width in device units.
  virtual void setPen(int colour, int width, PenStyle style) = 0;
  // Fill colour of rectangles; -1: hollow.
  virtual void setBrush(int colour) = 0;
  virtual void polyline(const std::vector<CanvasPoint>& points) = 0;
  void line(int x0, int y0, int x1, int y1) { polyline({{x0, y0}, {x1, y1}}); }
  virtual void rectangle(int left, int top, int right, int bottom) = 0;
  // Font by face, character height in device units, weight and angle
  // (tenths of a degree counter-clockwise, as the graph code gives them).
  virtual void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) = 0;
  virtual void setTextColour(int colour) = 0;
  // Latin-1 TEXT with the top-left corner of its cell at (x, y).
  virtual void text(int x, int y, const std::string& text) = 0;
  // Width and height of TEXT in the font selected.
  virtual CanvasPoint textExtent(const std::string& text) = 0;
  // Device units per cm, and the drawable size.
  virtual double unitsPerCm() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool isMetafile() const { return false; }
  // Drawing outside RECT is dropped (backends without clipping draw all);
  // pen, brush, font, text colour and clip saved and restored in pairs.
  virtual void setClip(const CanvasRect&) {}
  virtual void clearClip() {}
  virtual void save() {}
  virtual void restore() {}
  // The painter behind a window, printer or image canvas; nullptr otherwise.
  virtual QPainter* painter() { return nullptr; }
};

// A canvas over a QPainter (window, printer, PDF, image). The painter must be
// active on its device for the canvas's lifetime.
class PainterCanvas : public Canvas {
 public:
  explicit PainterCanvas(QPainter& painter);
  void setPen(int colour, int width, PenStyle style) override;
  void setBrush(int colour) override;
  void polyline(const std::vector<CanvasPoint>& points) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) override;
  void setTextColour(int colour) override;
  void text(int x, int y, const std::string& text) override;
  CanvasPoint textExtent(const std::string& text) override;
  double unitsPerCm() const override;
  int width() const override;
  int height() const override;
  QPainter* painter() override { return &painter_; }

 private:
  QPainter& painter_;
  int textColour_ = 0;
  int angleTenths_ = 0;
};

// Colour of a 0x00BBGGRR value as red, green, blue.
constexpr int RedOf(int c) { return c & 0xFF; }
constexpr int GreenOf(int c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(int c) { return (c >> 16) & 0xFF; }

}  // namespace solvarion::ui
