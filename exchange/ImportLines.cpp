#include "exchange/ImportLines.h"

#include "core/ledger/StockOnHand.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportLinks.h"
#include "exchange/RunStatement.h"
#include "exchange/SqliteInDatabaseCopy.h"

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

QString relinked(const QString& old) {
    return S("CASE WHEN ") + old + S(" > 0 THEN COALESCE((SELECT l.New FROM ") + LineMapTable +
           S(" l WHERE l.Old = ") + old + S("), -1) ELSE -1 END");
}

QStringList mappedStockValues(int k, const StepShape& stockShape, const QString& newId) {
    QStringList values = linkedValues(k, stockShape, S("d"));
    values[0] = newId;
    for (const char* link : {"batrefID", "PriorSubID"}) {
        const int at = int(stockShape.written.indexOf(S(link)));
        values[at] = relinked(values[at]);
    }
    return values;
}

QString fileTable(bool attached, const QString& name) {
    return attached ? AttachedExchangeFile::table(name) : name;
}

QString fileLinesOf(const ExchangeSteps::DocumentKind& kind, bool attached) {
    return fileTable(attached, kind.header) + S(" h CROSS JOIN ") +
           fileTable(attached, S("TabStoreDuct")) + S(" d ON d.WholeNo = h.WholeNo WHERE ") +
           stockCondition(kind);
}

QString newLineIdOf(const ExchangeSteps::DocumentKind& kind, const QString& first) {
    return first + S(" - 1 + ROW_NUMBER() OVER (ORDER BY h.") + kind.idColumn + S(", d.ID)");
}

bool mapLinesBySql(DbConnection& db, bool attached, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape, qint64 firstId,
                   QList<qint64>& firsts, QString* why) {
    if (!RunStatement(db,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + LineMapTable +
                          S(" (Old INTEGER PRIMARY KEY, New INTEGER)"),
                      {}, why) ||
        !RunStatement(db, S("DELETE FROM ") + LineMapTable, {}, why))
        return false;
    // The links as the copy reads them.
    const auto columns = plainColumnsOf(S("d"), stockShape);
    const QString fileStock = fileTable(attached, S("TabStoreDuct")) + S(" d WHERE ");
    QStringList links;
    QStringList linked;
    for (const char* link : {"batrefID", "PriorSubID"}) {
        const QString old = PlainColumns::value(columns[stockShape.written.indexOf(S(link))]);
        links << old + S(" > 0");
        linked << S("SELECT ") + old + S(" FROM ") + fileStock + links.last();
    }
    // Numbering every line for the map costs more than the copy of them; a
    // file without links (or without the lines' table) needs no map.
    bool mapped = false;
    for (const KindInFile& in : found)
        mapped = mapped || (in.header && in.stock && in.stockLines > 0);
    if (mapped) {
        DataQuery any(db);
        if (!any.run(S("SELECT 1 FROM ") + fileStock + links.join(S(" OR ")) + S(" LIMIT 1"), {},
                     1)) {
            *why = any.lastErrorText();
            return false;
        }
        mapped = !any.eof();
    }
    qint64 next = firstId;
    firsts.clear();
    for (int k = 0; k < kinds.size(); ++k) {
        firsts << next;
        if (!found[k].header || !found[k].stock || found[k].stockLines == 0)
            continue;
        if (!mapped) {
            next += found[k].stockLines;
            continue;
        }
        const auto& kind = kinds[k];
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
