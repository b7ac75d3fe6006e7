#pragma once

#include <QColor>
#include <QWidget>

class QGridLayout;

// The shaded header band of a document window: the gradient fill shrunk by
// 3 pixels on each side, a raised inner edge at top and left and a raised
// outer edge at bottom and right. Controls are laid out on it.
class DocumentHeader : public QWidget {
    Q_OBJECT
public:
    explicit DocumentHeader(QWidget* parent = nullptr,
                            const QColor& colour = QColor(255, 248, 226));

    // Fills a window's header area with a band and answers the grid its
    // controls go into.
    static QGridLayout* fill(QWidget* area, const QColor& colour = QColor(255, 248, 226));

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
