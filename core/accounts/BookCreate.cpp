/*
 * Checks whether an account set's server and database can be reached, creates its database,
 * schema, seed data and administrator, and appends the set to the account-set file; it can also
 * remove a database again. SQLite sets are owner-only files in ConfigIni's data folder, and
 * PostgreSQL sets are databases reached through the server's own connection. create runs the steps
 * in order. Once it has made a database, any later failure goes through dropDatabase, so no
 * half-built set remains. Each helper opens its own uniquely named DbConnection, which closes when
 * it goes out of scope.
 */
#include "core/accounts/BookCreate.h"

#include "core/accounts/PwdHash.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Gives each call a fresh name, which keeps connections open at the same time apart; an example is
// "book_probe_" followed by 32 hex digits.
QString connectionName(const QString& base) {
    return base + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128);
}

// Allows every error argument to be null.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Doubles any inner quote and wraps the name in quotes, so my"db becomes "my""db"; the name then
// cannot end the identifier early.
QString quotedIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The step names what did not finish; a non-empty detail goes on its own line below.
BookOutcome failed(const QString& step, const QString& detail) {
    QString message = QStringLiteral("创建帐套失败：") + step + QStringLiteral("未能完成。");
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + detail;
    return {false, message};
}

// Opens the book's server on the connection and asks whether it already
// holds the book's database.
bool serverHasDatabase(DbConnection& server, const RecBook& book, bool* exists, QString* error) {
    // Opens the server connection rather than the set's database, which may not exist yet.
    if (!server.open(book.serverConnection())) {
        setError(error, server.lastErrorText());
        return false;
    }
    DataQuery query(server);
    // Counts the pg_database rows with the set's database name; any count above zero means it
    // exists.
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"),
                              {book.connection().database}, 1)) {
        setError(error, query.lastErrorText());
        return false;
    }
    *exists = query.integer(0) > 0;
    return true;
}

// The first step of a creation: an empty database that did not exist before.
bool makeEmptyDatabase(const RecBook& book, QString* error) {
    const ConnectionParams params = book.connection();
    if (params.backend == Backend::SQLite) {
        if (!MakeOwnerOnlyFolder(ConfigIni::sqliteFolder())) {
            setError(error, QStringLiteral("无法建立文件夹 ") + ConfigIni::sqliteFolder());
            return false;
        }
        // NewOnly makes the file only when no other has that name, at this very moment.
        // The set holds the password hashes: its owner's only from the start, and
        // SQLite gives its -wal and -shm files the mode of the set file.
        QFile file(params.database);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // Checked after the open failed, so an existing file is reported by name and other
            // open failures keep their own error text.
            setError(error, QFileInfo::exists(params.database)
                                ? QStringLiteral("数据库文件已存在：") + params.database
                                : file.errorString());
            return false;
        }
        return true;
    }
    DbConnection server(connectionName(QStringLiteral("book_server")));
    bool exists = false;
    // The existence check comes first so that an existing database is reported by name instead of
    // being reused; CREATE DATABASE would also refuse a duplicate.
    if (!serverHasDatabase(server, book, &exists, error))
        return false;
    if (exists) {
        setError(error, QStringLiteral("数据库已存在：") + params.database);
        return false;
    }
    DataQuery query(server);
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("CREATE DATABASE ") + quotedIdentifier(params.database), {}, 0)) {
        setError(error, query.lastErrorText());
        return false;
    }
    return true;
}

bool setAdministrator(DbConnection& connection, const NewBookRequest& request, QString* error) {
    // An empty result means hashing failed, and the set is not given an empty password.
    const QString hashed = PwdHash::stored(request.adminPassword);
    if (hashed.isEmpty()) {
        setError(error, QStringLiteral("口令无法加密保存"));
        return false;
    }
    DataQuery query(connection);
    // Renames the seeded "admin" account to the chosen one and stores the hash in the same row.
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("UPDATE tabPower SET Acct = ?, Pwd = ? WHERE Acct = ?"),
            {request.admin.trimmed(), hashed, QStringLiteral("admin")}, 0)) {
        setError(error, query.lastErrorText());
        return false;
    }
    // Exactly one row must change; zero means the seed has no "admin" row, and the chosen account
    // would then not exist.
    if (query.rowsAffected() != 1) {
        setError(error, QStringLiteral("数据库中没有管理员帐号 admin"));
        return false;
    }
    return true;
}

} // namespace

namespace BookCreate {

bool isValidDatabaseName(Backend backend, const QString& name) {
    if (backend == Backend::PostgreSQL) {
        // Requires a letter or "_" first and at most 62 more characters: "book_01" passes, while
        // "1book" and a 64-character name fail.
        static const QRegularExpression pg(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
        return pg.match(name).hasMatch();
    }
    // Allows one to 100 characters with no folder separators, ":", blanks, ",", quotes or
    // wildcards, and no "." at the start: "book.db" passes, while ".book" and "data/book" fail.
    static const QRegularExpression file(
        QStringLiteral("^[^/\\\\:\\s,\"'*?<>|.][^/\\\\:\\s,\"'*?<>|]{0,99}$"));
    return file.match(name).hasMatch();
}

bool canReachServer(const RecBook& book, QString* error) {
    if (book.backend() == Backend::SQLite) {
        // For SQLite, reaching the server only means the data folder exists or can be made.
        if (MakeOwnerOnlyFolder(ConfigIni::sqliteFolder()))
            return true;
        setError(error, QStringLiteral("无法建立文件夹 ") + ConfigIni::sqliteFolder());
        return false;
    }
    DbConnection server(connectionName(QStringLiteral("book_probe")));
    if (server.open(book.serverConnection()))
        return true;
    setError(error, server.lastErrorText());
    return false;
}

bool databaseExists(const RecBook& book, bool* exists, QString* error) {
    const ConnectionParams params = book.connection();
    // For SQLite this cannot fail, because the file either exists or does not.
    if (params.backend == Backend::SQLite) {
        *exists = QFileInfo::exists(params.database);
        return true;
    }
    DbConnection server(connectionName(QStringLiteral("book_probe")));
    return serverHasDatabase(server, book, exists, error);
}

bool canOpenDatabase(const RecBook& book, QString* error) {
    DbConnection probe(connectionName(QStringLiteral("book_probe")));
    if (probe.open(book.connection()))
        return true;
    setError(error, probe.lastErrorText());
    return false;
}

bool dropDatabase(const RecBook& book, QString* error) {
    const ConnectionParams params = book.connection();
    if (params.backend == Backend::SQLite) {
        bool ok = true;
        // SQLite may leave -wal and -shm files beside the database; each one present is removed,
        // and a failed removal is recorded while the others are still tried.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const QString path = params.database + QString::fromLatin1(suffix);
            if (QFile::exists(path) && !QFile::remove(path))
                ok = false;
        }
        if (!ok)
            setError(error, QStringLiteral("无法删除数据库文件 ") + params.database);
        return ok;
    }
    DbConnection server(connectionName(QStringLiteral("book_server")));
    if (!server.open(book.serverConnection())) {
        setError(error, server.lastErrorText());
        return false;
    }
    DataQuery query(server);
    // IF EXISTS lets an already missing database count as removed; WITH (FORCE) ends other
    // sessions on it so the drop is not refused.
    if (TdmPublic::ExecQuery(query,
                             QStringLiteral("DROP DATABASE IF EXISTS ") +
                                 quotedIdentifier(params.database) +
                                 QStringLiteral(" WITH (FORCE)"),
                             {}, 0))
        return true;
    setError(error, query.lastErrorText());
    return false;
}

BookOutcome create(const NewBookRequest& request, AccountSetFile& file) {
    const RecBook& book = request.book;
    // The name is checked before anything is made, so an invalid name leaves no trace.
    if (!isValidDatabaseName(book.backend(), book.SvrDB))
        return failed(QStringLiteral("建立数据库"),
                      QStringLiteral("数据库名不合要求：") + book.SvrDB);
    if (request.createDatabase) {
        QString error;
        if (!makeEmptyDatabase(book, &error))
            return failed(QStringLiteral("建立数据库"), error);
        // From here on a failed step takes the new database away again.
        auto undo = [&](const QString& step, const QString& detail) {
            QString dropError;
            QString more = detail;
            if (!dropDatabase(book, &dropError))
                more += QLatin1Char('\n') + QStringLiteral("新建的数据库未能删除：") + dropError;
            return failed(step, more);
        };
        {
            // This connection to the new database closes at the end of the block, before the file
            // is written.
            DbConnection maker(connectionName(QStringLiteral("book_maker")));
            if (!maker.open(book.connection()))
                return undo(QStringLiteral("连接新数据库"), maker.lastErrorText());
            if (!AccountSetSchema::createIn(maker, &error))
                return undo(QStringLiteral("创建数据表及初始数据"), error);
            if (!setAdministrator(maker, request, &error))
                return undo(QStringLiteral("设置帐套管理员"), error);
        }
        // Both append and save must succeed; on failure, load brings m_file back in line with the
        // saved file before the database is dropped.
        if (!file.append(book) || !file.save()) {
            file.load();
            return undo(QStringLiteral("写入帐套配置文件"), ConfigIni::path());
        }
        return {true, {}};
    }
    // Attaching an existing database touches no database; only the file's line is written, so a
    // failure leaves nothing to drop.
    if (!file.append(book) || !file.save()) {
        file.load();
        return failed(QStringLiteral("写入帐套配置文件"), ConfigIni::path());
    }
    return {true, {}};
}

} // namespace BookCreate
