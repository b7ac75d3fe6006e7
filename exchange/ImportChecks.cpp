/*
 * Checks an exchange file before an import writes anything, and reads from a business file what
 * the import needs. CheckFile tests the SQLite file's integrity, its marker row, its kind and its
 * schema version. When asked for the whole check, it also tests the digest and the business file's
 * lines. readBusinessFile must run before readStockLines on the same BusinessFileRead: it fills
 * stockStep and starts the background stock-line check that readStockLines then collects. A
 * failing Result carries the reason of the first refusal.
 */
#include "exchange/ImportChecks.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/FileDigest.h"
#include "exchange/ImportFileChecks.h"
#include "exchange/ImportLines.h"

#include <QHash>

using ExchangeFiles::FileKind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Column names are compared lowercased, as fileColumns returns them; e.g. columns {"ID",
// "WholeNo"} against a file table holding only id give nullopt and the missing-column text for
// WholeNo.
std::optional<bool> tablePresent(TdmPublic& dm, const QString& table, const QStringList& columns,
                                 QString* why) {
    const QStringList inFile = ExchangeFiles::fileColumns(dm.acnLocal, table);
    // No columns means the file lacks the table, which is allowed and reported as false, not as an
    // error.
    if (inFile.isEmpty())
        return false;
    for (const QString& column : columns)
        if (!inFile.contains(column.toLower())) {
            *why = ExchangeFiles::missingColumn(table, column);
            return std::nullopt;
        }
    return true;
}

QString CheckFile(TdmPublic& dm, FileKind kind, bool whole) {
    return CheckFile(dm.acnLocal, kind, whole);
}

// Each step returns the first refusal text; an empty string means the file passed every step asked
// for.
QString CheckFile(DbConnection& file, FileKind kind, bool whole) {
    DataQuery query(file);
    // quick_check yields the single row "ok" on an intact database; a failed run, no row or any
    // other text all refuse the file.
    if (!query.run(S("PRAGMA quick_check"), {}, 1) || query.eof() ||
        query.text(0) != QLatin1String("ok"))
        return S("文件已损坏或不是交换文件");
    if (!query.run(S("SELECT Kind, typeof(SchemaVersion), SchemaVersion FROM ") +
                       ExchangeFiles::MarkerTable,
                   {}, 1))
        return S("文件不是交换文件");
    // A marker table without its row was emptied, not left out.
    if (query.eof())
        return ExchangeFiles::damagedMarker();
    // The marker as the program writes it: one row, a kind it knows and a
    // whole version from 1 on. Anything else was damaged, not made by a
    // newer program, and the clerk is not sent looking for one.
    const QString fileKind = query.text(0);
    // typeof reports the stored type, so a version stored as text or real fails here even when its
    // digits are whole.
    const bool versionWhole = query.text(1) == QLatin1String("integer");
    const qint64 version = query.int64(2);
    // A second marker row counts as damage too.
    if (query.next() ||
        (fileKind != ExchangeFiles::kindText(FileKind::Business) &&
         fileKind != ExchangeFiles::kindText(FileKind::Base)) ||
        !versionWhole || version < 1)
        return ExchangeFiles::damagedMarker();
    if (fileKind != ExchangeFiles::kindText(kind))
        return kind == FileKind::Business ? S("文件不是业务数据文件") : S("文件不是基础资料文件");
    if (version > ExchangeFiles::SchemaVersion)
        return S("文件来自较新的版本");
    // Without whole, only integrity and the marker are checked; the digest and, for business
    // files, the line checks run only when whole is set.
    if (!whole)
        return {};
    if (const QString damaged = FileDigest::check(file, kind); !damaged.isEmpty())
        return damaged;
    // A base file gets no check beyond its digest.
    return kind == FileKind::Business ? ImportFileChecks::wholeBusinessFile(file) : QString();
}

// found[k] answers to documentKinds()[k]; kinds are read in that order, and the first failing
// table stops the read with its reason.
Result readBusinessFile(TdmPublic& dm, BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    const StepShape stockShape = shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns());
    const QStringList stockNames = stockShape.written;
    QString why;
    QList<KindInFile>& found = read.found;
    found = QList<KindInFile>(kinds.size());
    QVariantList row;
    qint64& largestSerial = read.largestSerial;
    qint64& largestCheck = read.largestCheck;
    // An absent stock-line table is no error here: then no background check starts and every
    // stockStep stays -1.
    const auto stockPresent = tablePresent(dm, S("TabStoreDuct"), stockNames, &why);
    if (!stockPresent)
        return {false, why};
    // The stock lines of each kind that has them are checked in the
    // background while the headers are read here.
    QList<int>& stockStep = read.stockStep;
    stockStep = QList<int>(kinds.size(), -1);
    std::optional<BackgroundPlainCheck>& stockCheck = read.stockCheck;
    if (*stockPresent) {
        QList<BackgroundPlainCheck::Step> steps;
        for (int k = 0; k < kinds.size(); ++k) {
            if (kinds[k].stockKinds.isEmpty())
                continue;
            // stockStep maps a kind to its step index; e.g. if only kinds 0 and 2 have stockKinds,
            // stockStep becomes {0, -1, 1} and steps holds two entries.
            stockStep[k] = int(steps.size());
            steps << BackgroundPlainCheck::Step{fileLinesOf(kinds[k], false),
                                                plainColumnsOf(S("d"), stockShape)};
        }
        // The background check is given the file's path, not this connection.
        stockCheck.emplace(dm.acnLocal.params().database, steps);
    }
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = found[k];
        const StepShape header = shapeOf(kind.header, kind.headerColumns);
        const auto present = tablePresent(dm, kind.header, header.written, &why);
        if (!present)
            return {false, why};
        in.header = *present;
        // An absent header table leaves the kind empty and skips its sub-table as well.
        if (!in.header)
            continue;
        // headerColumns[0] is taken as the ID; flagAt is -1 for a kind without WinFlag, and every
        // flag is then 0.
        const int numberAt = indexOf(kind.headerColumns, kind.numberColumn);
        const int wholeAt = indexOf(kind.headerColumns, S("WholeNo"));
        const int flagAt = indexOf(kind.headerColumns, S("WinFlag"));
        auto noteHeader = [&](qint64 id, const QString& number, qint64 serial, int flag) {
            in.ids << id;
            in.numbers << number;
            in.wholeNos << serial;
            in.winFlags << flag;
            // The largest serial covers IDs as well as WholeNo values; e.g. an ID of 40 and a
            // serial of 35 leave it at least 40.
            largestSerial = std::max({largestSerial, id, serial});
            if (kind.header == QLatin1String("tabCheck"))
                largestCheck = std::max(largestCheck, id);
        };
        const auto headerColumns = plainColumnsOf(S("h"), header);
        const QString headerFrom = kind.header + S(" h WHERE 1 = 1");
        const auto headerPlain =
            PlainColumns::allPlain(dm.acnLocal, headerFrom, headerColumns, &why);
        if (!headerPlain)
            return {false, why};
        in.headerPlain = *headerPlain;
        // A plain table is read for its keys alone; any other value by value.
        if (in.headerPlain) {
            DataQuery keys(dm.acnLocal);
            // Rows come in ID order, so ids, numbers, wholeNos and winFlags stay parallel lists
            // sorted by header ID.
            if (!keys.run(S("SELECT ") + PlainColumns::value(headerColumns[0]) + S(", ") +
                              PlainColumns::value(headerColumns[numberAt]) + S(", ") +
                              PlainColumns::value(headerColumns[wholeAt]) + S(", ") +
                              (flagAt >= 0 ? PlainColumns::value(headerColumns[flagAt]) : S("0")) +
                              S(" FROM ") + headerFrom + S(" ORDER BY h.") + kind.idColumn,
                          {}, 1))
                return {false, keys.lastErrorText()};
            for (; !keys.eof(); keys.next())
                noteHeader(keys.int64(0), keys.text(1), keys.int64(2), keys.integer(3));
        } else if (!walk(
                       dm.acnLocal,
                       S("SELECT ") + prefixed(S("h"), header.written) + S(", h.") + kind.idColumn +
                           S(" FROM ") + headerFrom,
                       {}, S("h.") + kind.idColumn,
                       [&](const DataQuery& query) {
                           // A value that fails conversion stops the walk with its reason in why.
                           if (!convertRow(query, header, row, &why))
                               return false;
                           noteHeader(row[0].toLongLong(), row[numberAt].toString(),
                                      row[wholeAt].toLongLong(),
                                      flagAt >= 0 ? row[flagAt].toInt() : 0);
                           return true;
                       },
                       &why))
            return {false, why};
        // Sub lines are read only through the join to their header, so a sub line whose header is
        // not in the file is not read here.
        if (!kind.subTable.isEmpty()) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            const auto subPresent = tablePresent(dm, kind.subTable, sub.written, &why);
            if (!subPresent)
                return {false, why};
            in.sub = *subPresent;
            const QString subFrom = kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") +
                                    kind.idColumn + S(" = s.") + kind.subLink + S(" WHERE 1 = 1");
            if (in.sub) {
                const auto subPlain =
                    PlainColumns::allPlain(dm.acnLocal, subFrom, plainColumnsOf(S("s"), sub), &why);
                if (!subPlain)
                    return {false, why};
                in.subPlain = *subPlain;
            }
            // Non-plain sub lines are converted only to prove every value converts; nothing of
            // them is kept.
            if (in.sub && !in.subPlain &&
                !walkAny(
                    dm.acnLocal,
                    S("SELECT ") + prefixed(S("s"), sub.written) + S(", s.ID FROM ") + subFrom, {},
                    S("s.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                    [&](const DataQuery& query) { return convertRow(query, sub, row, &why); },
                    &why))
                return {false, why};
        }
    }
    return {true, {}};
}

// Uses the found, stockStep and stockCheck that readBusinessFile set on the same read, and adds
// each kind's lines to stockLines.
Result readStockLines(TdmPublic& dm, BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    const StepShape stockShape = shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns());
    const QStringList stockNames = stockShape.written;
    const int stockId = 0;
    QString why;
    QVariantList row;
    QList<KindInFile>& found = read.found;
    qint64& stockLines = read.stockLines;
    const QList<int>& stockStep = read.stockStep;
    std::optional<BackgroundPlainCheck>& stockCheck = read.stockCheck;
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = found[k];
        // A kind has stock lines only if its header table exists and it got a background step; a
        // step exists only when stockCheck was started, so the dereference below needs this test.
        in.stock = in.header && stockStep[k] >= 0;
        if (!in.stock)
            continue;
        const auto& outcome = stockCheck->outcomes()[stockStep[k]];
        // An outcome without a plain verdict means the check itself failed.
        if (!outcome.plain)
            return {false, outcome.why};
        in.stockPlain = *outcome.plain;
        if (in.stockPlain) {
            // A plain kind takes its count from the background check; its lineIds stay empty
            // unless the file turns out not to be plain.
            in.stockLines = int(outcome.rows);
        } else if (!walkAny(
                       dm.acnLocal,
                       S("SELECT ") + prefixed(S("d"), stockNames) + S(", d.ID FROM ") +
                           fileLinesOf(kind, false),
                       {}, S("d.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                       [&](const DataQuery& query) {
                           if (!convertRow(query, stockShape, row, &why))
                               return false;
                           // Column 0 of the stock shape is the line's ID.
                           in.lineIds << row[stockId].toLongLong();
                           return true;
                       },
                       &why)) {
            return {false, why};
        } else {
            in.stockLines = int(in.lineIds.size());
        }
        stockLines += in.stockLines;
    }
    // A file of plain values is copied by SQL: into an SQLite set attached to
    // the set's connection (outside a transaction, as SQLite asks), into
    // PostgreSQL by COPY. Any other goes value by value, its lines linked by
    // their old IDs.
    bool& plain = read.plain;
    // plain starts true in BusinessFileRead; one non-plain table of any kind sends the whole file
    // value by value.
    for (const KindInFile& in : found)
        if ((in.header && !in.headerPlain) || (in.sub && !in.subPlain) ||
            (in.stock && !in.stockPlain))
            plain = false;
    QList<qint64>& oldStockIds = read.oldStockIds;
    // Line IDs are needed only value by value, so a plain file skips this loop; kinds that were
    // themselves plain read their IDs here, ordered by header ID, then line ID.
    for (int k = 0; k < kinds.size() && !plain; ++k) {
        KindInFile& in = found[k];
        if (!in.stock)
            continue;
        if (in.stockPlain) {
            DataQuery lineIds(dm.acnLocal);
            if (!lineIds.run(S("SELECT d.ID FROM ") + fileLinesOf(kinds[k], false) +
                                 S(" ORDER BY h.") + kinds[k].idColumn + S(", d.ID"),
                             {}, 1))
                return {false, lineIds.lastErrorText()};
            for (; !lineIds.eof(); lineIds.next())
                in.lineIds << lineIds.int64(0);
        }
        // oldStockIds concatenates the kinds in documentKinds order, each kind's IDs in the order
        // they were read.
        oldStockIds << in.lineIds;
    }
    return {true, {}};
}

} // namespace CopyEngine
