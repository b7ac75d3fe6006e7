/*
 * Runs one statement at a time on a PostgreSQL connection's libpq session and exposes its result
 * in binary form. send queues the statement with text-bound parameters and asks for binary
 * results, setting m_waiting. receive reads every result of that statement, keeps the first row
 * set in m_result, treats anything else as failure and marks the DbConnection failed. The
 * accessors read m_result until the next receive replaces it, and the destructor drains unread
 * results so the connection's session stays usable.
 */
#include "core/platform/PostgresRowReader.h"

#include "core/platform/DbConnection.h"
#include "core/platform/PostgresSession.h"

#include <QSqlDriver>
#include <QtEndian>
#include <libpq-fe.h>
#include <vector>

PostgresRowReader::PostgresRowReader(DbConnection& connection) : m_connection(connection) {
    // A connection that does not accept work gets no session, so send answers "no libpq
    // connection".
    if (connection.acceptsWork())
        m_session = PostgresSessionOf(connection);
}

PostgresRowReader::~PostgresRowReader() {
    // The session is the connection's: nothing may be left unread on it.
    drain();
    if (m_result)
        PQclear(m_result);
}

void PostgresRowReader::drain() {
    // Only a statement sent but not yet received leaves results on the session.
    if (!m_waiting)
        return;
    m_waiting = false;
    while (PGresult* result = PQgetResult(m_session))
        PQclear(result);
}

bool PostgresRowReader::fail(QString* why) {
    *why = QString::fromUtf8(PQerrorMessage(m_session)).trimmed();
    // Besides reporting, marks the whole connection failed.
    m_connection.markFailed();
    return false;
}

bool PostgresRowReader::send(const QByteArray& statement, const QList<QByteArray>& values,
                             QString* why) {
    if (!m_session) {
        *why = QStringLiteral("no libpq connection");
        return false;
    }
    if (m_waiting) {
        *why = QStringLiteral("a statement still waits for its rows");
        return false;
    }
    // Pointers into the caller's values; a null entry binds SQL NULL. Null types, lengths and
    // formats leave the types to the server and send every value as text, and the final 1 asks for
    // binary results.
    std::vector<const char*> bound;
    bound.reserve(size_t(values.size()));
    for (const QByteArray& value : values)
        bound.push_back(value.isNull() ? nullptr : value.constData());
    // Counted before sending, so a send that fails is counted too.
    ++m_connection.countTraffic().executed;
    if (!PQsendQueryParams(m_session, statement.constData(), int(values.size()), nullptr,
                           bound.data(), nullptr, nullptr, 1))
        return fail(why);
    m_waiting = true;
    return true;
}

bool PostgresRowReader::receive(QString* why) {
    if (!m_waiting) {
        *why = QStringLiteral("no statement sent");
        return false;
    }
    // Cleared first so one send is received at most once, even when receiving fails.
    m_waiting = false;
    // Releases the earlier rows: pointers from data() into them are no longer valid.
    if (m_result) {
        PQclear(m_result);
        m_result = nullptr;
    }
    bool ok = true;
    while (PGresult* result = PQgetResult(m_session)) {
        // Only the first row set is kept; any later result fails the receive, and all are read
        // until null.
        if (PQresultStatus(result) == PGRES_TUPLES_OK && ok && !m_result) {
            m_result = result;
            continue;
        }
        if (ok) {
            *why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            ok = false;
        }
        PQclear(result);
    }
    if (!ok || !m_result) {
        if (ok)
            *why = QStringLiteral("the statement returned no rows");
        m_connection.markFailed();
        return false;
    }
    return true;
}

int PostgresRowReader::rows() const {
    return m_result ? PQntuples(m_result) : 0;
}

int PostgresRowReader::columns() const {
    return m_result ? PQnfields(m_result) : 0;
}

unsigned PostgresRowReader::type(int column) const {
    return m_result ? PQftype(m_result, column) : 0;
}

// isNull, data and size do not check m_result: call them only after a successful receive, with row
// and column in range.
bool PostgresRowReader::isNull(int row, int column) const {
    return PQgetisnull(m_result, row, column) != 0;
}

const char* PostgresRowReader::data(int row, int column) const {
    return PQgetvalue(m_result, row, column);
}

int PostgresRowReader::size(int row, int column) const {
    return PQgetlength(m_result, row, column);
}

// int2, int4 and int8 arrive as 2, 4 or 8 big-endian bytes: 00 00 01 00 with size 4 reads 256; any
// other size reads 0.
qint64 PostgresRowReader::wholeNumber(const char* data, int size) {
    switch (size) {
    case 2:
        return qFromBigEndian<qint16>(data);
    case 4:
        return qFromBigEndian<qint32>(data);
    case 8:
        return qFromBigEndian<qint64>(data);
    default:
        return 0;
    }
}
