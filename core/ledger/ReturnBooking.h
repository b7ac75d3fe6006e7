#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class TdmPublic;

// What returns take from the lines they were drawn from (BackNum) while they
// wait for their audit, once audited, and once reversed.

// What each sold row of `rowIds` can still take back with one more return:
// its quantity less what audited returns took (BackNum) and what sales
// returns waiting for their audit take, those of serial `ownSerial` (the
// return being saved) left out. One read; a missing row is left out (0).
QHash<QString, double> ReturnableBesideWaiting(TdmPublic& dm, const QStringList& rowIds,
                                               const QString& ownSerial);

// SQL: what the stock row `alias` brings in, where a sales return waiting for
// its audit brings only its share of what its sold line has left (quantity
// less BackNum), the older waiting returns of that line served first; its
// audit refuses the rest. Any other row brings its quantity.
QString WaitingReturnShare(const QString& alias);

// The reversal of an audited return, before its rows are struck: the lines it
// took back (a sales return names them in PriorSubID, a purchase return in
// batrefID) lose what its rows not yet reversed had returned, as withdrawing
// its audit would. Inside the caller's transaction; false when it failed.
bool TakeBackReturnedQuantities(TdmPublic& dm, const QString& wholeNo);

// A return takes back nothing from a document reversed in red ink. Of the
// rows of `rowIds` (the lines a return takes back from), held by the
// caller's transaction, the first one reversed as the refusal to say,
// "单据 … 已红字反冲，不能退货！"; `failedText` when they cannot be read;
// empty when none is reversed.
QString ReversedSourceRefusal(TdmPublic& dm, const QStringList& rowIds, const QString& failedText);
