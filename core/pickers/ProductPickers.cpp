/*
 * Defines the product pickers built on the shared grid. Each LoadProducts builds a Layout of
 * table, columns and searched fields, and loadPriced marks the fifth column as money before
 * handing it to load. Whenever the grid reads a row, each picker's readRow first runs
 * ProductLinePicker::readRow for the common fields, then reads its own price and extra columns by
 * key. A key the layout lacks reads as a null value, which comes back as an empty text or a
 * default Money.
 */
#include "core/pickers/ProductPickers.h"

#include "core/widgets/PagedQueryModel.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A null or unreadable value gives a default Money instead of failing the read.
Money moneyOf(const QVariant& value) {
    return Money::fromVariant(value).value_or(Money());
}

// A null cell becomes an empty text, so a missing column and a NULL in the database both read back
// as empty.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

ProductLinePicker::ProductLinePicker(QWidget* parent) : ProductGridPicker(parent) {}

void ProductLinePicker::readRow(int row) {
    ID = textOf(value(row, S("ID")));
    ProductNO = textOf(value(row, S("ProductNO")));
    ProductName = textOf(value(row, S("ProductName")));
    Specs = textOf(value(row, S("specs")));
    CUnit = textOf(value(row, S("CUnit")));
}

QList<ProductGridPicker::Column> ProductLinePicker::productionColumns(const QString& priceField,
                                                                      const QString& priceCaption,
                                                                      const QList<Column>& extras) {
    // The hidden ID column lets the grid page by number and ID and lets readRow hand back the ID.
    // Extras go after it, so the price always stays fifth, where loadPriced expects money.
    QList<Column> columns{{S("ProductNO"), S("商品编号"), 55},
                          {S("ProductName"), S("商品名称"), 70},
                          {S("CUnit"), S("单位"), 40},
                          {S("specs"), S("规格"), 60},
                          {priceField, priceCaption, 60},
                          {S("Rebate"), S("折扣"), 40},
                          {S("ID"), QString(), 0}};
    columns.append(extras);
    return columns;
}

bool ProductLinePicker::loadPriced(const Layout& layout, const PickerFilter& filter,
                                   bool distinct) {
    // Set before load, so the price column is already money with two decimals when the first page
    // is fetched.
    model()->setCellKind(4, CellKind::Money, 2);
    return load(layout, filter, distinct);
}

TfmPopupTree::TfmPopupTree(QWidget* parent) : ProductLinePicker(parent) {}

bool TfmPopupTree::LoadProducts(bool showCost, bool distinct, const PickerFilter& filter) {
    // The price column shows what its caption says: with showCost the cost
    // price takes the fifth place.
    const QString shownPrice = showCost ? S("CostPrice") : S("SellPrice");
    // The other price rides along in a hidden column, so readRow can fill both SellPrice and
    // CostPrice whatever showCost is.
    const QString otherPrice = showCost ? S("SellPrice") : S("CostPrice");
    // Unlike productionColumns, specs come before unit here. The fifth column is the shown price,
    // and BarCode is the third searched field.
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
    return loadPriced(layout, filter, distinct);
}

void TfmPopupTree::readRow(int row) {
    ProductLinePicker::readRow(row);
    SellPrice = moneyOf(value(row, S("SellPrice")));
    CostPrice = moneyOf(value(row, S("CostPrice")));
}

TFrmWorkAdd::TFrmWorkAdd(QWidget* parent) : ProductLinePicker(parent) {}

// With anywhere set, the typed text is matched by LIKE anywhere in ProductNO, ProductName and
// BarCode. The constant column is selected as 0 AS Is_finished_product, because a column's key is
// its name when one is given.
bool TFrmWorkAdd::LoadProducts(const PickerFilter& filter) {
    // tabProduct keeps no finished-product flag; only the piece-work
    // products (TabWorkProduct) carry one.
    Layout layout{S("tabProduct"),
                  productionColumns(S("SellPrice"), S("销售价"),
                                    {{S("0"), QString(), 0, S("Is_finished_product")}}),
                  S("ProductNO"), S("ProductName"), S("BarCode")};
    // The piece-work page finds a product by any part of its number, name or
    // mnemonic code.
    layout.anywhere = true;
    return loadPriced(layout, filter, false);
}

void TFrmWorkAdd::readRow(int row) {
    ProductLinePicker::readRow(row);
    SellPrice = moneyOf(value(row, S("SellPrice")));
    Rebate = textOf(value(row, S("Rebate")));
    // The constant column always reads 0, so no product taken from this grid counts as finished.
    Is_finished_product = value(row, S("Is_finished_product")).toInt();
}

TFrmWorkProductAdd::TFrmWorkProductAdd(QWidget* parent) : ProductLinePicker(parent) {}

// The derived table is aliased steps, and its column names are the keys the layout and readRow
// use. Only ProductNO and ProductName are searched, since runQuery skips the empty mnemonic field.
bool TFrmWorkProductAdd::LoadProducts(const PickerFilter& filter) {
    // The products a step offers are those with a piece rate for it; their
    // bill of materials, when they have one, is the material group.
    Layout layout{S("(SELECT p.ID, p.ProductNO, p.ProductName, p.CUnit, p.specs, p.CostPrice, "
                    "p.Rebate, w.WorkName, b.MaterialID AS MaterielGroupId, 1 AS "
                    "Is_finished_product FROM TabWorkProcedure w JOIN tabProduct p ON "
                    "p.ProductNO = w.ProductGroupId LEFT JOIN TabGroupMaterial b ON b.ProductId = "
                    "p.ProductNO) steps"),
                  productionColumns(S("CostPrice"), S("成本价"),
                                    {{S("MaterielGroupId"), QString(), 0},
                                     {S("Is_finished_product"), QString(), 0}}),
                  S("ProductNO"), S("ProductName"), QString()};
    return loadPriced(layout, filter, false);
}

void TFrmWorkProductAdd::readRow(int row) {
    ProductLinePicker::readRow(row);
    CostPrice = moneyOf(value(row, S("CostPrice")));
    Rebate = textOf(value(row, S("Rebate")));
    // A product with no TabGroupMaterial row gets a NULL from the LEFT JOIN, which reads back as
    // an empty MaterielGroupId.
    MaterielGroupId = textOf(value(row, S("MaterielGroupId")));
    // The derived table selects Is_finished_product as the constant 1.
    Is_finished_product = value(row, S("Is_finished_product")).toInt();
}

TFrmPmAdd::TFrmPmAdd(QWidget* parent) : ProductLinePicker(parent) {}

bool TFrmPmAdd::LoadProducts(const PickerFilter& filter) {
    // No extras: this grid hands back only the common fields, the cost price and the discount.
    Layout layout{S("tabProduct"), productionColumns(S("CostPrice"), S("成本价"), {}),
                  S("ProductNO"), S("ProductName"), S("BarCode")};
    return loadPriced(layout, filter, false);
}

void TFrmPmAdd::readRow(int row) {
    ProductLinePicker::readRow(row);
    CostPrice = moneyOf(value(row, S("CostPrice")));
    Rebate = textOf(value(row, S("Rebate")));
}
