#include "exchange/ImportCounters.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/RunStatement.h"

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

bool raiseCounter(TdmPublic& dm, int row, qint64 value, QString* why) {
    DataQuery query(dm.acnDB);
    if (!query.run(S("SELECT AuthorNum FROM tabAuthor WHERE ID = ?"), {row}, 1)) {
        *why = query.lastErrorText();
        return false;
    }
    if (query.eof()) {
        if (value <= 2)
            return true;
        return RunStatement(dm.acnDB, S("INSERT INTO tabAuthor (ID, AuthorNum) VALUES (?, ?)"),
                            {row, value}, why);
    }
    return RunStatement(
        dm.acnDB,
        S("UPDATE tabAuthor SET AuthorNum = ? WHERE ID = ? AND COALESCE(AuthorNum, 0) < ?"),
        {value, row, value}, why);
}

bool raiseSequence(TdmPublic& dm, const QString& table, const QString& column, qint64 value,
                   QString* why) {
    if (dm.acnDB.backend() != Backend::PostgreSQL || value <= 0)
        return true;
    DataQuery query(dm.acnDB);
    if (query.run(S("SELECT setval(s, ?) FROM (SELECT pg_get_serial_sequence(?, ?) AS s) t "
                    "WHERE ? > COALESCE(pg_sequence_last_value(CAST(s AS regclass)), 0)"),
                  {value, table.toLower(), column.toLower(), value}, 1))
        return true;
    *why = query.lastErrorText();
    return false;
}

std::optional<QList<qint64>> reserveIds(TdmPublic& dm, const QString& table, int count,
                                        QString* why) {
    QList<qint64> ids;
    if (count == 0)
        return ids;
    DataQuery query(dm.acnDB);
    if (dm.acnDB.backend() == Backend::PostgreSQL) {
        // The whole range in one step: the sequence moves past its last
        // value. Its other drawers are the INSERTs into `table`, which wait
        // for the caller's lock before they draw, so no value can be taken
        // between this nextval and this setval. Like nextval, setval is not
        // undone by a rollback: a failed import leaves a gap, no reuse.
        if (!query.run(S("SELECT setval(s, nextval(s) + ? - 1) FROM (SELECT "
                         "CAST(pg_get_serial_sequence(?, 'id') AS regclass) AS s) t"),
                       {count, table.toLower()}, 1)) {
            *why = query.lastErrorText();
            return std::nullopt;
        }
        const qint64 first = query.int64(0) - count + 1;
        ids.reserve(count);
        for (int i = 0; i < count; ++i)
            ids << first + i;
        return ids;
    }
    if (!query.run(S("SELECT MAX(COALESCE((SELECT MAX(ID) FROM ") + table +
                       S("), 0), COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?), 0))"),
                   {table}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    const qint64 base = query.int64(0);
    ids.reserve(count);
    for (int i = 1; i <= count; ++i)
        ids << base + i;
    return ids;
}

qint64 drawInImport(TdmPublic& dm, int counter, int count, QString* why) {
    DataQuery query(dm.acnDB);
    if (!query.run(S("UPDATE TabAuthor SET AuthorNum = COALESCE(AuthorNum, 0) + ? WHERE ID = ? "
                     "RETURNING AuthorNum"),
                   {count, counter}, 1)) {
        *why = query.lastErrorText();
        return -1;
    }
    if (!query.eof())
        return query.int64(0);
    // A missing row counts as holding 2, the value of every row of a fresh set.
    if (!query.run(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, ?) RETURNING AuthorNum"),
                   {counter, 2 + count}, 1) ||
        query.eof()) {
        *why = query.lastErrorText();
        return -1;
    }
    return query.int64(0);
}

} // namespace CopyEngine
