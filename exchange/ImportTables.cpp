/*
 * Fills temporary tables of whole numbers for an import, so that one statement joined to them can
 * stand in for long lists of values. ImportTempTable creates its table on the first fill, empties
 * and refills it on each fill, and drops it on destruction only once a fill has created it.
 * WriteWholeRows writes the values by PostgreSQL COPY when that is available, and by RowWriter's
 * inserts otherwise.
 */
#include "exchange/ImportTables.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PostgresCopyIn.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"

ImportTempTable::ImportTempTable(DbConnection& connection, QString name, QString definition)
    : m_connection(connection), m_name(std::move(name)), m_definition(std::move(definition)) {}

ImportTempTable::~ImportTempTable() {
    QString ignored;
    // A failed drop is ignored, since a destructor has nowhere to report it.
    if (m_made)
        RunStatement(m_connection, QStringLiteral("DROP TABLE IF EXISTS ") + m_name, {}, &ignored);
}

bool ImportTempTable::fill(const QStringList& columns, const QList<qint64>& values, QString* why) {
    if (!RunStatement(m_connection,
                      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + m_name +
                          QLatin1Char(' ') + m_definition,
                      {}, why))
        return false;
    // Set as soon as the table exists, so the destructor drops it even when the emptying or the
    // writing below fails.
    m_made = true;
    return RunStatement(m_connection, QStringLiteral("DELETE FROM ") + m_name, {}, why) &&
           WriteWholeRows(m_connection, m_name, columns, values, why) &&
           (m_connection.backend() != Backend::PostgreSQL ||
            RunStatement(m_connection, QStringLiteral("ANALYZE ") + m_name, {}, why));
}

bool WriteWholeRows(DbConnection& connection, const QString& table, const QStringList& columns,
                    const QList<qint64>& values, QString* why) {
    if (connection.backend() == Backend::PostgreSQL) {
        PostgresCopyIn copy(connection);
        // When COPY is not available on this connection, the rows go through the inserts below.
        if (copy.available())
            return copy.copyWholeNumbers(table, columns, values, why);
    }
    RowWriter rows(connection, table, columns);
    const qsizetype width = columns.size();
    QVariantList row;
    // Cuts `values` into rows of `width` numbers, and values short of a whole row are left out:
    // with two columns and five values, this writes (v0, v1) and (v2, v3) and skips v4.
    for (qsizetype first = 0; first + width <= values.size(); first += width) {
        row.clear();
        for (qsizetype i = first; i < first + width; ++i)
            row << values[i];
        if (!rows.add(row))
            return (*why = rows.error(), false);
    }
    return rows.flush() || (*why = rows.error(), false);
}
