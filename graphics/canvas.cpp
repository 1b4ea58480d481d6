// The painter canvas: window, printer, PDF and image drawing through QPainter.
#include "graphics/canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

namespace solvarion::ui {

namespace {

// Draws canvas calls through a QPainter that the caller supplies and that must outlive the canvas,
// since just a reference is held. Pen, brush and font go straight into the painter. Text colour
// and angle stay in the canvas, because QPainter draws text with its pen and a QFont has no angle;
// text() applies both for the one drawing and then puts the painter back. Measuring and drawing
// use the same painter font, so setFont must come before either.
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

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {}

void PainterCanvas::setPen(int colour, int width, PenStyle style) {
  QPen pen(ColourOf(colour));
  pen.setWidth(std::max(0, width));
  pen.setStyle(QtStyle(style));
  painter_.setPen(pen);
}

void PainterCanvas::setBrush(int colour) {
  // A negative colour means hollow: shapes get an outline and no fill.
  painter_.setBrush(colour < 0 ? QBrush(Qt::NoBrush) : QBrush(ColourOf(colour)));
}

void PainterCanvas::polyline(const std::vector<CanvasPoint>& points) {
  QPolygon poly;
  for (const CanvasPoint& p : points) poly << QPoint(p.x, p.y);
  painter_.drawPolyline(poly);
}

void PainterCanvas::rectangle(int left, int top, int right, int bottom) {
  // A QRect made from two points includes both, hence the minus one: left 10 and right 30 give a
  // width of 20.
  painter_.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void PainterCanvas::setFont(const std::string& face, int height, bool bold, bool italic, int angleTenths) {
  QFont f(QString::fromLatin1(face.c_str()));
  // Qt takes no pixel size below one, so a height that came out as zero still selects a font.
  f.setPixelSize(std::max(1, height));
  f.setBold(bold);
  f.setItalic(italic);
  painter_.setFont(f);
  angleTenths_ = angleTenths;
}

void PainterCanvas::setTextColour(int colour) { textColour_ = colour; }

void PainterCanvas::text(int x, int y, const std::string& text) {
  const QString s = QString::fromLatin1(text.c_str());
  // Measured for the painter's own device, since a printer's metrics differ from the screen's.
  const int ascent = QFontMetrics(painter_.font(), painter_.device()).ascent();
  const QPen previous = painter_.pen();
  painter_.setPen(ColourOf(textColour_));
  if (angleTenths_ == 0) {
    // The cell's top-left corner at (x, y): the baseline lies one ascent lower.
    painter_.drawText(x, y + ascent, s);
  } else {
    painter_.save();
    painter_.translate(x, y);
    // QPainter turns clockwise for positive angles, the canvas counter-clockwise: 900 tenths
    // become -90 degrees. With the origin moved to (x, y) first, the cell's corner is the pivot.
    painter_.rotate(-angleTenths_ / 10.0);
    painter_.drawText(0, ascent, s);
    painter_.restore();
  }
  painter_.setPen(previous);
}

CanvasPoint PainterCanvas::textExtent(const std::string& text) {
  QFontMetrics m(painter_.font(), painter_.device());
  return {m.horizontalAdvance(QString::fromLatin1(text.c_str())), m.height()};
}

double PainterCanvas::unitsPerCm() const {
  return painter_.device() ? painter_.device()->logicalDpiX() / 2.54 : 96 / 2.54;
}

int PainterCanvas::width() const { return painter_.device() ? painter_.device()->width() : 0; }
int PainterCanvas::height() const { return painter_.device() ? painter_.device()->height() : 0; }

}  // namespace solvarion::ui
