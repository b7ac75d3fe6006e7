#pragma once

#include <Qt>

class QColor;
class QPainter;
class QRect;
class QString;

// Owner-drawn grid cells: fills the cell with the background, draws a bottom and
// a right border in the button-face colour (so neighbouring cells share one
// line) and the text on one line, centred vertically, 2 pixels in from the
// sides, with the given horizontal alignment. The painter's state is kept.
void PaintGridCell(QPainter& painter, const QRect& cell, const QString& text,
                   Qt::Alignment horizontalAlignment, bool bold, const QColor& background,
                   const QColor& textColour);
// The same without border lines, always left-aligned.
void PaintGridCellPlain(QPainter& painter, const QRect& cell, const QString& text, bool bold,
                        const QColor& background, const QColor& textColour);

// The shaded title band of the document windows: twenty fills, each smaller
// towards the top-left and lighter, so the band lightens towards its top-left
// corner; then a grey edge 3 pixels wide along the right and the bottom. All
// three channels grow by the step taken from the red one and wrap past 255.
void PaintGradientHeader(QPainter& painter, const QRect& rect, const QColor& colour);
