/*
 * Reads and writes tabPower passwords through dmPublic, with every value bound as a parameter.
 */
#include "core/accounts/PwdAccount.h"

#include "core/accounts/PwdHash.h"
#include "core/platform/PublicDBUnit.h"

AccountCheck CheckAccount(const QString& account, const QString& password) {
    AccountCheck result;
    if (!dmPublic ||
        !dmPublic->ExecSql(
            QStringLiteral("SELECT ID, Acct, Pwd, Qx FROM tabPower WHERE Acct = ? ORDER BY ID"),
            {account}, 1))
        return result;
    const DataQuery& row = dmPublic->qryCom1;
    if (row.eof())
        return result;
    const int id = row.integer(0);
    const QString stored = row.text(2);
    if (!PwdHash::matches(password, stored))
        return result;
    result.ok = true;
    result.account = row.text(1);
    result.rights = row.text(3);
    // The upgrade runs only after a successful match against a non-empty clear value. If hashing
    // or the update fails, the login still succeeds and the clear value stays.
    if (!stored.isEmpty() && !PwdHash::isHashed(stored)) {
        const QString hashed = PwdHash::stored(password);
        if (!hashed.isEmpty())
            dmPublic->ExecSql(QStringLiteral("UPDATE tabPower SET Pwd = ? WHERE ID = ?"),
                              {hashed, id});
    }
    return result;
}

bool SetAccountPassword(const QString& account, const QString& password) {
    const QString hashed = PwdHash::stored(password);
    if (hashed.isEmpty() || !dmPublic)
        return false;
    // Every row with this account name is updated.
    if (!dmPublic->ExecSql(QStringLiteral("UPDATE tabPower SET Pwd = ? WHERE Acct = ?"),
                           {hashed, account}))
        return false;
    // No row changed means no such account.
    return dmPublic->qryCom1.rowsAffected() > 0;
}

bool ReadStoredPassword(const QString& account, QString* stored) {
    // A failed query and a missing account both return false and leave stored as it was.
    if (!dmPublic ||
        !dmPublic->ExecSql(QStringLiteral("SELECT Pwd FROM tabPower WHERE Acct = ? ORDER BY ID"),
                           {account}, 1) ||
        dmPublic->qryCom1.eof())
        return false;
    *stored = dmPublic->qryCom1.text(0);
    return true;
}
