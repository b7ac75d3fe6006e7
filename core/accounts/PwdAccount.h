#pragma once

#include <QString>

// The account checks and password writes shared by the login, signature,
// change-password and user-management dialogs. All run on the data module's
// main connection, the account always a bound value.

struct AccountCheck {
    bool ok = false;
    QString account; // as stored (the typed name may differ in case)
    QString rights;  // tabPower.Qx
};

// Finds the account (the database compares names without regard to case) and
// compares the typed password with the stored one. A query that fails is a
// failed check. A clear password of an older version that matches is replaced
// by its hashed form.
AccountCheck CheckAccount(const QString& account, const QString& password);

// Stores the hashed form of the password for the account; false when hashing
// or the update failed or no such account exists.
bool SetAccountPassword(const QString& account, const QString& password);

// The stored password of an account; nothing when it cannot be read.
bool ReadStoredPassword(const QString& account, QString* stored);
