/*
 * Configures the purchase order document on the shared order document. It sets the TabInOrder
 * tables, counter row 1, the JD- prefix, the duplicate-number message and the query for a stored
 * order's lines. It also maps one line to and from a TabInOrderSub row.
 */
#include "stock/InOrderRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

SubTableDesign design() {
    SubTableDesign d = OrderDesign(S("TabInOrder"), S("TabInOrderSub"), InOrderCounter, S("JD-"),
                                   InOrderText::Duplicate);
    d.lineSelect =
        S("SELECT s.ProductID, p.ProductNO, p.ProductName, s.UPrice, s.CurNumber, s.TaxRate, "
          "s.TolMoney, s.FetchNum, s.ID, s.CUnit, p.specs FROM TabInOrderSub s "
          "LEFT JOIN tabProduct p ON p.ID = s.ProductID WHERE s.OrderID = ? ORDER BY s.ID");
    return d;
}

} // namespace

// The document receives the refusal saying that an order already drawn on by a receipt cannot be
// deleted.
InOrderDocument::InOrderDocument(TdmPublic& dm)
    : OrderDocument(dm, design(), InOrderText::Received) {}

// Columns follow the order of lineSelect. The product and quantity as loaded are kept beside the
// editable ones, so a later change to either can be compared with the stored row.
tagComeInSub InOrderDocument::readLine(const DataQuery& query) const {
    tagComeInSub l;
    l.ProductID = query.text(0);
    l.ProductNO = query.text(1);
    l.ProductName = query.text(2);
    l.Price = query.money(3);
    l.Quantity = query.money(4).toDouble();
    l.TaxRate = query.money(5).toDouble();
    l.Money = query.money(6);
    l.FetchNum = query.money(7);
    l.ID = query.text(8);
    l.CUnit = query.text(9);
    l.specs = query.text(10);
    l.LoadedProductID = l.ProductID;
    l.LoadedQuantity = query.money(4);
    return l;
}

RowFields InOrderDocument::lineFields(const tagComeInSub& l) const {
    return {{S("ProductID"), idValue(l.ProductID)},
            {S("UPrice"), l.Price.toVariant()},
            {S("CurNumber"), LedgerSupport::quantityValue(l.Quantity)},
            {S("TolMoney"), l.Money.toVariant()},
            {S("TaxRate"), Money::fromDouble(l.TaxRate).toVariant()},
            {S("CUnit"), l.CUnit}};
}
