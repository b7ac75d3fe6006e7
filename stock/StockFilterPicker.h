#pragma once

#include "core/pickers/TreePickers.h"

// The stock table's "商品：" drop-down: the product-type tree with its
// products. A double-click (or Enter) on a product chooses the product, a
// double-click on a type chooses the type; either closes the drop-down. The
// choice stays in the public fields for the window to read.
class StockFilterPicker : public TfrmProductPop {
    Q_OBJECT
public:
    enum class Choice { None, Product, Type };

    explicit StockFilterPicker(QWidget* parent = nullptr);

    // What a double-click on the node does; false when nothing was chosen.
    bool chooseNode(QTreeWidgetItem* item);

    Choice Chosen = Choice::None;
    QString TypeCode;
    QString TypeName;
    // "name(specs)", or the name alone, for a product; the type's name for a type.
    QString ChosenCaption;

    QString chosenText() const override { return ChosenCaption; }
};
