/*
 * Draws a strip of header-styled captions, one per band, each spanning the on-screen extent of its
 * band's visible columns in a table view. The constructor ties repainting to the header's resize,
 * move and geometry signals and to horizontal scrolling. The strip therefore keeps no positions of
 * its own, and paintEvent recomputes every span from the header each time it draws.
 */
#include "reports/ColumnBands.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>

ColumnBands::ColumnBands(QTableView* grid, QList<Band> bands, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_bands(std::move(bands)) {
    QHeaderView* header = grid->horizontalHeader();
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Bands are searched in list order, so with overlapping ranges the earliest band wins.
QString ColumnBands::bandOf(int column) const {
    for (const Band& band : m_bands)
        if (column >= band.first && column <= band.last)
            return band.caption;
    return {};
}

QSize ColumnBands::sizeHint() const {
    // One line of the font plus 8 pixels of padding.
    return {100, fontMetrics().height() + 8};
}

void ColumnBands::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QHeaderView* header = m_grid->horizontalHeader();
    // The strip sits over the grid's frame: columns start after it.
    const int origin =
        m_grid->frameWidth() +
        (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    for (const Band& band : m_bands) {
        int left = -1;
        int right = -1;
        for (int column = band.first; column <= band.last; ++column) {
            if (header->isSectionHidden(column))
                continue;
            // The viewport position already reflects scrolling and moved sections, so a band's
            // columns need not appear in index order; hence the min/max. For example, columns at x
            // 200, 100 and 300, each 50 wide, give left 100 and right 350.
            const int x = header->sectionViewportPosition(column);
            if (left < 0 || x < left)
                left = x;
            right = std::max(right, x + header->sectionSize(column));
        }
        // Every column of the band is hidden: nothing is drawn for it.
        if (left < 0)
            continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        // A band scrolled partly off the left gets a negative x and is clipped by the widget.
        option.rect = QRect(origin + left, 0, right - left, height());
        option.text = band.caption;
        option.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}
