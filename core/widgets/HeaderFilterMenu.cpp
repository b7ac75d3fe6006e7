/*
 * Fills a column header's filter menu with a clearing action and one checkable action per value,
 * each handing the new chosen list to apply.
 */
#include "core/widgets/HeaderFilterMenu.h"

#include <QAction>
#include <QMenu>

void AddValueFilter(QMenu* menu, const QStringList& values,
                    const std::function<QStringList()>& chosen,
                    const std::function<void(const QStringList&)>& apply) {
    QObject::connect(menu->addAction(QStringLiteral("(全部)")), &QAction::triggered, menu,
                     [apply] { apply({}); });
    menu->addSeparator();
    // Read once, only to set the starting ticks.
    const QStringList inForce = chosen();
    for (const QString& value : values) {
        QAction* item = menu->addAction(value.isEmpty() ? QStringLiteral("(空白)") : value);
        item->setCheckable(true);
        item->setChecked(inForce.contains(value));
        QObject::connect(item, &QAction::toggled, menu, [chosen, apply, value](bool on) {
            // Re-read at each toggle; a value already chosen is not added twice.
            QStringList now = chosen();
            if (on && !now.contains(value))
                now << value;
            else if (!on)
                now.removeAll(value);
            apply(now);
        });
    }
}
