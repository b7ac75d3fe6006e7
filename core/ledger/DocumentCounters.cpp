#include "core/ledger/DocumentCounters.h"

#include "core/platform/PublicDBUnit.h"

#include <QHash>
#include <algorithm>

namespace {

// What a missing row counts as holding: every row of a fresh account set.
constexpr qint64 MissingRowValue = 2;

// Advances a row by `count` and answers the new value; -1 when it failed.
qint64 advanceRow(TdmPublic& dm, int counter, int count) {
    const QVariantList values{count, counter};
    if (!dm.ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = COALESCE(AuthorNum, 0) + ? "
                                   "WHERE ID = ? RETURNING AuthorNum"),
                    values, 1))
        return -1;
    if (!dm.qryCom1.eof()) {
        const qint64 value = dm.qryCom1.int64(0);
        dm.qryCom1.close();
        return value;
    }
    // No such row yet. Another user may be creating it this very moment: the
    // insert then meets the row and advances it instead.
    if (!dm.ExecSql(QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, ?) "
                                   "ON CONFLICT (ID) DO UPDATE SET AuthorNum = "
                                   "COALESCE(TabAuthor.AuthorNum, 0) + ? RETURNING AuthorNum"),
                    {counter, MissingRowValue + count, count}, 1) ||
        dm.qryCom1.eof())
        return -1;
    const qint64 value = dm.qryCom1.int64(0);
    dm.qryCom1.close();
    return value;
}

// Every clerk's save passes through the serial's row. On PostgreSQL a counter
// transaction's commit does not wait for the disk, so the row is free again at
// once: the save that uses the value commits later and waits for the disk,
// which writes the log in order and so keeps the advance too. A crash before
// that save loses only a value no document holds.
bool skipDiskWait(TdmPublic& dm) {
    return dm.acnDB.backend() != Backend::PostgreSQL ||
           dm.ExecSql(QStringLiteral("SET LOCAL synchronous_commit TO OFF"), {}, 0);
}

// Advances several rows (ascending, distinct) in one statement and puts the
// new value of each in `drawn`; a row not there yet is left out, for
// advanceRow to create. `ownCommit`: on PostgreSQL the statement runs outside
// a transaction and commits by itself without waiting for the disk (as
// skipDiskWait would have it), so a draw whose rows all exist costs one round
// trip instead of four.
bool advanceRows(TdmPublic& dm, const QList<CounterDraw>& order, QHash<int, qint64>& drawn,
                 bool ownCommit = false) {
    QString cases;
    QStringList marks;
    QVariantList values;
    QVariantList ids;
    for (const CounterDraw& draw : order) {
        cases += QStringLiteral(" WHEN ? THEN CAST(? AS INTEGER)");
        values << draw.counter << draw.count;
        marks << QStringLiteral("?");
        ids << draw.counter;
    }
    const QString in = marks.join(QStringLiteral(", "));
    // On PostgreSQL the rows are locked in ascending order before any is
    // changed, so two draws sharing rows queue one behind the other instead of
    // each holding a row the other waits for. SQLite locks the whole file.
    const QString noDiskWait =
        ownCommit ? QStringLiteral(" AND set_config('synchronous_commit', 'off', true) IS NOT NULL")
                  : QString();
    const QString statement =
        dm.acnDB.backend() == Backend::PostgreSQL
            ? QString(QStringLiteral(
                          "UPDATE TabAuthor SET AuthorNum = COALESCE(TabAuthor.AuthorNum, 0) + "
                          "CASE TabAuthor.ID") +
                      cases + QStringLiteral(" END FROM (SELECT ID FROM TabAuthor WHERE ID IN (") +
                      in + QStringLiteral(") ORDER BY ID FOR UPDATE) l WHERE TabAuthor.ID = l.ID") +
                      noDiskWait + QStringLiteral(" RETURNING TabAuthor.ID, TabAuthor.AuthorNum"))
            : QString(QStringLiteral("UPDATE TabAuthor SET AuthorNum = COALESCE(AuthorNum, 0) + "
                                     "CASE ID") +
                      cases + QStringLiteral(" END WHERE ID IN (") + in +
                      QStringLiteral(") RETURNING ID, AuthorNum"));
    if (!dm.ExecSql(statement, values + ids, 1))
        return false;
    for (DataQuery& query = dm.qryCom1; !query.eof(); query.next())
        drawn.insert(int(query.int64(0)), query.int64(1));
    dm.qryCom1.close();
    return true;
}

// SQLite's counterpart of skipDiskWait: while alive, this connection's
// commits do not wait for the disk. The write-ahead log is written in order,
// so the save that follows (and waits for the disk again) keeps the advance
// too; a crash before it loses only a value no document holds.
class SqliteCommitsWithoutDiskWait {
public:
    explicit SqliteCommitsWithoutDiskWait(TdmPublic& dm) : m_dm(dm) {
        if (dm.acnDB.backend() != Backend::SQLite || dm.acnDB.inTransaction() ||
            !dm.ExecSql(QStringLiteral("PRAGMA synchronous"), {}, 1) || dm.qryCom1.eof())
            return;
        m_level = dm.qryCom1.int64(0);
        dm.qryCom1.close();
        // NORMAL (1) keeps the file sound after a crash; only FULL and above wait.
        if (m_level > 1 && !dm.ExecSql(QStringLiteral("PRAGMA synchronous = NORMAL")))
            m_level = -1;
    }
    ~SqliteCommitsWithoutDiskWait() {
        if (m_level > 1)
            m_dm.ExecSql(QStringLiteral("PRAGMA synchronous = ") + QString::number(m_level));
    }

private:
    TdmPublic& m_dm;
    qint64 m_level = -1;
};

// Advances a row by `count` in one statement committed at once and answers
// the new value; -1 when refused or failed.
qint64 advance(TdmPublic& dm, int counter, int count) {
    // Inside a save the row would stay locked until the save ends.
    if (dm.acnDB.inTransaction()) {
        dm.acnDB.markFailed();
        return -1;
    }
    if (count < 1)
        return -1;
    if (dm.acnDB.backend() != Backend::PostgreSQL)
        return advanceRow(dm, counter, count);
    TransactionGuard draw(dm.acnDB);
    if (!draw.begun() || !skipDiskWait(dm))
        return -1;
    const qint64 value = advanceRow(dm, counter, count);
    return draw.commit() ? value : -1;
}

QList<qint64> valuesInAskedOrder(const QList<CounterDraw>& draws, const QHash<int, qint64>& drawn) {
    QList<qint64> values;
    for (const CounterDraw& draw : draws)
        values << drawn.value(draw.counter);
    return values;
}

} // namespace

bool CarriesOrigin(const QString& table) {
    for (const char* name : {"tabSales", "tabComeIn", "tabSaleBack", "tabComeInBack", "tabReceive",
                             "tabPay", "tabCheck"})
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString OwnOriginOnly(const QString& table, const QString& alias) {
    if (!CarriesOrigin(table))
        return {};
    return QStringLiteral(" AND ") + (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) +
           QStringLiteral("ExchOrigin = 0");
}

QString GetAuthorNum(TdmPublic& dm, int counter) {
    const qint64 value = advance(dm, counter, 1);
    return value < 0 ? QString() : QString::number(value);
}

QString GetWholeNo(TdmPublic& dm) {
    return GetAuthorNum(dm, WholeNoCounter);
}

qint64 ReserveAuthorNums(TdmPublic& dm, int counter, int count) {
    const qint64 last = advance(dm, counter, count);
    return last < 0 ? -1 : last - count + 1;
}

qint64 ReadCounter(TdmPublic& dm, int counter) {
    if (!dm.ExecSql(QStringLiteral("SELECT COALESCE(AuthorNum, 0) FROM TabAuthor WHERE ID = ?"),
                    {counter}, 1))
        return -1;
    const qint64 value = dm.qryCom1.eof() ? MissingRowValue : dm.qryCom1.int64(0);
    dm.qryCom1.close();
    return value;
}

bool AdvanceCounter(TdmPublic& dm, int counter) {
    return advance(dm, counter, 1) >= 0;
}

QList<qint64> AdvanceCounters(TdmPublic& dm, const QList<int>& counters) {
    QList<CounterDraw> draws;
    for (int counter : counters) {
        if (std::none_of(draws.cbegin(), draws.cend(),
                         [counter](const CounterDraw& d) { return d.counter == counter; }))
            draws << CounterDraw{counter, 1};
    }
    const QList<qint64> drawn = DrawCounters(dm, draws);
    if (drawn.isEmpty())
        return {};
    QList<qint64> values;
    for (int counter : counters) {
        for (qsizetype i = 0; i < draws.size(); ++i) {
            if (draws[i].counter == counter)
                values << drawn[i];
        }
    }
    return values;
}

QList<qint64> DrawCounters(TdmPublic& dm, const QList<CounterDraw>& draws) {
    if (dm.acnDB.inTransaction()) {
        dm.acnDB.markFailed();
        return {};
    }
    QList<CounterDraw> order = draws;
    std::sort(order.begin(), order.end(),
              [](const CounterDraw& a, const CounterDraw& b) { return a.counter < b.counter; });
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (order[i].count < 1 || (i > 0 && order[i].counter == order[i - 1].counter))
            return {};
    }
    QHash<int, qint64> drawn;
    if (dm.acnDB.backend() == Backend::PostgreSQL) {
        // Rows that exist are drawn at once; only missing ones (a new set)
        // take the transaction below, which creates them.
        if (!advanceRows(dm, order, drawn, true))
            return {};
        if (drawn.size() == order.size())
            return valuesInAskedOrder(draws, drawn);
        order.erase(
            std::remove_if(order.begin(), order.end(),
                           [&drawn](const CounterDraw& d) { return drawn.contains(d.counter); }),
            order.end());
    }
    const SqliteCommitsWithoutDiskWait noDiskWait(dm);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() || !skipDiskWait(dm))
        return {};
    // Every row in one statement; a row not there yet is then created.
    if (order.size() > 1 && !advanceRows(dm, order, drawn)) {
        guard.rollback();
        return {};
    }
    for (const CounterDraw& draw : order) {
        if (drawn.contains(draw.counter))
            continue;
        const qint64 value = advanceRow(dm, draw.counter, draw.count);
        if (value < 0) {
            guard.rollback();
            return {};
        }
        drawn.insert(draw.counter, value);
    }
    if (!guard.commit())
        return {};
    return valuesInAskedOrder(draws, drawn);
}

QString DrawWholeNoWithCounter(TdmPublic& dm, int counter) {
    const QList<qint64> drawn = AdvanceCounters(dm, {WholeNoCounter, counter});
    return drawn.size() == 2 ? QString::number(drawn[0]) : QString();
}

QString RunningNumberText(qint64 number) {
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString ComposeBillNo(const QString& prefix, const QDate& date, qint64 number, BillNoStyle style) {
    const QString dateText =
        date.toString(style.shortYear ? QStringLiteral("yyMMdd") : QStringLiteral("yyyyMMdd"));
    const QString joint = style.dashes ? QStringLiteral("-") : QString();
    QString head = prefix;
    // A prefix written with its dash ("XS-") is not given a second one.
    if (style.dashes && head.endsWith(joint))
        head.chop(1);
    return head + joint + dateText + joint + RunningNumberText(number);
}

QString ProposeBillNo(TdmPublic& dm, int counter, const QString& prefix, const QDate& date,
                      BillNoStyle style) {
    const qint64 current = ReadCounter(dm, counter);
    if (current < 0)
        return {};
    return ComposeBillNo(prefix, date, current + 1, style);
}

QString DrawBillNo(TdmPublic& dm, int counter, const QString& prefix, const QDate& date,
                   BillNoStyle style) {
    const qint64 number = advance(dm, counter, 1);
    return number < 0 ? QString() : ComposeBillNo(prefix, date, number, style);
}

SerialAndBillNo DrawSerialAndBillNo(TdmPublic& dm, int counter, const QString& prefix,
                                    const QDate& date, BillNoStyle style) {
    const QList<qint64> drawn = AdvanceCounters(dm, {WholeNoCounter, counter});
    if (drawn.size() != 2)
        return {};
    return {QString::number(drawn.at(0)), ComposeBillNo(prefix, date, drawn.at(1), style)};
}

bool BillNoFree(TdmPublic& dm, const QString& table, const QString& column, const QString& number,
                const QString& idColumn, const QVariant& ownId) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") +
                  column + QStringLiteral(" = ?");
    // The number indexes leave empty numbers out; saying so lets either
    // backend read the index instead of every bill of the table.
    if (!number.isEmpty())
        sql += QStringLiteral(" AND ") + column + QStringLiteral(" <> ''");
    // Numbers are unique per origin: a document imported from a branch may
    // carry a number of this set's own.
    if (CarriesOrigin(table))
        sql += QStringLiteral(" AND ExchOrigin = 0");
    QVariantList values{number};
    if (!idColumn.isEmpty() && ownId.isValid()) {
        sql += QStringLiteral(" AND ") + idColumn + QStringLiteral(" <> ?");
        values << ownId;
    }
    if (!dm.ExecSql3(sql, values, 1) || dm.qryCom3.eof())
        return false;
    const bool free = dm.qryCom3.int64(0) == 0;
    dm.qryCom3.close();
    return free;
}
