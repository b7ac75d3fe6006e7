/*
 * Keeps the return quantities of stock rows (TabStoreDuct) consistent. ReturnableBesideWaiting
 * reads what each sold row can still take back, and WaitingReturnShare builds SQL that caps a
 * waiting sales return at what its sold line has left. TakeBackReturnedQuantities lowers BackNum
 * when an audited return is reversed, and ReversedSourceRefusal refuses returns drawn from struck
 * rows. The two readers bind at most 500 IDs per statement, and all four work on dm.acnDB.
 */
#include "core/ledger/ReturnBooking.h"

#include "core/ledger/BatchRecount.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

QHash<QString, double> ReturnableBesideWaiting(TdmPublic& dm, const QStringList& rowIds,
                                               const QString& ownSerial) {
    // Sums the waiting sales returns that name s through PriorSubID, under the condition
    // BatchRecount::waitingGiveBack gives for alias w; rows whose WholeNo equals the bound serial
    // are left out, so the return being saved never counts against itself.
    const QString waiting =
        QStringLiteral("COALESCE((SELECT SUM(w.SNumber) FROM TabStoreDuct w WHERE w.PriorSubID = "
                       "s.ID AND w.PriorSubID > 0 AND COALESCE(w.WholeNo, -1) <> ? AND %1), 0)")
            .arg(BatchRecount::waitingGiveBack(QStringLiteral("w")));
    // An empty serial binds -1 instead; it is the first value because its marker sits in the
    // select list, ahead of the IN list.
    const QVariant own = idValue(ownSerial.trimmed().isEmpty() ? QStringLiteral("-1") : ownSerial);
    QHash<QString, double> found;
    // Bound in chunks, within either backend's limit of markers.
    constexpr qsizetype Chunk = 500;
    for (qsizetype from = 0; from < rowIds.size(); from += Chunk) {
        const QStringList part = rowIds.mid(from, Chunk);
        QVariantList values{own};
        for (const QString& id : part)
            values << idValue(id);
        const QStringList markers(part.size(), QStringLiteral("?"));
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT s.ID, ABS(s.SNumber) - COALESCE(s.BackNum, 0) - %1 FROM "
                               "TabStoreDuct s WHERE s.ID IN (%2)")
                    .arg(waiting, markers.join(QStringLiteral(", "))),
                values, 1))
            continue;
        // Each row gives |SNumber| less BackNum less the waiting sum, keyed by the ID text; e.g.
        // sold 10, BackNum 3, waiting 4 gives 3.
        for (; !query.eof(); query.next())
            found.insert(query.text(0), query.money(1).toDouble());
    }
    return found;
}

QString WaitingReturnShare(const QString& alias) {
    const QString sold = alias + QStringLiteral("_sold");
    const QString older = alias + QStringLiteral("_older");
    // room is the sold line's |SNumber| less BackNum less the waiting returns of the same line
    // with a lower ID; the _sold and _older suffixes keep the nested aliases apart from alias.
    const QString room =
        QStringLiteral("(SELECT ABS(%2.SNumber) - COALESCE(%2.BackNum, 0) - COALESCE((SELECT "
                       "SUM(%3.SNumber) FROM TabStoreDuct %3 WHERE %3.PriorSubID = %2.ID AND "
                       "%3.PriorSubID > 0 AND %3.ID < %1.ID AND %4), 0) FROM TabStoreDuct %2 "
                       "WHERE %2.ID = %1.PriorSubID)")
            .arg(alias, sold, older, BatchRecount::waitingGiveBack(older));
    // Only a waiting return with PriorSubID > 0 is capped: with no sold line (room NULL) it keeps
    // its quantity, room at or below 0 gives 0, else the smaller of room and quantity. Example:
    // sold 10, BackNum 2, older waiting 5, this return 4 gives room 3, so 3.
    return QStringLiteral("(CASE WHEN %1.PriorSubID > 0 AND %2 THEN CASE WHEN %3 IS NULL THEN "
                          "%1.SNumber WHEN %3 <= 0 THEN 0 WHEN %3 < %1.SNumber THEN %3 ELSE "
                          "%1.SNumber END ELSE %1.SNumber END)")
        .arg(alias, BatchRecount::waitingGiveBack(alias), room);
}

bool TakeBackReturnedQuantities(TdmPublic& dm, const QString& wholeNo) {
    if (!LedgerSupport::isWholeNumber(wholeNo.trimmed()))
        return LedgerSupport::failed(dm.acnDB);
    const QVariant serial = idValue(wholeNo.trimmed());
    // A sales return (kind 3) names the sold line in PriorSubID, a purchase
    // return (kind 2) the receipt line in batrefID.
    const QString taken = QStringLiteral(
        "r.WholeNo = ? AND COALESCE(r.StrikeFlag, 0) = 0 AND ((r.WinFlag = 3 AND r.PriorSubID = "
        "TabStoreDuct.ID) OR (r.WinFlag = 2 AND r.batrefID = TabStoreDuct.ID))");
    // Each line named by a not-struck row of the return (by PriorSubID for kind 3, batrefID for
    // kind 2) loses the sum of |SNumber| of those rows; e.g. rows of 2 and 3 naming a line with
    // BackNum 5 leave 0. The serial is bound once per r.WholeNo test.
    if (!dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET BackNum = COALESCE(BackNum, 0) - "
                                   "COALESCE((SELECT SUM(ABS(r.SNumber)) FROM TabStoreDuct r "
                                   "WHERE ") +
                        taken +
                        QStringLiteral("), 0) WHERE ID IN (SELECT r.PriorSubID FROM TabStoreDuct "
                                       "r WHERE r.WholeNo = ? AND r.WinFlag = 3 AND "
                                       "COALESCE(r.StrikeFlag, 0) = 0 UNION SELECT r.batrefID "
                                       "FROM TabStoreDuct r WHERE r.WholeNo = ? AND r.WinFlag = 2 "
                                       "AND COALESCE(r.StrikeFlag, 0) = 0)"),
                    {serial, serial, serial}))
        return LedgerSupport::failed(dm.acnDB);
    return true;
}

QString ReversedSourceRefusal(TdmPublic& dm, const QStringList& rowIds, const QString& failedText) {
    QVariantList ids;
    for (const QString& id : rowIds)
        if (LedgerSupport::isWholeNumber(id.trimmed()) && id.trimmed().toLongLong() > 0 &&
            !ids.contains(idValue(id.trimmed())))
            ids << idValue(id.trimmed());
    // Bound in chunks, within either backend's limit of markers.
    constexpr qsizetype Chunk = 500;
    // Only positive whole IDs, each once, are read; chunks go in order and each stops at its
    // lowest struck ID, so the answer names the first struck row of the earliest chunk that has
    // one.
    for (qsizetype from = 0; from < ids.size(); from += Chunk) {
        const QVariantList part = ids.mid(from, Chunk);
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT BillNo FROM TabStoreDuct WHERE ID IN (%1) AND "
                               "COALESCE(StrikeFlag, 0) <> 0 ORDER BY ID LIMIT 1")
                    .arg(QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                part, 1))
            return failedText;
        if (!query.eof())
            return QStringLiteral("单据 %1 已红字反冲，不能退货！").arg(query.text(0).trimmed());
    }
    return {};
}
