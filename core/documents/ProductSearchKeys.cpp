/*
 * Builds the radio group for the product search keys and maps each button ID to the product column
 * it searches.
 */
#include "core/documents/ProductSearchKeys.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

namespace ProductSearchKeys {

QButtonGroup* build(QWidget* owner, QBoxLayout* row) {
    auto* group = new QButtonGroup(owner);
    const QStringList captions = {QStringLiteral("编号"), QStringLiteral("名称"),
                                  QStringLiteral("助记码")};
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i]);
        // Each button's ID is its caption's index, the same number that column() takes.
        group->addButton(radio, int(i));
        row->addWidget(radio);
    }
    // The number key starts checked, so a fresh group has a key chosen.
    group->button(0)->setChecked(true);
    return group;
}

QString column(int key) {
    switch (key) {
    case 1:
        return QStringLiteral("ProductName");
    case 2:
        return QStringLiteral("BarCode");
    // Any ID other than 1 or 2 searches ProductNO, including the -1 that QButtonGroup::checkedId
    // gives when nothing is checked.
    default:
        return QStringLiteral("ProductNO");
    }
}

} // namespace ProductSearchKeys
