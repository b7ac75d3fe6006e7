#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TdmPublic;

// The main window's stock helpers for the document windows: removing a
// document's stock rows, the movements the assembly and production bills hand
// over, the cost price that follows a product's stock, and the stock check of
// a bill's lines. Writers run on ExecSql inside the caller's transaction and
// answer false when a statement failed; the caller's transaction then cannot commit.

// Deletes the serial's rows, then recomputes the cost price of every product they held.
bool DelBillStoreDuct(TdmPublic& dm, const QString& wholeNo);
// Deletes the serial's rows as DelBillStoreDuct does but leaves the cost
// prices to the caller, adding the products the rows held to `products`: a
// bill written again costs its products once, from what stays after its new
// rows, not also from the stock in between.
bool TakeOutBillStoreDuct(TdmPublic& dm, const QString& wholeNo, QStringList* products);

// Writes one movement of an assembly or production bill as a stock row of
// its kind (6 or -6) belonging to document `pid` (0 when the bill has no such
// ID). Cost and total carry the sign of the quantity.
bool StoreDuctHook(TdmPublic& dm, const StoreDuctRec& movement, qint64 pid);
// The movements of one bill at once, as StoreDuctHook writes each in turn:
// one read of the batches they draw on, their rows inserted together and the
// batches booked in one update, so a bill of many lines costs a few
// statements rather than a few per line.
bool StoreDuctHooks(TdmPublic& dm, const QList<StoreDuctRec>& movements, qint64 pid);

// What the open batches of each product in the warehouse hold for a bill
// that books them as it is written, as its rows would draw on them: free,
// less what documents waiting for their audit draw, plus what waiting sales
// returns give back. A quantity beyond it would go out on no batch. By
// product ID (none when it has no such batch); nullopt when it cannot be read.
std::optional<QHash<QString, Money>> BatchesHold(TdmPublic& dm, const QString& placeId,
                                                 const QStringList& productIds);

// Sets the product's CostPrice to the value of its stock on hand over the
// quantity on hand (cost lines of kinds 22 and 23 included) when that
// quantity is above 0; leaves it alone otherwise. Reads the product's running
// totals (tabDuctValue, kept by the ledger's triggers), so its time does not
// grow with the product's history.
bool DuctChangedHook(TdmPublic& dm, const QString& productId);
// DuctChangedHook for several products: one update that reads their totals
// and writes the prices that change.
bool DuctChangedHooks(TdmPublic& dm, const QStringList& productIds);
// The price DuctChangedHook would give each product on its stock as it
// stands, written nowhere: by product ID; nullopt when it cannot be read.
std::optional<QHash<QString, Money>> StockCostPrices(TdmPublic& dm, const QStringList& productIds);
// SQL for the value over the quantity of a tabDuctValue row aliased `v`, to
// 1/10000 rounded half away from zero as Money divides.
QString DuctValueCostPrice();

// One line of a bill that its warehouse cannot serve.
struct StockShortage {
    qsizetype index = 0; // position in the line list, from 0
    QString productName;
    double available = 0;
    double needed = 0;
    QString placeName; // the batch's warehouse, where the check reads it
};

// Lines needing more than their batch row has free. The documents that check
// their stock book their batches only at their audit, so a stored unaudited
// line has taken nothing yet: a batch that a new or changed line draws on
// needs the whole quantity of every line of the list drawing on it. A batch
// that only unchanged loaded lines draw on needs nothing (it was checked when
// they were saved, and the audit checks again), unless it is already below 0
// free. Lines marked for deletion need nothing.
QList<StockShortage> FindStockShortages(TdmPublic& dm, const StoreDuctRecordList& list,
                                        const QString& placeId);

// After the audit (direction +1) or its withdrawal (-1) of the document
// `wholeNo` has booked its batches, inside the same transaction: the batches
// that its rows take from in that direction and that are now below 0 free.
// `available` is what a batch had free before this booking, `needed` what
// the document took, `index` the position of the batch's first line among
// the document's lines taking in that direction. When none is short (the
// usual case) it costs one probe of the serial's rows. nullopt when the
// check could not be read.
std::optional<QList<StockShortage>> OverdrawnBatches(TdmPublic& dm, const QString& wholeNo,
                                                     int direction);

using QuantityText = std::function<QString(double)>;
// Quantity in the quantity format in force (plain decimal text while none is set).
QString QtyFormatText(double quantity);
// The message line of one short line.
QString StockShortageText(const StockShortage& shortage, const QString& placeName,
                          const QuantityText& quantityText = QtyFormatText);
