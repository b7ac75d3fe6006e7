#pragma once

#include "core/accounts/ConfigIni.h"

#include <QString>

// What the account-set wizard collected.
struct NewBookRequest {
    RecBook book;  // code, company, start date, backend, server, database, login, password
    QString admin; // the administrator's account and password
    QString adminPassword;
    bool createDatabase = true; // false: attach an existing database
};

struct BookOutcome {
    bool ok = false;
    QString message; // what the user is told when it failed: which step and why
};

// The work behind the wizard: probing the server, creating a new account
// set's database step by step, and recording the set in Config.ini.
namespace BookCreate {

// A database name the backend accepts as it stands and Config.ini can hold:
// PostgreSQL letters, digits and "_" (not first a digit, at most 63); SQLite a
// plain file name without folders, blanks or ",".
bool isValidDatabaseName(Backend backend, const QString& name);

// PostgreSQL: the server answers on its maintenance database with the login.
// SQLite: the data folder's Data/ can be made.
bool canReachServer(const RecBook& book, QString* error = nullptr);
// Whether the set's database already exists; false with an error when that
// cannot be told.
bool databaseExists(const RecBook& book, bool* exists, QString* error = nullptr);
// The set's database opens as it is.
bool canOpenDatabase(const RecBook& book, QString* error = nullptr);

// Creates the database (when asked), builds schema and seed, sets the
// administrator's account and hashed password, and appends the set's line to
// the file. A step that fails removes what the earlier ones made and names
// itself in the message.
BookOutcome create(const NewBookRequest& request, AccountSetFile& file);

// Removes an account set's database (the rollback of a failed creation).
bool dropDatabase(const RecBook& book, QString* error = nullptr);

} // namespace BookCreate
