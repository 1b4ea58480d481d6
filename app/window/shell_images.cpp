// Drawn pictures of the program: a flask for the icon, small signs for the
// tool bar's own buttons.
#include "app/window/shell_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace solvarion::ui {

QIcon ProgramIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath flask;
  flask.moveTo(12, 3);
  flask.lineTo(20, 3);
  flask.lineTo(20, 12);
  flask.lineTo(28, 28);
  flask.lineTo(4, 28);
  flask.lineTo(12, 12);
  flask.closeSubpath();
  p.setPen(QPen(QColor(20, 40, 90), 2));
  p.setBrush(QColor(120, 190, 240));
  p.drawPath(flask);
  p.setBrush(QColor(230, 80, 40));
  p.drawEllipse(QPointF(14, 23), 2.5, 2.5);
  p.drawEllipse(QPointF(20, 20), 2, 2);
  return QIcon(pm);
}

QIcon PrinterIcon() {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 8, 5);    // paper
  p.setBrush(QColor(160, 160, 160));
  p.drawRect(1, 6, 14, 6);   // body
  p.setBrush(Qt::white);
  p.drawRect(4, 10, 8, 4);   // output
  return QIcon(pm);
}

QIcon ToolbarBitmap(int id) {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  switch (id) {
    case 159:  // graphic details: axes and a curve
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(2, 1, 2, 13);
      p.drawLine(2, 13, 15, 13);
      p.setPen(QPen(Qt::red, 1.5));
      p.drawLine(3, 11, 7, 5);
      p.drawLine(7, 5, 10, 8);
      p.drawLine(10, 8, 14, 2);
      break;
    case 114:  // analyze: a green run arrow
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 150, 0));
      p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(14, 7), QPoint(3, 14)}));
      break;
    default:  // page set-up: a page with an "A"
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(2, 0, 11, 14);
      p.setFont(QFont("Sans", 7, QFont::Bold));
      p.drawText(QRect(2, 0, 11, 14), Qt::AlignCenter, "A");
      break;
  }
  return QIcon(pm);
}

}  // namespace solvarion::ui
