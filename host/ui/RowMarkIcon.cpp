/*
 * Paints the mark icons in code: a coloured disc with a white sign on top. RowMarkIcon picks the
 * colour and the sign, and Drawn does the part they share, calling the sign back for each size.
 */
#include "RowMarkIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace brevix {
namespace {

// Fits a row of 18 pixels with a margin.
constexpr int kSide = 12;

QIcon Drawn(const QColor& fill, const std::function<void(QPainter&)>& sign) {
    QIcon icon;
    // With the pixel ratio set, both pictures are painted in the same 12 by 12 coordinates,
    // although the second has 24 by 24 pixels for high-density screens.
    for (const int scale : {1, 2}) {
        QPixmap picture(kSide * scale, kSide * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // The half-unit inset keeps the smoothed edge inside the picture: the disc runs from 0.5
        // to 11.5.
        painter.drawEllipse(QRectF(0.5, 0.5, kSide - 1, kSide - 1));
        QPen stroke(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        sign(painter);
        // Painting must be finished before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

QIcon RowMarkIcon(RowMark mark) {
    switch (mark) {
        case RowMark::kVerified:
            return Drawn(QColor(0x2e, 0x9d, 0x3a), [](QPainter& painter) {
                QPainterPath tick;
                tick.moveTo(3.2, 6.3);
                tick.lineTo(5.2, 8.4);
                tick.lineTo(8.9, 3.9);
                painter.drawPath(tick);
            });
        case RowMark::kWarning:
            return Drawn(QColor(0xe0, 0x9a, 0x10), [](QPainter& painter) {
                painter.drawLine(QPointF(6, 2.8), QPointF(6, 6.6));
                // The round cap of the pen turns this point into a dot 1.8 units wide.
                painter.drawPoint(QPointF(6, 9.0));
            });
        case RowMark::kFailed:
            return Drawn(QColor(0xd0, 0x36, 0x2f), [](QPainter& painter) {
                painter.drawLine(QPointF(3.8, 3.8), QPointF(8.2, 8.2));
                painter.drawLine(QPointF(8.2, 3.8), QPointF(3.8, 8.2));
            });
        case RowMark::kNone:
            break;
    }
    return {};
}

}  // namespace brevix
