/*
 * Streams rows into a PostgreSQL table with COPY FROM STDIN over the libpq session that
 * PostgresSessionOf finds under a DbConnection. A copy runs start, then put calls with
 * newline-ended text-format lines, then finish. m_copying is true between a successful start and
 * finish, and makes the destructor end an unfinished copy as failed. copyRowsOf and
 * copyWholeNumbers build lines themselves in pieces of about CopyPiece bytes and pass them through
 * send, which starts the copy on the first piece, so no COPY is issued without rows.
 */
#include "core/platform/PostgresCopyIn.h"

#include "core/platform/DbConnection.h"
#include "core/platform/PostgresSession.h"

#include <QSqlDriver>
#include <charconv>
#include <cmath>
#include <libpq-fe.h>
#include <sqlite3.h>

PostgresCopyIn::PostgresCopyIn(DbConnection& connection)
    : m_connection(PostgresSessionOf(connection)) {}

PostgresCopyIn::~PostgresCopyIn() {
    // A copy left open would hold the session: end it as failed, so the
    // transaction it belongs to rolls back.
    if (m_copying) {
        // A non-null error message makes the server fail the COPY instead of committing its rows.
        PQputCopyEnd(m_connection, "abandoned");
        // Results are read until null so the session can take its next command.
        while (PGresult* result = PQgetResult(m_connection))
            PQclear(result);
    }
}

// Used where libpq reports on the connection rather than on a result (put, copy end).
bool PostgresCopyIn::fail(QString* why) {
    *why = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    return false;
}

bool PostgresCopyIn::start(const QString& table, const QStringList& columns, QString* why) {
    if (!m_connection) {
        *why = QStringLiteral("no libpq connection");
        return false;
    }
    // Table and column names go into the statement as given, so they must already be valid SQL
    // identifiers.
    const QByteArray statement = QStringLiteral("COPY %1 (%2) FROM STDIN")
                                     .arg(table, columns.join(QStringLiteral(", ")))
                                     .toUtf8();
    PGresult* result = PQexec(m_connection, statement.constData());
    // Only PGRES_COPY_IN counts as started; an error or a statement that is not a COPY fails with
    // that result's message.
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    if (!started)
        *why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    m_copying = started;
    return started;
}

bool PostgresCopyIn::put(const QByteArray& lines, QString* why) {
    // PQputCopyData answers 1 when the data is queued; any other answer is treated as failure.
    if (PQputCopyData(m_connection, lines.constData(), int(lines.size())) == 1)
        return true;
    return fail(why);
}

bool PostgresCopyIn::finish(QString* why) {
    // Cleared first, so the destructor does not try to end the copy again even if ending fails.
    m_copying = false;
    if (PQputCopyEnd(m_connection, nullptr) != 1)
        return fail(why);
    bool ok = true;
    // Every result is consumed; any that is not COMMAND_OK fails the copy, and the last such
    // message is kept.
    while (PGresult* result = PQgetResult(m_connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            *why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            ok = false;
        }
        PQclear(result);
    }
    return ok;
}

namespace {

// Lines are sent in pieces of about a megabyte: large enough that each call
// carries many rows, small enough to stay in the cache.
constexpr qsizetype CopyPiece = 1 << 20;

// One SQLite value as a field of COPY's text format. Read through the
// column's value, not the column functions: each of those takes the
// connection's lock, and a wide table asks several of them per value.
void appendCopyField(QByteArray& out, sqlite3_value* value) {
    // Numbers are written here: SQLite's own text of a double goes through
    // its printf and costs more than the rest of the line together. The
    // shortest text that reads back as the same double is the same decimal.
    char number[400];
    // Fixed notation of a finite double needs at most about 327 characters (the smallest subnormal
    // is "0." followed by 323 zeros and a 5), so 400 suffices; ec is still checked.
    std::to_chars_result written{};
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        // \N is COPY's text-format marker for NULL.
        out.append("\\N", 2);
        return;
    case SQLITE_INTEGER:
        written = std::to_chars(number, number + sizeof number, sqlite3_value_int64(value));
        out.append(number, written.ptr - number);
        return;
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(value);
        if (std::isfinite(real)) {
            // Fixed with no precision gives the shortest round-trip digits: 2.0 writes "2", 1e20
            // writes "100000000000000000000".
            written = std::to_chars(number, number + sizeof number, real, std::chars_format::fixed);
            if (written.ec == std::errc()) {
                out.append(number, written.ptr - number);
                return;
            }
        }
        // Infinities, NaN and a failed conversion fall through to SQLite's own text of the value.
        break;
    }
    default:
        break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // Read after sqlite3_value_text so the byte count is that of the converted text.
    const int size = sqlite3_value_bytes(value);
    const char* end = text + size;
    const char* from = text;
    // Only backslash, tab, newline and CR mean something in COPY text, and runs between them are
    // appended whole: a, TAB, b becomes a, \t, b.
    for (const char* at = text; at < end; ++at) {
        const char c = *at;
        const char* escape = c == '\\'   ? "\\\\"
                             : c == '\t' ? "\\t"
                             : c == '\n' ? "\\n"
                             : c == '\r' ? "\\r"
                                         : nullptr;
        if (!escape)
            continue;
        out.append(from, at - from);
        out.append(escape, 2);
        from = at + 1;
    }
    out.append(from, end - from);
}

} // namespace

// Reads the source through SQLite's C API on the Qt driver's native handle.
bool PostgresCopyIn::copyRowsOf(DbConnection& source, const QString& select, const QString& table,
                                const QStringList& columns, QString* why,
                                const CopyRowRules& rules) {
    const QVariant handle = source.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        *why = QStringLiteral("the source is not an SQLite connection");
        return false;
    }
    // The variant stores the sqlite3 pointer itself; data() points at it.
    sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = select.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        // statement may be null here; sqlite3_finalize ignores a null statement.
        sqlite3_finalize(statement);
        return false;
    }
    const int count = sqlite3_column_count(statement);
    QList<QByteArray> emptyAs = rules.emptyAs;
    // Resized to the column count so emptyAs[i] is valid for every column; columns with no rule
    // get a null array, which means none.
    emptyAs.resize(count);
    QByteArray lines;
    lines.reserve(CopyPiece + 4096);
    bool ok = true;
    int step = SQLITE_DONE;
    qint64 number = rules.numberFrom;
    // ok is tested first so a failed send stops stepping; step is then still SQLITE_ROW, which the
    // check below ignores because ok is false.
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                lines.append('\t');
            // With numberFrom 1 the first column reads 1, 2, 3… for successive rows, replacing the
            // statement's value.
            if (i == 0 && number > 0) {
                char digits[24];
                const auto written = std::to_chars(digits, digits + sizeof digits, number++);
                lines.append(digits, written.ptr - digits);
                continue;
            }
            sqlite3_value* value = sqlite3_column_value(statement, i);
            if (!emptyAs[i].isNull()) {
                const int type = sqlite3_value_type(value);
                // Only NULL and zero-length text take the rule; an empty blob is written as it
                // stands.
                if (type == SQLITE_NULL ||
                    (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0)) {
                    lines.append(emptyAs[i]);
                    continue;
                }
            }
            appendCopyField(lines, value);
        }
        lines.append('\n');
        // Checked only after a full line, so every piece ends on a newline.
        if (lines.size() >= CopyPiece) {
            ok = send(table, columns, lines, why);
            lines.clear();
        }
    }
    // Any code other than SQLITE_DONE after the loop, with ok still true, is a step error.
    if (ok && step != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        ok = false;
    }
    sqlite3_finalize(statement);
    if (ok && !lines.isEmpty())
        ok = send(table, columns, lines, why);
    // Without a row m_copying is false, nothing was started and the result is true.
    if (ok && m_copying)
        ok = finish(why);
    return ok;
}

bool PostgresCopyIn::copyWholeNumbers(const QString& table, const QStringList& columns,
                                      const QList<qint64>& values, QString* why) {
    const qsizetype width = columns.size();
    QByteArray lines;
    lines.reserve(CopyPiece + 4096);
    char number[24];
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto written = std::to_chars(number, number + sizeof number, values[i]);
        lines.append(number, written.ptr - number);
        // Row-major: with two columns, 1, 2, 3, 4 becomes "1\t2\n3\t4\n".
        lines.append((i + 1) % width == 0 ? '\n' : '\t');
        // A piece is sent only at the end of a row, so no row is split across puts.
        if (lines.size() >= CopyPiece && (i + 1) % width == 0) {
            if (!send(table, columns, lines, why))
                return false;
            lines.clear();
        }
    }
    if (!lines.isEmpty() && !send(table, columns, lines, why))
        return false;
    // finish runs only if some piece started a copy; an empty list returns true.
    return !m_copying || finish(why);
}

bool PostgresCopyIn::send(const QString& table, const QStringList& columns, const QByteArray& lines,
                          QString* why) {
    // The short-circuit starts the copy only on the first piece, and a failed start skips the put.
    return (m_copying || start(table, columns, why)) && put(lines, why);
}
