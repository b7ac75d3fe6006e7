#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QAction;

// The floating picture panel of the product window: the picture on a grey
// area, zoomed, turned and flipped from its tool bar, dragged with the mouse.
class PicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit PicturePanel(QWidget* parent = nullptr);

    // A new picture: shown at full size, kept as the zoom source; the zoom
    // factor starts at 50 (so the first "放大" shows 60 %).
    void setPicture(const QImage& picture);
    void clearPicture();
    QImage shown() const { return m_shown; }
    int zoom() const { return m_zoom; }
    QPoint offset() const;

    void ZoomIn();
    void ZoomOut();
    void TurnLeft();  // "向左旋转": a quarter turn clockwise
    void TurnRight(); // "向右旋转": a quarter turn anticlockwise
    void FlipVertical();
    void FlipHorizontal();
    // The mouse drag: moves the picture by the distance from press to release.
    void DragBy(const QPoint& from, const QPoint& to);

    QToolBar* toolBar = nullptr;
    QScrollArea* area = nullptr;
    QLabel* picture = nullptr;
    QStatusBar* statusBar = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actTurnLeft = nullptr;
    QAction* actTurnRight = nullptr;
    QAction* actFlipVertical = nullptr;
    QAction* actFlipHorizontal = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resample();
    void show(const QImage& image);

    QImage m_source;
    QImage m_shown;
    int m_zoom = 50;
    QPoint m_pressed;
};
