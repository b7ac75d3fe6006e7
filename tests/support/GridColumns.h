#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>
#include <QTableView>

// The captions and widths of a grid's shown columns, left to right: what a
// user sees of a drop-down's or a list's layout.
struct ShownColumns {
    QStringList captions;
    QList<int> widths;
};

inline ShownColumns shownColumns(const QTableView& grid) {
    ShownColumns shown;
    for (int c = 0; c < grid.model()->columnCount(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        shown.captions << grid.model()->headerData(c, Qt::Horizontal).toString();
        shown.widths << grid.columnWidth(c);
    }
    return shown;
}
