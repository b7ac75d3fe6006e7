/*
 * Shows a product picture in a floating tool window whose tool bar zooms, turns and flips it and
 * whose label can be dragged with the mouse. setPicture keeps the source image. Zooming always
 * rescales that source, while turns and flips act on the image currently shown. Every change goes
 * through show, which resets the label's size, position and status text.
 */
#include "masterdata/PicturePanel.h"

#include "core/platform/PictureResize.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("dpPicture"));
    toolBar = new QToolBar(this);
    actZoomIn = toolBar->addAction(QStringLiteral("放大"), this, &PicturePanel::ZoomIn);
    actZoomOut = toolBar->addAction(QStringLiteral("缩小"), this, &PicturePanel::ZoomOut);
    actTurnLeft = toolBar->addAction(QStringLiteral("向左旋转"), this, &PicturePanel::TurnLeft);
    actTurnRight = toolBar->addAction(QStringLiteral("向右旋转"), this, &PicturePanel::TurnRight);
    actFlipVertical =
        toolBar->addAction(QStringLiteral("上下翻转"), this, &PicturePanel::FlipVertical);
    actFlipHorizontal =
        toolBar->addAction(QStringLiteral("左右翻转"), this, &PicturePanel::FlipHorizontal);
    area = new QScrollArea(this);
    area->setBackgroundRole(QPalette::Dark);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: #808080; }"));
    picture = new QLabel;
    picture->setBackgroundRole(QPalette::Dark);
    // The filter on the label carries the drag; setWidget then hands the label to the scroll area.
    picture->installEventFilter(this);
    area->setWidget(picture);
    area->setAlignment(Qt::AlignCenter);
    statusBar = new QStatusBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(area);
    layout->addWidget(statusBar);
    resize(360, 320);
}

void PicturePanel::setPicture(const QImage& image) {
    // Every later resample starts from this 24-bit RGB copy, without alpha.
    m_source = image.convertToFormat(QImage::Format_RGB888);
    m_zoom = 50;
    show(m_source);
}

void PicturePanel::clearPicture() {
    m_source = QImage();
    m_zoom = 50;
    show(QImage());
}

void PicturePanel::show(const QImage& image) {
    m_shown = image;
    picture->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // The label takes the image's own size and returns to the top-left, so each change undoes an
    // earlier drag.
    picture->resize(image.isNull() ? QSize(0, 0) : image.size());
    picture->move(0, 0);
    statusBar->showMessage(
        image.isNull()
            ? QString()
            : QStringLiteral("%1 x %2  %3%").arg(image.width()).arg(image.height()).arg(m_zoom));
}

void PicturePanel::resample() {
    if (m_source.isNull())
        return;
    // Sizes come from the untouched source, e.g. a 400 x 300 source at zoom 60 gives 240 x 180, so
    // a turn or flip made before the zoom is not kept. If ResizePicture fails, the shown image
    // stays.
    const int width = int(std::lround(m_zoom * m_source.width() / 100.0));
    const int height = int(std::lround(m_zoom * m_source.height() / 100.0));
    QImage target;
    if (ResizePicture(width, height, m_source, target))
        show(target);
}

void PicturePanel::ZoomIn() {
    m_zoom += 10;
    resample();
}

void PicturePanel::ZoomOut() {
    // The zoom falls by 10 from 50 to 0 and then stays there; ZoomIn has no upper bound.
    if (m_zoom > 0)
        m_zoom -= 10;
    resample();
}

void PicturePanel::TurnLeft() {
    // Turns and flips start from the shown image, so they add up: two TurnLeft calls give a half
    // turn.
    show(m_shown.transformed(QTransform().rotate(90)));
}

void PicturePanel::TurnRight() {
    show(m_shown.transformed(QTransform().rotate(-90)));
}

void PicturePanel::FlipVertical() {
    show(m_shown.mirrored(false, true));
}

void PicturePanel::FlipHorizontal() {
    show(m_shown.mirrored(true, false));
}

QPoint PicturePanel::offset() const {
    return picture->pos();
}

void PicturePanel::DragBy(const QPoint& from, const QPoint& to) {
    picture->move(picture->pos() + (to - from));
}

bool PicturePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture) {
        // Press stores the global position and release moves the label by the distance since then;
        // nothing moves in between. Global coordinates keep the distance independent of where the
        // label sits.
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        else if (event->type() == QEvent::MouseButtonRelease)
            DragBy(m_pressed, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}
