/*
 * Converts purchase and stock lines between the editor's unsigned form and the stored record,
 * where quantity and amounts carry the document's sign, and works out line amounts.
 * ApplyComeInLine does the field mapping for both new and changed records, and ComeInLineOf maps
 * back, taking absolute values.
 */
#include "core/documents/ComeInLine.h"

#include <QDate>
#include <cmath>

namespace {

// The editor shows the valid date as "yyyy-m-d"; the ledger stores "yyyy-mm-dd".
QString storedDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
    // Text that does not parse is kept as typed (trimmed), so an empty or odd date passes through
    // unchanged.
    return date.isValid() ? date.toString(Qt::ISODate) : text.trimmed();
}

} // namespace

// Example: price 10, quantity 3, tax 0.17 gives 1.17 x 10 x 3 = 35.1.
Money ComeInLineAmount(Money price, double quantity, double taxRate) {
    // One rounding at the end: rounding partial products first loses cents on big lines.
    return Money::fromDouble((1.0 + taxRate) * price.toDouble() * quantity);
}

Money ComeInLineTax(const StoreDuctRecord& r) {
    // fabs because outgoing records store a negative quantity.
    return Money::fromDouble(r.TaxRate.toDouble() * r.Uprice.toDouble() * std::fabs(r.Snumber));
}

Money ComeInLineGoods(const StoreDuctRecord& r) {
    return Money::fromDouble(r.Uprice.toDouble() * std::fabs(r.Snumber));
}

void ApplyComeInLine(StoreDuctRecord& r, const tagComeInSub& line, int sign, bool withSource) {
    r.Ductid = line.ProductID;
    r.ProductNO = line.ProductNO;
    r.ProductName = line.ProductName;
    r.CUnit = line.CUnit;
    r.specs = line.specs;
    r.itemNo = line.itemNo;
    r.Snumber = sign * line.Quantity;
    r.Uprice = line.Price;
    r.CostPrice = line.Price;
    r.Rebate = Money::fromInt(1);
    r.TaxRate = Money::fromDouble(line.TaxRate);
    // Only the sign's direction matters here: any negative sign stores the negated amount.
    r.costMoney = sign < 0 ? -line.Money : line.Money;
    r.TotMoney = r.costMoney;
    r.BatDate = storedDate(line.ValidDate);
    r.cBatch = line.cBatch;
    // An empty batch reference is stored as "-1".
    r.batrefID = line.batrefID.isEmpty() ? QStringLiteral("-1") : line.batrefID;
    // Without a source, PriorSubID and PriorNo stay whatever the record already held.
    if (withSource) {
        r.PriorSubID = line.PriorSubID.isEmpty() ? QStringLiteral("-1") : line.PriorSubID;
        r.PriorNo = line.PriorNo;
    }
}

StoreDuctRecord ComeInStockLine(const tagComeInSub& line, int sign, bool withSource) {
    StoreDuctRecord r;
    r.EditState = LineState::New;
    // Set first so a line added without a source still stores "-1".
    r.PriorSubID = QStringLiteral("-1");
    ApplyComeInLine(r, line, sign, withSource);
    return r;
}

tagComeInSub ComeInLineOf(const StoreDuctRecord& r) {
    tagComeInSub line;
    line.EditState = r.EditState;
    line.ProductID = r.Ductid;
    line.ProductNO = r.ProductNO;
    line.ProductName = r.ProductName;
    line.CUnit = r.CUnit;
    line.specs = r.specs;
    line.Quantity = std::fabs(r.Snumber);
    line.Price = r.Uprice;
    line.TaxRate = r.TaxRate.toDouble();
    // TotMoney is signed on outgoing records, so abs restores the editor's unsigned amount.
    line.Money = r.TotMoney.abs();
    line.itemNo = r.itemNo;
    line.ValidDate = r.BatDate;
    line.cBatch = r.cBatch;
    line.batrefID = r.batrefID.isEmpty() ? QStringLiteral("-1") : r.batrefID;
    line.PriorSubID = r.PriorSubID.isEmpty() ? QStringLiteral("-1") : r.PriorSubID;
    line.PriorNo = r.PriorNo;
    return line;
}
