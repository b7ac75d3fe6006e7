/*
 * Supplies the storage description for OutOrderDocument and the hooks the generic order document
 * calls. These hooks read the header's contract and transport columns and each line from a query,
 * and write them back as named fields.
 */
#include "sales/OutOrderRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Starts from the shared order design and adds h.contract and h.pingzhi as the header's own
// columns. readOrderHeader reads them in this order from its start column, so both lists must
// change together. The line query's column order is the index order readLine uses.
SubTableDesign design() {
    SubTableDesign d = OrderDesign(S("TabOutOrder"), S("TabOutOrderSub"), OutOrderCounter, S("XD-"),
                                   OutOrderText::Duplicate);
    d.ownColumns = S("h.contract, h.pingzhi");
    d.lineSelect =
        S("SELECT s.ProductID, p.ProductNO, p.ProductName, s.UPrice, s.Rebate, s.CurNumber, "
          "s.TaxRate, s.TolMoney, s.FetchNum, s.ID, s.CUnit, p.specs, p.CostPrice "
          "FROM TabOutOrderSub s LEFT JOIN tabProduct p ON p.ID = s.ProductID "
          "WHERE s.OrderID = ? ORDER BY s.ID");
    return d;
}

} // namespace

// The date is formatted as yyyyMMdd and the fixed tail is appended, so every order created on the
// same day proposes the same number.
QString NewContractNumber(const QDate& today) {
    return today.toString(S("yyyyMMdd")) + S("CFT2");
}

OutOrderDocument::OutOrderDocument(TdmPublic& dm)
    : OrderDocument(dm, design(), OutOrderText::Delivered) {}

// Ignores the date it is given and uses the system date instead.
void OutOrderDocument::clearOrder(const QDate&) {
    header.contract = NewContractNumber(QDate::currentDate());
}

void OutOrderDocument::readOrderHeader(const DataQuery& query, int column) {
    header.contract = query.text(column);
    header.pingzhi = query.text(column + 1);
}

tagSaleSub OutOrderDocument::readLine(const DataQuery& query) const {
    tagSaleSub l;
    l.Ductid = query.text(0);
    l.ProductNO = query.text(1);
    l.ProductName = query.text(2);
    l.Uprice = query.money(3);
    l.Rebate = query.money(4);
    l.Quantity = query.money(5);
    l.TaxRate = query.money(6);
    l.TotMoney = query.money(7);
    l.FetchNum = query.money(8);
    l.ID = query.text(9);
    l.CUnit = query.text(10);
    l.specs = query.text(11);
    l.CostPrice = query.money(12);
    // The product and quantity as loaded are copied into OldDuctid and OldQuantity, next to the
    // fields an edit may change.
    l.OldDuctid = l.Ductid;
    l.OldQuantity = l.Quantity.toDouble();
    return l;
}

RowFields OutOrderDocument::orderFields() const {
    return {{S("contract"), header.contract}, {S("pingzhi"), header.pingzhi}};
}

// FetchNum, ID, CostPrice and the product's text fields are read but not written here; Rebate goes
// out as a double, while the other amounts use Money's variant.
RowFields OutOrderDocument::lineFields(const tagSaleSub& l) const {
    return {{S("ProductID"), idValue(l.Ductid)},
            {S("UPrice"), l.Uprice.toVariant()},
            {S("CurNumber"), l.Quantity.toVariant()},
            {S("Rebate"), l.Rebate.toDouble()},
            {S("TolMoney"), l.TotMoney.toVariant()},
            {S("TaxRate"), l.TaxRate.toVariant()},
            {S("CUnit"), l.CUnit}};
}
