#pragma once

#include "core/platform/ConnectionSpec.h"

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TdmPublic;

// Backup, restore and shrink of the open account set's database, on either
// backend. SQLite copies its one file (VACUUM INTO, a checked file swap with
// the connection closed, VACUUM); PostgreSQL uses the client tools pg_dump and
// pg_restore and VACUUM FULL. Nothing here talks to the user: every operation
// answers success or failure and keeps the reason in lastError().
class DatabaseMaintenance {
public:
    explicit DatabaseMaintenance(TdmPublic& dm);

    // The data folder's "HistoryDB/" (made when missing) and the name a new
    // backup is offered under: "bak" + yyyy-mm-dd + ".DAT".
    static QString backupFolder();
    static QString proposedBackupName(const QDate& day);

    // Empties the account set's business data (ClearData); on failure nothing
    // is changed and the failure is in the error log.
    bool initialise();

    // Writes a backup of the open account set to the path, replacing a file of
    // that name only once the new backup is complete.
    bool backup(const QString& path);

    enum class BackupCheck { Ours, NotOurs };
    // Whether the file is a backup this program can restore onto the open
    // account set's backend: a database (SQLite) or archive (PostgreSQL)
    // holding the account set's tables. Reads the file only.
    BackupCheck checkBackup(const QString& path);

    enum class RestoreResult { Restored, NotABackup, Failed };
    // Replaces the account set's data with the backup and reconnects. A file
    // that is not a backup of ours is refused before anything is touched; a
    // failed PostgreSQL restore rolls back as a whole, a failed SQLite swap
    // keeps the old file.
    RestoreResult restore(const QString& path);

    // Compacts the database (and, on SQLite, truncates its write-ahead log)
    // on a freshly opened main connection.
    bool shrink();

    QString lastError() const { return m_lastError; }

    // How a PostgreSQL client tool is started: the connection goes in the
    // arguments, the password only in the environment.
    struct ToolCall {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
    };
    static ToolCall pgToolCall(const QString& tool, const ConnectionSpec& params,
                               const QStringList& toolArguments);

private:
    ConnectionSpec params() const;
    bool reconnect();
    bool fail(const QString& why);

    bool backupSqlite(const QString& target);
    bool backupPostgres(const QString& target);
    BackupCheck checkSqlite(const QString& path);
    BackupCheck checkPostgres(const QString& path);
    bool restoreSqlite(const QString& path);
    bool restorePostgres(const QString& path);
    bool runTool(const QString& tool, const QStringList& toolArguments);

    TdmPublic& m_dm;
    QString m_lastError;
};
