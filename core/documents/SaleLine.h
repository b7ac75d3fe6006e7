#pragma once

#include "core/documents/LineOwner.h"
#include "core/ledger/MyDataStruct.h"

#include <QString>

// One sales line between the line editor (or a picker) and a sales document.
// Quantities and amounts are positive here; the document signs them.
struct tagSaleSub {
    QString ID; // stored line; empty for a new one
    qint32 EditState = LineState::New;
    QString Ductid;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString specs;
    Money Quantity;
    Money CostPrice;
    Money Uprice;
    Money Rebate = Money::fromInt(1);
    Money TaxRate; // a fraction: 0.17 for 17 %
    Money CostMoney;
    Money TotMoney;
    Money FetchNum;
    QString PriorNo;
    Money BackNum;
    QString OldDuctid;
    double OldQuantity = 0;
    QString BatDate;
    QString cBatch;
    double Pieces = 0;
    QString batrefID = QStringLiteral("-1");
    QString PriorSubID = QStringLiteral("-1");
    QString SourceBillNo;
    double UnitRate = 1;
};

// The amounts of a sales line: cost = cost price x quantity rounded to
// 1/10000, total = (1 + tax) x price x rebate x quantity rounded once to the cent.
Money SaleLineCost(const tagSaleSub& line);
Money SaleLineTotal(const tagSaleSub& line);
// The goods amount of a line (price x rebate x quantity) and its tax.
Money SaleGoodsAmount(Money quantity, Money price, Money rebate);

// A sales document that lines are handed to: the editor and the pickers talk
// to the document only through this. Rows are visible rows (lines not
// marked deleted), from 0.
class SaleLineOwner : public LineOwner<tagSaleSub> {
public:
    // The row of the first live line of the product, -1 when none (a sales
    // order takes each product once; the other documents do not ask).
    virtual int FindProduct(const QString& productId) const {
        Q_UNUSED(productId);
        return -1;
    }
};

// Puts an editor line's product, prices, batch and signed amounts into a
// stock line, leaving its ID, state and document fields alone.
void ApplySaleLine(StoreDuctRecord& record, const tagSaleSub& line);
// An outgoing stock line (kind 1 and friends) made from an editor line:
// quantity, cost and total negative, pieces as entered.
StoreDuctRecord OutgoingStockLine(const tagSaleSub& line);
// The editor's view of an outgoing stock line: unsigned amounts.
tagSaleSub SaleLineOf(const StoreDuctRecord& record);
