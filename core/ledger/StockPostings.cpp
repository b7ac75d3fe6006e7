#include "core/ledger/StockPostings.h"

#include "core/ledger/BatchRecount.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QHash>
#include <algorithm>
#include <cmath>

using LedgerSupport::failed;
using LedgerSupport::idValue;

namespace {

// Hook rows (assembly and production) book their batches when written, so
// removing them gives the batches back; other kinds book at their audit and
// give back at its withdrawal.
bool giveBackHookBookings(TdmPublic& dm, const QString& wholeNo) {
    return dm.ExecSql(
        QStringLiteral(
            "UPDATE TabStoreDuct SET batrefNum = batrefNum - COALESCE((SELECT -SUM(r.SNumber) "
            "FROM TabStoreDuct r WHERE r.batrefID = TabStoreDuct.ID AND r.WholeNo = ? "
            "AND r.WinFlag IN (6, -6) AND COALESCE(r.StrikeFlag, 0) = 0), 0) "
            "WHERE ID IN (SELECT batrefID FROM TabStoreDuct WHERE WholeNo = ? "
            "AND WinFlag IN (6, -6) AND batrefID <> -1 AND COALESCE(StrikeFlag, 0) = 0)"),
        {idValue(wholeNo), idValue(wholeNo)});
}

struct BatchShare {
    QString id;
    Money quantity; // positive
};

// The open batches of the product in the warehouse, oldest first (the order
// FindOpenBatch takes), drawn until `wanted` is covered. A batch gives what
// it holds on hand: its free quantity, less what documents waiting for their
// audit draw on it, plus what sales returns waiting for theirs give back to
// it. So goods a return brought back are not written out unbatched, and
// goods an unaudited bill has taken stay for its audit.
bool drawBatches(TdmPublic& dm, const QString& productId, const QString& placeId, Money wanted,
                 QList<BatchShare>& shares) {
    DataQuery query(dm.acnDB);
    const QString holds = QStringLiteral("b.SNumber - b.batrefNum + COALESCE(w.Pending, 0)");
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT b.ID, %1 FROM TabStoreDuct b LEFT JOIN (SELECT r.batrefID AS "
                           "BatchID, SUM(r.SNumber) AS Pending FROM TabStoreDuct r WHERE r.DuctID "
                           "= ? AND r.PlaceID = ? AND r.batrefID <> -1 AND ((r.SNumber < 0 AND "
                           "%2) OR (%3)) GROUP BY r.batrefID) w ON w.BatchID = b.ID WHERE "
                           "b.DuctID = ? AND b.PlaceID = ? AND b.SNumber > 0 AND b.batrefID = -1 "
                           "AND COALESCE(b.StrikeFlag, 0) = 0 AND %1 > 0 ORDER BY b.RecDate, b.ID")
                .arg(holds, BatchRecount::waitingDrawingRow(QStringLiteral("r")),
                     BatchRecount::waitingGiveBack(QStringLiteral("r"))),
            {idValue(productId), idValue(placeId), idValue(productId), idValue(placeId)}, 1))
        return false;
    for (; !query.eof() && wanted > Money(); query.next()) {
        const Money take = std::min(query.money(1), wanted);
        shares << BatchShare{query.text(0), take};
        wanted -= take;
    }
    return true;
}

} // namespace

bool DelBillStoreDuct(TdmPublic& dm, const QString& wholeNo) {
    if (!LedgerSupport::isWholeNumber(wholeNo))
        return failed(dm.acnDB);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!giveBackHookBookings(dm, wholeNo))
        return false;
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE WholeNo = ? "
                                   "RETURNING PlaceID, DuctID, SNumber, WinFlag, StrikeFlag"),
                    {idValue(wholeNo)}, 1))
        return false;
    StockOnHandChanges changes;
    QStringList products;
    for (DataQuery& query = dm.qryCom1; !query.eof(); query.next()) {
        changes.addRow(query, -1);
        if (!products.contains(query.text(1)))
            products.append(query.text(1));
    }
    dm.qryCom1.close();
    if (!changes.apply(dm))
        return false;
    for (const QString& product : products) {
        if (!DuctChangedHook(dm, product))
            return false;
    }
    return guard.commit();
}

bool StoreDuctHook(TdmPublic& dm, const StoreDuctRec& movement, qint64 pid) {
    StoreDuctRecord line;
    line.EditState = LineState::New;
    line.Pid = QString::number(pid);
    line.PlaceId = movement.PlaceID;
    line.Ductid = movement.DuctID;
    line.RecDate = movement.RecDate;
    line.Remark = movement.Remark;
    line.BillNO = movement.BillNo;
    line.CUnit = movement.CUnit;
    line.Snumber = movement.SNumber.toDouble();
    line.Uprice = movement.CostPrice;
    line.CostPrice = movement.CostPrice;
    line.Rebate = Money::fromInt(1);
    const Money amount = movement.CostMoney.abs();
    line.costMoney = movement.SNumber.isNegative() ? -amount
                     : movement.SNumber.isZero()   ? movement.CostMoney
                                                   : amount;
    line.TotMoney = line.costMoney;
    line.WinFlag = movement.WinFlag;
    line.WholeNo = movement.WholeNo;
    if (!movement.SNumber.isNegative())
        return InsertStoreDuct(dm, line);

    // Consumption draws on the open batches, oldest first, one row per batch
    // with its share of quantity and amount, booked at once (these bills
    // have no audit). What the batches cannot cover goes out unbatched.
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    const Money wanted = movement.SNumber.abs();
    QList<BatchShare> shares;
    if (!drawBatches(dm, movement.DuctID, movement.PlaceID, wanted, shares))
        return failed(dm.acnDB);
    Money covered;
    for (const BatchShare& share : shares)
        covered += share.quantity;
    if (covered < wanted)
        shares << BatchShare{QStringLiteral("-1"), wanted - covered};
    Money amountLeft = line.costMoney;
    StoreDuctRecordList rows;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        StoreDuctRecord part = line;
        part.Snumber = -shares[i].quantity.toDouble();
        part.batrefID = shares[i].id;
        const bool last = i + 1 == shares.size();
        const Money partAmount =
            last ? amountLeft
                 : line.costMoney.times(shares[i].quantity).dividedBy(wanted).value_or(Money());
        amountLeft -= partAmount;
        part.costMoney = partAmount;
        part.TotMoney = partAmount;
        rows << part;
    }
    if (!InsertStoreDucts(dm, rows))
        return false;
    for (const BatchShare& share : shares) {
        if (share.id != QLatin1String("-1") &&
            !AddBatchRefNum(dm, share.id, share.quantity.toDouble()))
            return false;
    }
    return guard.commit();
}

bool DuctChangedHook(TdmPublic& dm, const QString& productId) {
    const QVariant product = idValue(productId);
    // The product's running quantity and value, kept by the ledger's triggers
    // in the writing transaction: one row, however long the history.
    if (!dm.ExecSql(
            QStringLiteral("SELECT CostMoney, SNumber FROM tabDuctValue WHERE ProductID = ?"),
            {product}, 1))
        return failed(dm.acnDB);
    const Money value = dm.qryCom1.eof() ? Money() : dm.qryCom1.money(0);
    const Money quantity = dm.qryCom1.eof() ? Money() : dm.qryCom1.money(1);
    dm.qryCom1.close();
    if (quantity <= Money())
        return true;
    const auto costPrice = value.dividedBy(quantity);
    if (!dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = ? WHERE ID = ?"),
                    {costPrice->toVariant(), product}))
        return failed(dm.acnDB);
    return true;
}

QList<StockShortage> FindStockShortages(TdmPublic& dm, const StoreDuctRecordList& list,
                                        const QString& placeId) {
    // What the lines need from each batch, added up: two lines of 5 against
    // a batch with 8 free are short. Lines without a batch stand alone.
    struct Need {
        qsizetype first = 0;
        Money needed;
        bool touched = false; // a new or changed line draws on it
    };
    QList<QString> order;
    QHash<QString, Need> needs;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const StoreDuctRecord& line = list[i];
        if (line.EditState == LineState::Deleted)
            continue;
        const bool drawsOnBatch = !line.batrefID.isEmpty() && line.batrefID != QLatin1String("-1");
        const QString key = drawsOnBatch ? line.batrefID : QStringLiteral("#%1").arg(i);
        if (!needs.contains(key)) {
            needs.insert(key, {i, Money(), false});
            order << key;
        }
        Need& need = needs[key];
        need.needed += Money::fromDouble(std::fabs(line.Snumber));
        if (line.EditState == LineState::New || line.EditState == LineState::Changed)
            need.touched = true;
    }
    // What every batch of the list has free, read in one statement per
    // document rather than one per line; a line without a batch has nothing.
    QStringList batches;
    for (const QString& key : order)
        if (!key.startsWith(QLatin1Char('#')))
            batches << key;
    const QHash<QString, double> free = BatchesFree(dm, placeId, batches);
    QList<StockShortage> shortages;
    for (const QString& key : order) {
        const Need& need = needs[key];
        const StoreDuctRecord& line = list[need.first];
        // A batch already overdrawn is listed even when these lines add nothing.
        const double available = free.value(key);
        const double needed = need.touched ? need.needed.toDouble() : 0.0;
        if (needed > 0 ? needed > available : available < 0)
            shortages.append({need.first, line.ProductName, available, std::max(needed, 0.0), {}});
    }
    return shortages;
}

std::optional<QList<StockShortage>> OverdrawnBatches(TdmPublic& dm, const QString& wholeNo,
                                                     int direction) {
    const QString takes =
        direction > 0 ? QStringLiteral("l.SNumber < 0") : QStringLiteral("l.SNumber > 0");
    DataQuery query(dm.acnDB);
    // Whether any batch went short: one probe through the serial's rows,
    // the usual answer; what each short batch lacks is read only then.
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT 1 FROM TabStoreDuct l JOIN TabStoreDuct b ON b.ID = l.batrefID "
                           "WHERE l.WholeNo = ? AND %1 AND COALESCE(l.StrikeFlag, 0) = 0 AND "
                           "l.ID <> b.ID AND b.SNumber > 0 AND b.batrefID = -1 AND b.SNumber - "
                           "b.batrefNum < 0 AND COALESCE(b.StrikeFlag, 0) = 0 LIMIT 1")
                .arg(takes),
            {idValue(wholeNo)}, 1))
        return std::nullopt;
    if (query.eof())
        return QList<StockShortage>{};
    query.close();
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT MIN(l.ID), p.ProductName, pl.PlaceName, b.SNumber - b.batrefNum, "
                "SUM(l.SNumber) FROM TabStoreDuct l JOIN TabStoreDuct b ON b.ID = "
                "l.batrefID LEFT JOIN tabProduct p ON p.ID = b.DuctID LEFT JOIN "
                "tabPlace pl ON pl.ID = b.PlaceID WHERE l.WholeNo = ? AND %1 AND "
                "COALESCE(l.StrikeFlag, 0) = 0 AND l.ID <> b.ID AND b.SNumber > 0 AND "
                "b.batrefID = -1 AND COALESCE(b.StrikeFlag, 0) = 0 GROUP BY b.ID, "
                "p.ProductName, pl.PlaceName, b.SNumber, b.batrefNum HAVING b.SNumber "
                "- b.batrefNum < 0 ORDER BY MIN(l.ID)")
                .arg(takes),
            {idValue(wholeNo)}, 1))
        return std::nullopt;
    struct Short {
        qint64 firstLine;
        StockShortage shortage;
    };
    QList<Short> found;
    for (; !query.eof(); query.next()) {
        const Money taken = query.money(4).abs();
        const Money free = query.money(3);
        found.append(
            {query.int64(0),
             {0, query.text(1), (free + taken).toDouble(), taken.toDouble(), query.text(2)}});
    }
    query.close();
    if (found.isEmpty())
        return QList<StockShortage>{};
    // The window's line numbers: the document's lines taking in this direction, in ID order.
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT l.ID FROM TabStoreDuct l WHERE l.WholeNo = ? AND %1 ORDER BY l.ID")
                .arg(takes),
            {idValue(wholeNo)}, 1))
        return std::nullopt;
    QList<qint64> lineIds;
    for (; !query.eof(); query.next())
        lineIds << query.int64(0);
    QList<StockShortage> shortages;
    for (Short& s : found) {
        s.shortage.index = std::max<qsizetype>(lineIds.indexOf(s.firstLine), 0);
        shortages << s.shortage;
    }
    return shortages;
}

QString QtyFormatText(double quantity) {
    return DisplayFormat::format(QtyFormat, quantity);
}

QString StockShortageText(const StockShortage& shortage, const QString& placeName,
                          const QuantityText& quantityText) {
    return QStringLiteral("Line") + QString::number(shortage.index) + QStringLiteral(": 商品[") +
           shortage.productName + QStringLiteral("] 在仓库[") + placeName +
           QStringLiteral("]中只剩:") + quantityText(shortage.available) +
           QStringLiteral(" 不够出 ") + quantityText(shortage.needed);
}
