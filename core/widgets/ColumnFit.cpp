#include "core/widgets/ColumnFit.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace {

// What a cell needs beside its text: the style's margins on both sides and
// the grid line.
constexpr int CellMargins = 12;
// The rows measured: a page of a paged list, or the start of a long one held
// in memory.
constexpr int RowsMeasured = 1000;

// The widest text a column holds over the rows read so far. The view's own
// hint measures only the rows on screen, and none before the window shows.
int widestCell(const QTableView& view, int column, const QFontMetrics& metrics) {
    const QAbstractItemModel& model = *view.model();
    const int rows = std::min(model.rowCount(), RowsMeasured);
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        if (view.isRowHidden(row))
            continue;
        const QModelIndex index = model.index(row, column);
        const QVariant font = model.data(index, Qt::FontRole);
        const QString text = model.data(index, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const int width = font.isValid() ? QFontMetrics(font.value<QFont>()).horizontalAdvance(text)
                                         : metrics.horizontalAdvance(text);
        widest = std::max(widest, width);
    }
    return widest == 0 ? 0 : widest + CellMargins;
}

} // namespace

void WidenColumnsToFit(QTableView* view, const std::function<QString(int)>& footerText,
                       bool captions) {
    if (!view || !view->model())
        return;
    const QFontMetrics metrics(view->font());
    // The table view hides its cell measure; the item view base offers it.
    const QAbstractItemView* cells = view;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QString footer = footerText ? footerText(column) : QString();
        const int needed =
            std::max({cells->sizeHintForColumn(column), widestCell(*view, column, metrics),
                      captions ? view->horizontalHeader()->sectionSizeHint(column) : 0,
                      footer.isEmpty() ? 0 : metrics.horizontalAdvance(footer) + CellMargins});
        if (view->columnWidth(column) < needed)
            view->setColumnWidth(column, needed);
    }
}

namespace {

// The columns' width a list needs, or -1 when its columns follow its width.
int ColumnsLength(const QHeaderView* header) {
    int length = 0;
    int lastShown = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (header->sectionResizeMode(logical) == QHeaderView::Stretch)
            return -1;
        lastShown = logical;
        length += header->sectionSize(logical);
    }
    // A stretched last column fills whatever is left: it needs only its caption.
    if (lastShown >= 0 && header->stretchLastSection())
        length += header->sectionSizeHint(lastShown) - header->sectionSize(lastShown);
    return length;
}

int ListShortfall(const QAbstractItemView* view, const QHeaderView* header) {
    if (!header || header->isHidden() || !header->count())
        return 0;
    const int length = ColumnsLength(header);
    if (length < 0)
        return 0;
    // Room for the vertical scroll bar too, which comes as the rows fill the list.
    const QScrollBar* bar = view->verticalScrollBar();
    const int barRoom =
        view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff || bar->isVisible()
            ? 0
            : bar->sizeHint().width();
    return length + barRoom - view->viewport()->width();
}

} // namespace

int MissingWidth(const QWidget* window) {
    int missing = 0;
    for (const QTableView* view : window->findChildren<QTableView*>())
        if (view->isVisibleTo(window))
            missing = std::max(missing, ListShortfall(view, view->horizontalHeader()));
    for (const QTreeView* view : window->findChildren<QTreeView*>())
        if (view->isVisibleTo(window))
            missing = std::max(missing, ListShortfall(view, view->header()));
    for (const QToolBar* bar : window->findChildren<QToolBar*>())
        if (bar->isVisibleTo(window) && bar->orientation() == Qt::Horizontal)
            missing = std::max(missing, bar->sizeHint().width() - bar->width());
    return missing;
}
