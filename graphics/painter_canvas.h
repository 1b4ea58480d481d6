// The canvas over a QPainter: window, printer, PDF file and image.
#pragma once
#include <functional>
#include <vector>

#include "graphics/canvas.h"

class QPainter;
class QWidget;

namespace solvarion::ui {

// The painter must be active on its device for the canvas's lifetime.
class PainterCanvas final : public Canvas {
 public:
  explicit PainterCanvas(QPainter& painter);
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
  double unitsPerCm() const override;
  int dpiX() const override;
  int dpiY() const override;
  int width() const override;
  int height() const override;

 private:
  struct State {
    int textColour = 0;
    int angleTenths = 0;
  };
  QPainter& painter_;
  State state_;
  std::vector<State> saved_;
};

// A drawing routine of a picture area on the canvas over the area's widget.
using CanvasDrawing = std::function<void(Canvas& dc, QWidget* window, int id)>;
// The same routine as the shell's picture areas call it: with the painter
// over the widget, wrapped here in a PainterCanvas.
std::function<void(QPainter& dc, QWidget* window, int id)> OnPainter(CanvasDrawing drawing);

}  // namespace solvarion::ui
