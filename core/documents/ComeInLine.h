#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/LineOwner.h"
#include "core/ledger/MyDataStruct.h"

#include <QString>

// One purchase or stock line between the line editor and the document that
// owns it. Quantity and tax rate (a fraction: 0.17 for 17 %) are doubles,
// price and amount fixed-point; the quantity is unsigned here and the
// document signs it by its kind.
struct tagComeInSub {
    QString ID; // the owner's own key for the line (purchase order lines); empty otherwise
    qint32 EditState = LineState::New;
    QString ProductID;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString specs;
    double Quantity = 0;
    ::Money Price;
    double TaxRate = 0;
    ::Money Money; // (1 + TaxRate) x Price x Quantity
    QString Remark;
    ::Money FetchNum;
    QString ValidDate;
    QString cBatch;
    QString batrefID = QStringLiteral("-1");
    QString itemNo;
    double UnitRate = 1;
    QString PriorSubID = QStringLiteral("-1");
    QString PriorNo;
    QString LoadedProductID;
    ::Money LoadedQuantity;
};

// One unit the editor offers: its name, price and rate to the base unit.
struct PriceRec {
    QString Unit;
    double Price = 0;
    double Rate = 1;
};

// The amount of a purchase or stock line, tax included, rounded once to 1/10000.
Money ComeInLineAmount(Money price, double quantity, double taxRate);

// What a stock line shows beside its stored amount: the tax and the goods
// amount before tax (price x quantity), both unsigned. The stored amount
// already holds the tax, so the total with tax is the stored amount itself.
Money ComeInLineTax(const StoreDuctRecord& record);
Money ComeInLineGoods(const StoreDuctRecord& record);

// The stock line a document keeps for an editor line: quantity and amounts
// signed by `sign` (+1 in, -1 out), cost price = price, rebate 1. The source
// line and document are taken only when `withSource` (a change keeps them, an
// added line starts without).
StoreDuctRecord ComeInStockLine(const tagComeInSub& line, int sign, bool withSource);
// Puts an editor line into a stored record, leaving ID, state and document fields alone.
void ApplyComeInLine(StoreDuctRecord& record, const tagComeInSub& line, int sign, bool withSource);
// The editor's view of a stock line: unsigned quantity and amount.
tagComeInSub ComeInLineOf(const StoreDuctRecord& record);

// What the visible lines of a document kept as editor lines come to.
inline Money ComeInLinesAmount(const DocumentLineList<tagComeInSub>& lines) {
    return lines.sum<Money>([](const tagComeInSub& l) { return l.Money; });
}
inline double ComeInLinesQuantity(const DocumentLineList<tagComeInSub>& lines) {
    return lines.sum<double>([](const tagComeInSub& l) { return l.Quantity; });
}

// A purchase or stock document that the line editor hands lines to. Rows are
// visible rows (lines not marked deleted), from 0.
class ComeInLineOwner : public LineOwner<tagComeInSub> {
public:
    // The editor's view of a row's line (quantities and amounts unsigned).
    virtual tagComeInSub LineOfRow(int row) const = 0;
    // The row of the first live line of the product, -1 when none.
    virtual int FindProduct(const QString& productId) const = 0;
};
