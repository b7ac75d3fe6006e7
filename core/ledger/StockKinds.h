#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QList>
#include <QString>
#include <optional>

// The kinds of stock movement (TabStoreDuct.WinFlag) in one table: the
// movement text each kind writes in Remark, which way its goods go and so the
// sign its quantity must have. The stock-line writers refuse a line whose
// kind is unknown or whose quantity has the wrong sign.

enum class StockDirection {
    In,       // quantity 0 or above
    Out,      // quantity 0 or below
    BySign,   // assembly and production: in or out as the quantity says
    CostOnly, // quantity 0: the line carries cost alone
};

struct StockKind {
    int winFlag = 0;
    QString remark;
    StockDirection direction = StockDirection::In;
};

// Every kind, in WinFlag order; a kind with two movements (transfer out and
// in, assembly and dismantling) has a row for each.
const QList<StockKind>& StockKinds();

// The kind of a WinFlag; with a movement text, the row of that text (a
// transfer's "商品出库(调拨)" is Out, its "商品入库(调拨)" In). An unknown
// text of a known kind gives the kind's first row. nullopt for unknown kinds.
std::optional<StockKind> FindStockKind(int winFlag, const QString& remark = QString());

// The movement text a line of the kind writes; for kinds with two movements
// the one its quantity's sign names (transfer and assembly). Empty for unknown kinds.
QString StockKindText(int winFlag, double quantity = 0);

// Whether a line of the kind (and text) may carry this quantity.
bool QuantityFitsKind(int winFlag, const QString& remark, double quantity);
// The same for a line record (WinFlag read from its text); false when the
// WinFlag is not a whole number or names no kind.
bool LineFitsKind(const StoreDuctRecord& line);

// Kinds below 12 move goods; 22 and 23 carry cost only.
inline bool MovesStock(int winFlag) {
    return winFlag < 12;
}

// Kinds whose lines re-cost their product when written: assembly and
// production movements, expense and re-pricing cost lines. Every other kind
// leaves the cost price alone, and so does its reversal.
inline bool SetsCostWhenWritten(int winFlag) {
    return winFlag == 6 || winFlag == -6 || winFlag == 22 || winFlag == 23;
}

// The header values every stock line of a document repeats.
struct StockHeader {
    QString pid;     // the document header's ID
    QString placeId; // the warehouse; empty keeps each line's own (transfers)
    QString recDate; // "yyyy-mm-dd"
    QString remark;  // empty: each line gets its kind's text by its sign
    QString billNo;
    QString winFlag;
    QString wholeNo;
};

// Stamps the header onto every line of the list before the save writes it,
// so no line keeps a stale date, number or serial of an earlier save.
void StampStockHeader(StoreDuctRecordList& lines, const StockHeader& header);
