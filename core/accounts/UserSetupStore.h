#pragma once

#include <QList>
#include <QString>

// One account as the user-management window holds it, in the table's column
// order. Pwd is the stored form and is never shown.
struct mUserRec {
    QString ID;
    QString Acct;
    QString Pwd;
    QString Qx;
    QString Remark;
    QString ComType;
};

// The reads and writes of user management on tabPower, through the data
// module's runners; every one reports failure to its caller.
namespace UserSetupStore {

bool loadAll(QList<mUserRec>* records);
// Whether an account of that name exists (the database compares without regard to case).
bool accountExists(const QString& account, bool* exists);
// A new account holds no right; its password is stored hashed.
bool insertAccount(const QString& account, const QString& password, const QString& remark);
// An empty password keeps the stored one.
bool updateAccount(const QString& id, const QString& account, const QString& remark,
                   const QString& password);
bool deleteAccount(const QString& id);
bool saveRights(const QString& id, const QString& rights);
// The built-in administrator cannot be deleted: "admin" in any letter case, or
// the seeded row (ComType 1) under the name the account-set wizard gave it;
// without it nobody might be left to manage the accounts.
bool isAdministrator(const mUserRec& record);
// Adds an account, without password or rights, for every staff name of tabMan
// that is no account yet; the number added goes to *added.
bool importStaff(const QList<mUserRec>& loaded, int* added = nullptr);

} // namespace UserSetupStore
