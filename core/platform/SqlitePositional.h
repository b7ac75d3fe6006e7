#pragma once

#include <QString>
#include <QVariantList>

class DbConnection;
struct sqlite3;
struct sqlite3_stmt;

// Statements run on an SQLite connection with their values bound by
// position straight to SQLite. The Qt driver turns every "?" into a named
// parameter, and SQLite places each name by comparing it with the names
// before it: a statement of 30,000 values took seconds to prepare that way,
// a fraction of a second with plain "?" markers. For statements with
// thousands of values; a few values are as quick through the runners.
namespace SqlitePositional {

// The connection's SQLite handle; null when it is no open SQLite connection.
sqlite3* handleOf(DbConnection& connection);

// Binds one value at `position` (from 1) as a runner binds it: the same
// storage class and text (an empty variant, a typed null and a null string
// or date-time bind NULL; an empty string binds '').
bool bind(sqlite3_stmt* statement, int position, const QVariant& value);

// Runs `statement` (no result rows) with `values` bound to its "?" markers
// in order. A refused statement, or values that do not match its markers,
// counts as a refused statement of the connection (inside a transaction it
// dooms it); false with the reason in `error`.
bool execute(DbConnection& connection, const QString& statement, const QVariantList& values,
             QString* error = nullptr);

} // namespace SqlitePositional
