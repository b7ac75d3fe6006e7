#include "core/platform/PostgresCopyIn.h"

#include "core/platform/DbConnection.h"

#include <QSqlDriver>
#include <libpq-fe.h>

PostgresCopyIn::PostgresCopyIn(DbConnection& connection) {
    if (connection.backend() != Backend::PostgreSQL)
        return;
    const QVariant handle = connection.database().driver()->handle();
    // Qt names the type by libpq's struct.
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        m_connection = *static_cast<PGconn* const*>(handle.data());
}

PostgresCopyIn::~PostgresCopyIn() {
    // A copy left open would hold the session: end it as failed, so the
    // transaction it belongs to rolls back.
    if (m_copying) {
        PQputCopyEnd(m_connection, "abandoned");
        while (PGresult* result = PQgetResult(m_connection))
            PQclear(result);
    }
}

bool PostgresCopyIn::fail(QString* why) {
    *why = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    return false;
}

bool PostgresCopyIn::start(const QString& table, const QStringList& columns, QString* why) {
    if (!m_connection) {
        *why = QStringLiteral("no libpq connection");
        return false;
    }
    const QByteArray statement = QStringLiteral("COPY %1 (%2) FROM STDIN")
                                     .arg(table, columns.join(QStringLiteral(", ")))
                                     .toUtf8();
    PGresult* result = PQexec(m_connection, statement.constData());
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    if (!started)
        *why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    m_copying = started;
    return started;
}

bool PostgresCopyIn::put(const QByteArray& lines, QString* why) {
    if (PQputCopyData(m_connection, lines.constData(), int(lines.size())) == 1)
        return true;
    return fail(why);
}

bool PostgresCopyIn::finish(QString* why) {
    m_copying = false;
    if (PQputCopyEnd(m_connection, nullptr) != 1)
        return fail(why);
    bool ok = true;
    while (PGresult* result = PQgetResult(m_connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            *why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            ok = false;
        }
        PQclear(result);
    }
    return ok;
}

QString PostgresCopyIn::field(const QString& value, bool text) {
    const QString shown =
        text ? QStringLiteral("replace(replace(replace(replace(%1, '\\', '\\\\'), char(9), "
                              "'\\t'), char(10), '\\n'), char(13), '\\r')")
                   .arg(value)
             : QStringLiteral("CAST(%1 AS TEXT)").arg(value);
    return QStringLiteral("COALESCE(") + shown + QStringLiteral(", '\\N')");
}
