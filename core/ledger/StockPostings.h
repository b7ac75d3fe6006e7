#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QString>
#include <functional>

class TdmPublic;

// The main window's stock helpers for the document windows: removing a
// document's stock rows, the movements the assembly and production bills hand
// over, the cost price that follows a product's stock, and the stock check of
// a bill's lines. Writers run on ExecSql inside the caller's transaction and
// answer false when a statement failed; the caller's transaction then cannot commit.

// Deletes the serial's rows, then recomputes the cost price of every product they held.
bool DelBillStoreDuct(TdmPublic& dm, const QString& wholeNo);

// Writes one movement of an assembly or production bill as a stock row of
// its kind (6 or -6) belonging to document `pid` (0 when the bill has no such
// ID). Cost and total carry the sign of the quantity.
bool StoreDuctHook(TdmPublic& dm, const StoreDuctRec& movement, qint64 pid);

// Sets the product's CostPrice to the value of its stock on hand over the
// quantity on hand (cost lines of kinds 22 and 23 included) when that
// quantity is above 0; leaves it alone otherwise. Reads the product's running
// totals (tabDuctValue, kept by the ledger's triggers), so its time does not
// grow with the product's history.
bool DuctChangedHook(TdmPublic& dm, const QString& productId);

// One line of a bill that its warehouse cannot serve.
struct StockShortage {
    qsizetype index = 0; // position in the line list, from 0
    QString productName;
    double available = 0;
    double needed = 0;
};

// Lines needing more than their batch row has free: needed = |quantity| -
// |quantity as loaded|, so an unchanged loaded line needs nothing. Lines
// marked for deletion need nothing either.
QList<StockShortage> FindStockShortages(TdmPublic& dm, const StoreDuctRecordList& list,
                                        const QString& placeId);

using QuantityText = std::function<QString(double)>;
// Quantity in the quantity format in force (plain decimal text while none is set).
QString QtyFormatText(double quantity);
// The message line of one short line.
QString StockShortageText(const StockShortage& shortage, const QString& placeName,
                          const QuantityText& quantityText = QtyFormatText);
