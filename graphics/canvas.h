// The drawing surface every renderer draws on (graphs, tables, formulas,
// printing): the window, the printer (or a PDF file), an image, an enhanced
// metafile, or a recording for tests. Coordinates are device units with y
// growing downward. Text is placed by the top-left corner of its cell, as the
// drawing routines compute it; each backend converts to its own anchor.
// Fonts are chosen through the canvas, in device units of its own metrics.
#pragma once
#include <string>
#include <vector>

namespace solvarion::ui {

struct CanvasPoint {
  int x = 0, y = 0;
  friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};

// Left, top, right, bottom; right and bottom lie just outside.
struct CanvasRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, None };

class Canvas {
 public:
  virtual ~Canvas() = default;

  // ---- Pen, brush, text colour (colours as 0x00BBGGRR, the settings file's form) ----
  // Width in device units (0: the thinnest line the device draws).
  virtual void setPen(int colour, int width, PenStyle style) = 0;
  // Fill colour of rectangles and polygons; -1: hollow.
  virtual void setBrush(int colour) = 0;
  virtual void setTextColour(int colour) = 0;

  // ---- Shapes ----
  virtual void polyline(const std::vector<CanvasPoint>& points) = 0;
  void line(int x0, int y0, int x1, int y1) { polyline({{x0, y0}, {x1, y1}}); }
  // Closed, filled with the brush and outlined with the pen.
  virtual void polygon(const std::vector<CanvasPoint>& points) = 0;
  virtual void rectangle(int left, int top, int right, int bottom) = 0;

  // ---- Text ----
  // Font by face, character height in device units, weight, slant and angle
  // (tenths of a degree counter-clockwise, as the graph code gives them).
  virtual void setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) = 0;
  // Latin-1 TEXT with the top-left corner of its cell at (x, y).
  virtual void text(int x, int y, const std::string& text) = 0;
  // Width and height of TEXT's cell in the font selected.
  virtual CanvasPoint textExtent(const std::string& text) = 0;

  // ---- Clipping and state ----
  // Drawing outside RECT (intersected with the clip in force) is dropped.
  virtual void setClip(const CanvasRect& rect) = 0;
  virtual void clearClip() = 0;
  // Pen, brush, font, text colour and clip, saved and restored in pairs.
  virtual void save() = 0;
  virtual void restore() = 0;

  // ---- Device metrics ----
  virtual double unitsPerCm() const = 0;
  // Device units per inch, across and down (font heights from points).
  virtual int dpiX() const = 0;
  virtual int dpiY() const = 0;
  // The drawable size.
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool isMetafile() const { return false; }
};

// Colour of a 0x00BBGGRR value as red, green, blue.
constexpr int RedOf(int c) { return c & 0xFF; }
constexpr int GreenOf(int c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(int c) { return (c >> 16) & 0xFF; }

}  // namespace solvarion::ui
