/*
 * Finds the libpq session under a DbConnection by asking its Qt driver for the native handle, and
 * only for the PostgreSQL backend.
 */
#include "core/platform/PostgresSession.h"

#include "core/platform/DbConnection.h"

#include <QSqlDriver>
#include <libpq-fe.h>

pg_conn* PostgresSessionOf(DbConnection& connection) {
    if (connection.backend() != Backend::PostgreSQL)
        return nullptr;
    const QVariant handle = connection.database().driver()->handle();
    // Qt names the type by libpq's struct.
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0))
        return *static_cast<PGconn* const*>(handle.data());
    return nullptr;
}
