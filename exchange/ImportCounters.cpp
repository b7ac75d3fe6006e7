#include "exchange/ImportCounters.h"

#include "core/ledger/DocumentCounters.h"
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

ImportDraws::~ImportDraws() {
    if (m_kept)
        return;
    // Only a row still at the value this import drew goes back: a clerk
    // who drew since keeps what he took, and the import's values stay a gap.
    QString ignored;
    for (qsizetype i = 0; i < m_last.size(); ++i)
        RunStatement(m_dm.acnDB,
                     S("UPDATE TabAuthor SET AuthorNum = AuthorNum - ? WHERE ID = ? AND "
                       "AuthorNum = ?"),
                     {m_counts[i].second, m_counts[i].first, m_last[i]}, &ignored);
}

bool ImportDraws::draw(const QList<std::pair<int, int>>& counts, QString* why) {
    QList<CounterDraw> draws;
    for (const auto& [counter, count] : counts)
        if (count > 0) {
            draws << CounterDraw{counter, count};
            m_counts << std::pair{counter, count};
        }
    if (draws.isEmpty())
        return true;
    m_last = DrawCounters(m_dm, draws);
    if (m_last.size() == draws.size())
        return true;
    m_last.clear();
    *why = S("无法取得单据序号：") + m_dm.qryCom1.lastErrorText();
    return false;
}

qint64 ImportDraws::first(int counter) const {
    for (qsizetype i = 0; i < m_last.size(); ++i)
        if (m_counts[i].first == counter)
            return m_last[i] - m_counts[i].second + 1;
    return -1;
}

} // namespace CopyEngine
