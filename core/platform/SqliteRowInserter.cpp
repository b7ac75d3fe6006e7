/*
 * Builds one INSERT with a "?" per column, prepares it once in the constructor and reuses it for
 * every row. insert binds a whole row through SqlitePositional::bind and steps. The bindX methods
 * set single positions that insertBound then writes. After each step the statement is reset for
 * the next row, and the destructor finalizes it. Each refusal marks the connection failed and
 * leaves the reason for lastErrorText.
 */
#include "core/platform/SqliteRowInserter.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlitePositional.h"

#include <sqlite3.h>

SqliteRowInserter::SqliteRowInserter(DbConnection& connection, const QString& table,
                                     const QStringList& columns)
    : m_connection(connection), m_columns(int(columns.size())) {
    // An empty column list is refused up front, like a connection that is not an open SQLite one.
    if (connection.backend() != Backend::SQLite || !connection.acceptsWork() || columns.isEmpty()) {
        m_error = QStringLiteral("connection not open");
        return;
    }
    m_db = SqlitePositional::handleOf(connection);
    if (!m_db) {
        m_error = QStringLiteral("no SQLite handle");
        return;
    }
    // For table T with columns A, B this builds "INSERT INTO T (A, B) VALUES (?, ?)"; names are
    // joined as given, without quoting.
    const QByteArray statement =
        (QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
         columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
         QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
         QStringLiteral(")"))
            .toUtf8();
    ++connection.countTraffic().prepared;
    if (!m_db || sqlite3_prepare_v2(m_db, statement.constData(), int(statement.size()),
                                    &m_statement, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no handle");
        // A null m_statement is what isReady reports, and it makes every later insert and bind
        // return false.
        m_statement = nullptr;
        connection.markFailed();
    }
}

SqliteRowInserter::~SqliteRowInserter() {
    if (m_statement) {
        sqlite3_finalize(m_statement);
        // The release is counted only when a statement was prepared, so it pairs with the prepare
        // count.
        ++m_connection.countTraffic().released;
    }
}

bool SqliteRowInserter::fail() {
    // SQLite's message is read before the reset, and the statement is then rewound so the next row
    // can still run.
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    // A reset keeps the bindings, so values of the failed row stay bound until rebound.
    sqlite3_reset(m_statement);
    m_connection.markFailed();
    return false;
}

bool SqliteRowInserter::bind(int position, const QVariant& value) {
    return SqlitePositional::bind(m_statement, position, value);
}

bool SqliteRowInserter::insert(const QVariantList& row) {
    if (!m_statement)
        return false;
    // Once the connection no longer accepts work, the row is refused without marking the
    // connection failed again.
    if (!m_connection.acceptsWork()) {
        m_error = QStringLiteral("the transaction has already failed");
        return false;
    }
    // A wrong-sized row is refused before anything is bound: 2 values for 3 columns gives "2
    // values for 3 columns".
    if (row.size() != m_columns) {
        m_error = QStringLiteral("%1 values for %2 columns").arg(row.size()).arg(m_columns);
        m_connection.markFailed();
        return false;
    }
    for (int i = 0; i < m_columns; ++i)
        if (!bind(i + 1, row[i]))
            return fail();
    ++m_connection.countTraffic().executed;
    if (sqlite3_step(m_statement) != SQLITE_DONE)
        return fail();
    // The reset rewinds the statement for the next row; the bindings stay in place.
    sqlite3_reset(m_statement);
    return true;
}

bool SqliteRowInserter::bindNull(int position) {
    // Each single binder returns false without a statement; on a refused binding, fail() records
    // the reason and marks the connection.
    return m_statement && (sqlite3_bind_null(m_statement, position) == SQLITE_OK || fail());
}

bool SqliteRowInserter::bindWhole(int position, qint64 value) {
    return m_statement && (sqlite3_bind_int64(m_statement, position, value) == SQLITE_OK || fail());
}

bool SqliteRowInserter::bindReal(int position, double value) {
    return m_statement &&
           (sqlite3_bind_double(m_statement, position, value) == SQLITE_OK || fail());
}

// size counts UTF-8 bytes, and a negative size reads up to the first NUL. SQLITE_TRANSIENT copies
// the text, so the caller's buffer may change before insertBound.
bool SqliteRowInserter::bindUtf8(int position, const char* text, int size) {
    return m_statement &&
           (sqlite3_bind_text(m_statement, position, text, size, SQLITE_TRANSIENT) == SQLITE_OK ||
            fail());
}

// Writes whatever is bound at each position, including bindings left from earlier rows; no count
// check is made here.
bool SqliteRowInserter::insertBound() {
    if (!m_statement)
        return false;
    if (!m_connection.acceptsWork()) {
        m_error = QStringLiteral("the transaction has already failed");
        return false;
    }
    ++m_connection.countTraffic().executed;
    if (sqlite3_step(m_statement) != SQLITE_DONE)
        return fail();
    sqlite3_reset(m_statement);
    return true;
}
