#pragma once

#include "core/accounts/BookCreate.h"

#include <QString>

class AccountSetFile;

// The fields of the account-set wizard a failed check puts the focus on.
enum class BookField { None, BookNo, Company, Admin, AdminPwd, Server, Database, User };

struct PageCheck {
    QString message; // empty when the page is in order
    BookField focus = BookField::None;
    bool ok() const { return message.isEmpty(); }
};

// The checks of the wizard's pages, stopping at the first failed condition.
namespace BookMsgRules {

PageCheck checkSetPage(const QString& bookNo, const QString& company, const AccountSetFile& file);
PageCheck checkAdminPage(const QString& admin, const QString& password, const QString& again);
// Also reaches the server and, by the "新建帐套文件" choice, refuses a database
// that exists already or one that cannot be opened.
PageCheck checkConnectionPage(const NewBookRequest& request);

// A database name proposed for a new set's code, valid on both backends.
QString proposedDatabaseName(const QString& bookNo);

} // namespace BookMsgRules
