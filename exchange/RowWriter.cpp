#include "exchange/RowWriter.h"

#include "core/platform/DbConnection.h"

#include <algorithm>

// SQLite's driver looks each marker's name up in a list as long as the
// statement's markers, so its statements stay short; PostgreSQL pays a round
// trip per statement, so its statements carry more rows.
RowWriter::RowWriter(DbConnection& connection, const QString& table, const QStringList& columns)
    : m_query(connection), m_table(table), m_columns(columns),
      m_perStatement(std::max<int>(
          1, std::min<int>(500, (connection.backend() == Backend::PostgreSQL ? 30000 : 1000) /
                                    int(columns.size())))) {}

bool RowWriter::add(const QVariantList& row) {
    m_pending << row;
    return m_pending.size() < m_perStatement * int(m_columns.size()) || flush();
}

bool RowWriter::flush() {
    if (m_pending.isEmpty())
        return true;
    const int rows = int(m_pending.size() / m_columns.size());
    const QString marks =
        QStringLiteral("(") +
        QStringList(m_columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
        QStringLiteral(")");
    const QString statement = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                              m_columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
                              QStringList(rows, marks).join(QStringLiteral(", "));
    const bool ok = m_query.run(statement, m_pending, 0);
    m_pending.clear();
    if (!ok)
        m_error = m_query.lastErrorText();
    return ok;
}
