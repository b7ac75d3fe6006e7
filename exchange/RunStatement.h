#pragma once

#include "core/platform/DataQuery.h"

#include <QString>
#include <QVariantList>

class DbConnection;

// Runs a statement that returns no rows on `connection`; false with the
// database's reason in `why`.
inline bool RunStatement(DbConnection& connection, const QString& statement,
                         const QVariantList& values, QString* why) {
    DataQuery query(connection);
    if (query.run(statement, values, 0))
        return true;
    *why = query.lastErrorText();
    return false;
}
