#include "core/ledger/StockPostings.h"

#include "core/ledger/BatchRecount.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/ReturnBooking.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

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

// Warehouse and product of a movement, as the batches are keyed.
using StockKey = std::pair<QString, QString>;

StockKey keyOf(const StoreDuctRec& movement) {
    return {movement.PlaceID.trimmed(), movement.DuctID.trimmed()};
}

// Values bound into an IN list of this many marks at most per statement.
constexpr qsizetype IdsPerStatement = 200;

// Each ID once, as bound values, in the order first named.
QVariantList distinctIds(const QStringList& ids) {
    QVariantList values;
    for (const QString& id : ids) {
        const QVariant value = idValue(id);
        if (!values.contains(value))
            values << value;
    }
    return values;
}

QString marks(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

// What the open batches of products hold on hand, oldest first (the order
// FindOpenBatch takes): each batch's free quantity, less what documents
// waiting for their audit draw on it, plus what sales returns waiting for
// theirs give back to it. So goods a return brought back are not written out
// unbatched, and goods an unaudited bill has taken stay for its audit. The
// draws of one save take from these figures in turn, so two movements of a
// product share its batches as if written one after the other.
class OpenBatches {
public:
    struct Batch {
        QString id;
        Money holds;
    };

    // Reads the batches of every (warehouse, product) of `keys`, a few
    // hundred products per query: of each, only the oldest ones until they
    // hold `wanted` (what the key draws most), as the draws take no more.
    bool read(TdmPublic& dm, const QList<StockKey>& keys, Money wanted) {
        QList<QVariant> places;
        QList<QVariant> products;
        for (const StockKey& key : keys) {
            if (!places.contains(idValue(key.first)))
                places << idValue(key.first);
            if (!products.contains(idValue(key.second)))
                products << idValue(key.second);
        }
        // What documents waiting for their audit draw on each batch (less)
        // or give back to it (more), found from those documents' rows alone;
        // a waiting return gives back only what its sold line has left for it.
        const QString pending = QStringLiteral(
            "WITH w AS (SELECT r.batrefID AS BatchID, SUM(%4) AS Pending FROM "
            "TabStoreDuct r WHERE r.DuctID IN (%1) AND r.PlaceID IN (%2) AND r.batrefID <> -1 "
            "AND (r.SNumber < 0 OR (r.WinFlag = 3 AND r.SNumber > 0)) AND %3 GROUP BY "
            "r.batrefID) ");
        // The batches with quantity free come through the open-batch index;
        // one issued in full still holds what a return waiting for its audit
        // gives back to it, and is found from those rows.
        // Each batch comes with what the key's older batches hold before it;
        // one whose older batches already hold the most drawn is not needed.
        const QString batches = QStringLiteral(
            "SELECT s.ID, s.Holds, s.PlaceID, s.DuctID FROM (SELECT o.ID, o.Holds, o.PlaceID, "
            "o.DuctID, o.RecDate, SUM(o.Holds) OVER (PARTITION BY o.PlaceID, o.DuctID ORDER BY "
            "o.RecDate, o.ID ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS Before FROM "
            "(SELECT b.ID, b.SNumber - b.batrefNum + COALESCE(w.Pending, 0) AS Holds, b.PlaceID, "
            "b.DuctID, b.RecDate FROM TabStoreDuct b LEFT JOIN w ON w.BatchID = b.ID WHERE %1 AND "
            "b.SNumber > b.batrefNum UNION ALL SELECT b.ID, b.SNumber - b.batrefNum + w.Pending "
            "AS Holds, b.PlaceID, b.DuctID, b.RecDate FROM w JOIN TabStoreDuct b ON b.ID = "
            "w.BatchID WHERE %1 AND b.SNumber <= b.batrefNum) o WHERE o.Holds > 0) s WHERE "
            "COALESCE(s.Before, 0) < CAST(? AS NUMERIC(19,4)) ORDER BY s.RecDate, s.ID");
        const QString batch =
            QStringLiteral("b.DuctID IN (%1) AND b.PlaceID IN (%2) AND b.SNumber > 0 AND "
                           "b.batrefID = -1 AND COALESCE(b.StrikeFlag, 0) = 0");
        DataQuery query(dm.acnDB);
        for (qsizetype first = 0; first < products.size(); first += IdsPerStatement) {
            const QVariantList chunk = products.mid(first, IdsPerStatement);
            const QString productMarks = marks(chunk.size());
            const QString placeMarks = marks(places.size());
            QVariantList values = chunk;
            values << places << chunk << places << chunk << places << wanted.toVariant();
            if (!TdmPublic::ExecQuery(
                    query,
                    pending.arg(productMarks, placeMarks,
                                BatchRecount::waitingDrawingRow(QStringLiteral("r")),
                                WaitingReturnShare(QStringLiteral("r"))) +
                        batches.arg(batch.arg(productMarks, placeMarks)),
                    values, 1))
                return false;
            for (; !query.eof(); query.next())
                m_batches[{query.text(2), query.text(3)}].append({query.text(0), query.money(1)});
        }
        return true;
    }

    // What the key's batches hold in all.
    Money holds(const StockKey& key) const {
        Money total;
        const auto found = m_batches.find(key);
        if (found != m_batches.end())
            for (const Batch& batch : found->second)
                total += batch.holds;
        return total;
    }

    // Draws `wanted` from the key's batches, oldest first; what they cannot
    // cover is left out of the shares.
    QList<BatchShare> draw(const StockKey& key, Money wanted) {
        QList<BatchShare> shares;
        for (Batch& batch : m_batches[key]) {
            if (wanted <= Money())
                break;
            if (batch.holds <= Money())
                continue;
            const Money take = std::min(batch.holds, wanted);
            shares << BatchShare{batch.id, take};
            batch.holds -= take;
            wanted -= take;
        }
        return shares;
    }

private:
    std::map<StockKey, QList<Batch>> m_batches;
};

// The stock row of a movement, before any batch is drawn.
StoreDuctRecord rowOf(const StoreDuctRec& movement, qint64 pid) {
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
    return line;
}

// Adds to the issued quantity of each batch in one statement per few hundred batches.
bool bookBatches(TdmPublic& dm, const QList<BatchShare>& shares) {
    std::map<qint64, Money> issued;
    for (const BatchShare& share : shares)
        issued[share.id.toLongLong()] += share.quantity;
    std::vector<std::pair<qint64, Money>> rows(issued.begin(), issued.end());
    // An UPDATE of several rows takes them in whatever order it meets them:
    // held first in key order, as every save holds the batches it names.
    if (rows.size() > 1) {
        QList<qint64> keys;
        for (const auto& row : rows)
            keys << row.first;
        if (!RowLocks::HoldInKeyOrder(dm, QStringLiteral("TabStoreDuct"), QStringLiteral("ID"),
                                      keys))
            return failed(dm.acnDB);
    }
    for (size_t first = 0; first < rows.size(); first += IdsPerStatement) {
        const size_t last = std::min(rows.size(), first + size_t(IdsPerStatement));
        QString cases;
        QVariantList values;
        QVariantList ids;
        for (size_t i = first; i < last; ++i) {
            cases += QStringLiteral(" WHEN ? THEN CAST(? AS NUMERIC(19,4))");
            values << rows[i].first << rows[i].second.toVariant();
            ids << rows[i].first;
        }
        if (!dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = COALESCE(batrefNum, "
                                       "0) + CASE ID") +
                            cases + QStringLiteral(" END WHERE ID IN (") + marks(ids.size()) +
                            QStringLiteral(")"),
                        values + ids))
            return failed(dm.acnDB);
    }
    return true;
}

// The rows of movements none of which draws on a batch an earlier one of
// them brings in: consumption draws on the batches as they stood before.
bool writeMovements(TdmPublic& dm, const QList<StoreDuctRec>& movements, qint64 pid) {
    QList<StockKey> drawing;
    std::map<StockKey, Money> drawn;
    Money most;
    for (const StoreDuctRec& movement : movements) {
        if (!movement.SNumber.isNegative())
            continue;
        drawing << keyOf(movement);
        Money& key = drawn[keyOf(movement)];
        key += movement.SNumber.abs();
        most = std::max(most, key);
    }
    OpenBatches batches;
    if (!drawing.isEmpty() && !batches.read(dm, drawing, most))
        return failed(dm.acnDB);
    StoreDuctRecordList rows;
    QList<BatchShare> booked;
    for (const StoreDuctRec& movement : movements) {
        const StoreDuctRecord line = rowOf(movement, pid);
        if (!movement.SNumber.isNegative()) {
            rows << line;
            continue;
        }
        // Consumption draws on the open batches, oldest first, one row per
        // batch with its share of quantity and amount, booked at once (these
        // bills have no audit). What the batches cannot cover goes out unbatched.
        const Money wanted = movement.SNumber.abs();
        QList<BatchShare> shares = batches.draw(keyOf(movement), wanted);
        Money covered;
        for (const BatchShare& share : shares)
            covered += share.quantity;
        booked << shares;
        if (covered < wanted)
            shares << BatchShare{QStringLiteral("-1"), wanted - covered};
        Money amountLeft = line.costMoney;
        for (qsizetype i = 0; i < shares.size(); ++i) {
            StoreDuctRecord part = line;
            part.Snumber = -shares[i].quantity.toDouble();
            part.batrefID = shares[i].id;
            const bool lastShare = i + 1 == shares.size();
            const Money partAmount =
                lastShare
                    ? amountLeft
                    : line.costMoney.times(shares[i].quantity).dividedBy(wanted).value_or(Money());
            amountLeft -= partAmount;
            part.costMoney = partAmount;
            part.TotMoney = partAmount;
            rows << part;
        }
    }
    // Every batch drawn came from the read above, keyed by its own warehouse
    // and product, so it belongs to the row that names it.
    return InsertStoreDuctsOnOwnBatches(dm, rows) && bookBatches(dm, booked);
}

} // namespace

bool TakeOutBillStoreDuct(TdmPublic& dm, const QString& wholeNo, QStringList* products) {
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
    for (DataQuery& query = dm.qryCom1; !query.eof(); query.next()) {
        changes.addRow(query, -1);
        if (products && !products->contains(query.text(1)))
            products->append(query.text(1));
    }
    dm.qryCom1.close();
    return changes.apply(dm) && guard.commit();
}

bool DelBillStoreDuct(TdmPublic& dm, const QString& wholeNo) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    QStringList products;
    return TakeOutBillStoreDuct(dm, wholeNo, &products) && DuctChangedHooks(dm, products) &&
           guard.commit();
}

std::optional<QHash<QString, Money>> BatchesHold(TdmPublic& dm, const QString& placeId,
                                                 const QStringList& productIds) {
    QList<StockKey> keys;
    for (const QString& product : productIds)
        keys << StockKey{placeId.trimmed(), product.trimmed()};
    QHash<QString, Money> held;
    if (keys.isEmpty())
        return held;
    OpenBatches batches;
    // Every batch is wanted: no bill draws this much.
    if (!batches.read(dm, keys, Money::fromInt(100000000000)))
        return std::nullopt;
    for (const StockKey& key : keys) {
        const Money holds = batches.holds(key);
        if (holds > Money())
            held.insert(key.second, holds);
    }
    return held;
}

bool StoreDuctHook(TdmPublic& dm, const StoreDuctRec& movement, qint64 pid) {
    return StoreDuctHooks(dm, {movement}, pid);
}

bool StoreDuctHooks(TdmPublic& dm, const QList<StoreDuctRec>& movements, qint64 pid) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // A movement drawing on what an earlier one of the list brings in (the
    // same product into the same warehouse) must see that batch: the list is
    // cut there and the parts are written in turn.
    qsizetype first = 0;
    std::set<StockKey> broughtIn;
    for (qsizetype i = 0; i < movements.size(); ++i) {
        const StockKey key = keyOf(movements[i]);
        if (movements[i].SNumber.isNegative() && broughtIn.count(key)) {
            if (!writeMovements(dm, movements.mid(first, i - first), pid))
                return false;
            first = i;
            broughtIn.clear();
        }
        if (!movements[i].SNumber.isNegative())
            broughtIn.insert(key);
    }
    return writeMovements(dm, movements.mid(first), pid) && guard.commit();
}

bool DuctChangedHook(TdmPublic& dm, const QString& productId) {
    return DuctChangedHooks(dm, {productId});
}

QString DuctValueCostPrice() {
    // Worked in whole 1/10000 units, so SQLite's floating point gives the
    // same price as PostgreSQL's NUMERIC. Values too large for the units to
    // stay exact fall back to ROUND (in floating point on SQLite, where two
    // whole numbers would otherwise divide as integers).
    const QString value = QStringLiteral("CAST(ROUND(v.CostMoney * 10000) AS BIGINT)");
    const QString quantity = QStringLiteral("CAST(ROUND(v.SNumber * 10000) AS BIGINT)");
    return QStringLiteral("CASE WHEN ABS(v.CostMoney) < 10000000000 THEN "
                          "((20000 * %1 + CASE WHEN %1 < 0 THEN -%2 ELSE %2 END) / (2 * %2)) "
                          "* 0.0001 ELSE ROUND(v.CostMoney * 1.0 / v.SNumber, 4) END")
        .arg(value, quantity);
}

bool DuctChangedHooks(TdmPublic& dm, const QStringList& productIds) {
    QVariantList products = distinctIds(productIds);
    // In key order, chunk after chunk, for the holds below.
    RowLocks::SortKeys(products);
    for (qsizetype first = 0; first < products.size(); first += IdsPerStatement) {
        const QVariantList chunk = products.mid(first, IdsPerStatement);
        // The products' running quantity and value, kept by the ledger's
        // triggers in the writing transaction: one row each, however long the
        // history, read by the update itself. A quantity that is not above 0
        // (in whole 1/10000) leaves the price alone.
        const QString prices =
            QStringLiteral("(SELECT v.ProductID, ") + DuctValueCostPrice() +
            QStringLiteral(" AS Cost FROM tabDuctValue v WHERE v.ProductID IN (") +
            marks(chunk.size()) +
            QStringLiteral(") AND CAST(ROUND(v.SNumber * 10000) AS BIGINT) > 0) c");
        const QString changes = QStringLiteral("tabProduct.ID = c.ProductID AND "
                                               "(tabProduct.CostPrice IS NULL OR "
                                               "tabProduct.CostPrice <> c.Cost)");
        // The update takes the product rows in whatever order it meets them:
        // those whose price changes are held first in key order.
        if (chunk.size() > 1 && !RowLocks::HoldWhereInKeyOrder(
                                    dm, QStringLiteral("tabProduct"), QStringLiteral("ID"),
                                    QStringLiteral("EXISTS (SELECT 1 FROM ") + prices +
                                        QStringLiteral(" WHERE ") + changes + QStringLiteral(")"),
                                    chunk))
            return failed(dm.acnDB);
        if (!dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = c.Cost FROM ") + prices +
                            QStringLiteral(" WHERE ") + changes,
                        chunk))
            return failed(dm.acnDB);
    }
    return true;
}

std::optional<QHash<QString, Money>> StockCostPrices(TdmPublic& dm, const QStringList& productIds) {
    QHash<QString, Money> prices;
    const QVariantList products = distinctIds(productIds);
    for (qsizetype first = 0; first < products.size(); first += IdsPerStatement) {
        const QVariantList chunk = products.mid(first, IdsPerStatement);
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT p.ID, CASE WHEN CAST(ROUND(COALESCE(v.SNumber, 0) * "
                               "10000) AS BIGINT) > 0 THEN ") +
                    DuctValueCostPrice() +
                    QStringLiteral(" ELSE COALESCE(p.CostPrice, 0) END FROM tabProduct p LEFT "
                                   "JOIN tabDuctValue v ON v.ProductID = p.ID WHERE p.ID IN (") +
                    marks(chunk.size()) + QStringLiteral(")"),
                chunk, 1))
            return std::nullopt;
        for (; !query.eof(); query.next())
            prices.insert(query.text(0), query.money(1));
    }
    return prices;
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
