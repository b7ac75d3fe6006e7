/*
 * Fills the assembled-product drop-down with every product that has a stock row in one warehouse,
 * and reads the chosen row back into the picker's public fields. LoadProducts lays out a subquery
 * joining products to their stock rows, binds the warehouse as a filter condition, loads it and
 * widens the columns to fit. readRow first lets the base picker read its fields, then adds the
 * cost price, the stock row's ID and the quantity that row holds.
 */
#include "stock/AssembleBillPicker.h"

#include "core/ledger/LedgerSupport.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/PagedQueryModel.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// One row per stock row: the product's fields and the row's quantity. The
// warehouse is a bound condition of the picker's filter, so the products'
// number index still serves the typed search and the paging.
const QString StockedProducts =
    S("(SELECT p.ID, p.ProductNO, p.ProductName, p.BarCode, p.specs, p.CUnit, p.CostPrice, "
      "s.ID AS StorageID, s.PlaceID AS StockPlaceID, s.SNumber AS StockQty FROM tabProduct p "
      "JOIN tabStorage s ON s.ProductID = p.ID) stocked");

// Grid positions of the visible layout fields, in the same order: ColCost is 2 (CostPrice) and
// ColStock is 4 (StockQty), so reordering the layout means changing these too.
enum Column { ColNumber, ColName, ColCost, ColUnit, ColStock };

} // namespace

TfmAssembledProductPopup::TfmAssembledProductPopup(QWidget* parent) : ProductLinePicker(parent) {}

bool TfmAssembledProductPopup::LoadProducts(const QString& placeId) {
    const Layout layout{StockedProducts,
                        {{S("ProductNO"), S("商品编号"), 60},
                         {S("ProductName"), S("商品名称"), 60},
                         {S("CostPrice"), S("成本价"), 60},
                         {S("CUnit"), S("单位"), 30},
                         {S("StockQty"), S("库存量"), 50},
                         {S("StorageID"), QString(), 0},
                         {S("ID"), QString(), 0},
                         {S("specs"), QString(), 0}},
                        S("ProductNO"),
                        S("ProductName"),
                        S("BarCode")};
    // Number kinds are set by column position before the load; they follow Column, not the field
    // names.
    model()->setNumberKind(ColCost, NumberKind::Price);
    model()->setNumberKind(ColStock, NumberKind::Quantity);
    PickerFilter filter;
    filter.where(S("StockPlaceID"), LedgerSupport::idValue(placeId));
    if (!load(layout, filter, false))
        return false;
    WidenColumnsToFit(grid());
    return true;
}

void TfmAssembledProductPopup::readRow(int row) {
    ProductLinePicker::readRow(row);
    // A missing or non-numeric price or quantity reads as an empty Money instead of failing, and
    // StorageID stays empty when the row has no stock ID.
    CostPrice = Money::fromVariant(value(row, S("CostPrice"))).value_or(Money());
    const QVariant storage = value(row, S("StorageID"));
    StorageID = storage.isNull() ? QString() : storage.toString();
    StockQty = Money::fromVariant(value(row, S("StockQty"))).value_or(Money()).toDouble();
}
