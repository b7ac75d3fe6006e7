/*
 * Validates the account-set wizard's pages one condition at a time. Each check returns the first
 * failure's message and the field to focus, or an empty PageCheck when everything passes. The
 * connection page goes furthest: after the field checks it asks BookCreate whether the server
 * answers. Then, by the request's createDatabase flag, it checks either that the database is still
 * free or that it can be opened. Each failed connection is written to the error log by
 * logConnectFailure, while the user sees only a short message.
 */
#include "core/accounts/BookMsgRules.h"

#include "core/accounts/ConfigIni.h"
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"

namespace {

// The wizard says only that the server (or the database to attach) was not
// reached; the error log says which and the server's own reason, never the
// password.
void logConnectFailure(const RecBook& book, QString why, bool database) {
    const ConnectionParams server = book.serverConnection();
    // Names the place tried: host:port (user) for PostgreSQL, or the data folder for SQLite. The
    // database name is added only when it was the database that failed.
    QString where = server.backend == Backend::PostgreSQL
                        ? server.host + QLatin1Char(':') + QString::number(server.port) +
                              QStringLiteral(" (") + server.user + QLatin1Char(')')
                        : ConfigIni::sqliteFolder();
    if (database)
        where += QLatin1Char(' ') + book.SvrDB;
    // The server's reason may echo the password, so it is masked; an empty password is left alone.
    if (!server.password.isEmpty())
        why.replace(server.password, QStringLiteral("****"));
    AppendLine(TdmPublic::errorLogPath(),
               (database ? QStringLiteral("F: 连接数据库 ") : QStringLiteral("F: 连接服务器 ")) +
                   backendName(server.backend) + QLatin1Char(' ') + where + QStringLiteral(": ") +
                   why);
}

} // namespace

namespace BookMsgRules {

PageCheck checkSetPage(const QString& bookNo, const QString& company, const AccountSetFile& file) {
    if (bookNo.trimmed().isEmpty())
        return {QStringLiteral("请输入帐套代号!"), BookField::BookNo};
    if (company.trimmed().isEmpty())
        return {QStringLiteral("请输入企业名称!"), BookField::Company};
    // The trimmed code is compared exactly, case included, with the codes loaded from Config.ini.
    if (file.hasBookNo(bookNo.trimmed()))
        return {QStringLiteral("帐套代号已存在，请重新输入!"), BookField::BookNo};
    return {};
}

PageCheck checkAdminPage(const QString& admin, const QString& password, const QString& again) {
    if (admin.trimmed().isEmpty())
        return {QStringLiteral("请输入帐套管理员用户名!"), BookField::Admin};
    // Both entries are trimmed before comparing, so an empty password typed twice passes.
    if (password.trimmed() != again.trimmed())
        return {QStringLiteral("管理员口令和校验口令不同，请重新输入!"), BookField::AdminPwd};
    return {};
}

PageCheck checkConnectionPage(const NewBookRequest& request) {
    const RecBook& book = request.book;
    const Backend backend = book.backend();
    if (backend == Backend::PostgreSQL && book.SvrName.trimmed().isEmpty())
        return {QStringLiteral("请输入数据服务名!"), BookField::Server};
    if (book.SvrDB.trimmed().isEmpty())
        return {QStringLiteral("请输入数据库名!"), BookField::Database};
    if (backend == Backend::PostgreSQL && book.SvrUser.trimmed().isEmpty())
        return {QStringLiteral("请输入数据服务用户名!"), BookField::User};
    // The name rule is checked before any connection is tried, so a malformed name never reaches
    // the server.
    if (!BookCreate::isValidDatabaseName(backend, book.SvrDB)) {
        return {backend == Backend::PostgreSQL
                    ? QStringLiteral(
                          "数据库名只能由字母、数字和下划线组成，且不能以数字开头，请重新输入!")
                    : QStringLiteral("数据库名不能含有空格、逗号、引号或路径符号，请重新输入!"),
                BookField::Database};
    }
    QString why;
    if (!BookCreate::canReachServer(book, &why)) {
        logConnectFailure(book, why, false);
        return {QStringLiteral("连接服务器失败，请重新输入连接信息!"),
                backend == Backend::PostgreSQL ? BookField::Server : BookField::Database};
    }
    // A new database must not exist yet; otherwise the named database must open.
    if (request.createDatabase) {
        bool exists = false;
        if (!BookCreate::databaseExists(book, &exists, &why)) {
            logConnectFailure(book, why, false);
            return {QStringLiteral("连接服务器失败，请重新输入连接信息!"), BookField::Server};
        }
        if (exists)
            return {QStringLiteral("数据库已存在，请重新输入数据库名!"), BookField::Database};
    } else if (!BookCreate::canOpenDatabase(book, &why)) {
        logConnectFailure(book, why, true);
        return {QStringLiteral("连接数据库失败，请重新设置数据库信息!"), BookField::Database};
    }
    return {};
}

QString proposedDatabaseName(const QString& bookNo) {
    QString name = QStringLiteral("sales_");
    for (QChar c : bookNo.trimmed().toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            name += c;
    }
    // Keeps a-z, 0-9 and _ of the trimmed, lowered code, so " A-01 " gives "sales_a01". With
    // nothing kept the bare "sales" is returned; any other result is cut to 63 characters.
    return name.size() > 6 ? name.left(63) : QStringLiteral("sales");
}

} // namespace BookMsgRules
