#include "exchange/ImportTables.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PostgresCopyIn.h"
#include "exchange/RunStatement.h"

#include <algorithm>

ImportTempTable::ImportTempTable(DbConnection& connection, QString name, QString definition)
    : m_connection(connection), m_name(std::move(name)), m_definition(std::move(definition)) {}

ImportTempTable::~ImportTempTable() {
    QString ignored;
    if (m_made)
        RunStatement(m_connection, QStringLiteral("DROP TABLE IF EXISTS ") + m_name, {}, &ignored);
}

bool ImportTempTable::fill(const QStringList& columns, const QList<qint64>& values, QString* why) {
    if (!RunStatement(m_connection,
                      QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + m_name +
                          QLatin1Char(' ') + m_definition,
                      {}, why))
        return false;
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
        if (copy.available())
            return copy.copyWholeNumbers(table, columns, values, why);
    }
    // SQLite's driver looks each marker up in a list as long as the
    // statement's markers: short statements.
    const qsizetype width = columns.size();
    const qsizetype perStatement = std::max<qsizetype>(1, 900 / width) * width;
    const QString row = QStringLiteral("(") + QStringList(width, QStringLiteral("?")).join(',') +
                        QStringLiteral(")");
    DataQuery query(connection);
    for (qsizetype first = 0; first < values.size(); first += perStatement) {
        const QVariantList chunk = [&] {
            QVariantList out;
            const qsizetype last = std::min(values.size(), first + perStatement);
            out.reserve(last - first);
            for (qsizetype i = first; i < last; ++i)
                out << values[i];
            return out;
        }();
        const QString statement = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                  columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
                                  QStringList(chunk.size() / width, row).join(',');
        if (!query.run(statement, chunk, 0)) {
            *why = query.lastErrorText();
            return false;
        }
    }
    return true;
}
