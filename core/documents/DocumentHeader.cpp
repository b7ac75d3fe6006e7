/*
 * Paints the shaded header band of a document window and sets it up to hold controls. fill places
 * one band in a header area through a vertical layout with no margins. It then returns a grid
 * layout on the band for the caller's controls. Only paintEvent draws the band, in the colour
 * given at construction.
 */
#include "core/documents/DocumentHeader.h"

#include "core/widgets/GridPaint.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

DocumentHeader::DocumentHeader(QWidget* parent, const QColor& colour)
    : QWidget(parent), m_colour(colour) {
    setObjectName(QStringLiteral("PaintBox"));
}

void DocumentHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient and the light top and left lines use this rectangle, inset by 3 pixels on each
    // side; the dark lines use the widget's outer edge.
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    PaintGradientHeader(painter, inner, m_colour);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    painter.setPen(light);
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(dark);
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
}

QGridLayout* DocumentHeader::fill(QWidget* area, const QColor& colour) {
    auto* band = new DocumentHeader(area, colour);
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(band);
    auto* grid = new QGridLayout(band);
    grid->setContentsMargins(10, 8, 10, 8);
    return grid;
}
