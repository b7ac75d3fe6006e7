#pragma once

#include "core/platform/ConnectionParams.h"

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class TdmPublic;

// Backup, restore and shrink of the open account set's database, on either
// backend. SQLite writes a backup with VACUUM INTO and restores through
// SQLite's online backup into the open file, so the file stays the same file
// and every other connection to it (another instance of the program) sees the
// restored data; PostgreSQL writes a backup with pg_dump and restores it as
// rows (PostgresRestore), the file read as text by pg_restore.
// Nothing here talks to the user: every operation answers success or failure
// and keeps the reason in lastError() (and the error log).
class DatabaseMaintenance {
public:
    explicit DatabaseMaintenance(TdmPublic& dm);

    // The open set's own folder under the data folder's "HistoryDB/" (made
    // when missing), named by the set's code, so that sets never share a
    // backup; and the name a new backup is offered under: "bak" + yyyy-mm-dd +
    // ".DAT".
    static QString backupFolder(const TdmPublic& dm);
    static QString proposedBackupName(const QDate& day);

    // Empties the account set's business data (ClearData); on failure nothing
    // is changed and the failure is in the error log.
    bool initialise();

    // Writes a backup of the open account set to the path, replacing a file of
    // that name only once the new backup is complete.
    bool backup(const QString& path);

    enum class BackupCheck {
        Ours,         // a backup this program can restore onto the open set
        NotOurs,      // not a backup of an account set
        OtherBackend, // a backup of the other database type
        OwnDatabase,  // the open set's own database file
        WithoutLog,   // a copy of a live SQLite file that lacks its -wal log
        Unreadable,   // the file could not be examined (pg_restore missing or failing)
    };
    // Whether the file is a backup this program can restore onto the open
    // account set. Reads the file only.
    BackupCheck checkBackup(const QString& path);

    // RestoredNotWhole: the data is the backup's, but bringing it up to date
    // left something out (a unique index its rows repeat a number of; the
    // error log names it): the set works, unmarked, and every opening checks
    // it again until it is whole.
    enum class RestoreResult { Restored, RestoredNotWhole, Refused, Failed };
    // Replaces the account set's data with the backup. A file the check does
    // not accept is refused before anything is touched (lastCheck() says
    // why); a restore that fails half-way leaves the data as it was.
    RestoreResult restore(const QString& path);
    BackupCheck lastCheck() const { return m_lastCheck; }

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
    static ToolCall pgToolCall(const QString& tool, const ConnectionParams& params,
                               const QStringList& toolArguments);

private:
    ConnectionParams params() const;
    bool reconnect();
    // Keeps the reason (the statement that failed is logged by its runner).
    bool fail(const QString& why);
    // Keeps the reason and writes it to the error log.
    bool logFailure(const QString& why);
    BackupCheck refuse(BackupCheck check, const QString& why);

    bool backupSqlite(const QString& target);
    bool backupPostgres(const QString& target);
    BackupCheck checkSqlite(const QString& path);
    BackupCheck checkPostgres(const QString& path);
    bool restoreSqlite(const QString& path);
    bool restorePostgres(const QString& path);
    bool runTool(const QString& tool, const QStringList& toolArguments);
    // What pg_restore writes of the file with the arguments, read without a
    // connection.
    bool readArchive(const QStringList& arguments, QByteArray* text);

    TdmPublic& m_dm;
    QString m_lastError;
    BackupCheck m_lastCheck = BackupCheck::Ours;
};
