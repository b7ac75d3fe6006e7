#include "core/ledger/BatchRecount.h"

#include "core/ledger/LedgerSupport.h"
#include "core/ledger/ReturnBooking.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <QList>
#include <optional>

namespace BatchRecount {

namespace {

// The serials whose header waits for its audit: their rows have booked nothing yet.
const QString UnauditedSerials = QStringLiteral(
    "SELECT WholeNo FROM tabSales WHERE WholeNo IS NOT NULL AND COALESCE(AuditFlag, 0) NOT IN "
    "(1, 2) UNION ALL SELECT WholeNo FROM tabComeIn WHERE WholeNo IS NOT NULL AND "
    "COALESCE(AuditFlag, 0) NOT IN (1, 2) UNION ALL SELECT WholeNo FROM tabComeInBack WHERE "
    "WholeNo IS NOT NULL AND COALESCE(AuditFlag, 0) NOT IN (1, 2) UNION ALL SELECT WholeNo FROM "
    "tabSaleBack WHERE WholeNo IS NOT NULL AND COALESCE(AuditFlag, 0) NOT IN (1, 2) UNION ALL "
    "SELECT WholeNo FROM tabCheck WHERE WholeNo IS NOT NULL AND COALESCE(AuditFlag, 0) NOT IN "
    "(1, 2)");

// A rewrite of at least this many rows and a quarter of the ledger is a mass
// one: below it, writing the rows through the indexes costs less than
// building every index of the ledger again.
constexpr qint64 MassRows = 5000;

bool onPostgres(const TdmPublic& dm) {
    return dm.acnDB.backend() == Backend::PostgreSQL;
}

// One number read back; -1 when the statement failed.
qint64 readNumber(TdmPublic& dm, const QString& statement) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, {}, 1) || query.eof())
        return -1;
    return query.int64(0);
}

// Works the new counts out in one grouped pass over the ledger into the
// temporary table tmp_batch_recount (ID, Counted), keeping only the batches
// whose stored count changes. Answers their number; -1 when it failed.
qint64 collectChanges(TdmPublic& dm) {
    const QString issued =
        QStringLiteral("SELECT r.batrefID AS BatchID, r.DuctID AS DuctID, r.PlaceID AS PlaceID, "
                       "-SUM(r.SNumber) AS Issued FROM TabStoreDuct r WHERE r.batrefID <> -1 "
                       "AND %1 GROUP BY r.batrefID, r.DuctID, r.PlaceID")
            .arg(countedDrawingRow(QStringLiteral("r")));
    const QString counted =
        QStringLiteral("CASE WHEN COALESCE(i.Issued, 0) > b.SNumber + COALESCE(gb.Back, 0) THEN "
                       "b.SNumber + COALESCE(gb.Back, 0) ELSE COALESCE(i.Issued, 0) END");
    // Named in the connection's own temporary schema, so nothing else can be dropped.
    const QString stale = onPostgres(dm)
                              ? QStringLiteral("DROP TABLE IF EXISTS pg_temp.tmp_batch_recount")
                              : QStringLiteral("DROP TABLE IF EXISTS temp.tmp_batch_recount");
    if (!dm.ExecSql(stale) ||
        !dm.ExecSql(QStringLiteral("CREATE TEMP TABLE tmp_batch_recount AS SELECT b.ID AS ID, %1 "
                                   "AS Counted FROM TabStoreDuct b LEFT JOIN (%2) i ON i.BatchID = "
                                   "b.ID AND i.DuctID = b.DuctID AND i.PlaceID = b.PlaceID LEFT "
                                   "JOIN (%3) gb ON gb.BatchID = b.ID AND gb.DuctID = b.DuctID AND "
                                   "gb.PlaceID = b.PlaceID WHERE b.SNumber > 0 AND b.batrefID = -1 "
                                   "AND (b.batrefNum IS NULL OR b.batrefNum <> %1)")
                        .arg(counted, issued, pendingGiveBacks())))
        return -1;
    return readNumber(dm, QStringLiteral("SELECT COUNT(*) FROM tmp_batch_recount"));
}

bool isMassRewrite(TdmPublic& dm, qint64 changed) {
    if (changed < MassRows)
        return false;
    const qint64 rows = readNumber(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct"));
    return rows >= 0 && changed * 4 >= rows;
}

struct IndexDefinition {
    QString name;
    QString statement;
};

// The ledger's PostgreSQL indexes that a mass rewrite sets aside: every new
// row version enters every index, so all but the primary and unique keys,
// each with the statement that makes it again. (SQLite writes only the
// indexes that hold or filter on the count; with a larger page cache that
// costs no more than building them again, so it sets nothing aside.)
std::optional<QList<IndexDefinition>> ledgerIndexes(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT c.relname, pg_get_indexdef(c.oid) FROM pg_index x JOIN "
                           "pg_class c ON c.oid = x.indexrelid WHERE x.indrelid = "
                           "CAST('tabstoreduct' AS regclass) AND NOT x.indisunique AND NOT "
                           "x.indisprimary ORDER BY c.relname"),
            {}, 1))
        return std::nullopt;
    QList<IndexDefinition> indexes;
    for (; !query.eof(); query.next())
        indexes << IndexDefinition{query.text(0), query.text(1)};
    return indexes;
}

QString quotedName(QString name) {
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// SQLite's page cache for the length of a large rewrite: an open-batch index
// kept through it is keyed by product, so the rewrite walks it out of order,
// and the default cache of 2 MB sends each step to the file.
class LargerPageCache {
public:
    explicit LargerPageCache(TdmPublic& dm) : m_dm(dm) {
        m_previous = readNumber(dm, QStringLiteral("PRAGMA cache_size"));
        if (m_previous != -1)
            dm.ExecSql(QStringLiteral("PRAGMA cache_size = -65536")); // 64 MB
    }
    ~LargerPageCache() {
        if (m_previous != -1)
            m_dm.ExecSql(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
    }
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    TdmPublic& m_dm;
    qint64 m_previous = -1;
};

bool writeCounts(TdmPublic& dm, qint64 changed) {
    if (changed > 0) {
        // PostgreSQL keeps no figures on a temporary table by itself; without
        // them a handful of changes could be joined by a scan of the ledger.
        if (onPostgres(dm) && !dm.ExecSql(QStringLiteral("ANALYZE tmp_batch_recount")))
            return false;
        if (!dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = c.Counted FROM "
                                       "tmp_batch_recount c WHERE TabStoreDuct.ID = c.ID")))
            return false;
    }
    // Incoming lines that draw on another row (returns) never open a batch:
    // they hold their own quantity. Rows that are no batch hold no issued
    // quantity below 0; a batch may (what drew on it added more than it
    // took). One pass for both.
    return dm.ExecSql(QStringLiteral(
               "UPDATE TabStoreDuct SET batrefNum = CASE WHEN SNumber > 0 AND batrefID <> -1 THEN "
               "SNumber ELSE 0 END WHERE (SNumber > 0 AND batrefID <> -1 AND (batrefNum IS NULL OR "
               "batrefNum <> SNumber)) OR (batrefNum < 0 AND NOT (SNumber > 0 AND batrefID = "
               "-1))")) &&
           dm.ExecSql(QStringLiteral("DROP TABLE tmp_batch_recount"));
}

enum class Hold { SharedReads, WholeTable };

// One rebuild in one transaction. On PostgreSQL the ledger is locked against
// other writers first: counts worked out from a snapshot must not overwrite
// what a save books meanwhile (SQLite's write lock does the same). A mass
// rewrite needs the table to itself; a pass that holds less reports it
// through `wantsTable` and writes nothing, since raising a lock already held
// could deadlock against a save waiting on it.
Outcome runPass(TdmPublic& dm, bool ownTransaction, Hold hold, bool* wantsTable) {
    Outcome outcome;
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return outcome;
    const bool postgres = onPostgres(dm);
    if (postgres) {
        const QString mode = hold == Hold::WholeTable ? QStringLiteral("ACCESS EXCLUSIVE")
                                                      : QStringLiteral("SHARE ROW EXCLUSIVE");
        if (!dm.ExecSql(QStringLiteral("LOCK TABLE TabStoreDuct IN %1 MODE").arg(mode)))
            return outcome;
        // Memory for the grouped pass and the index builds; ends with the transaction.
        if (ownTransaction && !(dm.ExecSql(QStringLiteral("SET LOCAL work_mem = '64MB'")) &&
                                dm.ExecSql(QStringLiteral("SET LOCAL maintenance_work_mem = "
                                                          "'256MB'"))))
            return outcome;
    }
    outcome.changed = collectChanges(dm);
    if (outcome.changed < 0)
        return outcome;
    const bool mass = ownTransaction && isMassRewrite(dm, outcome.changed);
    if (postgres && mass && hold != Hold::WholeTable) {
        guard.rollback();
        *wantsTable = true;
        return outcome;
    }
    std::optional<LargerPageCache> cache;
    if (!postgres && outcome.changed >= MassRows)
        cache.emplace(dm);
    QList<IndexDefinition> aside;
    if (postgres && mass) {
        const auto indexes = ledgerIndexes(dm);
        if (!indexes)
            return outcome;
        aside = *indexes;
        for (const IndexDefinition& index : aside) {
            if (!dm.ExecSql(QStringLiteral("DROP INDEX ") + quotedName(index.name)))
                return outcome;
        }
    }
    if (!writeCounts(dm, outcome.changed))
        return outcome;
    for (const IndexDefinition& index : aside) {
        if (!dm.ExecSql(index.statement))
            return outcome;
    }
    outcome.indexesRebuilt = !aside.isEmpty();
    outcome.ok = guard.commit();
    return outcome;
}

} // namespace

QString countedDrawingRow(const QString& alias) {
    return QStringLiteral("COALESCE(%1.StrikeFlag, 0) = 0 AND COALESCE(%1.WholeNo, -1) NOT IN (%2)")
        .arg(alias, UnauditedSerials);
}

QString waitingDrawingRow(const QString& alias) {
    return QStringLiteral("COALESCE(%1.StrikeFlag, 0) = 0 AND %1.WholeNo IN (%2)")
        .arg(alias, UnauditedSerials);
}

QString waitingGiveBack(const QString& alias) {
    return QStringLiteral("%1.WinFlag = 3 AND %1.SNumber > 0 AND ").arg(alias) +
           waitingDrawingRow(alias);
}

QString pendingGiveBacks() {
    // A waiting return gives back only what its sold line has left for it,
    // as a count's book counts it: its audit refuses the rest.
    return QStringLiteral("SELECT g.batrefID AS BatchID, g.DuctID AS DuctID, g.PlaceID AS PlaceID, "
                          "SUM(%2) AS Back FROM TabStoreDuct g WHERE g.batrefID <> -1 AND "
                          "%1 GROUP BY g.batrefID, g.DuctID, g.PlaceID")
        .arg(waitingGiveBack(QStringLiteral("g")), WaitingReturnShare(QStringLiteral("g")));
}

bool RecountBatches(TdmPublic& dm, const QVariantList& ids) {
    // The same sums the rebuild groups, for one batch row each.
    const QString sameBatch = QStringLiteral(
        "%1.batrefID = TabStoreDuct.ID AND %1.DuctID = TabStoreDuct.DuctID AND %1.PlaceID = "
        "TabStoreDuct.PlaceID");
    const QString issued =
        QStringLiteral("COALESCE((SELECT -SUM(r.SNumber) FROM TabStoreDuct r WHERE %1 AND %2), 0)")
            .arg(sameBatch.arg(QStringLiteral("r")), countedDrawingRow(QStringLiteral("r")));
    const QString cap =
        QStringLiteral("SNumber + COALESCE((SELECT SUM(%3) FROM "
                       "TabStoreDuct g WHERE %1 AND %2), 0)")
            .arg(sameBatch.arg(QStringLiteral("g")), waitingGiveBack(QStringLiteral("g")),
                 WaitingReturnShare(QStringLiteral("g")));
    const QString batch = QStringLiteral(" WHERE ID = ? AND SNumber > 0 AND batrefID = -1");
    for (const QVariant& id : ids) {
        if (!dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = ") + issued + batch,
                        {id}) ||
            !dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = ") + cap + batch +
                            QStringLiteral(" AND batrefNum > ") + cap,
                        {id}))
            return false;
    }
    return true;
}

namespace {

// The batches the serial's rows draw on that the rebuild would count as
// issuing more than they hold, where this step takes from them (a step that
// only gives a batch back never makes it short). `withoutSerial` counts as if
// the serial's rows were already struck, for a check before a reversal.
std::optional<QList<StockShortage>> shortBatches(TdmPublic& dm, const QString& wholeNo,
                                                 int direction, bool withoutSerial) {
    const QVariant serial = LedgerSupport::idValue(wholeNo);
    auto notOwn = [withoutSerial](const char* alias) {
        return withoutSerial ? QStringLiteral(" AND COALESCE(%1.WholeNo, -1) <> ?")
                                   .arg(QString::fromLatin1(alias))
                             : QString();
    };
    // What the rebuild would count on each batch the serial draws on, and
    // what the serial's own rows draw there, counted now or not (a reversal
    // has just struck them).
    const QString issued =
        QStringLiteral("SELECT r.batrefID AS BatchID, r.DuctID AS DuctID, r.PlaceID AS PlaceID, "
                       "-SUM(CASE WHEN %1%2 THEN r.SNumber ELSE 0 END) AS Issued, -SUM(CASE WHEN "
                       "r.WholeNo = ? THEN r.SNumber ELSE 0 END) AS Own FROM TabStoreDuct r WHERE "
                       "r.batrefID <> -1 AND r.batrefID IN "
                       "(SELECT l.batrefID FROM TabStoreDuct l WHERE l.WholeNo = ? AND l.batrefID "
                       "<> -1) GROUP BY r.batrefID, r.DuctID, r.PlaceID")
            .arg(countedDrawingRow(QStringLiteral("r")), notOwn("r"));
    const QString giveBacks =
        QStringLiteral("SELECT g.batrefID AS BatchID, g.DuctID AS DuctID, g.PlaceID AS PlaceID, "
                       "SUM(%3) AS Back FROM TabStoreDuct g WHERE g.batrefID <> -1 AND "
                       "%1%2 GROUP BY g.batrefID, g.DuctID, g.PlaceID")
            .arg(waitingGiveBack(QStringLiteral("g")), notOwn("g"),
                 WaitingReturnShare(QStringLiteral("g")));
    QVariantList values;
    if (withoutSerial)
        values << serial;
    values << serial << serial;
    if (withoutSerial)
        values << serial;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT b.ID, p.ProductName, pl.PlaceName, b.SNumber + "
                           "COALESCE(gb.Back, 0) - i.Issued, i.Own FROM TabStoreDuct b JOIN (%1) "
                           "i ON i.BatchID = b.ID AND i.DuctID = b.DuctID AND i.PlaceID = "
                           "b.PlaceID LEFT JOIN (%2) gb ON gb.BatchID = b.ID AND gb.DuctID = "
                           "b.DuctID AND gb.PlaceID = b.PlaceID LEFT JOIN tabProduct p ON p.ID = "
                           "b.DuctID LEFT JOIN tabPlace pl ON pl.ID = b.PlaceID WHERE b.SNumber > "
                           "0 AND b.batrefID = -1 AND COALESCE(b.StrikeFlag, 0) = 0 AND i.Issued "
                           "> b.SNumber + COALESCE(gb.Back, 0) ORDER BY b.ID")
                .arg(issued, giveBacks),
            values, 1))
        return std::nullopt;
    struct Short {
        qint64 batch;
        StockShortage shortage;
    };
    QList<Short> found;
    for (; !query.eof(); query.next()) {
        // What this step added to the batch's count, and what was free before it.
        const Money taken = direction > 0 ? query.money(4) : -query.money(4);
        if (taken <= Money())
            continue;
        found.append({query.int64(0),
                      {0, query.text(1), (query.money(3) + taken).toDouble(), taken.toDouble(),
                       query.text(2)}});
    }
    query.close();
    if (found.isEmpty())
        return QList<StockShortage>{};
    QList<qint64> batches;
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT batrefID FROM TabStoreDuct WHERE WholeNo = ? "
                                             "ORDER BY ID"),
                              {serial}, 1))
        return std::nullopt;
    for (; !query.eof(); query.next())
        batches << query.int64(0);
    QList<StockShortage> shortages;
    for (Short& s : found) {
        s.shortage.index = batches.indexOf(s.batch);
        shortages << s.shortage;
    }
    return shortages;
}

} // namespace

std::optional<QList<StockShortage>> ShortAtRebuild(TdmPublic& dm, const QString& wholeNo,
                                                   int direction) {
    return shortBatches(dm, wholeNo, direction, false);
}

std::optional<QList<StockShortage>> ShortWithout(TdmPublic& dm, const QString& wholeNo) {
    return shortBatches(dm, wholeNo, -1, true);
}

Outcome Rebuild(TdmPublic& dm) {
    const bool ownTransaction = !dm.acnDB.inTransaction();
    bool wantsTable = false;
    const Outcome outcome = runPass(dm, ownTransaction, Hold::SharedReads, &wantsTable);
    if (!wantsTable)
        return outcome;
    return runPass(dm, ownTransaction, Hold::WholeTable, &wantsTable);
}

} // namespace BatchRecount

bool RecalcBatchRefNums(TdmPublic& dm) {
    return BatchRecount::Rebuild(dm).ok;
}
