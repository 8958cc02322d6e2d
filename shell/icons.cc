/*
 * Paints the shell's icons at run time with QPainter onto transparent pixmaps, so no image files
 * are needed. Each drawing function works in a 16- or 32-unit box, and Canvas scales that box to
 * the requested pixel size; TreeIcon, CommandIcon and ApplicationIcon choose drawing and size.
 * Each call paints a new pixmap.
 */
#include "shell/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "run/display.h"

namespace qm {

namespace {

// A transparent square canvas of size s, painted by draw, with the painter
// scaled so draw works in a 16x16 or 32x32 box.
template <typename Draw>
QPixmap Canvas(int s, qreal box, Draw draw) {
  // A new QPixmap's contents are undefined, so it is cleared first. The scale maps the box onto
  // the pixmap: ApplicationIcon asks for 64 px with a 32 box, a factor of 2.
  QPixmap pixmap(s, s);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(s / box, s / box);
  draw(p);
  return pixmap;
}

// The back path carries the tab; the lighter front rectangle is painted after it, over its lower
// part.
void DrawFolder(QPainter& p) {
  p.setPen(QPen(QColor(0xB0, 0x80, 0x20), 0.8));
  p.setBrush(QColor(0xF6, 0xC8, 0x50));
  QPainterPath back;
  back.moveTo(1.5, 3.5);
  back.lineTo(6, 3.5);
  back.lineTo(7.5, 5);
  back.lineTo(14.5, 5);
  back.lineTo(14.5, 13.5);
  back.lineTo(1.5, 13.5);
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(QColor(0xFC, 0xDC, 0x78));
  p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void DrawKey(QPainter& p) {
  p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1.0));
  p.setBrush(QColor(0xF0, 0xC0, 0x20));
  p.drawEllipse(QRectF(1.5, 4.5, 6, 6));
  p.drawRect(QRectF(7, 6.8, 7.5, 1.6));
  p.drawRect(QRectF(11.5, 8.2, 1.4, 2.6));
  p.setBrush(Qt::white);
  // The white hole comes last so it cuts into the ring already filled.
  p.drawEllipse(QRectF(3.4, 6.4, 2, 2));
}

void DrawView(QPainter& p) {
  p.setPen(QPen(QColor(0x20, 0x50, 0x90), 0.8));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setBrush(QColor(0x40, 0x80, 0xD0));
  p.drawRect(QRectF(1.5, 2.5, 13, 3));
  p.setPen(QPen(QColor(0x40, 0x80, 0xD0), 1.0));
  // Three text lines at y 8, 10 and 12 below the title bar.
  for (int y = 8; y <= 12; y += 2) p.drawLine(QPointF(3.5, y), QPointF(12.5, y));
}

void DrawTrigger(QPainter& p) {
  p.setPen(QPen(QColor(0xA0, 0x40, 0x00), 0.8));
  p.setBrush(QColor(0xFF, 0x90, 0x20));
  QPolygonF bolt({QPointF(9, 1), QPointF(3.5, 9), QPointF(7.5, 9), QPointF(6, 15), QPointF(12.5, 6.5),
                  QPointF(8.5, 6.5), QPointF(10.5, 1)});
  p.drawPolygon(bolt);
}

// The body's sides run from y 8 down to y 24, joined by the lower half of an ellipse (start 180
// degrees, sweep 180, from left through bottom to right); the top ellipse, centred on y 8, is
// painted afterwards so it covers the body's flat top edge.
void DrawDrum(QPainter& p, QColor body, QColor top) {
  p.setPen(QPen(body.darker(160), 1.2));
  p.setBrush(body);
  QPainterPath path;
  path.moveTo(5, 8);
  path.lineTo(5, 24);
  path.arcTo(QRectF(5, 19, 18, 10), 180, 180);
  path.lineTo(23, 8);
  path.closeSubpath();
  p.drawPath(path);
  p.setBrush(top);
  p.drawEllipse(QRectF(5, 3, 18, 10));
}

void DrawOpen(QPainter& p) {
  DrawDrum(p, QColor(0x4A, 0x86, 0xC8), QColor(0x9C, 0xC8, 0xF0));
  p.setPen(QPen(QColor(0x20, 0x70, 0x20), 1.2));
  p.setBrush(QColor(0x50, 0xC0, 0x50));
  // The arrow reaches x 31.5 and y 30, overlapping the drum's lower right.
  QPolygonF arrow({QPointF(18, 30), QPointF(18, 22), QPointF(14.5, 22), QPointF(23, 13), QPointF(31.5, 22),
                   QPointF(28, 22), QPointF(28, 30)});
  p.drawPolygon(arrow);
}

void DrawStop(QPainter& p) {
  p.setPen(QPen(QColor(0x80, 0x10, 0x10), 1.2));
  p.setBrush(QColor(0xD8, 0x30, 0x30));
  QPolygonF octagon;
  for (int i = 0; i < 8; ++i) {
    // Corners run clockwise from the upper left; the white bar spans x 9-23 and y 14-18, centred
    // on 16,16.
    static const qreal kX[] = {11, 21, 28, 28, 21, 11, 4, 4};
    static const qreal kY[] = {4, 4, 11, 21, 28, 28, 21, 11};
    octagon << QPointF(kX[i], kY[i]);
  }
  p.drawPolygon(octagon);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 14, 14, 4));
}

void DrawSave(QPainter& p) {
  p.setPen(QPen(QColor(0x20, 0x30, 0x60), 1.2));
  p.setBrush(QColor(0x38, 0x58, 0xA0));
  p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 4, 16, 9));
  p.setBrush(QColor(0xC8, 0xD0, 0xE0));
  p.drawRect(QRectF(9, 18, 14, 10));
  p.setBrush(QColor(0x38, 0x58, 0xA0));
  p.drawRect(QRectF(18, 6, 3, 5));
}

void DrawRound(QPainter& p, QColor colour, const QString& letter) {
  p.setPen(QPen(colour.darker(150), 1.2));
  p.setBrush(colour);
  p.drawEllipse(QRectF(3, 3, 26, 26));
  QFont font;
  font.setBold(true);
  font.setPixelSize(18);
  p.setFont(font);
  p.setPen(Qt::white);
  // The letter is centred in the circle's own rectangle, in the default font family at 18 px bold.
  p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, letter);
}

void DrawArrow(QPainter& p, bool left) {
  p.setPen(QPen(QColor(0x20, 0x50, 0x90), 1.0));
  p.setBrush(QColor(0x40, 0x80, 0xD0));
  QPolygonF arrow({QPointF(2, 8), QPointF(8, 2), QPointF(8, 5.5), QPointF(14, 5.5), QPointF(14, 10.5),
                   QPointF(8, 10.5), QPointF(8, 14)});
  if (!left) {
    // Mirrors within the 16-unit box: the left tip (2,8) becomes (14,8).
    for (QPointF& point : arrow) point.setX(16 - point.x());
  }
  p.drawPolygon(arrow);
}

void DrawLook(QPainter& p) {
  const QColor colours[] = {QColor(0x4A, 0x86, 0xC8), QColor(0x30, 0x30, 0x38), QColor(0xB8, 0xC0, 0xCC),
                            QColor(0x40, 0xB0, 0xB8)};
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(colours[i].darker(150), 0.8));
    p.setBrush(colours[i]);
    // i % 2 picks the column and i / 2 the row, so the fourth square starts at (8.5, 8.5).
    p.drawRect(QRectF(1.5 + (i % 2) * 7, 1.5 + (i / 2) * 7, 6, 6));
  }
}

// A sheet of rows, one of them struck through.
void DrawDeletedRows(QPainter& p) {
  p.setPen(QPen(QColor(0x20, 0x50, 0x90), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4, 4, 24, 24));
  p.setBrush(QColor(0x40, 0x80, 0xD0));
  p.drawRect(QRectF(4, 4, 24, 5));
  p.setPen(QPen(QColor(0x40, 0x80, 0xD0), 1.4));
  for (int y = 13; y <= 25; y += 4) p.drawLine(QPointF(7, y), QPointF(25, y));
  // Rows lie at y 13, 17, 21 and 25; the pale band covers the row at 17 and the strike line at
  // 17.2 is drawn over the band.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xE0, 0xC0));
  p.drawRect(QRectF(5, 15.5, 22, 3.5));
  p.setPen(QPen(QColor(0xC0, 0x50, 0x00), 2.2));
  p.drawLine(QPointF(5, 17.2), QPointF(27, 17.2));
}

}  // namespace

QIcon TreeIcon(int index) {
  // Any index other than keys, views and triggers, an unknown one included, gets the folder.
  switch (index) {
    case kIconKeys:
      return QIcon(Canvas(16, 16, DrawKey));
    case kIconViews:
      return QIcon(Canvas(16, 16, DrawView));
    case kIconTriggers:
      return QIcon(Canvas(16, 16, DrawTrigger));
    default:
      return QIcon(Canvas(16, 16, DrawFolder));
  }
}

QIcon CommandIcon(CommandImage image) {
  switch (image) {
    case CommandImage::kOpen:
      return QIcon(Canvas(32, 32, DrawOpen));
    case CommandImage::kStop:
      return QIcon(Canvas(32, 32, DrawStop));
    case CommandImage::kSave:
      return QIcon(Canvas(32, 32, DrawSave));
    case CommandImage::kHelp:
      return QIcon(Canvas(32, 32, [](QPainter& p) { DrawRound(p, QColor(0x30, 0x80, 0xD0), "?"); }));
    case CommandImage::kAbout:
      return QIcon(Canvas(32, 32, [](QPainter& p) { DrawRound(p, QColor(0x30, 0xA0, 0x60), "i"); }));
    case CommandImage::kPrevious:
      return QIcon(Canvas(16, 16, [](QPainter& p) { DrawArrow(p, true); }));
    case CommandImage::kNext:
      return QIcon(Canvas(16, 16, [](QPainter& p) { DrawArrow(p, false); }));
    case CommandImage::kLook:
      return QIcon(Canvas(16, 16, DrawLook));
    case CommandImage::kDeletedRows:
      return QIcon(Canvas(32, 32, DrawDeletedRows));
  }
  // Reached only for a value outside the enumerators, which gets an empty icon.
  return QIcon();
}

QIcon ApplicationIcon() {
  // The half-transparent white lens lets the drum show through; the 32-unit drawing fills 64 px.
  return QIcon(Canvas(64, 32, [](QPainter& p) {
    DrawDrum(p, QColor(0x4A, 0x86, 0xC8), QColor(0x9C, 0xC8, 0xF0));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.5));
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QRectF(15, 15, 11, 11));
    p.drawLine(QPointF(24.5, 24.5), QPointF(30, 30));
  }));
}

}  // namespace qm
