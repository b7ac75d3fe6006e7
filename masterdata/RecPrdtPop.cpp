/*
 * Fills the product drop-down from tabProduct, with five shown columns and a hidden ID, and shows
 * the cost price as money. Each row it reads also yields that row's cost price, on top of what the
 * base picker reads.
 */
#include "masterdata/RecPrdtPop.h"

#include "core/widgets/PagedQueryModel.h"

TfrmRecPrdtPop::TfrmRecPrdtPop(QWidget* parent) : ProductLinePicker(parent) {}

bool TfrmRecPrdtPop::LoadProducts() {
    const auto S = [](const char* text) { return QString::fromUtf8(text); };
    Layout layout{S("tabProduct"),
                  {{S("ProductNO"), S("商品编号"), 60},
                   {S("ProductName"), S("商品名称"), 60},
                   {S("specs"), S("规格"), 60},
                   {S("CostPrice"), S("成本价"), 50},
                   {S("CUnit"), S("单位"), 30},
                   {S("ID"), QString(), 0}},
                  S("ProductNO"),
                  S("ProductName"),
                  S("BarCode")};
    // Index 3 is CostPrice in the layout's column list; it is shown as money with two decimals.
    model()->setCellKind(3, CellKind::Money, 2);
    return load(layout, {}, false);
}

void TfrmRecPrdtPop::SetPage(int /*page*/) {}

void TfrmRecPrdtPop::readRow(int row) {
    ProductLinePicker::readRow(row);
    // A missing or unreadable cost price becomes a default Money, so no earlier row's price is
    // kept.
    CostPrice = Money::fromVariant(value(row, QStringLiteral("CostPrice"))).value_or(Money());
}
