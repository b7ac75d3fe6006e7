#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TdmPublic;

// The stock ledger TabStoreDuct as the document windows use it: writing a
// document's lines, loading them back, batch and return links.
//
// Writers run on ExecSql (qryCom1) inside the caller's transaction (or their
// own when there is none), keep stock on hand (tabStorage) in step, and answer
// false when a statement failed; the caller's transaction then cannot commit.
// They refuse, writing nothing, a line whose IDs are not whole numbers, whose
// dates are not "yyyy-mm-dd", whose quantity has a sign its kind does not
// allow (StockKinds.h), a line whose batch (batrefID) is no row of its own
// product and warehouse or a reversed one, and an update or delete of a row
// that is gone. The batches new and changed lines name are held until the
// caller's transaction ends, so a reversal of their document waits or is waited for.
// A caller walking qryCom1 must not call them inside its loop. The loaders use
// qrySelCom, FindOpenBatch its own query (cdsSel) and GetProductRate qryCom2,
// so those may be called while qryCom1 is being walked.

// By the record's state: New inserts, Changed updates the row with the
// record's ID, Deleted deletes it, Loaded writes nothing. Empty PriorSubID and
// batrefID become "-1", an empty BatDate "1999-01-01". The record is not changed.
bool WriteStoreDuct(TdmPublic& dm, const StoreDuctRecord& record);
// Every line of a window's list as WriteStoreDuct, with one stock-on-hand
// update for the whole list: the way a document saves its lines.
bool WriteStoreDucts(TdmPublic& dm, const StoreDuctRecordList& list);
// The same; when every line is new, `stored` gets the rows as written, as
// LoadBillStoreDucts would read them back (so a save need not re-read them),
// and is left empty otherwise.
bool WriteStoreDucts(TdmPublic& dm, const StoreDuctRecordList& list, StoreDuctRecordList* stored);
// Inserts a row whatever the state; an empty BatDate becomes "3000-01-01".
bool InsertStoreDuct(TdmPublic& dm, const StoreDuctRecord& record);
bool InsertStoreDucts(TdmPublic& dm, const StoreDuctRecordList& list);
// The same for rows whose batches the caller read for the rows' own product
// and warehouse in this transaction (the stock hooks' draws): their owners
// are not read again.
bool InsertStoreDuctsOnOwnBatches(TdmPublic& dm, const StoreDuctRecordList& list);
// Deletes every row of the document serial.
bool DeleteBillStoreDucts(TdmPublic& dm, const QString& wholeNo);

// The document's rows of one kind (joined with their products; rows whose
// product is gone are skipped), state Loaded. The list is emptied first and
// stays empty when the query fails (answer false).
bool LoadBillStoreDucts(TdmPublic& dm, const QString& pid, const QString& winFlag,
                        StoreDuctRecordList& list);
// The same rows as new return lines: quantities and amounts negated, each
// line pointing at its source row through PriorSubID and batrefID.
bool LoadBillStoreDuctsBasic(TdmPublic& dm, const QString& pid, const QString& winFlag,
                             StoreDuctRecordList& list);

struct OpenBatch {
    QString id = QStringLiteral("-1");
    QString code;
    QString date; // "yyyy-mm-dd"
    bool found() const { return id != QLatin1String("-1"); }
};
// The oldest batch (an incoming row drawing on nothing, not reversed) of the
// product in the warehouse whose free quantity (SNumber - batrefNum) is
// strictly above |quantity|; "-1" when none. Same-day batches go by ID, so
// both backends pick the same one.
OpenBatch FindOpenBatch(TdmPublic& dm, const QString& productId, const QString& placeId,
                        double quantity);
// Returned goods go back to the batch their sold line drew on: every new or
// changed incoming line of the list that names a sold line (a row going out)
// takes that line's batch instead, when the batch is of the line's product
// and warehouse; otherwise it names none and opens a batch of its own (goods
// returned into another warehouse). Lines naming a batch keep it. One query
// for the list; false when it failed.
bool ReturnToSoldBatches(TdmPublic& dm, StoreDuctRecordList& lines);
// Free quantity of one row in a warehouse; 0 when there is no such row or it is reversed.
double GetLineRemain(TdmPublic& dm, const QString& placeId, const QString& rowId);
// Free quantities of several rows in a warehouse, by row ID, in one read; a
// row missing, reversed or in another warehouse is left out (0 free).
QHash<QString, double> BatchesFree(TdmPublic& dm, const QString& placeId,
                                   const QStringList& rowIds);
// What each sold row of `rowIds` has left to take back (its quantity less
// what returns took), in one read; a missing row is left out (0).
QHash<QString, double> ReturnableQuantities(TdmPublic& dm, const QStringList& rowIds);

// Issued quantity of a batch row (batrefNum), kept at audit (+1) and withdrawal (-1).
bool AddBatchRefNum(TdmPublic& dm, const QString& rowId, double quantity);
bool AddBatchRefNums(TdmPublic& dm, const StoreDuctRecordList& list, int sign);
// Returned quantity of a line (BackNum), keyed by each return line's PriorSubID.
bool AddBackNum(TdmPublic& dm, const QString& rowId, double quantity);
bool AddBackNums(TdmPublic& dm, const StoreDuctRecordList& list, int sign);
// Rebuilds batrefNum of the whole ledger: each batch (an incoming row that
// draws on nothing) holds minus the signed sum of the rows drawing on it that
// are not reversed and whose document is audited or has no audit (no header
// waiting for its audit carries its serial), capped at the batch's own
// quantity and not floored (a count surplus of +2 alone gives -2); incoming
// rows that draw on another row (returns) hold their own quantity.
bool RecalcBatchRefNums(TdmPublic& dm);

// Red-ink reversal of a document's stock effect, in the caller's transaction
// (or its own): flags every row of the serial StrikeFlag = 1, takes them out
// of the stock on hand by increments, gives the batches they drew on back what
// they had taken, and re-costs each product once where the rows' kind had
// set its cost (SetsCostWhenWritten): a reversal undoes what its document
// did and nothing more. Reversed rows stay in the
// ledger (the journals list them in red) but count nowhere else: not in stock
// on hand, cost, open batches or free quantities. Rows already reversed are
// left alone, so a second call changes nothing. False when a statement failed
// or the serial is not a whole number.
bool ReverseBillStoreDucts(TdmPublic& dm, const QString& wholeNo);
// Holds, until the transaction ends and in key order, the products' running
// totals (monthly rows, then value rows) that the ledger rows `lineCondition`
// picks add to: before a statement that writes several of those rows, whose
// triggers would take the totals in the order the rows come. "?" markers in
// the condition are bound to `values`. Nothing is run on SQLite.
bool HoldTotalsOfLines(TdmPublic& dm, const QString& lineCondition, const QVariantList& values);
// Holds, until the transaction ends and each in key order, the batch rows
// that the ledger rows `lineCondition` picks draw on, then the running
// totals as HoldTotalsOfLines does. A save holds the batches its lines name
// before any running total, so a reversal, which gives those batches back
// after it has written the totals, holds them first too: otherwise each
// could hold what the other waits for. Nothing is run on SQLite.
bool HoldBatchesThenTotalsOfLines(TdmPublic& dm, const QString& lineCondition,
                                  const QVariantList& values);
