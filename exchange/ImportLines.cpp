/*
 * Builds and runs the SQL that gives a file's stock lines (TabStoreDuct) new IDs in the set and
 * carries their batch and source-line links across. mapLinesBySql numbers the lines kind after
 * kind. It fills the temporary line map only with lines that some other line links to, and
 * relinked and mappedStockValues read that map inside the copy's statements. numberNewLines fills
 * NewLinesTable with each line's new and old ID, and keepLineOrigins stores those pairs in
 * tabExchangeLine under the origin, where earlierLineLinks finds them for a later file of that
 * origin. noteNewLines then sums what the written lines add to stock on hand.
 */
#include "exchange/ImportLines.h"

#include "core/ledger/StockOnHand.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PostgresCopyIn.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportLinks.h"
#include "exchange/ImportTables.h"
#include "exchange/RunStatement.h"
#include "exchange/SqliteInDatabaseCopy.h"

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Builds a CASE expression: a link above zero is looked up in the line map and becomes that line's
// new ID, or -1 when the map has no row for it; zero or a negative link becomes -1. E.g. old 42
// mapped to 1007 gives 1007, and old 43 with no map row gives -1.
QString relinked(const QString& old) {
    return S("CASE WHEN ") + old + S(" > 0 THEN COALESCE((SELECT l.New FROM ") + LineMapTable +
           S(" l WHERE l.Old = ") + old + S("), -1) ELSE -1 END");
}

// Starts from the document links that linkedValues applies, puts newId in the first written column
// (taken to be the line's ID), and passes batrefID and PriorSubID through relinked; both names
// must be in stockShape.written.
QStringList mappedStockValues(int k, const StepShape& stockShape, const QString& newId) {
    QStringList values = linkedValues(k, stockShape, S("d"));
    values[0] = newId;
    for (const char* link : {"batrefID", "PriorSubID"}) {
        const int at = int(stockShape.written.indexOf(S(link)));
        values[at] = relinked(values[at]);
    }
    return values;
}

// With attached, the name is qualified as a table of the attached file; otherwise the bare name is
// used, as on the file's own connection.
QString fileTable(bool attached, const QString& name) {
    return attached ? AttachedExchangeFile::table(name) : name;
}

// The FROM and WHERE part shared by the numbering statements: h is the kind's header, headerJoin
// may add joins such as ownDocumentJoin, lines meet headers by WholeNo, and stockCondition keeps
// this kind's lines. In SQLite, CROSS JOIN keeps h as the outer loop.
QString fileLinesOf(const ExchangeSteps::DocumentKind& kind, bool attached,
                    const QString& headerJoin) {
    return fileTable(attached, kind.header) + S(" h") + headerJoin + S(" CROSS JOIN ") +
           fileTable(attached, S("TabStoreDuct")) + S(" d ON d.WholeNo = h.WholeNo WHERE ") +
           stockCondition(kind);
}

// ROW_NUMBER starts at 1, so with first = 1000 and three lines ordered by header ID and then line
// ID, they get 1000, 1001 and 1002.
QString newLineIdOf(const ExchangeSteps::DocumentKind& kind, const QString& first) {
    return first + S(" - 1 + ROW_NUMBER() OVER (ORDER BY h.") + kind.idColumn + S(", d.ID)");
}

bool mapLinesBySql(DbConnection& db, bool attached, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape, qint64 firstId,
                   QList<qint64>& firsts, QString* why) {
    // The map lives on db's connection and is emptied on every call, so rows from an earlier run
    // never mix with this one.
    if (!RunStatement(db,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + LineMapTable +
                          S(" (Old INTEGER PRIMARY KEY, New INTEGER)"),
                      {}, why) ||
        !RunStatement(db, S("DELETE FROM ") + LineMapTable, {}, why))
        return false;
    // The links as the copy reads them.
    const auto columns = plainColumnsOf(S("d"), stockShape);
    // Prefix that each probe below completes with its own condition.
    const QString fileStock = fileTable(attached, S("TabStoreDuct")) + S(" d WHERE ");
    QStringList links;
    QStringList linked;
    // For each link column, links gets the condition that it names a line, and linked gets the
    // subquery listing the line IDs it names; the union of these is the set of lines worth
    // mapping.
    for (const char* link : {"batrefID", "PriorSubID"}) {
        const QString old = PlainColumns::value(columns[stockShape.written.indexOf(S(link))]);
        links << old + S(" > 0");
        linked << S("SELECT ") + old + S(" FROM ") + fileStock + links.last();
    }
    // Numbering every line for the map costs more than the copy of them; a
    // file without links (or without the lines' table) needs no map.
    bool mapped = false;
    // The probe runs only if at least one kind has a header, a stock table and lines.
    for (const KindInFile& in : found)
        mapped = mapped || (in.header && in.stock && in.stockLines > 0);
    if (mapped) {
        DataQuery any(db);
        if (!any.run(S("SELECT 1 FROM ") + fileStock + links.join(S(" OR ")) + S(" LIMIT 1"), {},
                     1)) {
            *why = any.lastErrorText();
            return false;
        }
        // mapped stays true only if some line of the file has a batch or source-line link above
        // zero.
        mapped = !any.eof();
    }
    // next advances by each kind's line count whether or not the map is filled, so firsts comes
    // out the same either way. E.g. firstId 500 with kinds of 10, 0 and 4 lines gives firsts 500,
    // 510, 510, and next ends at 514.
    qint64 next = firstId;
    firsts.clear();
    // found must have an entry for every index of kinds.
    for (int k = 0; k < kinds.size(); ++k) {
        firsts << next;
        if (!found[k].header || !found[k].stock || found[k].stockLines == 0)
            continue;
        if (!mapped) {
            next += found[k].stockLines;
            continue;
        }
        const auto& kind = kinds[k];
        // Numbers all of the kind's lines, with next bound to newLineIdOf's marker, and keeps only
        // the rows whose old ID some line links to. The filter sits outside the subquery because
        // filtering inside would number only the kept lines and shift their new IDs.
        if (!RunStatement(db,
                          S("INSERT INTO ") + LineMapTable +
                              S(" (Old, New) SELECT Old, New FROM (SELECT d.ID AS Old, ") +
                              newLineIdOf(kind) + S(" AS New FROM ") + fileLinesOf(kind, attached) +
                              S(") WHERE Old IN (") + linked.join(S(" UNION ")) + S(")"),
                          {next}, why))
            return false;
        next += found[k].stockLines;
    }
    return true;
}

bool earlierLineLinks(TdmPublic& dm, int originRow, const StepShape& stockShape,
                      QList<qint64>& pairs, QString* why) {
    // pairs is emptied first, so every early true return leaves it empty.
    pairs.clear();
    // An originRow of zero or below means no recorded origin, so there is no earlier file to link
    // to.
    if (originRow <= 0)
        return true;
    DataQuery set(dm.acnDB);
    if (!set.run(S("SELECT 1 FROM tabExchangeLine WHERE Origin = ? LIMIT 1"), {originRow}, 1)) {
        *why = set.lastErrorText();
        return false;
    }
    // The first file of an origin has nothing earlier to link to.
    if (set.eof())
        return true;
    set.close();
    // Reads from the file's own connection (acnLocal) every batch or source-line link above zero
    // that names no line of this file; such a link can only point to a line of an earlier file.
    const auto columns = plainColumnsOf(S("d"), stockShape);
    QStringList links;
    for (const char* link : {"batrefID", "PriorSubID"})
        links << S("SELECT ") + PlainColumns::value(columns[stockShape.written.indexOf(S(link))]) +
                     S(" AS Old FROM TabStoreDuct d");
    DataQuery file(dm.acnLocal);
    if (!file.run(S("SELECT DISTINCT x.Old FROM (") + links.join(S(" UNION ALL ")) +
                      S(") x WHERE x.Old > 0 AND NOT EXISTS (SELECT 1 FROM TabStoreDuct f WHERE "
                        "f.ID = x.Old)"),
                  {}, 1)) {
        *why = file.lastErrorText();
        return false;
    }
    QList<qint64> named;
    for (; !file.eof(); file.next())
        named << file.int64(0);
    if (named.isEmpty())
        return true;
    // The outside links go into a temporary table on the set's connection, so the join with
    // tabExchangeLine runs there.
    ImportTempTable earlier(dm.acnDB, S("ExchangeEarlierLines"), S("(Old BIGINT PRIMARY KEY)"));
    if (!earlier.fill({S("Old")}, named, why))
        return false;
    // The join with TabStoreDuct here drops lines deleted since; each row gives the line's ID in
    // the origin and its ID here.
    if (!set.run(S("SELECT x.OriginID, x.LineID FROM ExchangeEarlierLines t JOIN tabExchangeLine "
                   "x ON x.Origin = ? AND x.OriginID = t.Old JOIN TabStoreDuct l ON l.ID = "
                   "x.LineID"),
                 {originRow}, 1)) {
        *why = set.lastErrorText();
        return false;
    }
    // Flattened two by two: pairs[2n] is the origin's ID and pairs[2n+1] the ID here.
    for (; !set.eof(); set.next())
        pairs << set.int64(0) << set.int64(1);
    return true;
}

bool numberNewLines(TdmPublic& dm, bool attached, const ExchangeSteps::DocumentKind& kind,
                    qint64 first, QString* why) {
    // With the file attached, a single INSERT ... SELECT on the set's connection numbers the
    // lines, with first bound to newLineIdOf's marker.
    if (attached)
        return RunStatement(dm.acnDB,
                            S("INSERT INTO ") + NewLinesTable + S(" (LineID, OriginID) SELECT ") +
                                newLineIdOf(kind) + S(", d.ID FROM ") + fileLinesOf(kind, true),
                            {first}, why);
    // Otherwise the lines are read from the file's connection and streamed into the set's
    // PostgreSQL connection by COPY; without COPY support the step fails with an error text.
    PostgresCopyIn copy(dm.acnDB);
    if (!copy.available()) {
        *why = S("PostgreSQL 连接不支持批量复制");
        return false;
    }
    CopyRowRules rules;
    rules.emptyAs = {QByteArray(), QByteArray()};
    rules.numberFrom = first;
    // The constant 0 fills the LineID column, and rules.numberFrom is set to first; the ORDER BY
    // matches newLineIdOf's order, header ID and then line ID.
    return copy.copyRowsOf(dm.acnLocal,
                           S("SELECT 0, d.ID FROM ") + fileLinesOf(kind, false) +
                               S(" ORDER BY h.") + kind.idColumn + S(", d.ID"),
                           NewLinesTable, {S("LineID"), S("OriginID")}, why, rules);
}

bool keepLineOrigins(DbConnection& set, int originRow, QString* why) {
    DataQuery probe(set);
    if (!probe.run(S("SELECT 1 FROM tabExchangeLine WHERE Origin = ? LIMIT 1"), {originRow}, 1)) {
        *why = probe.lastErrorText();
        return false;
    }
    // An origin's first file: its lines are new here, and a plain insert
    // spares each of them the search for a row to update.
    const bool first = probe.eof();
    // With a first file, the rows are appended as they are. With a later file, ON CONFLICT on
    // (Origin, OriginID) overwrites LineID with the new ID. SQLite needs a WHERE clause in an
    // INSERT ... SELECT before an upsert clause to parse it, and WHERE 1 = 1 supplies one.
    probe.close();
    // A file imported again brings the same lines: they now have new IDs here.
    return RunStatement(set,
                        S("INSERT INTO tabExchangeLine (Origin, OriginID, LineID) SELECT ?, "
                          "OriginID, LineID FROM ") +
                            NewLinesTable +
                            (first ? QString()
                                   : S(" WHERE 1 = 1 ON CONFLICT (Origin, OriginID) DO UPDATE "
                                       "SET LineID = excluded.LineID")),
                        {originRow}, why);
}

// Sums SNumber by place, duct and WinFlag over lines with IDs from firstId on, leaving out those
// with StrikeFlag 1 (a null flag counts as 0), and adds each sum to stock with sign +1; every line
// at or above firstId is counted as new.
bool noteNewLines(DbConnection& db, qint64 firstId, StockOnHandChanges& stock, QString* why) {
    DataQuery query(db);
    if (!query.run(S("SELECT PlaceID, DuctID, WinFlag, SUM(SNumber) FROM TabStoreDuct WHERE ID >= "
                     "? AND COALESCE(StrikeFlag, 0) <> 1 GROUP BY PlaceID, DuctID, WinFlag"),
                   {firstId}, 1)) {
        *why = query.lastErrorText();
        return false;
    }
    for (; !query.eof(); query.next())
        stock.add(query.value(0), query.value(1), query.value(2), query.money(3), +1);
    return true;
}

} // namespace CopyEngine
