/*
 * Computes a sales line's amounts and converts lines between the editor's unsigned form and the
 * stock table's signed outgoing record. OutgoingStockLine builds a new record through
 * ApplySaleLine, which negates the quantity, cost and total. SaleLineOf reverses this with
 * absolute values, so a round trip gives back the same positive figures.
 */
#include "core/documents/SaleLine.h"

#include <cmath>

Money SaleLineCost(const tagSaleSub& line) {
    return line.CostPrice.times(line.Quantity);
}

Money SaleLineTotal(const tagSaleSub& line) {
    // One rounding at the end: rounding the partial products first loses cents
    // on big lines. The line keeps whole cents, as the bill's total and its
    // journal do, so the lines always add up to what the bill says.
    const double total = (1.0 + line.TaxRate.toDouble()) * line.Uprice.toDouble() *
                         line.Rebate.toDouble() * line.Quantity.toDouble();
    // Example: tax 0.17, price 10, rebate 0.9 and quantity 3 give 1.17 x 10 x 0.9 x 3 = 31.59,
    // rounded only here.
    return Money::fromDouble(total).rounded(2);
}

Money SaleGoodsAmount(Money quantity, Money price, Money rebate) {
    // Unlike the line total, nothing is rounded here; the product is kept as Money::fromDouble
    // holds it.
    return Money::fromDouble(quantity.toDouble() * price.toDouble() * rebate.toDouble());
}

StoreDuctRecord OutgoingStockLine(const tagSaleSub& line) {
    StoreDuctRecord r;
    r.EditState = LineState::New;
    ApplySaleLine(r, line);
    // An empty source line is written as "-1", the same marker a new tagSaleSub starts with.
    r.PriorSubID = line.PriorSubID.isEmpty() ? QStringLiteral("-1") : line.PriorSubID;
    r.PriorNo = line.PriorNo;
    return r;
}

void ApplySaleLine(StoreDuctRecord& r, const tagSaleSub& line) {
    r.Ductid = line.Ductid;
    r.ProductNO = line.ProductNO;
    r.ProductName = line.ProductName;
    r.CUnit = line.CUnit;
    r.specs = line.specs;
    // Outgoing stock is negative: a quantity of 3 is stored as -3, and cost and total are negated
    // the same way.
    r.Snumber = -line.Quantity.toDouble();
    r.CostPrice = line.CostPrice;
    r.Uprice = line.Uprice;
    r.Rebate = line.Rebate;
    r.TaxRate = line.TaxRate;
    r.costMoney = -line.CostMoney;
    r.TotMoney = -line.TotMoney;
    r.cBatch = line.cBatch;
    r.BatDate = line.BatDate;
    // An empty batch reference becomes "-1", matching the default of a new line.
    r.batrefID = line.batrefID.isEmpty() ? QStringLiteral("-1") : line.batrefID;
    // Pieces go into Number1 unsigned, as entered.
    r.Number1 = Money::fromDouble(line.Pieces);
}

tagSaleSub SaleLineOf(const StoreDuctRecord& r) {
    tagSaleSub line;
    line.ID = r.ID;
    line.EditState = r.EditState;
    line.Ductid = r.Ductid;
    line.ProductNO = r.ProductNO;
    line.ProductName = r.ProductName;
    line.CUnit = r.CUnit;
    line.specs = r.specs;
    // Absolute values undo the sign whichever way the record was stored, so -3 reads back as 3.
    line.Quantity = Money::fromDouble(std::fabs(r.Snumber));
    line.CostPrice = r.CostPrice;
    line.Uprice = r.Uprice;
    line.Rebate = r.Rebate;
    line.TaxRate = r.TaxRate;
    line.CostMoney = r.costMoney.abs();
    line.TotMoney = r.TotMoney.abs();
    line.PriorNo = r.PriorNo;
    // The returned quantity comes only from the stock record; ApplySaleLine never writes BackNum
    // back.
    line.BackNum = Money::fromDouble(r.ReturnedNum);
    line.cBatch = r.cBatch;
    line.BatDate = r.BatDate;
    line.batrefID = r.batrefID;
    line.PriorSubID = r.PriorSubID;
    line.Pieces = r.Number1.abs().toDouble();
    return line;
}
