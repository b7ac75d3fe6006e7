#include "core/maintenance/DatabaseMaintenance.h"

#include "core/maintenance/PostgresRestore.h"
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetClear.h"
#include "core/schema/AccountSetSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Tables every account set has; a file without them is not one of our backups.
const QStringList& accountSetTables() {
    static const QStringList tables{QStringLiteral("tabAuthor"), QStringLiteral("tabClient"),
                                    QStringLiteral("tabProduct"), QStringLiteral("TabStoreDuct")};
    return tables;
}

bool holdsAccountSetTables(const QSet<QString>& lowerCaseNames) {
    for (const QString& table : accountSetTables()) {
        if (!lowerCaseNames.contains(table.toLower()))
            return false;
    }
    return true;
}

// rename(2) replaces the target in one step, so readers see the old file or
// the new one, never a half-written one.
bool replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A libpq connection string holding only the database name, quoted.
QString conninfoDatabase(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QStringLiteral("dbname='") + quoted + QLatin1Char('\'');
}

// One SQLite file opened through the library itself, so that a read sees the
// commits still in its write-ahead log and a write takes SQLite's locks.
class SqliteFile {
public:
    enum class Mode { ReadOnly, ReadWrite };
    SqliteFile(const QString& path, Mode mode) {
        const QByteArray uri = "file:" + QUrl::toPercentEncoding(path, "/") +
                               (mode == Mode::ReadOnly ? "?mode=ro" : "?mode=rw");
        const int flags = SQLITE_OPEN_URI |
                          (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
        if (sqlite3_open_v2(uri.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            return;
        }
        // Another instance writing a document holds the lock for a moment only.
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    QString error() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_error; }
    // The first column of every row; false when the statement fails.
    bool column(const char* sql, QStringList* out) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return false;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            out->append(QString::fromUtf8(text ? text : ""));
        }
        sqlite3_finalize(statement);
        return step == SQLITE_DONE;
    }

private:
    sqlite3* m_db = nullptr;
    QString m_error;
};

// Whether two paths name one file (also through a link or a second name).
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether a SQLite file is whole and holds an account set's tables.
bool holdsAccountSet(const QString& path) {
    SqliteFile db(path, SqliteFile::Mode::ReadOnly);
    QStringList check;
    QStringList tables;
    if (!db.isOpen() || !db.column("PRAGMA quick_check", &check) ||
        check != QStringList{QStringLiteral("ok")} ||
        !db.column("SELECT name FROM sqlite_master WHERE type = 'table'", &tables))
        return false;
    QSet<QString> names;
    for (const QString& table : tables)
        names.insert(table.toLower());
    return holdsAccountSetTables(names);
}

const QByteArray SqliteMagic("SQLite format 3", 16);
const QByteArray PgDumpMagic("PGDMP");

QByteArray fileHeader(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(100) : QByteArray();
}

// A folder name made of the set's code: no separators, no "." or "..".
QString safeFolderName(const QString& code) {
    QString name;
    for (const QChar c : code.trimmed())
        name += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
                    ? c
                    : QLatin1Char('_');
    return name;
}

} // namespace

DatabaseMaintenance::DatabaseMaintenance(TdmPublic& dm) : m_dm(dm) {}

QString DatabaseMaintenance::backupFolder(const TdmPublic& dm) {
    // Without a code (a set opened by other means) the database name stands in.
    QString code = safeFolderName(dm.BookNo);
    if (code.isEmpty())
        code = safeFolderName(QFileInfo(dm.DBName).completeBaseName());
    const QString folder = AppFolder() + QStringLiteral("HistoryDB/") +
                           (code.isEmpty() ? QString() : code + QLatin1Char('/'));
    MakeOwnerOnlyFolder(AppFolder() + QStringLiteral("HistoryDB"));
    MakeOwnerOnlyFolder(folder);
    return folder;
}

QString DatabaseMaintenance::proposedBackupName(const QDate& day) {
    return QStringLiteral("bak") + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".DAT");
}

ConnectionParams DatabaseMaintenance::params() const {
    return ConnectionParams::fromConnStr(m_dm.ConnStr);
}

bool DatabaseMaintenance::fail(const QString& why) {
    qWarning("database maintenance: %s", qPrintable(why));
    m_lastError = why;
    return false;
}

bool DatabaseMaintenance::logFailure(const QString& why) {
    // The user is shown a fixed message; the reason goes to the error log.
    AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ") + why);
    return fail(why);
}

DatabaseMaintenance::BackupCheck DatabaseMaintenance::refuse(BackupCheck check,
                                                             const QString& why) {
    m_lastError = why;
    return check;
}

bool DatabaseMaintenance::reconnect() {
    m_dm.MainConnected = m_dm.ConnectMain(m_dm.ConnStr);
    if (!m_dm.MainConnected)
        return logFailure(QStringLiteral("cannot reopen the database: ") +
                          m_dm.acnDB.lastErrorText());
    // A backup made by an earlier version lacks what this one keeps.
    QString why;
    return AccountSetSchema::upgrade(m_dm.acnDB, &why) ||
           logFailure(QStringLiteral("cannot bring the restored data up to date: ") + why);
}

bool DatabaseMaintenance::initialise() {
    m_lastError.clear();
    QString error;
    if (ClearData(m_dm, &error))
        return true;
    AppendLine(TdmPublic::errorLogPath(), QStringLiteral("F: ClearData"));
    return fail(error);
}

bool DatabaseMaintenance::backup(const QString& path) {
    m_lastError.clear();
    if (!m_dm.acnDB.isOpen())
        return fail(QStringLiteral("no account set is open"));
    // Replacing the open database file with its own copy would leave the
    // connection writing to a file that no longer has a name.
    const QFileInfo target(path);
    if (params().backend == Backend::SQLite && target.exists() &&
        target.canonicalFilePath() == QFileInfo(params().database).canonicalFilePath())
        return fail(QStringLiteral("the backup cannot replace the database itself"));
    // Written under a temporary name first: a failed backup leaves an older
    // file of the same name as it was.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    // A backup holds the password hashes as the set does: it is made empty with
    // its owner's mode first, and both VACUUM INTO and pg_dump write into it.
    QFile empty(partial);
    if (!empty.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return logFailure(QStringLiteral("cannot make the backup ") + partial +
                          QStringLiteral(": ") + empty.errorString());
    empty.close();
    const bool written =
        params().backend == Backend::SQLite ? backupSqlite(partial) : backupPostgres(partial);
    if (!written) {
        QFile::remove(partial);
        return false;
    }
    if (!replaceFile(partial, path)) {
        QFile::remove(partial);
        return logFailure(QStringLiteral("cannot move the backup to ") + path);
    }
    return true;
}

bool DatabaseMaintenance::backupSqlite(const QString& target) {
    if (m_dm.ExecSql(QStringLiteral("VACUUM INTO ?"), {target}))
        return true;
    return fail(m_dm.qryCom1.lastErrorText());
}

bool DatabaseMaintenance::backupPostgres(const QString& target) {
    return runTool(QStringLiteral("pg_dump"),
                   {QStringLiteral("--format=custom"), QStringLiteral("--file"), target});
}

DatabaseMaintenance::BackupCheck DatabaseMaintenance::checkBackup(const QString& path) {
    m_lastError.clear();
    m_lastCheck = params().backend == Backend::SQLite ? checkSqlite(path) : checkPostgres(path);
    if (m_lastCheck == BackupCheck::NotOurs && m_lastError.isEmpty())
        m_lastError = QStringLiteral("not a backup of an account set: ") + path;
    return m_lastCheck;
}

DatabaseMaintenance::BackupCheck DatabaseMaintenance::checkSqlite(const QString& path) {
    // Restoring the set from itself would copy the file onto itself.
    if (sameFile(path, params().database))
        return refuse(BackupCheck::OwnDatabase, QStringLiteral("the set's own database: ") + path);
    const QByteArray header = fileHeader(path);
    if (header.startsWith(PgDumpMagic))
        return refuse(BackupCheck::OtherBackend, QStringLiteral("a PostgreSQL backup: ") + path);
    if (!header.startsWith(SqliteMagic) || header.size() < 100)
        return BackupCheck::NotOurs;
    // Our backups are written without a log (VACUUM INTO). A file in WAL mode is
    // a live database; copied without its "-wal" it may lack its last commits,
    // and nothing in the file tells whether it does.
    const bool walMode = header.at(18) == 2 && header.at(19) == 2;
    if (walMode && !QFileInfo::exists(path + QStringLiteral("-wal")))
        return refuse(BackupCheck::WithoutLog,
                      QStringLiteral("a database file without its -wal log: ") + path);
    return holdsAccountSet(path) ? BackupCheck::Ours : BackupCheck::NotOurs;
}

DatabaseMaintenance::BackupCheck DatabaseMaintenance::checkPostgres(const QString& path) {
    if (!QFileInfo(path).isFile())
        return BackupCheck::NotOurs;
    const QByteArray header = fileHeader(path);
    if (header.startsWith(SqliteMagic))
        return holdsAccountSet(path)
                   ? refuse(BackupCheck::OtherBackend, QStringLiteral("a SQLite backup: ") + path)
                   : BackupCheck::NotOurs;
    if (!header.startsWith(PgDumpMagic))
        return BackupCheck::NotOurs;
    const ToolCall call = pgToolCall(QStringLiteral("pg_restore"), params(), {});
    QProcess process;
    process.setProgram(call.program);
    process.setArguments({QStringLiteral("--list"), path});
    process.start();
    if (!process.waitForStarted()) {
        logFailure(QStringLiteral("pg_restore --list: ") + process.errorString());
        return BackupCheck::Unreadable;
    }
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return BackupCheck::NotOurs; // an archive pg_restore cannot read is damaged
    // Table entries read "<id>; <oid> <oid> TABLE <schema> <name> <owner>".
    QSet<QString> names;
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const int kind = words.indexOf(QStringLiteral("TABLE"));
        if (kind >= 0 && kind + 2 < words.size() && words.value(kind + 1) != QLatin1String("DATA"))
            names.insert(words.at(kind + 2).toLower());
    }
    return holdsAccountSetTables(names) ? BackupCheck::Ours : BackupCheck::NotOurs;
}

DatabaseMaintenance::RestoreResult DatabaseMaintenance::restore(const QString& path) {
    const BackupCheck check = checkBackup(path);
    if (check == BackupCheck::Unreadable)
        return RestoreResult::Failed;
    if (check != BackupCheck::Ours)
        return RestoreResult::Refused;
    m_lastError.clear();
    const bool restored =
        params().backend == Backend::SQLite ? restoreSqlite(path) : restorePostgres(path);
    const bool connected = reconnect();
    if (!restored || !connected)
        return RestoreResult::Failed;
    // The mark says whether the upgrade made everything (a backup's own mark
    // was made again, empty, first).
    if (AccountSetSchema::upToDate(m_dm.acnDB))
        return RestoreResult::Restored;
    m_lastError = QStringLiteral("the restored set is not whole; the error log names what the "
                                 "upgrade left out");
    return RestoreResult::RestoredNotWhole;
}

bool DatabaseMaintenance::restoreSqlite(const QString& path) {
    // SQLite's online backup writes the pages into the open file in one write
    // transaction: the file keeps its name and inode, other connections (another
    // instance of the program) read the restored data and write into it, and a
    // failure half-way rolls back to the data as it was.
    m_dm.CloseMain();
    SqliteFile source(path, SqliteFile::Mode::ReadOnly);
    if (!source.isOpen())
        return logFailure(QStringLiteral("cannot open the backup ") + path + QStringLiteral(": ") +
                          source.error());
    SqliteFile target(params().database, SqliteFile::Mode::ReadWrite);
    if (!target.isOpen())
        return logFailure(QStringLiteral("cannot open the database ") + params().database +
                          QStringLiteral(": ") + target.error());
    sqlite3_backup* copy = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (!copy)
        return logFailure(QStringLiteral("restore: ") + target.error());
    // A document another instance is saving holds the write lock for a moment:
    // the busy timeout waits for it, and a lock kept longer fails the restore.
    const int step = sqlite3_backup_step(copy, -1);
    sqlite3_backup_finish(copy);
    if (step != SQLITE_DONE)
        return logFailure(QStringLiteral("restore into ") + params().database +
                          QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(step)) +
                          QStringLiteral(" (") + target.error() + QLatin1Char(')'));
    return true;
}

bool DatabaseMaintenance::restorePostgres(const QString& path) {
    // The file is read as text by pg_restore on this machine, never handed
    // to the server: its rows go in through statements made here.
    QByteArray list;
    QByteArray data;
    if (!readArchive({QStringLiteral("--list"), path}, &list) ||
        !readArchive({QStringLiteral("--data-only"), QStringLiteral("--file=-"), path}, &data))
        return false;
    const ConnectionParams account = params();
    m_dm.CloseMain();
    // Other clerks' sessions would hold locks the restore has to take.
    if (m_dm.OpenMaster())
        m_dm.ExecLocal(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE datname = ? AND pid <> pg_backend_pid()"),
                       {account.database}, 1);
    m_dm.MainConnected = m_dm.ConnectMain(m_dm.ConnStr);
    if (!m_dm.MainConnected)
        return logFailure(QStringLiteral("cannot reopen the database: ") +
                          m_dm.acnDB.lastErrorText());
    QString why;
    return PostgresRestore::restore(m_dm.acnDB, data, list, &why) ||
           logFailure(QStringLiteral("restore of ") + path + QStringLiteral(": ") + why);
}

bool DatabaseMaintenance::readArchive(const QStringList& arguments, QByteArray* text) {
    // No connection: pg_restore only writes what the file holds.
    const ToolCall call = pgToolCall(QStringLiteral("pg_restore"), params(), {});
    QProcess process;
    process.setProgram(call.program);
    process.setArguments(arguments);
    process.start();
    const bool finished = process.waitForStarted() && process.waitForFinished(-1);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        *text = process.readAllStandardOutput();
        return true;
    }
    const QString why = finished ? QString::fromUtf8(process.readAllStandardError()).trimmed()
                                 : process.errorString();
    return logFailure(QStringLiteral("pg_restore ") + arguments.join(QLatin1Char(' ')) +
                      QStringLiteral(": ") + why);
}

bool DatabaseMaintenance::shrink() {
    m_lastError.clear();
    m_dm.CloseMain();
    if (!reconnect())
        return false;
    if (params().backend == Backend::SQLite) {
        if (!m_dm.ExecSql(QStringLiteral("VACUUM")) ||
            !m_dm.ExecSql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, 1))
            return fail(m_dm.qryCom1.lastErrorText());
        m_dm.qryCom1.close();
        return true;
    }
    if (!m_dm.ExecSql(QStringLiteral("VACUUM FULL")))
        return fail(m_dm.qryCom1.lastErrorText());
    return true;
}

DatabaseMaintenance::ToolCall DatabaseMaintenance::pgToolCall(const QString& tool,
                                                              const ConnectionParams& params,
                                                              const QStringList& toolArguments) {
    ToolCall call;
    call.program = QStandardPaths::findExecutable(tool);
    if (call.program.isEmpty())
        call.program = tool;
    call.arguments = toolArguments;
    // Never prompt: there is no terminal behind the program.
    call.arguments << QStringLiteral("--no-password");
    if (!params.host.isEmpty())
        call.arguments << QStringLiteral("--host") << params.host;
    call.arguments << QStringLiteral("--port") << QString::number(params.port);
    if (!params.user.isEmpty())
        call.arguments << QStringLiteral("--username") << params.user;
    call.arguments << QStringLiteral("--dbname") << conninfoDatabase(params.database);
    call.environment = QProcessEnvironment::systemEnvironment();
    if (!params.password.isEmpty())
        call.environment.insert(QStringLiteral("PGPASSWORD"), params.password);
    call.environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // A lock another session keeps fails the call instead of hanging the program.
    call.environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60000"));
    return call;
}

bool DatabaseMaintenance::runTool(const QString& tool, const QStringList& toolArguments) {
    const ToolCall call = pgToolCall(tool, params(), toolArguments);
    QProcess process;
    process.setProgram(call.program);
    process.setArguments(call.arguments);
    process.setProcessEnvironment(call.environment);
    process.start();
    const bool finished = process.waitForStarted() && process.waitForFinished(-1);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // The arguments hold no password, so the command line may go to the log,
    // followed by the tool's own reason (or why it could not be started).
    const QString why = finished ? QString::fromUtf8(process.readAllStandardError()).trimmed()
                                 : process.errorString();
    return logFailure(tool + QLatin1Char(' ') + call.arguments.join(QLatin1Char(' ')) +
                      QStringLiteral(": ") + why);
}
