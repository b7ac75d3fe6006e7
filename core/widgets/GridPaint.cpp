/*
 * Paints owner-drawn grid cells and the shaded title band with QPainter. Both public cell
 * functions go through one helper and differ only in alignment and in whether border lines are
 * drawn. Each function saves the painter first and restores it at the end.
 */
#include "core/widgets/GridPaint.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>

namespace {

void paintCell(QPainter& painter, const QRect& cell, const QString& text,
               Qt::Alignment horizontalAlignment, bool bold, const QColor& background,
               const QColor& textColour, bool borders) {
    painter.save();
    // Antialiasing is off, so the fills and the one-pixel lines land on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (bold) {
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
    }
    painter.fillRect(cell, background);
    if (borders) {
        // Width 0 makes a cosmetic pen, one device pixel wide at any scale.
        painter.setPen(QPen(QGuiApplication::palette().color(QPalette::Button), 0));
        // QRect's bottom() and right() are the last pixel row and column inside the cell, so both
        // lines lie within it.
        painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        painter.drawLine(cell.right(), cell.bottom(), cell.right(), cell.top());
    }
    painter.setPen(textColour);
    // The caller's vertical bits are dropped. An alignment with no horizontal bit, such as
    // AlignVCenter alone, falls back to left.
    Qt::Alignment horizontal = horizontalAlignment & Qt::AlignHorizontal_Mask;
    if (horizontal == Qt::Alignment())
        horizontal = Qt::AlignLeft;
    painter.drawText(cell.adjusted(2, 0, -2, 0),
                     int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text);
    painter.restore();
}

} // namespace

void PaintGridCell(QPainter& painter, const QRect& cell, const QString& text,
                   Qt::Alignment horizontalAlignment, bool bold, const QColor& background,
                   const QColor& textColour) {
    paintCell(painter, cell, text, horizontalAlignment, bold, background, textColour, true);
}

void PaintGridCellPlain(QPainter& painter, const QRect& cell, const QString& text, bool bold,
                        const QColor& background, const QColor& textColour) {
    paintCell(painter, cell, text, Qt::AlignLeft, bold, background, textColour, false);
}

void PaintGradientHeader(QPainter& painter, const QRect& rect, const QColor& colour) {
    constexpr int Bands = 20;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    int red = colour.red();
    int green = colour.green();
    int blue = colour.blue();
    // The step comes from red only. Red 55 gives (255 - 55) / 20 = 10, so red runs 55, 65 … 245. A
    // green of 200 reaches 260 at the seventh band and wraps to 4.
    const int step = (255 - red) / Bands;
    // Right and bottom as the first coordinates past the rectangle.
    const int left = rect.x();
    const int top = rect.y();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    // The steps are whole numbers. A width of 310 gives dx 15, so the twentieth fill is 310 - 19 *
    // 15 = 25 wide and the remainder stays in the smallest band.
    const int dx = (right - left) / Bands;
    const int dy = (bottom - top) / Bands;
    int bandRight = right;
    int bandBottom = bottom;
    for (int band = 0; band < Bands; ++band) {
        painter.fillRect(QRect(left, top, bandRight - left, bandBottom - top),
                         QColor(red, green, blue));
        bandRight -= dx;
        bandBottom -= dy;
        red = (red + step) & 0xFF;
        green = (green + step) & 0xFF;
        blue = (blue + step) & 0xFF;
    }
    painter.setPen(QPen(QColor(128, 128, 128), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The right edge is drawn at right, one past the rectangle, and starts 3 below its top.
    painter.drawLine(right, top + 3, right, bottom);
    painter.drawLine(left, bottom, right, bottom);
    painter.restore();
}
