#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

// A table of totals that triggers keep in step with the tables it sums
// (the running product totals, the monthly quantities): how to tell that it
// is in place, and how to put it in place on an account set made before it.
namespace KeptTotals {

struct KeptTable {
    QString table;        // the totals' table
    QStringList triggers; // named "TR_<table written>_<what>"
    QString summedTables; // locked while the totals are filled (comma-separated)
    QStringList create;   // the table and its triggers
    QString fill;         // fills the empty table from the summed tables
};

// Whether the table and all its triggers exist (false when the catalogue
// cannot be read).
bool present(DbConnection& connection, const KeptTable& kept);

// When a trigger or the table is missing: (re)creates them and fills the
// table afresh, in one transaction, writers of the summed tables waiting.
// Does nothing when they are in place.
bool ensure(DbConnection& connection, const KeptTable& kept, QString* error = nullptr);

// A load writing many rows at once may set the triggers aside inside its
// transaction and bring the totals up to date itself, by set, from what it
// wrote: row triggers would cost a statement per row. The triggers are back
// when the transaction ends either way (SQLite drops and makes them again;
// PostgreSQL disables them, holding the summed tables against other writers
// until the end). `mayStepAside` says whether this connection may do it (it
// must own the tables on PostgreSQL); the other two fail with `error`.
bool mayStepAside(DbConnection& connection, const KeptTable& kept);
bool stepAside(DbConnection& connection, const KeptTable& kept, QString* error);
bool stepBack(DbConnection& connection, const KeptTable& kept, QString* error);

} // namespace KeptTotals
