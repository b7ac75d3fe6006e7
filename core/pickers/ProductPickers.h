#pragma once

#include "core/pickers/ProductGridPicker.h"
#include "core/platform/Money.h"

// The fields every product grid hands back, read from the chosen row.
class ProductLinePicker : public ProductGridPicker {
    Q_OBJECT
public:
    QString chosenText() const override { return ProductName; }

    QString ID;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString Specs;

protected:
    explicit ProductLinePicker(QWidget* parent = nullptr);
    void readRow(int row) override;
    // Runs the layout with its fifth column shown as money.
    bool loadPriced(const Layout& layout, const PickerFilter& filter, bool distinct);
    // The production grids' shape: number, name, unit, specs, a price with
    // its caption, the discount and the hidden ID, then any hidden extras.
    static QList<Column> productionColumns(const QString& priceField, const QString& priceCaption,
                                           const QList<Column>& extras);
};

// Product grid of the document line editors (tabProduct).
class TfmPopupTree : public ProductLinePicker {
    Q_OBJECT
public:
    explicit TfmPopupTree(QWidget* parent = nullptr);

    // With showCost the price column shows the cost price under "成本价";
    // distinct drops repeated rows. The first row becomes the choice.
    bool LoadProducts(bool showCost, bool distinct, const PickerFilter& filter = {});

    Money SellPrice;
    Money CostPrice;

protected:
    void readRow(int row) override;
};

// Product grid of the production windows, with sale price and discount (tabProduct).
class TFrmWorkAdd : public ProductLinePicker {
    Q_OBJECT
public:
    explicit TFrmWorkAdd(QWidget* parent = nullptr);
    bool LoadProducts(const PickerFilter& filter = {});

    Money SellPrice;
    QString Rebate;
    int Is_finished_product = 0;

protected:
    void readRow(int row) override;
};

// The products a piece-work step offers (those with a rate for it in
// TabWorkProcedure), with cost price.
class TFrmWorkProductAdd : public ProductLinePicker {
    Q_OBJECT
public:
    explicit TFrmWorkProductAdd(QWidget* parent = nullptr);
    bool LoadProducts(const PickerFilter& filter = {});

    Money CostPrice;
    QString Rebate;
    QString MaterielGroupId;
    int Is_finished_product = 0;

protected:
    void readRow(int row) override;
};

// Product grid of the bill of materials, with cost price (tabProduct).
class TFrmPmAdd : public ProductLinePicker {
    Q_OBJECT
public:
    explicit TFrmPmAdd(QWidget* parent = nullptr);
    bool LoadProducts(const PickerFilter& filter = {});

    Money CostPrice;
    QString Rebate;

protected:
    void readRow(int row) override;
};
