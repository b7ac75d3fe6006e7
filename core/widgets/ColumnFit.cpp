#include "core/widgets/ColumnFit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void WidenColumnsToFit(QTableView* view, const std::function<QString(int)>& footerText) {
    if (!view || !view->model())
        return;
    const QFontMetrics metrics(view->font());
    // The table view hides its cell measure; the item view base offers it.
    const QAbstractItemView* cells = view;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        const QString footer = footerText ? footerText(column) : QString();
        const int needed = std::max({cells->sizeHintForColumn(column),
                                     view->horizontalHeader()->sectionSizeHint(column),
                                     footer.isEmpty() ? 0 : metrics.horizontalAdvance(footer) + 8});
        if (view->columnWidth(column) < needed)
            view->setColumnWidth(column, needed);
    }
}
