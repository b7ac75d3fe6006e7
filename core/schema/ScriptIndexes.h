#pragma once

#include "core/platform/ConnectionParams.h"

#include <QList>
#include <QString>

class DbConnection;

// The indexes the schema script makes in a new account set, and their
// upgrade into a set made by an earlier version, which lacks those added since.
namespace ScriptIndexes {

struct Index {
    QString name;
    QString table;
    QString columns;   // as the script writes them: "DuctID, PlaceID, RecDate"
    QString predicate; // the WHERE of a partial index; empty for a full one
    bool unique = false;
    QString statement; // CREATE ... INDEX IF NOT EXISTS, in the backend's dialect
};

// Every CREATE INDEX of the script, in its order.
QList<Index> fromScript(Backend backend);

// Makes every index of the script that the open database lacks. An index
// that cannot be made is left out and the set still opens: the usual case is
// a unique document number that old rows repeat, and those are the users'
// documents, which no upgrade renumbers. Each such index is written to the
// error log (Bak.Txt) with the values that repeat, and every later opening
// tries again, so the index appears once the numbers are mended. `notMade`
// receives their names. False only when the catalogue cannot be read.
bool ensure(DbConnection& connection, QString* error = nullptr, QStringList* notMade = nullptr);

} // namespace ScriptIndexes
