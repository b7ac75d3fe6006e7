#pragma once

#include "core/Money.h"
#include "core/ProductGridPicker.h"

// Product grid of the document line editors (tabProduct).
class TfmPopupTree : public ProductGridPicker {
    Q_OBJECT
public:
    explicit TfmPopupTree(QWidget* parent = nullptr);

    // With showCost the price column shows the cost price under "成本价";
    // distinct drops repeated rows. The first row becomes the choice.
    bool LoadProducts(bool showCost, bool distinct, const PickerFilter& filter = {});
    QString chosenText() const override { return ProductName; }

    QString ID;
    QString ProductNO;
    QString ProductName;
    QString Specs;
    QString CUnit;
    Money SellPrice;
    Money CostPrice;

protected:
    void readRow(int row) override;
};

// Product grid of the production windows, with sale price and discount (tabProduct).
class TFrmWorkAdd : public ProductGridPicker {
    Q_OBJECT
public:
    explicit TFrmWorkAdd(QWidget* parent = nullptr);
    bool LoadProducts(const PickerFilter& filter = {});
    QString chosenText() const override { return ProductName; }

    QString ID;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString Specs;
    Money SellPrice;
    QString Rebate;
    int Is_finished_product = 0;

protected:
    void readRow(int row) override;
};

// The products a piece-work step offers (TabWorkProduct), with cost price.
class TFrmWorkProductAdd : public ProductGridPicker {
    Q_OBJECT
public:
    explicit TFrmWorkProductAdd(QWidget* parent = nullptr);
    bool LoadProducts(const PickerFilter& filter = {});
    QString chosenText() const override { return ProductName; }

    QString ID;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString Specs;
    Money CostPrice;
    QString Rebate;
    QString MaterielGroupId;
    int Is_finished_product = 0;

protected:
    void readRow(int row) override;
};

// Product grid of the bill of materials, with cost price (tabProduct).
class TFrmPmAdd : public ProductGridPicker {
    Q_OBJECT
public:
    explicit TFrmPmAdd(QWidget* parent = nullptr);
    bool LoadProducts(const PickerFilter& filter = {});
    QString chosenText() const override { return ProductName; }

    QString ID;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString Specs;
    Money CostPrice;
    QString Rebate;

protected:
    void readRow(int row) override;
};
