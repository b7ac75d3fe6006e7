/*
 * Hooks the list's current-item signal so the row just left loses bold and the new current row
 * gains it, column by column, keeping each column's other font settings.
 */
#include "core/widgets/BoldCurrentRow.h"

#include <QFont>
#include <QTreeWidget>

void BoldCurrentRow(QTreeWidget* list) {
    QObject::connect(list, &QTreeWidget::currentItemChanged, list,
                     [](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         // Either item can be null, as when the list gets its first current row.
                         for (QTreeWidgetItem* item : {previous, current}) {
                             if (!item)
                                 continue;
                             for (int column = 0; column < item->columnCount(); ++column) {
                                 QFont font = item->font(column);
                                 font.setBold(item == current);
                                 item->setFont(column, font);
                             }
                         }
                     });
}
