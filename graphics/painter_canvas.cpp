// The painter canvas: window, printer, PDF and image drawing through QPainter.
#include "graphics/painter_canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "app/dialogs/shown_text.h"

#include "app/window/metric_fonts.h"

namespace solvarion::ui {

namespace {

QColor ColourOf(int c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

Qt::PenStyle QtStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::None: return Qt::NoPen;
    case PenStyle::Solid: break;
  }
  return Qt::SolidLine;
}

QPolygon PolygonOf(const std::vector<CanvasPoint>& points) {
  QPolygon poly;
  for (const CanvasPoint& p : points) poly << QPoint(p.x, p.y);
  return poly;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {}

// Negative widths become 0, which Qt draws as a line one pixel wide at any scale.
void PainterCanvas::setPen(int colour, int width, PenStyle style) {
  QPen pen(ColourOf(colour));
  pen.setWidth(std::max(0, width));
  pen.setStyle(QtStyle(style));
  painter_.setPen(pen);
}

// A negative colour means no filling, so shapes show their outline alone.
void PainterCanvas::setBrush(int colour) {
  painter_.setBrush(colour < 0 ? QBrush(Qt::NoBrush) : QBrush(ColourOf(colour)));
}

// Kept apart from the pen because QPainter draws text in the pen's colour; text() puts it in for
// the time of the drawing.
void PainterCanvas::setTextColour(int colour) { state_.textColour = colour; }

void PainterCanvas::polyline(const std::vector<CanvasPoint>& points) { painter_.drawPolyline(PolygonOf(points)); }

void PainterCanvas::polygon(const std::vector<CanvasPoint>& points) { painter_.drawPolygon(PolygonOf(points)); }

void PainterCanvas::rectangle(int left, int top, int right, int bottom) {
  // QRect counts its second corner as inside, hence the - 1: left 10 and right 20 give a width of
  // 10, not 11.
  painter_.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void PainterCanvas::setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) {
  QFont f = FaceFont(face);
  // The height is in device pixels, not points, and Qt refuses sizes below 1.
  f.setPixelSize(std::max(1, height));
  f.setBold(bold);
  f.setItalic(italic);
  painter_.setFont(f);
  // The font itself carries no angle; text() turns the painter by this value.
  state_.angleTenths = angleTenths;
}

void PainterCanvas::text(int x, int y, const std::string& text) {
  // Case texts are Latin-1 bytes, or UTF-8 where the case was written so.
  const QString s = ShownText(text);
  const int ascent = QFontMetrics(painter_.font(), painter_.device()).ascent();
  // Lines drawn after the text must find the pen that setPen chose.
  const QPen previous = painter_.pen();
  painter_.setPen(ColourOf(state_.textColour));
  if (state_.angleTenths == 0) {
    // The cell's top-left corner at (x, y): the baseline lies one ascent lower.
    painter_.drawText(x, y + ascent, s);
  } else {
    painter_.save();
    // Moving the origin first makes (x, y) the centre of the turn. Qt turns clockwise for positive
    // degrees, so the sign is reversed: 900 tenths become -90 and the text reads upwards.
    painter_.translate(x, y);
    painter_.rotate(-state_.angleTenths / 10.0);
    painter_.drawText(0, ascent, s);
    painter_.restore();
  }
  painter_.setPen(previous);
}

// Measured along the text, whatever its angle. The height is that of the font's line, not of the
// letters present.
CanvasPoint PainterCanvas::textExtent(const std::string& text) {
  QFontMetrics m(painter_.font(), painter_.device());
  return {m.horizontalAdvance(ShownText(text)), m.height()};
}

// While clipping is on, a further rectangle can only narrow the area; a wider one needs clearClip
// or restore first.
void PainterCanvas::setClip(const CanvasRect& r) {
  painter_.setClipRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                       painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void PainterCanvas::clearClip() { painter_.setClipping(false); }

// Text colour and angle are unknown to QPainter, so they go on a stack of their own, in step with
// the painter's.
void PainterCanvas::save() {
  painter_.save();
  saved_.push_back(state_);
}

void PainterCanvas::restore() {
  // A restore without a save is ignored, which keeps both stacks at the same depth.
  if (saved_.empty()) return;
  painter_.restore();
  state_ = saved_.back();
  saved_.pop_back();
}

// The horizontal resolution serves both directions: 96 dpi gives about 37.8 units per cm.
double PainterCanvas::unitsPerCm() const { return dpiX() / 2.54; }
// Without a device, as when the painter is not active, the resolution falls back to 96 dpi, and
// width and height to 0.
int PainterCanvas::dpiX() const { return painter_.device() ? painter_.device()->logicalDpiX() : 96; }
int PainterCanvas::dpiY() const { return painter_.device() ? painter_.device()->logicalDpiY() : 96; }
int PainterCanvas::width() const { return painter_.device() ? painter_.device()->width() : 0; }
int PainterCanvas::height() const { return painter_.device() ? painter_.device()->height() : 0; }

std::function<void(QPainter&, QWidget*, int)> OnPainter(CanvasDrawing drawing) {
  return [drawing = std::move(drawing)](QPainter& dc, QWidget* window, int id) {
    // The canvas lives for one call, so each painting starts with text colour 0, no angle and an
    // empty stack.
    PainterCanvas canvas(dc);
    drawing(canvas, window, id);
  };
}

}  // namespace solvarion::ui
