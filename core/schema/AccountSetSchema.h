#pragma once

#include "core/platform/ConnectionParams.h"

#include <QString>
#include <QStringList>

class DbConnection;

// The database of one account set: the schema script carried in the program
// (":/resources/schema.sql"), its seed, and the creation of a new database on
// either backend.
namespace AccountSetSchema {

// The script with its type words replaced for the backend. Text columns also
// get a length check, since neither SQLite's VARCHAR nor PostgreSQL's CITEXT
// refuses a longer value by itself.
QString script(Backend backend);

// Every statement that turns an empty database into an account set, in order:
// on PostgreSQL the dialect's prelude and the functions the views use first.
QStringList statements(Backend backend);

// A name as one identifier in double quotes, each quote inside doubled: for
// names read back from a catalogue or a file.
QString quotedIdentifier(const QString& name);

// True when the open database already holds tables of its own.
bool holdsTables(DbConnection& connection, QString* error = nullptr);

// Builds the schema and the seed in the open, empty database of the
// connection, in one transaction. Refuses a database that already holds
// tables, so an existing account set is never touched.
bool createIn(DbConnection& connection, QString* error = nullptr);

// Makes the database `params` names (a new SQLite file, or a new PostgreSQL
// database on its server) and builds the account set in it. Refuses
// when the file or database already exists; removes what it made when the
// building fails.
bool createDatabase(const ConnectionParams& params, QString* error = nullptr);

// Brings an account set made by an earlier version of the program (or
// restored from its backup) up to what this version expects: the running
// product totals of the stock ledger, the assembly bill's first-row mark, the
// monthly quantities of the summaries and every index of the schema script
// (see ScriptIndexes::ensure for one that old rows keep from being made).
// Safe to call on every open. The set's mark is made again first, empty
// (whatever the set held under its name: a restored backup's mark, a table of
// another shape, a view, an index, a sequence or type), and on SQLite only the
// program's triggers and views are kept (OwnCode); only once everything is
// made does the set carry this program's schema digest, so one left
// unfinished is checked at every opening.
bool upgrade(DbConnection& connection, QString* error = nullptr);

// Whether the set was last brought up to date (or made) by a program whose
// schema is this one's: read only from the program's table of the mark;
// false when that cannot be read.
bool upToDate(DbConnection& connection);

// The opening of a set: upgrade() unless the set is up to date and (SQLite)
// holds exactly the program's triggers and views. A set made or brought up to
// date by this program is not checked again at every opening; one whose
// upgrade left an index out is (ScriptIndexes::ensure).
bool bringUpToDate(DbConnection& connection, QString* error = nullptr);

// PostgreSQL identity columns keep their own counter, which rows inserted with
// explicit IDs (data import, new wage algorithms) do not move. This moves each
// counter past the largest ID in its table; SQLite needs nothing.
bool syncIdentities(DbConnection& connection, QString* error = nullptr);

} // namespace AccountSetSchema
