#pragma once

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <functional>

// A page of the print preview as the clerk sees it, beside the same page
// painted straight on an image, both drawn at a fraction of the printer's
// dots, so that a test compares what the preview shows with what prints.
namespace PreviewImage {

// Blank paper the size of the printer's page at `scale`, answering the
// printer's resolution so that fonts measure as they do on the printer.
inline QImage paperOf(const QPrinter& printer, double scale) {
    const int dpi = printer.resolution();
    const QSizeF paper = printer.pageLayout().fullRectPixels(dpi).size();
    QImage image((paper * scale).toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

// The printer's printable area on the paper at `scale`.
inline QRect printableOf(const QPrinter& printer, double scale) {
    const QRectF inside = printer.pageLayout().paintRectPixels(printer.resolution());
    return QRectF(inside.topLeft() * scale, inside.size() * scale).toRect();
}

// The preview's first page at `scale`.
inline QImage shownPage(QPrintPreviewDialog& dialog, double scale) {
    auto* pages = dialog.findChild<QPrintPreviewWidget*>();
    pages->updatePreview();
    QPrinter& printer = *dialog.printer();
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    QGraphicsScene* scene = pages->findChild<QGraphicsView*>()->scene();
    QGraphicsItem* first = nullptr;
    for (QGraphicsItem* item : scene->items())
        if (!first || item->y() < first->y())
            first = item;
    QImage image = paperOf(printer, scale);
    if (!first)
        return image;
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(), image.size()), first->mapRectToScene(paper));
    return image;
}

// The same page painted straight on paper at `scale`: `paint` gets a painter
// whose origin is the printable area's top left corner, in printer dots.
inline QImage paintedPage(const QPrinter& printer, double scale,
                          const std::function<void(QPainter&)>& paint) {
    QImage image = paperOf(printer, scale);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    paint(painter);
    return image;
}

// How many rows, from the first to the last, of `area` hold ink (a pixel
// darker than mid grey); 0 for none.
inline int inkHeight(const QImage& image, const QRect& area) {
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace PreviewImage
