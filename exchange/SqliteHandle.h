#pragma once

#include "core/platform/DbConnection.h"

#include <QSqlDriver>
#include <sqlite3.h>

// The SQLite handle under a connection (an exchange file's), for the
// functions of ours that the file's statements call; null when the
// connection is not SQLite's.
inline sqlite3* sqliteHandleOf(DbConnection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}
