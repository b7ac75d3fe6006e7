#include "exchange/IndexesAside.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

namespace {

// Below this many rows the indexes take them in passing.
constexpr qint64 MassRows = 5000;

QString indexQuote(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

bool IndexesAside::setAside(DbConnection& connection, qint64 incoming, QString* why) {
    m_aside.clear();
    if (incoming < MassRows)
        return true;
    DataQuery query(connection);
    if (!query.run(QStringLiteral("SELECT COUNT(*) FROM ") + m_table, {}, 1)) {
        *why = query.lastErrorText();
        return false;
    }
    if (incoming * 4 < query.int64(0))
        return true;
    // Every index but the keys and the partial ones, with the statement that
    // makes it: a partial index holds few of the rows and takes them in
    // passing, while building it again would read the whole table once more.
    const bool postgres = connection.backend() == Backend::PostgreSQL;
    const bool read =
        postgres
            ? query.run(QStringLiteral("SELECT c.relname, pg_get_indexdef(c.oid) FROM pg_index "
                                       "x JOIN pg_class c ON c.oid = x.indexrelid WHERE "
                                       "x.indrelid = CAST(? AS regclass) AND NOT "
                                       "x.indisunique AND NOT x.indisprimary AND x.indpred IS "
                                       "NULL ORDER BY 1"),
                        {m_table.toLower()}, 1)
            : query.run(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = "
                                       "'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT "
                                       "NULL AND sql NOT LIKE 'CREATE UNIQUE%' AND sql NOT LIKE "
                                       "'% WHERE %' ORDER BY 1"),
                        {m_table}, 1);
    if (!read) {
        *why = query.lastErrorText();
        return false;
    }
    QList<Definition> found;
    for (; !query.eof(); query.next())
        found << Definition{query.text(0), query.text(1)};
    for (const Definition& index : found) {
        if (!query.run(QStringLiteral("DROP INDEX ") + indexQuote(index.name), {}, 0)) {
            *why = query.lastErrorText();
            return false;
        }
        m_aside << index;
    }
    return true;
}

bool IndexesAside::buildAgain(DbConnection& connection, QString* why) {
    DataQuery query(connection);
    // The sorts of the builds; ends with the transaction.
    if (connection.backend() == Backend::PostgreSQL && !m_aside.isEmpty() &&
        !query.run(QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'"), {}, 0)) {
        *why = query.lastErrorText();
        return false;
    }
    while (!m_aside.isEmpty()) {
        if (!query.run(m_aside.first().statement, {}, 0)) {
            *why = query.lastErrorText();
            return false;
        }
        m_aside.removeFirst();
    }
    return true;
}
