/*
 * Turns the product-type tree drop-down into a filter chooser. Double-clicks on type nodes go to
 * chooseNode, and leafChosen records a product. chooseNode fills Chosen, the type fields and
 * ChosenCaption before closing the popup; a leaf goes through chooseLeaf, and a false result
 * leaves the popup open.
 */
#include "stock/StockFilterPicker.h"

#include <QTreeWidget>

StockFilterPicker::StockFilterPicker(QWidget* parent) : TfrmProductPop(parent) {
    // A double-click on a type chooses it; its arrow still opens it.
    tree()->setExpandsOnDoubleClick(false);
    connect(tree(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (!isLeaf(item))
            chooseNode(item);
    });
    connect(this, &GroupTreePicker::leafChosen, this, [this] {
        Chosen = Choice::Product;
        // A product "Bolt" with specs "M6" reads "Bolt(M6)"; empty specs leave "Bolt".
        ChosenCaption = Specs.isEmpty() ? ProductName
                                        : ProductName + QLatin1Char('(') + Specs + QLatin1Char(')');
    });
}

bool StockFilterPicker::chooseNode(QTreeWidgetItem* item) {
    if (!item)
        return false;
    if (isLeaf(item)) {
        if (!chooseLeaf(item))
            return false;
    } else {
        Chosen = Choice::Type;
        TypeCode = codeOf(item);
        TypeName = item->text(0);
        ChosenCaption = TypeName;
    }
    ClosePopupForm(this, false);
    return true;
}
