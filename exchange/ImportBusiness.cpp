#include "exchange/CopyEngine.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/schema/ProductValueTotals.h"
#include "exchange/CopySteps.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportCounters.h"
#include "exchange/ImportFileChecks.h"
#include "exchange/ImportKeptLines.h"
#include "exchange/ImportLines.h"
#include "exchange/ImportLinks.h"
#include "exchange/ImportOrigins.h"
#include "exchange/ImportTables.h"
#include "exchange/IndexesAside.h"
#include "exchange/KeptTotalsAside.h"
#include "exchange/PostgresBulkCopy.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"
#include "exchange/SqliteInDatabaseCopy.h"

#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <ctime>
#include <future>

using ExchangeFiles::FileKind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Wall and CPU time of each phase of an import, written to the standard error
// when SALES_IMPORT_PHASES is set: where a slow import spends its time.
class ImportPhaseClock {
public:
    ImportPhaseClock() : m_on(qEnvironmentVariableIsSet("SALES_IMPORT_PHASES")) {
        if (m_on) {
            m_wall.start();
            m_cpu = std::clock();
        }
    }
    void lap(const char* phase) {
        if (!m_on)
            return;
        const std::clock_t now = std::clock();
        std::fprintf(stderr, "import phase %-22s %7.3f s wall %7.3f s CPU\n", phase,
                     m_wall.restart() / 1000.0, double(now - m_cpu) / CLOCKS_PER_SEC);
        m_cpu = now;
    }

private:
    bool m_on;
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

// The check of the file's digest and wholeness, run meanwhile, speaks
// first: a damaged file is said to be damaged, whatever a check of its
// values met on the way.
Result saidWhole(std::future<QString>& whole, const Result& done) {
    const QString refused = whole.get();
    return refused.isEmpty() ? done : Result{false, refused};
}

} // namespace

Result ImportBusinessFile(TdmPublic& dm, const Progress& progress) {
    ImportPhaseClock phases;
    if (const QString bad = CheckFile(dm, FileKind::Business, false); !bad.isEmpty())
        return {false, bad};
    // Whether the file is what was made (its digest) and whole, checked
    // while its headers are read.
    auto whole = ImportFileChecks::wholeBusinessFileMeanwhile(dm.acnLocal.params().database);
    const auto& kinds = ExchangeSteps::documentKinds();
    const StepShape stockShape = shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns());
    const QStringList stockNames = stockShape.written;
    const int stockId = 0;
    const int stockPlace = indexOf(ExchangeSteps::stockColumns(), S("PlaceID"));
    const int stockProduct = indexOf(ExchangeSteps::stockColumns(), S("DuctID"));
    const int stockQuantity = indexOf(ExchangeSteps::stockColumns(), S("SNumber"));
    const int stockKind = indexOf(ExchangeSteps::stockColumns(), S("WinFlag"));
    const int stockStrike = indexOf(ExchangeSteps::stockColumns(), S("StrikeFlag"));
    const int stockBatch = indexOf(ExchangeSteps::stockColumns(), S("batrefID"));
    const int stockPrior = indexOf(ExchangeSteps::stockColumns(), S("PriorSubID"));
    const int stockSerial = indexOf(ExchangeSteps::stockColumns(), S("WholeNo"));
    QString why;

    // The file is read several times over: its pages stay in memory.
    ImportPageCache fileCache(dm.acnLocal);

    // 1. The file: every step's table whole or absent, every value of its kind.
    BusinessFileRead read;
    if (const Result done = readBusinessFile(dm, read); !done.ok)
        return saidWhole(whole, done);
    const QList<KindInFile>& found = read.found;
    QVariantList row;
    phases.lap("file checked");
    // 2. Where the file comes from: its documents may replace only what came
    // earlier from the same set.
    if (const Result done = planOrigins(dm, read); !done.ok)
        return saidWhole(whole, done);

    phases.lap("local clashes");
    // 3. The stock lines, checked meanwhile in the background.
    if (const Result done = readStockLines(dm, read); !done.ok)
        return saidWhole(whole, done);
    const qint64 stockLines = read.stockLines;
    const bool plain = read.plain;
    const QList<qint64>& oldStockIds = read.oldStockIds;
    const QList<qint64>& localSerialsToDrop = read.localSerialsToDrop;
    phases.lap("stock lines checked");
    if (const QString refused = whole.get(); !refused.isEmpty())
        return {false, refused};
    phases.lap("file whole");
    // The kept totals follow by set when this connection may set their
    // triggers aside, else row by row through the triggers.
    const bool bySet =
        ProductValueTotals::mayStepAside(dm.acnDB) && MonthlyQuantities::mayStepAside(dm.acnDB);
    const bool bySql = plain && dm.acnDB.backend() == Backend::SQLite;
    const bool byCopy = plain && dm.acnDB.backend() == Backend::PostgreSQL;
    std::optional<AttachedExchangeFile> attached;
    std::optional<ImportPageCache> cache;
    if (dm.acnDB.backend() == Backend::SQLite)
        cache.emplace(dm.acnDB);
    if (bySql) {
        attached.emplace(dm.acnDB, dm.acnLocal.params().database);
        if (!attached->attached())
            return {false, attached->error()};
    }
    // The serials and IDs of the documents the file adds, drawn in one short
    // step before the transaction, so no counter row stays locked through
    // the import; given back if it does not commit.
    ImportDraws drawn(dm);
    if (!drawn.draw(countersWanted(read), &why))
        return {false, why};
    // 4. One transaction: old copies out, the file's rows in.
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {false, dm.acnDB.lastErrorText()};
    // What the file's values and the set must be, before anything is written.
    if (const QString refused = ImportFileChecks::businessFile(dm.acnLocal, dm.acnDB);
        !refused.isEmpty())
        return {false, refused};
    phases.lap("file values checked");
    // The writes are multi-row statements run many times: planning each run
    // afresh for its thousands of values costs more than the write itself.
    if (dm.acnDB.backend() == Backend::PostgreSQL &&
        !RunStatement(dm.acnDB, S("SET LOCAL plan_cache_mode = force_generic_plan"), {}, &why))
        return {false, why};
    // The ledger takes no other writer until the import ends: the file's
    // lines get a range of IDs no concurrent save may draw from, and a second
    // import waits its turn instead of mixing its lines with these.
    if (dm.acnDB.backend() == Backend::PostgreSQL && stockLines > 0 &&
        !RunStatement(dm.acnDB, S("LOCK TABLE TabStoreDuct IN SHARE ROW EXCLUSIVE MODE"), {}, &why))
        return {false, why};
    // The documents' IDs and serials here.
    if (!drawDocumentIds(dm, read, drawn, &why))
        return {false, why};
    // The file's documents and the earlier bills its links may name, for the
    // statements below to join: on the set's connection, and on the file's
    // when the rows are read there for COPY.
    QList<qint64> earlierRows;
    if (!earlierDocumentRows(dm, read, earlierRows, &why))
        return {false, why};
    const QList<qint64> documentRows = fileDocumentRows(read);
    const QStringList documentColumns{S("Kind"), S("Old"), S("ID"), S("WholeNo")};
    const QStringList earlierColumns{S("Kind"), S("Old"), S("ID")};
    ImportTempTable fileDocuments(dm.acnDB, FileDocumentsTable, FileDocumentsDefinition);
    ImportTempTable earlierDocuments(dm.acnDB, EarlierDocumentsTable, EarlierDocumentsDefinition);
    ImportTempTable fileDocumentsThere(dm.acnLocal, FileDocumentsTable, FileDocumentsDefinition);
    ImportTempTable earlierThere(dm.acnLocal, EarlierDocumentsTable, EarlierDocumentsDefinition);
    if (!fileDocuments.fill(documentColumns, documentRows, &why) ||
        !earlierDocuments.fill(earlierColumns, earlierRows, &why) ||
        (byCopy && (!fileDocumentsThere.fill(documentColumns, documentRows, &why) ||
                    !earlierThere.fill(earlierColumns, earlierRows, &why))))
        return {false, why};
    StockOnHandChanges stock;
    DataQuery writer(dm.acnDB);
    // Only the replaced copies have lines: the new documents' serials are new.
    const QList<qint64>& serialsToDrop = localSerialsToDrop;
    phases.lap("counters, begin");
    // The lines of the copies the file replaces, for their IDs to stay.
    KeptLines kept(dm);
    if (!kept.noteReplaced(read, &why))
        return {false, why};
    if (bySet && (!keptTotalsStepAside(dm, kinds, found, localSerialsToDrop, &why) ||
                  !changeKeptTotals(dm, -1, &why)))
        return {false, why};
    phases.lap("kept totals aside");
    // The serials are noted in a table when the kept totals go by set: what
    // the old lines held is summed and they leave, each by one statement
    // joined to it.
    if (bySet) {
        const QString oldLines =
            S("FROM TabStoreDuct WHERE WholeNo IN (SELECT WholeNo FROM ") + SerialsTable + S(")");
        if (!writer.run(S("SELECT PlaceID, DuctID, WinFlag, SUM(SNumber) ") + oldLines +
                            S(" AND COALESCE(StrikeFlag, 0) <> 1 GROUP BY PlaceID, DuctID, "
                              "WinFlag"),
                        {}, 1))
            return {false, writer.lastErrorText()};
        for (; !writer.eof(); writer.next())
            stock.add(writer.value(0), writer.value(1), writer.value(2), writer.money(3), -1);
        if (!RunStatement(dm.acnDB, S("DELETE ") + oldLines, {}, &why))
            return {false, why};
    }
    for (const QVariantList& chunk : bySet ? QList<QVariantList>{} : chunks(serialsToDrop)) {
        if (!writer.run(S("DELETE FROM TabStoreDuct WHERE WholeNo IN (") +
                            marks(int(chunk.size())) +
                            S(") RETURNING PlaceID, DuctID, SNumber, WinFlag, StrikeFlag"),
                        chunk, 1))
            return {false, writer.lastErrorText()};
        for (; !writer.eof(); writer.next())
            stock.addRow(writer, -1);
    }
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        if (!found[k].header)
            continue;
        const QString ids = S(" IN (SELECT ID FROM ") + FileDocumentsTable + S(" WHERE Kind = ?)");
        if (!kind.subTable.isEmpty() &&
            !RunStatement(dm.acnDB,
                          S("DELETE FROM ") + kind.subTable + S(" WHERE ") + kind.subLink + ids,
                          {k}, &why))
            return {false, why};
        if (!RunStatement(dm.acnDB,
                          S("DELETE FROM ") + kind.header + S(" WHERE ") + kind.idColumn + ids, {k},
                          &why))
            return {false, why};
    }
    phases.lap("old copies out");
    const auto newIds = reserveIds(dm, S("TabStoreDuct"), int(stockLines), &why);
    if (!newIds)
        return {false, why};
    // Links to lines an earlier file of the same origin brought follow them
    // here; the file's lines are kept by their IDs there for a later file.
    QList<qint64> earlierLines;
    phases.lap("line IDs drawn");
    if (stockLines > 0 && !earlierLineLinks(dm, read.originRow, stockShape, earlierLines, &why))
        return {false, why};
    phases.lap("earlier lines' links");
    const bool keepLines = read.originRow > 0 && stockLines > 0;
    ImportTempTable newLines(dm.acnDB, NewLinesTable, NewLinesDefinition);
    QList<qint64> newLineRows;
    for (int i = 0; keepLines && !plain && i < oldStockIds.size(); ++i)
        newLineRows << newIds->at(i) << oldStockIds[i];
    if (keepLines && !newLines.fill({S("LineID"), S("OriginID")}, newLineRows, &why))
        return {false, why};
    // The ledger's indexes and those of every header table the file fills.
    std::vector<std::pair<IndexesAside, qint64>> indexes;
    indexes.emplace_back(IndexesAside(S("TabStoreDuct")), stockLines);
    for (int k = 0; k < kinds.size(); ++k)
        if (found[k].header)
            indexes.emplace_back(IndexesAside(kinds[k].header), found[k].ids.size());
    for (auto& [aside, incoming] : indexes)
        if (!aside.setAside(dm.acnDB, incoming, &why))
            return {false, why};
    phases.lap("indexes aside");
    // A plain file is copied by SQL: within SQLite from the attached file,
    // into PostgreSQL by COPY from the file's own connection.
    if (bySql || byCopy) {
        DbConnection& mapOn = bySql ? dm.acnDB : dm.acnLocal;
        const qint64 firstId = newIds->isEmpty() ? 0 : newIds->first();
        QList<qint64> firsts;
        if (!mapLinesBySql(mapOn, bySql, kinds, found, stockShape, firstId, firsts, &why) ||
            (!earlierLines.isEmpty() &&
             !WriteWholeRows(mapOn, LineMapTable, {S("Old"), S("New")}, earlierLines, &why)))
            return {false, why};
        phases.lap("line map");
        if (bySql) {
            for (int k = 0; k < kinds.size(); ++k)
                if (found[k].header && !copyKindBySql(dm.acnDB, k, found[k], stockShape, firsts[k],
                                                      read.originRow, progress, &why))
                    return {false, why};
        } else if (!copyAllByCopy(dm, kinds, found, stockShape, firsts, read.originRow, progress,
                                  &why)) {
            return {false, why};
        }
        phases.lap("rows copied");
        for (int k = 0; k < kinds.size() && keepLines; ++k)
            if (found[k].header && found[k].stock && found[k].stockLines > 0 &&
                !numberNewLines(dm, bySql, kinds[k], firsts[k], &why))
                return {false, why};
        phases.lap("lines' IDs there noted");
        if (!newIds->isEmpty() && !noteNewLines(dm.acnDB, firstId, stock, &why))
            return {false, why};
        if (!RunStatement(mapOn, S("DROP TABLE ") + LineMapTable, {}, &why))
            return {false, why};
        phases.lap("stock sums read");
    }
    DocumentMap documents;
    for (int k = 0; k < kinds.size() && !plain; ++k)
        for (int i = 0; i < found[k].ids.size() && found[k].header; ++i)
            documents.add(k, found[k].ids[i], found[k].wholeNos[i],
                          {found[k].hereIds[i], found[k].hereSerials[i]});
    for (qsizetype i = 0; i + 2 < earlierRows.size() && !plain; i += 3)
        documents.addEarlier(int(earlierRows[i]), earlierRows[i + 1], earlierRows[i + 2]);
    QHash<qint64, qint64> remap;
    remap.reserve(oldStockIds.size());
    for (int i = 0; i < oldStockIds.size() && !plain; ++i)
        remap.insert(oldStockIds[i], newIds->at(i));
    for (qsizetype i = 0; i + 1 < earlierLines.size() && !plain; i += 2)
        remap.insert(earlierLines[i], earlierLines[i + 1]);
    int nextStock = 0;
    auto relink = [&](QVariant& link) {
        const qint64 old = link.isNull() ? -1 : link.toLongLong();
        link = old > 0 && remap.contains(old) ? remap.value(old) : qint64(-1);
    };
    for (int k = 0; k < kinds.size() && !plain; ++k) {
        const auto& kind = kinds[k];
        if (!found[k].header)
            continue;
        const StepShape header = shapeOf(kind.header, kind.headerColumns);
        const KindInFile& in = found[k];
        const int headerSerial = indexOf(kind.headerColumns, S("WholeNo"));
        startStep(progress, int(in.ids.size()), kind.headerCaption);
        RowWriter headers(dm.acnDB, kind.header, QStringList(header.written) << S("ExchOrigin"));
        if (!walk(
                dm.acnLocal,
                S("SELECT ") + prefixed(S("h"), header.written) + S(", h.") + kind.idColumn +
                    S(" FROM ") + kind.header + S(" h WHERE 1 = 1"),
                {}, S("h.") + kind.idColumn,
                [&](const DataQuery& query) {
                    stepRow(progress);
                    if (!convertRow(query, header, row, &why))
                        return false;
                    documents.relink(k, header, row, row[0].toLongLong(),
                                     row[headerSerial].toLongLong());
                    row << read.originRow;
                    return headers.add(row) || (why = headers.error(), false);
                },
                &why) ||
            !headers.flush()) {
            finishStep(progress);
            return {false, why.isEmpty() ? headers.error() : why};
        }
        finishStep(progress);
        if (in.sub) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            const int subLink = indexOf(kind.subColumns, kind.subLink);
            startStep(progress, 0, kind.linesCaption);
            RowWriter lines(dm.acnDB, kind.subTable, sub.written);
            const bool ok =
                walkAny(
                    dm.acnLocal,
                    S("SELECT ") + prefixed(S("s"), sub.written) + S(", s.ID FROM ") +
                        kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") +
                        kind.idColumn + S(" = s.") + kind.subLink + S(" WHERE 1 = 1"),
                    {}, S("s.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                    [&](const DataQuery& query) {
                        stepRow(progress);
                        if (!convertRow(query, sub, row, &why))
                            return false;
                        const qint64 owner = row[subLink].toLongLong();
                        documents.relink(k, sub, row, owner, documents.serialOf(k, owner));
                        return lines.add(row) || (why = lines.error(), false);
                    },
                    &why) &&
                lines.flush();
            finishStep(progress);
            if (!ok)
                return {false, why.isEmpty() ? lines.error() : why};
        }
        if (in.stock) {
            startStep(progress, 0, S(" 正在进行—复制") + kind.title + S("库存明细记录"));
            RowWriter lines(dm.acnDB, S("TabStoreDuct"), stockNames);
            const bool ok =
                walkAny(
                    dm.acnLocal,
                    S("SELECT ") + prefixed(S("d"), stockNames) +
                        S(", d.ID FROM TabStoreDuct d JOIN ") + kind.header +
                        S(" h ON h.WholeNo = d.WholeNo WHERE ") + stockCondition(kind),
                    {}, S("d.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                    [&](const DataQuery& query) {
                        stepRow(progress);
                        if (!convertRow(query, stockShape, row, &why))
                            return false;
                        const qint64 serial = row[stockSerial].toLongLong();
                        documents.relink(k, stockShape, row, documents.idOf(k, serial), serial);
                        row[stockId] = newIds->at(nextStock++);
                        relink(row[stockBatch]);
                        relink(row[stockPrior]);
                        if (row[stockStrike].toInt() != 1)
                            stock.add(row[stockPlace], row[stockProduct], row[stockKind],
                                      row[stockQuantity].value<Money>(), +1);
                        return lines.add(row) || (why = lines.error(), false);
                    },
                    &why) &&
                lines.flush();
            finishStep(progress);
            if (!ok)
                return {false, why.isEmpty() ? lines.error() : why};
        }
    }
    phases.lap("value by value");
    if (const Result done = kept.keepIds(read); !done.ok)
        return done;
    phases.lap("replaced lines' IDs kept");
    if (keepLines && !keepLineOrigins(dm.acnDB, read.originRow, &why))
        return {false, why};
    phases.lap("lines' origins kept");
    if (!recordOrigins(dm, read, &why))
        return {false, why};
    phases.lap("documents' origins kept");
    for (auto& [aside, incoming] : indexes)
        if (!aside.buildAgain(dm.acnDB, &why))
            return {false, why};
    phases.lap("indexes built");
    if (bySet && (!changeKeptTotals(dm, +1, &why) || !keptTotalsStepBack(dm, &why)))
        return {false, why};
    phases.lap("kept totals");
    if (!stock.apply(dm))
        return {false, dm.qryCom1.lastErrorText()};
    phases.lap("stock on hand");
    if (!RecalcBatchRefNums(dm))
        return {false, S("批次数量重算失败")};
    phases.lap("batch counts");
    if (!guard.commit())
        return {false, dm.acnDB.lastErrorText()};
    drawn.keep();
    phases.lap("commit");
    // The tables' fresh column statistics are left to the server's
    // autovacuum, which analyses a table changed this much in its next round.
    return {true, {}};
}

} // namespace CopyEngine
