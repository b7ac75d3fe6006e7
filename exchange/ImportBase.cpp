/*
 * Replaces the set's base tables with those of the exchange file on acnLocal. Each step table
 * present in the file is first read wholly into memory; any read or value failure stops the import
 * before the set is touched. Then, in one transaction on acnDB, the set-side checks run, the
 * counters are raised and each table is emptied and refilled. UncarriedColumns saves, around that
 * emptying, the set's values of the columns the step leaves out. Any failure returns without
 * committing.
 */
#include "exchange/CopyEngine.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/BaseFileChecks.h"
#include "exchange/CopySteps.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportCounters.h"
#include "exchange/ImportFileChecks.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"

#include <QHash>
#include <QSet>
#include <optional>

using ExchangeFiles::FileKind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The set's values of the columns a base table's step does not carry (a
// product's picture and units, a warehouse's fax), kept for the rows the
// file keeps (same key): set aside before the table is emptied and written
// back after the file's rows are in. A row new to the set keeps the
// columns' defaults.
class UncarriedColumns {
public:
    // The step's first column is the key. A schema column is uncarried when no lowered step column
    // name equals it; sorting fixes the column order in both statements.
    UncarriedColumns(DbConnection& set, const ExchangeSteps::BaseTable& table)
        : m_set(set), m_table(table.table), m_key(table.columns.first().name) {
        QStringList carried;
        for (const auto& column : table.columns)
            carried << column.name.toLower();
        for (const QString& column : ExchangeFiles::schemaColumns(table.table))
            if (!carried.contains(column))
                m_columns << column;
        m_columns.sort();
    }

    // With nothing uncarried there is nothing to save. Otherwise any leftover kept table is
    // dropped first, so CREATE cannot clash, and the key plus the uncarried columns are copied
    // out.
    bool setAside(QString* why) {
        return m_columns.isEmpty() ||
               (RunStatement(m_set, S("DROP TABLE IF EXISTS ") + Kept, {}, why) &&
                RunStatement(m_set,
                             S("CREATE TEMP TABLE ") + Kept + S(" AS SELECT ") + m_key + S(", ") +
                                 m_columns.join(S(", ")) + S(" FROM ") + m_table,
                             {}, why));
    }

    // Joins on the key, so rows the file dropped are gone and rows new to the file find no match.
    // For example, a warehouse kept in both keeps its fax.
    bool writeBack(QString* why) {
        if (m_columns.isEmpty())
            return true;
        QStringList values;
        for (const QString& column : m_columns)
            values << column + S(" = k.") + column;
        // The set's key on the left: SQLite compares by its collation.
        return RunStatement(m_set,
                            S("UPDATE ") + m_table + S(" SET ") + values.join(S(", ")) +
                                S(" FROM ") + Kept + S(" k WHERE ") + m_table + S(".") + m_key +
                                S(" = k.") + m_key,
                            {}, why) &&
               RunStatement(m_set, S("DROP TABLE ") + Kept, {}, why);
    }

private:
    static inline const QString Kept = QStringLiteral("ExchangeKeptColumns");
    DbConnection& m_set;
    QString m_table;
    QString m_key;
    QStringList m_columns;
};

} // namespace

Result ImportBaseFile(TdmPublic& dm, const Progress& progress) {
    if (const QString bad = CheckFile(dm, FileKind::Base); !bad.isEmpty())
        return {false, bad};
    if (const QString refused = ImportFileChecks::baseFile(dm.acnLocal); !refused.isEmpty())
        return {false, refused};
    QString why;
    const auto& tables = ExchangeSteps::baseTables();
    QList<LoadedTable> loaded(tables.size());
    for (int t = 0; t < tables.size(); ++t) {
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        // An empty result means the check itself failed. A false result means the file lacks the
        // table, which then stays as it is in the set.
        const auto present = tablePresent(dm, table.table, shape.written, &why);
        if (!present)
            return {false, why};
        loaded[t].present = *present;
        if (!*present)
            continue;
        QSet<QString> seen;
        QVariantList row;
        qint64 largest = 0;
        bool badValue = false;
        // Rows come in rowid order, so with firstRowPerKey the earliest row of a key wins. Later
        // duplicates are skipped case-insensitively, so "A1" after "a1" is dropped.
        if (!walk(
                dm.acnLocal,
                S("SELECT ") + shape.written.join(S(", ")) + S(" FROM ") + table.table +
                    S(" WHERE 1 = 1 ORDER BY rowid"),
                {}, QString(),
                [&](const DataQuery& query) {
                    if (!convertRow(query, shape, row, &why)) {
                        badValue = true;
                        return false;
                    }
                    if (table.firstRowPerKey) {
                        const QString key = row[0].toString().toLower();
                        if (seen.contains(key))
                            return true;
                        seen.insert(key);
                    }
                    // The largest numeric key among the kept rows; this is what the table's
                    // counter is raised past.
                    largest = std::max(largest, row[0].toLongLong());
                    loaded[t].rows << row;
                    return true;
                },
                &why))
            // A read the file's table refuses is a damaged definition.
            return {false, badValue ? why : ExchangeFiles::unreadable(table.table)};
        loaded[t].largest = largest;
    }
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {false, dm.acnDB.lastErrorText()};
    // An empty result means the check failed and why says how. A non-empty text is a refusal, and
    // an empty text lets the import go on.
    const auto refused = BaseFileChecks::refusal(dm.acnDB, tables, loaded, &why);
    if (!refused)
        return {false, why};
    if (!refused->isEmpty())
        return {false, *refused};
    // The counters past the file's keys, inside the transaction: a refused
    // import leaves them as they were.
    for (int t = 0; t < tables.size(); ++t)
        if (loaded[t].present && tables[t].counter >= 0 &&
            !raiseCounter(dm, tables[t].counter, loaded[t].largest, &why))
            return {false, why};
    for (int t = 0; t < tables.size(); ++t) {
        if (!loaded[t].present)
            continue;
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        // The uncarried columns must be set aside before the DELETE, which would otherwise lose
        // them.
        UncarriedColumns uncarried(dm.acnDB, table);
        if (!uncarried.setAside(&why) ||
            !RunStatement(dm.acnDB, S("DELETE FROM ") + table.table, {}, &why))
            return {false, why};
        startStep(progress, int(loaded[t].rows.size()), table.caption);
        RowWriter writer(dm.acnDB, table.table, shape.written);
        for (const QVariantList& row : loaded[t].rows) {
            stepRow(progress);
            if (!writer.add(row)) {
                // Closes the progress step before returning, so the display does not stay open on
                // failure.
                finishStep(progress);
                return {false, writer.error()};
            }
        }
        finishStep(progress);
        // The last rows reach the table only at flush, so writeBack must come after it to find
        // them.
        if (!writer.flush())
            return {false, writer.error()};
        if (!uncarried.writeBack(&why))
            return {false, why};
    }
    if (!guard.commit())
        return {false, dm.acnDB.lastErrorText()};
    return {true, {}};
}

} // namespace CopyEngine
