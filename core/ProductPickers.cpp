/*
 * Four product pickers built on ProductGridPicker. Each LoadProducts describes a Layout for
 * load(): the table, its columns as field, caption and width (zero-width columns stay hidden but
 * readable), and three trailing names. It then marks the fifth column as money with two decimals.
 * readRow copies the chosen row into public fields by column name.
 */
#include "core/ProductPickers.h"

#include "core/PagedQueryModel.h"

namespace {

// Decodes the UTF-8 literals, including the Chinese captions.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Null or unparsable prices become zero.
Money moneyOf(const QVariant& value) {
    return Money::fromVariant(value).value_or(Money());
}

// A null cell yields an empty string directly, without relying on how toString renders typed
// nulls.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

TfmPopupTree::TfmPopupTree(QWidget* parent) : ProductGridPicker(parent) {}

bool TfmPopupTree::LoadProducts(bool showCost, bool distinct, const PickerFilter& filter) {
    // The price column shows what its caption says: with showCost the cost
    // price takes the fifth place.
    const QString shownPrice = showCost ? S("CostPrice") : S("SellPrice");
    // The price not on show stays as a hidden column, so readRow fills both SellPrice and
    // CostPrice.
    const QString otherPrice = showCost ? S("SellPrice") : S("CostPrice");
    Layout layout{S("tabProduct"),
                  {{S("ProductNO"), S("商品编号"), 55},
                   {S("ProductName"), S("商品名称"), 70},
                   {S("specs"), S("规格"), 40},
                   {S("CUnit"), S("单位"), 60},
                   {shownPrice, showCost ? S("成本价") : S("销售价"), 60},
                   {otherPrice, QString(), 0},
                   {S("ID"), QString(), 0}},
                  S("ProductNO"),
                  S("ProductName"),
                  S("BarCode")};
    // Index 4 is the shown price column.
    model()->setCellKind(4, CellKind::Money, 2);
    return load(layout, filter, distinct);
}

void TfmPopupTree::readRow(int row) {
    ID = textOf(value(row, S("ID")));
    ProductNO = textOf(value(row, S("ProductNO")));
    ProductName = textOf(value(row, S("ProductName")));
    Specs = textOf(value(row, S("specs")));
    CUnit = textOf(value(row, S("CUnit")));
    SellPrice = moneyOf(value(row, S("SellPrice")));
    CostPrice = moneyOf(value(row, S("CostPrice")));
}

TFrmWorkAdd::TFrmWorkAdd(QWidget* parent) : ProductGridPicker(parent) {}

bool TFrmWorkAdd::LoadProducts(const PickerFilter& filter) {
    Layout layout{S("tabProduct"),
                  {{S("ProductNO"), S("商品编号"), 55},
                   {S("ProductName"), S("商品名称"), 70},
                   {S("CUnit"), S("单位"), 40},
                   {S("specs"), S("规格"), 60},
                   {S("SellPrice"), S("销售价"), 60},
                   {S("Rebate"), S("折扣"), 40},
                   {S("ID"), QString(), 0},
                   // tabProduct keeps no finished-product flag; only the
                   // piece-work products (TabWorkProduct) carry one.
                   {S("0"), QString(), 0, S("Is_finished_product")}},
                  S("ProductNO"),
                  S("ProductName"),
                  S("BarCode")};
    model()->setCellKind(4, CellKind::Money, 2);
    return load(layout, filter, false);
}

void TFrmWorkAdd::readRow(int row) {
    ID = textOf(value(row, S("ID")));
    ProductNO = textOf(value(row, S("ProductNO")));
    ProductName = textOf(value(row, S("ProductName")));
    CUnit = textOf(value(row, S("CUnit")));
    Specs = textOf(value(row, S("specs")));
    SellPrice = moneyOf(value(row, S("SellPrice")));
    Rebate = textOf(value(row, S("Rebate")));
    // Reads the constant 0 column aliased under this name in LoadProducts.
    Is_finished_product = value(row, S("Is_finished_product")).toInt();
}

TFrmWorkProductAdd::TFrmWorkProductAdd(QWidget* parent) : ProductGridPicker(parent) {}

bool TFrmWorkProductAdd::LoadProducts(const PickerFilter& filter) {
    // TabWorkProduct layout, with an empty third trailing name and hidden MaterielGroupId and flag
    // columns for readRow.
    Layout layout{S("TabWorkProduct"),
                  {{S("ProductNO"), S("商品编号"), 55},
                   {S("ProductName"), S("商品名称"), 70},
                   {S("CUnit"), S("单位"), 40},
                   {S("specs"), S("规格"), 60},
                   {S("CostPrice"), S("成本价"), 60},
                   {S("Rebate"), S("折扣"), 40},
                   {S("ID"), QString(), 0},
                   {S("MaterielGroupId"), QString(), 0},
                   {S("Is_finished_product"), QString(), 0}},
                  S("ProductNO"),
                  S("ProductName"),
                  QString()};
    model()->setCellKind(4, CellKind::Money, 2);
    return load(layout, filter, false);
}

void TFrmWorkProductAdd::readRow(int row) {
    ID = textOf(value(row, S("ID")));
    ProductNO = textOf(value(row, S("ProductNO")));
    ProductName = textOf(value(row, S("ProductName")));
    CUnit = textOf(value(row, S("CUnit")));
    Specs = textOf(value(row, S("specs")));
    CostPrice = moneyOf(value(row, S("CostPrice")));
    Rebate = textOf(value(row, S("Rebate")));
    MaterielGroupId = textOf(value(row, S("MaterielGroupId")));
    // toInt gives 0 when the cell is null.
    Is_finished_product = value(row, S("Is_finished_product")).toInt();
}

TFrmPmAdd::TFrmPmAdd(QWidget* parent) : ProductGridPicker(parent) {}

// Same shape as the production picker, but the fifth column shows cost price and there is no flag
// column.
bool TFrmPmAdd::LoadProducts(const PickerFilter& filter) {
    Layout layout{S("tabProduct"),
                  {{S("ProductNO"), S("商品编号"), 55},
                   {S("ProductName"), S("商品名称"), 70},
                   {S("CUnit"), S("单位"), 40},
                   {S("specs"), S("规格"), 60},
                   {S("CostPrice"), S("成本价"), 60},
                   {S("Rebate"), S("折扣"), 40},
                   {S("ID"), QString(), 0}},
                  S("ProductNO"),
                  S("ProductName"),
                  S("BarCode")};
    model()->setCellKind(4, CellKind::Money, 2);
    return load(layout, filter, false);
}

void TFrmPmAdd::readRow(int row) {
    ID = textOf(value(row, S("ID")));
    ProductNO = textOf(value(row, S("ProductNO")));
    ProductName = textOf(value(row, S("ProductName")));
    CUnit = textOf(value(row, S("CUnit")));
    Specs = textOf(value(row, S("specs")));
    CostPrice = moneyOf(value(row, S("CostPrice")));
    Rebate = textOf(value(row, S("Rebate")));
}
