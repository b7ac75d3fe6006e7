/*
 * Draws group headings inside a table view by doubling the height of the first row of each group
 * and painting a band across that row's top half. setColumns stores the grouped columns and hooks
 * the model's row inserts and resets so new rows are sized as they arrive. bandText decides, for
 * each row, whether a band is needed. paint draws the band and then the ordinary cell in the lower
 * half.
 */
#include "masterdata/DBTabGroupBands.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

DBTabGroupBands::DBTabGroupBands(QTableView& view) : QStyledItemDelegate(&view), m_view(view) {}

// Calling this with an empty list still resizes every row, and because bandText then returns
// empty, all rows go back to the plain height.
void DBTabGroupBands::setColumns(const QList<int>& columns) {
    m_columns = columns;
    // Rows arrive a page at a time; each page gets its bands as it comes.
    QAbstractItemModel* model = m_view.model();
    // Drops the connections made by an earlier call, so a handler is never attached twice.
    disconnect(model, nullptr, this, nullptr);
    if (!m_columns.isEmpty()) {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { placeBands(first, last); });
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { placeBands(0, m_view.model()->rowCount() - 1); });
    }
    // With no rows, the last index is -1 and the loop does nothing.
    placeBands(0, model->rowCount() - 1);
    m_view.viewport()->update();
}

// A band is one default row height tall, so a row that starts a group is exactly twice that
// height.
int DBTabGroupBands::bandHeight() const {
    return m_view.verticalHeader()->defaultSectionSize();
}

void DBTabGroupBands::placeBands(int first, int last) {
    QHeaderView* rows = m_view.verticalHeader();
    for (int row = first; row <= last; ++row)
        rows->resizeSection(row, bandText(row).isEmpty() ? bandHeight() : 2 * bandHeight());
}

// A row starts a group when it is row 0 or when any grouped column differs from the row above. For
// example, rows with values (A,x) then (A,y) give the second row a band that names both columns.
QString DBTabGroupBands::bandText(int row) const {
    const QAbstractItemModel* model = m_view.model();
    if (m_columns.isEmpty() || !model || row < 0 || row >= model->rowCount())
        return {};
    QStringList parts;
    bool starts = row == 0;
    for (int column : m_columns) {
        const QString value = model->index(row, column).data().toString();
        if (row > 0 && model->index(row - 1, column).data().toString() != value)
            starts = true;
        parts << model->headerData(column, Qt::Horizontal).toString().trimmed() +
                     QStringLiteral(": ") + value;
    }
    return starts ? parts.join(QStringLiteral(" > ")) : QString();
}

void DBTabGroupBands::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QString band = bandText(index.row());
    if (band.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The band takes the top half of the doubled row, and the cell is drawn in the bottom half.
    QRect bandRect = option.rect;
    bandRect.setHeight(option.rect.height() / 2);
    painter->save();
    painter->fillRect(bandRect, QColor(0xd8, 0xd8, 0xd8));
    // Every cell of the row draws the same text from the row's left edge,
    // clipped to itself, so the band reads as one line across the row.
    painter->setClipRect(bandRect);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    // Uses the column at visual position 0, so the text starts at the row's left edge even when
    // columns have been moved. The 2000-pixel width is then cut down by the clip rect.
    const int rowLeft = m_view.columnViewportPosition(m_view.horizontalHeader()->logicalIndex(0));
    painter->drawText(QRect(rowLeft + 4, bandRect.top(), 2000, bandRect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, band);
    painter->restore();
    QStyleOptionViewItem below = option;
    // Starts the cell one pixel below the band so the two do not overlap.
    below.rect.setTop(bandRect.bottom() + 1);
    QStyledItemDelegate::paint(painter, below, index);
}
