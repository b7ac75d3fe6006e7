/*
 * Runs the user-management SQL on tabPower through dmPublic, reading query results from
 * dmPublic->qryCom1. Passwords are written only in the form PwdHash::stored returns, and an empty
 * result stops the write. Record IDs are held as text and converted with toInt for the bound
 * parameters. Every function returns false when its statement fails.
 */
#include "core/accounts/UserSetupStore.h"

#include "core/accounts/PwdHash.h"
#include "core/platform/PublicDBUnit.h"

#include <QSet>

namespace UserSetupStore {

bool loadAll(QList<mUserRec>* records) {
    // Cleared before the query, so a failure leaves an empty list.
    records->clear();
    if (!dmPublic->ExecSql(
            QStringLiteral("SELECT ID, Acct, Pwd, Qx, Remark, ComType FROM tabPower ORDER BY ID"),
            {}, 1))
        return false;
    DataQuery& query = dmPublic->qryCom1;
    for (; !query.eof(); query.next())
        records->append({query.text(0), query.text(1), query.text(2), query.text(3), query.text(4),
                         query.text(5)});
    return true;
}

bool accountExists(const QString& account, bool* exists) {
    if (!dmPublic->ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabPower WHERE Acct = ?"),
                           {account}, 1))
        return false;
    *exists = dmPublic->qryCom1.integer(0) > 0;
    return true;
}

bool insertAccount(const QString& account, const QString& password, const QString& remark) {
    const QString stored = PwdHash::stored(password);
    // An empty hash means hashing failed, so nothing is inserted.
    if (stored.isEmpty())
        return false;
    return dmPublic->ExecSql(
        QStringLiteral("INSERT INTO tabPower (Acct, Pwd, Remark) VALUES (?, ?, ?)"),
        {account, stored, remark});
}

bool updateAccount(const QString& id, const QString& account, const QString& remark,
                   const QString& password) {
    // With no new password the statement leaves Pwd out.
    if (password.isEmpty())
        return dmPublic->ExecSql(
            QStringLiteral("UPDATE tabPower SET Acct = ?, Remark = ? WHERE ID = ?"),
            {account, remark, id.toInt()});
    const QString stored = PwdHash::stored(password);
    if (stored.isEmpty())
        return false;
    return dmPublic->ExecSql(
        QStringLiteral("UPDATE tabPower SET Acct = ?, Remark = ?, Pwd = ? WHERE ID = ?"),
        {account, remark, stored, id.toInt()});
}

bool deleteAccount(const QString& id) {
    return dmPublic->ExecSql(QStringLiteral("DELETE FROM tabPower WHERE ID = ?"), {id.toInt()});
}

bool saveRights(const QString& id, const QString& rights) {
    return dmPublic->ExecSql(QStringLiteral("UPDATE tabPower SET Qx = ? WHERE ID = ?"),
                             {rights, id.toInt()});
}

bool isAdministrator(const mUserRec& record) {
    // ComType is trimmed before the test, so " 1 " also marks the seeded administrator.
    return record.Acct.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0 ||
           record.ComType.trimmed() == QLatin1String("1");
}

bool importStaff(const QList<mUserRec>& loaded, int* added) {
    // Accounts are told apart without regard to case, as the login finds them;
    // a staff name that matches one, or that this import already added, would
    // make a second account the login could never reach.
    QSet<QString> taken;
    // Names are kept case-folded so the test matches the login's case-blind lookup.
    for (const mUserRec& record : loaded)
        taken.insert(record.Acct.toCaseFolded());
    int count = 0;
    if (!dmPublic->ExecSql(
            QStringLiteral("SELECT DISTINCT ManName, Remark FROM tabMan ORDER BY ManName"), {}, 1))
        return false;
    DataQuery& staff = dmPublic->qryCom1;
    for (; !staff.eof(); staff.next()) {
        const QString name = staff.text(0);
        if (name.isEmpty() || taken.contains(name.toCaseFolded()))
            continue;
        // The insert goes through ExecSql2, not ExecSql, while this loop is still stepping through
        // qryCom1.
        if (!dmPublic->ExecSql2(QStringLiteral("INSERT INTO tabPower (Acct, Remark) VALUES (?, ?)"),
                                {name, staff.value(1)}))
            return false;
        // Recording each added name skips later case variants: after "Li" is added, a following
        // "LI" is passed over.
        taken.insert(name.toCaseFolded());
        ++count;
    }
    if (added)
        *added = count;
    return true;
}

} // namespace UserSetupStore
