/*
 * Drives the backup, restore, shrink and initialise commands end to end against a live test
 * database, SQLite or PostgreSQL, and checks three things: what the user is told, what lands in
 * the error log, and what the set holds afterwards. Every file dialog the commands open is caught
 * by an interceptor installed in initTestCase, which records it into seen and answers with the
 * path in pick, or cancels when pick is empty. RecordingPrompt captures every message box and
 * hands out queued answers. All slots share one data module dm and one error log, so each slot
 * compares log line counts before and after an action and undoes the schema changes it makes.
 * Backend-specific slots skip themselves, and one slot runs only inside a child copy of this
 * executable that restoreWhileAnotherInstanceWrites starts as a second program instance.
 */
#include "core/maintenance/DatabaseMaintenance.h"
#include "core/maintenance/MaintenanceDialogs.h"
#include "core/maintenance/PostgresRestore.h"
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/schema/ProductValueTotals.h"
#include "core/schema/RemainMonths.h"
#include "core/schema/ScriptIndexes.h"
#include "staff/StaffWindows.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

namespace {

// Expected prompt texts, compared exactly with what RecordingPrompt captured, so any change to the
// commands' wording must be made here as well or the comparisons fail.
const QString BackupDone = QStringLiteral("数据备份成功！");
const QString BackupFailed = QStringLiteral("数据库备份失败！请与软件供应商联系！");
const QString RestoreDone = QStringLiteral("恭喜！数据库成功恢复！");
const QString RestoreFailed = QStringLiteral("数据库恢复失败！请与软件供应商联系！");
const QString NotABackup =
    QStringLiteral("所选文件不是本系统的数据库备份文件，数据库未作任何改动！");
const QString ShrinkDone = QStringLiteral("数据库及日志文件成功压缩！");
const QString ShrinkFailed = QStringLiteral("数据库及日志文件成功压缩失败！请与软件供应商联系！");
// Shown with a warning icon when the data came back but an index could not be built;
// restoredOrChangedSetIsMarkedOnlyWhenWhole expects it for a backup carrying two bills with one
// number.
const QString RestoredNotWhole =
    QStringLiteral("数据库已恢复，但有索引未能建立（多为备份中的单据号重复），原因已记入错误日志 "
                   "Bak.Txt。修正之前，每次打开帐套都会重新检查。");
// First prompt of every restore that gets past the file checks; tests list it ahead of the outcome
// message when comparing prompt.texts().
const QString RestoreQuestion =
    QStringLiteral("恢复数据将以备份文件中的数据替换当前帐套的全部数据，是否继续?");

// What a file dialog looked like when the command showed it.
struct SeenDialog {
    // Window title at the moment the interceptor ran, before any file was chosen.
    QString title;
    QString suffix;
    // Absolute path of the dialog's directory, compared against QDir(...).absolutePath() so
    // trailing slashes make no difference.
    QString folder;
    // Only the file name of the first preselected file; the folder is checked separately through
    // folder.
    QString proposed;
    // Tells save dialogs (backup, shrink) from open dialogs (restore).
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

// Creates or truncates the file and reports success only when every byte was written; with empty
// content write returns 0, which equals the size, so an empty file counts as written.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Counts CRLF terminators, that is, the log's lines; a log that cannot be opened, including one
// not yet created, counts as 0, so a first logged failure still shows as one more line.
int logLineCount() {
    QFile file(TdmPublic::errorLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count("\r\n");
}

// Last non-empty line of the log; with an empty or unopenable log, value(-1) is out of range and
// yields an empty string, which then fails the callers' contains checks.
QString lastLogLine() {
    QFile file(TdmPublic::errorLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines.value(lines.size() - 1);
}

// Whole error log as UTF-8 text, or empty when it cannot be opened; used where a test only needs
// some name to have been logged at any point.
QString errorLog() {
    QFile file(TdmPublic::errorLogPath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// True only in the child started by restoreWhileAnotherInstanceWrites, which puts the parent's
// connection string in SALES_RESTORE_CHILD; the child connects with that value.
bool runsAsChild() {
    return qEnvironmentVariableIsSet("SALES_RESTORE_CHILD");
}

// PATH without any folder holding the PostgreSQL client tools, for as long as it lives.
class WithoutPgTools {
public:
    // m_path is declared before m_empty, so the old PATH is saved first; the body runs once
    // m_empty exists, so PATH then names only a fresh empty directory and pg_dump or pg_restore
    // cannot be found by name.
    WithoutPgTools() : m_path(qgetenv("PATH")) { qputenv("PATH", m_empty.path().toUtf8()); }
    // PATH is put back before m_empty is destroyed and its directory removed; restoreRefusals
    // holds this in a unique_ptr and resets it right after the restore, so its assertions run with
    // the normal PATH.
    ~WithoutPgTools() { qputenv("PATH", m_path); }

private:
    QByteArray m_path;
    QTemporaryDir m_empty;
};

} // namespace

// dm is the data module the commands act on and db owns the test database it is connected to; the
// other members carry per-slot state that init resets.
class TestMaintenance : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    RecordingPrompt prompt;
    QString pick; // the file the next dialog returns; empty cancels it
    // Every file dialog the interceptor saw since init, in order; most slots expect exactly one.
    QList<SeenDialog> seen;
    // Next ID for addClient, taken and incremented on each call, so IDs 100, 101, and so on do not
    // repeat within a run; fixtures that insert clients directly use 8001, 8002 and 9001.
    int nextClientId = 100;

    // Path inside the history folder of set T1, the BookNo set in initTestCase, which is also the
    // folder the commands' dialogs open in.
    QString historyFile(const QString& name) const {
        return AppFolder() + QStringLiteral("HistoryDB/T1/") + name;
    }

    // Inserts a client with the next ID and a matching ClientNO, such as C100 for ID 100; a
    // failing insert fails the current slot through QVERIFY.
    void addClient(const QString& name) {
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (?, ?, ?, 0)"),
            {nextClientId, QStringLiteral("C%1").arg(nextClientId), name}));
        ++nextClientId;
    }
    // Counts clients with exactly this name through qryCom1; -1 means the query failed, so a
    // comparison with 0 or 1 cannot pass by accident.
    int clientsNamed(const QString& name) {
        if (!dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientName = ?"),
                        {name}, 1))
            return -1;
        return dm.qryCom1.integer(0);
    }
    // Sets the answer for the next dialog, then runs the backup command with no parent widget; the
    // interceptor selects pick and the command's result is returned.
    bool backupTo(const QString& path) {
        pick = path;
        return RunBackupCommand(nullptr);
    }
    // Same as backupTo for the restore command; a refused file, a No answer or a cancelled dialog
    // all return false.
    bool restoreFrom(const QString& path) {
        pick = path;
        return RunRestoreCommand(nullptr);
    }
    // Runs the upgrade first so the mark row of the current schema exists, then reads its digest;
    // empty on any failure. qryCom1 is closed so no open result is left on the shared query.
    QString currentDigest() {
        QString error;
        if (!AccountSetSchema::upgrade(dm.acnDB, &error) ||
            !dm.ExecSql(QStringLiteral("SELECT Digest FROM tabSchemaLevel WHERE ID = 0"), {}, 1))
            return {};
        const QString digest = dm.qryCom1.text(0);
        dm.qryCom1.close();
        return digest;
    }
    // The kinds of what the set holds under the mark's name.
    QStringList markKinds() {
        // On PostgreSQL the query finds relations of that name in the current schema (relkind r
        // for a table, v for a view, i for an index, S for a sequence, m for a materialized view)
        // plus standalone types, since typrelid = 0 leaves out the row type every table has;
        // SQLite names the object type in sqlite_master, matched with lower() because it keeps
        // names as written.
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        DataQuery q(dm.acnDB);
        if (!q.run(pg ? QStringLiteral(
                            "SELECT CAST(relkind AS TEXT) FROM pg_class WHERE relname = "
                            "'tabschemalevel' AND relnamespace = to_regnamespace(current_schema()) "
                            "UNION ALL SELECT CAST(typtype AS TEXT) FROM pg_type WHERE typname = "
                            "'tabschemalevel' AND typrelid = 0")
                      : QStringLiteral("SELECT type FROM sqlite_master WHERE lower(name) = "
                                       "'tabschemalevel'"),
                   {}, 1))
            return {QStringLiteral("unreadable")};
        // One entry per object found; a whole set gives exactly one, a table, and a failed query
        // gives the single entry unreadable, which no expected list holds.
        QStringList kinds;
        for (; !q.eof(); q.next())
            kinds << q.text(0);
        return kinds;
    }
    // Every trigger and view of a SQLite set: type, name and definition.
    QStringList sqliteCode() {
        // Ordered by type and name, so two snapshots compare equal exactly when the same triggers
        // and views exist with the same SQL text.
        DataQuery q(dm.acnDB);
        if (!q.run(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE type IN "
                                  "('trigger', 'view') ORDER BY type, name"),
                   {}, 1))
            return {QStringLiteral("unreadable")};
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.text(0) + QLatin1Char(' ') + q.text(1) + QLatin1Char(' ') + q.text(2);
        return rows;
    }
    // Log lines after the first `lines` of them, joined with newlines; passing a count taken by
    // logLineCount before an action shows only what that action logged. The two agree as long as
    // the log holds no empty lines, which this skips and logLineCount counts.
    QString logSince(int lines) {
        QFile file(TdmPublic::errorLogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll())
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
            .mid(lines)
            .join(QLatin1Char('\n'));
    }
    // The script's indexes the set lacks.
    QStringList missingIndexes() {
        // Names are lower-cased on both sides because PostgreSQL stores unquoted identifiers in
        // lower case while the script writes them mixed; an empty result means every index of
        // ScriptIndexes::fromScript for this backend exists.
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        DataQuery q(dm.acnDB);
        if (!q.run(pg ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                       "current_schema()")
                      : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"),
                   {}, 1))
            return {QStringLiteral("unreadable")};
        QStringList held;
        for (; !q.eof(); q.next())
            held << q.text(0).toLower();
        QStringList missing;
        for (const ScriptIndexes::Index& index : ScriptIndexes::fromScript(dm.acnDB.backend()))
            if (!held.contains(index.name.toLower()))
                missing << index.name;
        return missing;
    }

    // A fixture statement as it stands, past the data module's dialect.
    void execRaw(const QString& statement) {
        // A plain QSqlQuery on the same connection, so the statement reaches the server exactly as
        // written; on failure the message holds the statement and the driver's error.
        QSqlQuery query(dm.acnDB.database());
        QVERIFY2(query.exec(statement),
                 qPrintable(statement + QStringLiteral(": ") + query.lastError().text()));
    }
    QString textOf(const QString& statement) {
        DataQuery q(dm.acnDB);
        return q.run(statement, {}, 1) && !q.eof() ? q.text(0) : QStringLiteral("<none>");
    }
    // The login's own settings (ALTER ROLE ... SET), in every database.
    QString loginSettings() {
        return textOf(QStringLiteral(
            "SELECT COALESCE(string_agg(array_to_string(setconfig, ','), ';'), '') FROM "
            "pg_db_role_setting WHERE setrole = (SELECT oid FROM pg_roles WHERE rolname = "
            "current_user)"));
    }
    // Every table's rows (sorted) and every sequence's position, hashed: equal
    // when the set holds the same data.
    QMap<QString, QByteArray> setDigests() {
        // Keys are table names as pg_tables reports them (lower case for unquoted names) plus
        // "sequence <name>" entries; a table that cannot be read gets <unreadable> as its value,
        // so it still shows as differing.
        QMap<QString, QByteArray> digests;
        QStringList tables;
        {
            // The table list is read in its own scope, so that DataQuery is finished before the
            // per-table queries start.
            DataQuery q(dm.acnDB);
            if (!q.run(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                      "current_schema()"),
                       {}, 1))
                return {{QStringLiteral("<unreadable>"), {}}};
            for (; !q.eof(); q.next())
                tables << q.text(0);
        }
        for (const QString& table : tables) {
            DataQuery q(dm.acnDB);
            // Each name is double-quoted exactly as pg_tables gives it, so mixed-case and
            // non-ASCII names are selected as stored.
            if (!q.run(QStringLiteral("SELECT * FROM \"%1\"").arg(table), {}, 1)) {
                digests.insert(table, "<unreadable>");
                continue;
            }
            QStringList rows;
            for (; !q.eof(); q.next()) {
                QStringList row;
                // Each field becomes name=value, and NULL is written as <null>, so a NULL differs
                // from an empty string; control characters 0x1f and 0x1e separate fields and rows,
                // so tabs or commas inside values do not blur their boundaries.
                for (int i = 0; i < q.fieldCount(); ++i)
                    row << q.fieldName(i) + QLatin1Char('=') +
                               (q.isNull(i) ? QStringLiteral("<null>") : q.text(i));
                rows << row.join(QChar(0x1f));
            }
            // Sorting makes the digest independent of the order in which the server returns rows,
            // for example after a restore reloads a table; field order within a row still counts.
            rows.sort();
            // SHA-1 in hex keeps each entry short; only equality between snapshots matters.
            digests.insert(table, QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(),
                                                           QCryptographicHash::Sha1)
                                      .toHex());
        }
        // last_value is NULL for a sequence never advanced and reads as "-"; if this query fails,
        // no sequence entries are added.
        DataQuery q(dm.acnDB);
        if (q.run(QStringLiteral("SELECT sequencename, COALESCE(CAST(last_value AS TEXT), '-') "
                                 "FROM pg_sequences WHERE schemaname = current_schema()"),
                  {}, 1))
            for (; !q.eof(); q.next())
                digests.insert(QStringLiteral("sequence ") + q.text(0), q.text(1).toUtf8());
        return digests;
    }
    // Sorted names whose values differ or exist on one side only; a missing key reads as <absent>.
    // For example, {a:1, b:2} against {a:1, c:2} gives [b, c].
    static QStringList differing(const QMap<QString, QByteArray>& a,
                                 const QMap<QString, QByteArray>& b) {
        QStringList names;
        QSet<QString> all(a.keyBegin(), a.keyEnd());
        all.unite(QSet<QString>(b.keyBegin(), b.keyEnd()));
        for (const QString& name : all)
            if (a.value(name, "<absent>") != b.value(name, "<absent>"))
                names << name;
        names.sort();
        return names;
    }

private slots:
    // The child instance returns at once, because it connects with its own data module from
    // SALES_RESTORE_CHILD instead of opening the test database.
    void initTestCase() {
        if (runsAsChild())
            return;
        QString error;
        // Opens the test database with its schema; BookNo T1 then decides the history folder that
        // every dialog opens in and that historyFile points to.
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        dm.BookNo = QStringLiteral("T1");
        RegisterWageItemColumns();
        // Every modal dialog the commands show passes through here instead of opening on screen:
        // non-file dialogs are rejected, and a file dialog is recorded first, then cancelled when
        // pick is empty or accepted with pick selected, which is how the commands get their
        // target.
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            seen.append(
                {files->windowTitle(), files->defaultSuffix(), files->directory().absolutePath(),
                 QFileInfo(files->selectedFiles().value(0)).fileName(), files->acceptMode()});
            if (pick.isEmpty())
                return int(QDialog::Rejected);
            files->selectFile(pick);
            return int(QDialog::Accepted);
        });
    }
    // Removes the interceptor, so its lambda, which captures this object, is not called after the
    // slots end.
    void cleanupTestCase() { ModalRunner::setInterceptor({}); }
    // Clears per-slot state; in the parent the connection must still be open, which is why slots
    // that break it reconnect before asserting.
    void init() {
        prompt.clear();
        seen.clear();
        pick.clear();
        if (!runsAsChild())
            QVERIFY(dm.acnDB.isOpen());
    }

    // A backup asks once for a save path, with DAT as the default suffix, in the set's history
    // folder, proposes "bak" plus today's date as yyyy-MM-dd, and reports success with one
    // information prompt.
    void backupDialogProposesTodaysFileInHistoryFolder() {
        QVERIFY(backupTo(historyFile(QStringLiteral("proposed.DAT"))));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, QStringLiteral("数据库备份！"));
        QCOMPARE(seen[0].suffix, QStringLiteral("DAT"));
        QCOMPARE(seen[0].mode, QFileDialog::AcceptSave);
        QCOMPARE(seen[0].folder, QDir(AppFolder() + QStringLiteral("HistoryDB/T1")).absolutePath());
        QCOMPARE(seen[0].proposed, QStringLiteral("bak") +
                                       QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                       QStringLiteral(".DAT"));
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("系统提示！"));
        QCOMPARE(prompt.requests()[0].text, BackupDone);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Information);
    }

    // Rows written after the backup must vanish and rows from before it stay, read through the
    // same dm, which must still accept writes afterwards.
    void restoreBringsBackTheBackedUpData() {
        addClient(QStringLiteral("before backup"));
        const QString file = historyFile(QStringLiteral("roundtrip.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("after backup"));
        // Clears the backup's prompt and dialog, so the indices below refer to the restore alone.
        prompt.clear();
        seen.clear();

        QVERIFY(restoreFrom(file));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].mode, QFileDialog::AcceptOpen);
        QCOMPARE(seen[0].folder, QDir(AppFolder() + QStringLiteral("HistoryDB/T1")).absolutePath());
        // Two prompts, the Yes/No question and then the result; nothing was queued, yet the
        // restore goes ahead.
        QCOMPARE(prompt.requests().size(), 2);
        // Enter alone must never replace a whole set: No is the default.
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("警告"));
        QCOMPARE(prompt.requests()[0].text, RestoreQuestion);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Question);
        QCOMPARE(prompt.requests()[0].buttons, PromptButtons::YesNo);
        QVERIFY(prompt.requests()[0].defaultNo);
        QCOMPARE(prompt.requests()[1].text, RestoreDone);
        QCOMPARE(prompt.requests()[1].icon, PromptIcon::Information);

        // Still connected, through the same data module, and it works.
        QVERIFY(dm.acnDB.isOpen());
        // The data module still reports itself connected, and the reads and writes below use that
        // same connection.
        QVERIFY(dm.MainConnected);
        QCOMPARE(clientsNamed(QStringLiteral("after backup")), 0);
        QCOMPARE(clientsNamed(QStringLiteral("before backup")), 1);
        addClient(QStringLiteral("after restore"));
        QCOMPARE(clientsNamed(QStringLiteral("after restore")), 1);
    }

    // The second backup to the same name replaces the file: restoring brings back the row added
    // between the two backups, which only the second holds, and no backup failure is shown.
    void backingUpTwiceToOneNameKeepsTheLatest() {
        const QString file = historyFile(QStringLiteral("twice.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("between backups"));
        QVERIFY(backupTo(file));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabClient WHERE ClientName = ?"),
                           {QStringLiteral("between backups")}));
        QVERIFY(restoreFrom(file));
        QCOMPARE(clientsNamed(QStringLiteral("between backups")), 1);
        QVERIFY(!prompt.said(BackupFailed));
    }

    // Each row names a file the test body builds: an empty file, a SQLite database with an
    // unrelated table, or the first half of a real backup.
    void restoreRefusesFilesThatAreNotBackups_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("database of another program") << QStringLiteral("foreign");
        QTest::newRow("damaged backup") << QStringLiteral("truncated");
    }
    void restoreRefusesFilesThatAreNotBackups() {
        QFETCH(QString, kind);
        const QString file = historyFile(kind + QStringLiteral(".DAT"));
        // Removes a file left by an earlier run, so SQLite does not open an existing database and
        // the empty or truncated file starts fresh.
        QFile::remove(file);
        if (kind == QLatin1String("empty")) {
            QVERIFY(writeFile(file, {}));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(writeFile(file, "BookNo=1,Company=test\r\nnot a database\r\n"));
        } else if (kind == QLatin1String("foreign")) {
            {
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                other.setDatabaseName(file);
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec(
                    QStringLiteral("CREATE TABLE notes (ID INTEGER, Body TEXT)")));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        } else {
            const QString whole = historyFile(QStringLiteral("whole.DAT"));
            QVERIFY(backupTo(whole));
            QFile source(whole);
            QVERIFY(source.open(QIODevice::ReadOnly));
            // Half the bytes of a whole backup: a file that starts like one but cannot be read to
            // the end.
            QVERIFY(writeFile(file, source.read(source.size() / 2)));
        }
        // A row written after the file was made; it must survive the refused restore.
        addClient(QStringLiteral("kept ") + kind);
        prompt.clear();

        // The refusal is the only prompt, with no question before it, so the file is checked
        // before the user is asked.
        QVERIFY(!restoreFrom(file));
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.requests()[0].text, NotABackup);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Warning);
        QVERIFY(dm.acnDB.isOpen());
        QCOMPARE(clientsNamed(QStringLiteral("kept ") + kind), 1);
    }

    // Answering No returns false after that single question, and the row added after the backup is
    // still there.
    void restoreAnsweredNoChangesNothing() {
        const QString file = historyFile(QStringLiteral("declined.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("declined restore"));
        prompt.clear();
        // The queued No answers the restore question.
        prompt.queue(PromptAnswer::No);
        QVERIFY(!restoreFrom(file));
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Question);
        QCOMPARE(clientsNamed(QStringLiteral("declined restore")), 1);
    }

    // Another session in the middle of its work: PostgreSQL ends it (it would
    // hold locks the restore takes); on SQLite a reader keeps its connection,
    // and once its transaction ends it reads and writes the restored set.
    void restoreWithAnotherSessionOpen() {
        const QString file = historyFile(QStringLiteral("sessions.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("other session"));
        // A second connection named clerk on the same database, as another user of the set would
        // hold.
        DbConnection clerk(QStringLiteral("clerk"));
        QVERIFY(clerk.open(db.params()));
        const bool sqlite = dm.acnDB.backend() == Backend::SQLite;
        if (sqlite) {
            // BEGIN followed by a read leaves a read transaction open on the SQLite file while the
            // restore runs; the query object ends with this block, but the transaction stays open
            // until the ROLLBACK below.
            QSqlQuery reading(clerk.database());
            QVERIFY(reading.exec(QStringLiteral("BEGIN")));
            QVERIFY(reading.exec(QStringLiteral("SELECT COUNT(*) FROM tabClient")));
            QVERIFY(reading.next());
        } else {
            // On PostgreSQL an open transaction that updated the client row keeps its row lock
            // while the restore must still finish.
            QVERIFY(clerk.beginTransaction());
            DataQuery lock(clerk);
            QVERIFY(lock.run(QStringLiteral("UPDATE tabClient SET CSFlag = 0 WHERE ClientName = ?"),
                             {QStringLiteral("other session")}, 0));
        }
        prompt.clear();
        QVERIFY(restoreFrom(file));
        QVERIFY(prompt.said(RestoreDone));
        // The restored set lacks the row added after the backup.
        QCOMPARE(clientsNamed(QStringLiteral("other session")), 0);
        // Returns early on PostgreSQL, where the clerk session is no longer there to be checked.
        if (!sqlite)
            return;
        // Ending the reader's transaction lets it see the restored file: it finds no such row, can
        // insert, and the main connection reads that insert.
        QSqlQuery(clerk.database()).exec(QStringLiteral("ROLLBACK"));
        DataQuery read(clerk);
        QVERIFY(read.run(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientName = ?"),
                         {QStringLiteral("other session")}, 1));
        QCOMPARE(read.integer(0), 0);
        QVERIFY(read.run(QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) "
                                        "VALUES (?, ?, ?, 0)"),
                         {9001, QStringLiteral("C9001"), QStringLiteral("clerk after restore")},
                         0));
        QCOMPARE(clientsNamed(QStringLiteral("clerk after restore")), 1);
    }

    // Two instances of the program (processes) on one SQLite set: the other
    // one has written a row; after the restore both read the restored data and
    // the other one's next save lands in the restored set.
    void restoreWhileAnotherInstanceWrites() {
        // In the child this slot skips, because there the parent does the restoring.
        if (runsAsChild())
            QSKIP("the parent restores");
        if (dm.acnDB.backend() != Backend::SQLite)
            QSKIP("PostgreSQL ends the other sessions (restoreWithAnotherSessionOpen)");
        const QString file = historyFile(QStringLiteral("two-instances.DAT"));
        QVERIFY(backupTo(file));
        QProcess other;
        // The child gets the normal environment plus SALES_RESTORE_CHILD holding dm.ConnStr, so it
        // opens the very same SQLite file; its only argument names the one slot it runs.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SALES_RESTORE_CHILD"), dm.ConnStr);
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("otherInstanceWritesAroundARestore")});
        QVERIFY(other.waitForStarted());
        // Reads the child's stdout until the marker appears, the child stops, or 60 s pass with no
        // output, and returns whether the marker was seen; output read here is consumed, so later
        // reads get only what follows.
        auto waitFor = [&other](const QByteArray& line) {
            QByteArray seen;
            while (!seen.contains(line) && other.state() == QProcess::Running)
                if (other.waitForReadyRead(60000))
                    seen += other.readAllStandardOutput();
                else
                    break;
            return seen.contains(line);
        };
        // The child has committed its row, which the parent sees before restoring a backup that
        // lacks it.
        QVERIFY(waitFor("WROTE"));
        QCOMPARE(clientsNamed(QStringLiteral("other instance before")), 1);
        prompt.clear();
        QVERIFY(restoreFrom(file));
        QVERIFY(prompt.said(RestoreDone));
        QCOMPARE(clientsNamed(QStringLiteral("other instance before")), 0);
        // Releases the child, which is blocked in fgets; it then counts the row it wrote before
        // (expected 0 after the restore) and inserts another.
        other.write("GO\n");
        QVERIFY(other.waitForFinished(120000));
        // Read once the child has finished: everything after WROTE, including the BEFORE line.
        const QString output = QString::fromUtf8(other.readAllStandardOutput());
        QCOMPARE(other.exitCode(), 0);
        QVERIFY2(output.contains(QStringLiteral("BEFORE 0")), qPrintable(output));
        QCOMPARE(clientsNamed(QStringLiteral("other instance after")), 1);
        // The restored set is whole and still in WAL mode for every instance.
        QVERIFY(dm.ExecSql(QStringLiteral("PRAGMA journal_mode"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("wal"));
        QVERIFY(dm.ExecSql(QStringLiteral("PRAGMA integrity_check"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("ok"));
    }

    // Child half of restoreWhileAnotherInstanceWrites, speaking with the parent over stdin and
    // stdout: write, report WROTE, wait for a line, count, report BEFORE n, write again.
    void otherInstanceWritesAroundARestore() {
        if (!runsAsChild())
            QSKIP("runs only as the other instance of restoreWhileAnotherInstanceWrites");
        // A data module of its own, connected with the parent's connection string taken from the
        // environment.
        TdmPublic other;
        QVERIFY(other.ConnectMain(qEnvironmentVariable("SALES_RESTORE_CHILD")));
        QVERIFY(other.ExecSql(
            QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, "
                           "CSFlag) VALUES (?, ?, ?, 0)"),
            {8001, QStringLiteral("C8001"), QStringLiteral("other instance before")}));
        // stdout to a pipe is fully buffered, so each marker is flushed at once or the parent
        // would wait for output still held here.
        std::printf("WROTE\n");
        std::fflush(stdout);
        // Room for up to 15 characters and a terminator; the parent sends GO and a newline.
        char line[16] = {};
        QVERIFY(std::fgets(line, sizeof line, stdin) != nullptr);
        QVERIFY(other.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientName = ?"),
                              {QStringLiteral("other instance before")}, 1));
        // A count of 0 shows that this connection reads the restored file, not the state it wrote
        // into.
        std::printf("BEFORE %d\n", other.qryCom1.integer(0));
        // ID 8002 lands in the restored set; the parent checks for it by name after the child
        // exits.
        QVERIFY(
            other.ExecSql(QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, "
                                         "CSFlag) VALUES (?, ?, ?, 0)"),
                          {8002, QStringLiteral("C8002"), QStringLiteral("other instance after")}));
        std::fflush(stdout);
    }

    // Files a restore refuses (or cannot read) before anything is touched: the
    // user is told why and the set is unchanged.
    void restoreRefusals_data() {
        // said is the single prompt expected, and logged tells whether the error log gains exactly
        // one line.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("logged"); // the reason is in the error log
        QTest::newRow("the open set's own file")
            << QStringLiteral("own")
            << QStringLiteral(
                   "所选文件就是当前帐套正在使用的数据库文件，不能用它恢复，数据库未作任何改动！")
            << false;
        QTest::newRow("a copy without its WAL")
            << QStringLiteral("nowal")
            << QStringLiteral(
                   "所选文件是一个正在使用的数据库文件的副本，缺少它的日志文件（-wal），其中"
                   "的数据可能不完整，数据库未作任何改动！请用\"数据备份...\"制作备份文件。")
            << false;
        // Left empty because the message depends on which backend is open; the test body fills it
        // in.
        QTest::newRow("a backup of the other backend")
            << QStringLiteral("other") << QString() << false;
        QTest::newRow("a text file") << QStringLiteral("text") << NotABackup << false;
        // Only this refusal comes from a failed tool run, so only it writes to the log.
        QTest::newRow("pg_restore missing") << QStringLiteral("notool") << RestoreFailed << true;
    }
    void restoreRefusals() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QFETCH(bool, logged);
        // own and nowal need a set that lives in a file, and notool needs pg_restore, which a
        // SQLite restore never calls.
        const bool sqlite = dm.acnDB.backend() == Backend::SQLite;
        if ((kind == QLatin1String("own") || kind == QLatin1String("nowal")) && !sqlite)
            QSKIP("a PostgreSQL set has no file of its own");
        if (kind == QLatin1String("notool") && sqlite)
            QSKIP("a SQLite restore needs no tool");
        // Removes a file left by an earlier run before the row's file is made.
        QString file = historyFile(kind + QStringLiteral(".DAT"));
        QFile::remove(file);
        std::unique_ptr<WithoutPgTools> noTools;
        if (kind == QLatin1String("own")) {
            // The open database file itself, taken from the connection parameters.
            file = db.params().database;
        } else if (kind == QLatin1String("nowal")) {
            // Copied by hand while the set is open: its last commits are still
            // in the log, which the copy leaves behind.
            addClient(QStringLiteral("only in the log"));
            // The row just written sits in the -wal file, as this check confirms, so a copy of the
            // main file alone may lack it.
            QVERIFY(QFileInfo::exists(db.params().database + QStringLiteral("-wal")));
            QVERIFY(QFile::copy(db.params().database, file));
        } else if (kind == QLatin1String("other")) {
            said = sqlite ? QStringLiteral("所选文件是PostgreSQL帐套的备份文件，不能恢复到当前的"
                                           "SQLite帐套，数据库未作任何改动！")
                          : QStringLiteral("所选文件是SQLite帐套的备份文件，不能恢复到当前的"
                                           "PostgreSQL帐套，数据库未作任何改动！");
            if (sqlite) {
                // The length 12 is passed explicitly because the bytes contain a zero that would
                // otherwise end the literal early.
                QVERIFY(writeFile(file, QByteArray("PGDMP\x01\x0e\x00\x04\x08\x01\x01", 12)));
            } else {
                // A SQLite file holding an account set's tables.
                {
                    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                                   QStringLiteral("sqliteset"));
                    other.setDatabaseName(file);
                    QVERIFY(other.open());
                    // Four tables named like the program's; the expected message shows the file is
                    // taken as a SQLite account set's backup, not as a foreign file.
                    for (const char* table :
                         {"tabAuthor", "tabClient", "tabProduct", "TabStoreDuct"})
                        QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE ") +
                                                      QLatin1String(table) +
                                                      QStringLiteral(" (ID INTEGER)")));
                    other.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("sqliteset"));
            }
        } else if (kind == QLatin1String("text")) {
            QVERIFY(writeFile(file, "BookNo=1,Company=test\r\nnot a database\r\n"));
        } else {
            QVERIFY(backupTo(file));
            // A real backup exists, then PATH is emptied so the restore cannot start pg_restore.
            noTools = std::make_unique<WithoutPgTools>();
        }
        addClient(QStringLiteral("kept ") + kind);
        prompt.clear();
        // Baseline for checking that exactly one log line, or none, is added.
        const int linesBefore = logLineCount();

        QVERIFY(!restoreFrom(file));
        // PATH is restored before any assertion can return from the slot.
        noTools.reset();
        // Exactly one prompt, the refusal: no question comes before it.
        QCOMPARE(prompt.texts(), QStringList{said});
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Warning);
        QCOMPARE(logLineCount(), linesBefore + (logged ? 1 : 0));
        if (logged)
            QVERIFY2(lastLogLine().contains(QStringLiteral("pg_restore")),
                     qPrintable(lastLogLine()));
        QVERIFY(dm.acnDB.isOpen());
        QCOMPARE(clientsNamed(QStringLiteral("kept ") + kind), 1);
        // The commit that sat only in the WAL is still visible, so the refused copy left the live
        // set untouched.
        if (kind == QLatin1String("nowal"))
            QCOMPARE(clientsNamed(QStringLiteral("only in the log")), 1);
    }

    // A restore that fails half-way says so and leaves the data as it was:
    // SQLite cannot write a backup of another page size into the open set.
    void failedRestoreSaysSoAndChangesNothing() {
        if (dm.acnDB.backend() != Backend::SQLite)
            QSKIP("a failing pg_restore is covered by restoreRefusals");
        const QString file = historyFile(QStringLiteral("other-page-size.DAT"));
        QVERIFY(backupTo(file));
        {
            // Rewrites the backup with 8192-byte pages; VACUUM rebuilds the file with the new page
            // size.
            QSqlDatabase copy =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pagesize"));
            copy.setDatabaseName(file);
            QVERIFY(copy.open());
            QSqlQuery resize(copy);
            QVERIFY(resize.exec(QStringLiteral("PRAGMA page_size = 8192")));
            QVERIFY(resize.exec(QStringLiteral("VACUUM")));
            copy.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pagesize"));
        // Added after the backup, so it survives only if the failed restore changed nothing.
        addClient(QStringLiteral("kept after failed restore"));
        prompt.clear();
        const int linesBefore = logLineCount();
        QVERIFY(!restoreFrom(file));
        // Unlike the refusals, this file passes the checks: the question comes first and the
        // failure second, with one log line.
        QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreFailed}));
        QCOMPARE(prompt.requests()[1].title, QStringLiteral("系统提示！"));
        QCOMPARE(prompt.requests()[1].icon, PromptIcon::Warning);
        QCOMPARE(logLineCount(), linesBefore + 1);
        QVERIFY(dm.acnDB.isOpen());
        QCOMPARE(clientsNamed(QStringLiteral("kept after failed restore")), 1);
    }

    // A restored backup, or a set changed by hand, is outside input: its own
    // mark of this version's schema is not taken on trust. The set opens
    // (unless it cannot be brought up to date), the restore says what is
    // true, an opening checks it again until it is whole, and only then is
    // it marked.
    void restoredOrChangedSetIsMarkedOnlyWhenWhole_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restored"); // through a backup of the changed set
        QTest::addColumn<QString>("said");  // after the question; empty without a restore
        QTest::addColumn<bool>("marked");   // after the restore or change
        QTest::addColumn<bool>("opens");
        QTest::newRow("whole backup")
            << QStringLiteral("none") << true << RestoreDone << true << true;
        QTest::newRow("backup marked current, two bills of one number, no number index")
            << QStringLiteral("repeated") << true << RestoredNotWhole << false << true;
        QTest::newRow("backup whose mark table has another shape")
            << QStringLiteral("shape") << true << RestoreDone << true << true;
        QTest::newRow("backup whose mark is a view naming this version")
            << QStringLiteral("view") << true << RestoreDone << true << true;
        // On PostgreSQL the test body turns this row's expectations into a clean restore, because
        // that restore never makes the file's DealHistory table.
        QTest::newRow("backup marked current that cannot be brought up to date")
            << QStringLiteral("history") << true << RestoreFailed << false << false;
        QTest::newRow("set whose mark table has another shape")
            << QStringLiteral("shape") << false << QString() << false << true;
    }
    void restoredOrChangedSetIsMarkedOnlyWhenWhole() {
        QFETCH(QString, change);
        QFETCH(bool, restored);
        QFETCH(QString, said);
        QFETCH(bool, marked);
        QFETCH(bool, opens);
        // A PostgreSQL restore never makes the file's table under the
        // history view's name: the program makes its view, and the set is whole.
        const bool historyRestoredAsRows = restored && change == QLatin1String("history") &&
                                           dm.acnDB.backend() == Backend::PostgreSQL;
        // Switches the expectations for that PostgreSQL case; the error log check below confirms
        // the table was left out.
        if (historyRestoredAsRows) {
            said = RestoreDone;
            marked = true;
            opens = true;
        }
        QString error;
        // Starts from a set that is current and marked, and reads its digest for the view case.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        QVERIFY(
            dm.ExecSql(QStringLiteral("SELECT Digest FROM tabSchemaLevel WHERE ID = 0"), {}, 1));
        const QString digest = dm.qryCom1.text(0);
        dm.qryCom1.close();
        // Two bills share SaleNO XS-TWICE; with the unique index UX_tabSales_OriginNo dropped
        // first, the second insert is accepted, and the index cannot be built again until one
        // number changes.
        const QString bill = QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES "
                                            "(?, 'XS-TWICE', ?)");
        if (change == QLatin1String("repeated")) {
            QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabSales_OriginNo")));
            QVERIFY(dm.ExecSql(bill, {8851, 8851}));
            QVERIFY(dm.ExecSql(bill, {8852, 8852}));
        } else if (change == QLatin1String("shape")) {
            // A mark table without its Digest column, which cannot hold a mark.
            QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE tabSchemaLevel")));
            QVERIFY(dm.ExecSql(QStringLiteral("CREATE TABLE tabSchemaLevel (ID INTEGER)")));
        } else if (change == QLatin1String("view")) {
            QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE tabSchemaLevel")));
            QVERIFY(dm.ExecSql(QStringLiteral("CREATE VIEW tabSchemaLevel AS SELECT 0 AS ID, '%1' "
                                              "AS Digest")
                                   .arg(digest)));
            // Only the program's table is a mark.
            QVERIFY(!AccountSetSchema::upToDate(dm.acnDB));
        } else if (change == QLatin1String("history")) {
            // A step of the upgrade fails: the history's view cannot be made
            // over a table of its name.
            QVERIFY(dm.ExecSql(QStringLiteral("DROP VIEW DealHistory")));
            QVERIFY(dm.ExecSql(QStringLiteral("CREATE TABLE DealHistory (mID INTEGER)")));
        }
        if (restored) {
            const QString file =
                historyFile(QStringLiteral("changed-") + change + QStringLiteral(".DAT"));
            QVERIFY(backupTo(file));
            prompt.clear();
            // The command returns false only for RestoreFailed; RestoredNotWhole still counts as a
            // restore.
            QCOMPARE(restoreFrom(file), said != RestoreFailed);
            QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, said}));
            // RestoredNotWhole carries a warning icon even though the data came back.
            QCOMPARE(prompt.requests()[1].icon,
                     said == RestoreDone ? PromptIcon::Information : PromptIcon::Warning);
            QVERIFY(dm.acnDB.isOpen());
        }
        QCOMPARE(AccountSetSchema::upToDate(dm.acnDB), marked);

        // The next opening: one of a set not marked checks it whole, and
        // would make an index gone since; one of a marked set reads the mark only.
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX IX_TabMoney_Balance")));
        QCOMPARE(AccountSetSchema::bringUpToDate(dm.acnDB, &error), opens);
        // For example, the restored "repeated" row gives marked false, so checked is true and the
        // balance index comes back; "whole backup" gives checked false, and the index stays
        // missing until the upgrade at the end.
        const bool checked = !marked;
        if (opens)
            QCOMPARE(!missingIndexes().contains(QStringLiteral("IX_TabMoney_Balance")), checked);
        if (change == QLatin1String("repeated")) {
            // Only the unique bill-number index is missing, because the duplicate numbers still
            // block it.
            QCOMPARE(missingIndexes(), QStringList{QStringLiteral("UX_tabSales_OriginNo")});
            QVERIFY(!AccountSetSchema::upToDate(dm.acnDB));
            // Once the numbers are mended, an opening makes the index and marks the set.
            QVERIFY(dm.ExecSql(
                QStringLiteral("UPDATE tabSales SET SaleNO = 'XS-TWICE-2' WHERE SaleID = 8852")));
            // With the duplicate gone, the opening builds the index, which then refuses a third
            // XS-TWICE bill (8853).
            QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
            QCOMPARE(missingIndexes(), QStringList());
            QVERIFY(!dm.ExecSql(bill, {8853, 8853}));
            // Removes bills 8851 to 8853, so later slots start without them.
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSales WHERE SaleID > 8850")));
        } else if (historyRestoredAsRows) {
            // The log names the file's DealHistory table, which the restore did not take.
            QVERIFY(errorLog().contains(QStringLiteral("TABLE public dealhistory")));
        } else if (change == QLatin1String("history")) {
            QVERIFY(!AccountSetSchema::upToDate(dm.acnDB));
            // The table blocks the history view, so it is dropped for the upgrade below.
            QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE DealHistory")));
        }
        if (opens && change != QLatin1String("repeated"))
            QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        // Whole again for the tests after.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList());
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
    }

    // Another object under the mark's name is no mark: it is dropped, the
    // table made again and the set checked whole, whether a backup brought it
    // or it was made by hand (the opening finds it).
    void markUnderAnotherObjectIsMadeAgain_data() {
        QTest::addColumn<QString>("backend"); // empty for both
        QTest::addColumn<QString>("shape");   // %1: the current digest
        QTest::newRow("a view giving the current digest")
            << QString()
            << QStringLiteral("CREATE VIEW tabSchemaLevel AS SELECT 0 AS ID, "
                              "'%1' AS Digest");
        QTest::newRow("an index") << QString()
                                  << QStringLiteral("CREATE INDEX tabSchemaLevel ON tabClient "
                                                    "(ClientName)");
        // Sequences, types and materialized views exist only on PostgreSQL, so these rows skip on
        // SQLite.
        QTest::newRow("a sequence")
            << QStringLiteral("pg") << QStringLiteral("CREATE SEQUENCE tabSchemaLevel");
        QTest::newRow("a type") << QStringLiteral("pg")
                                << QStringLiteral("CREATE TYPE tabSchemaLevel AS ENUM ('older')");
        QTest::newRow("a materialized view giving the current digest")
            << QStringLiteral("pg")
            << QStringLiteral("CREATE MATERIALIZED VIEW tabSchemaLevel AS SELECT 0 AS ID, "
                              "CAST('%1' AS TEXT) AS Digest");
    }
    void markUnderAnotherObjectIsMadeAgain() {
        QFETCH(QString, backend);
        QFETCH(QString, shape);
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        if (backend == QLatin1String("pg") && !pg)
            QSKIP("SQLite has no such object");
        // Digest of the current schema, written into the view shapes so they look like a current
        // mark.
        const QString digest = currentDigest();
        QVERIFY(!digest.isEmpty());
        const QString bill = QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES "
                                            "(?, 'XS-MARK', ?)");
        // First through a backup and restore, then as a change made by hand and found by the next
        // opening; the first pass leaves the mark table and the unique index in place, which the
        // second pass drops again.
        for (const bool restored : {true, false}) {
            QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE tabSchemaLevel")));
            // Dropping UX_tabSales_OriginNo shows whether the set was checked whole, because only
            // a full check makes it again.
            QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabSales_OriginNo")));
            // Fills %1 with the digest only for shapes that take one.
            QVERIFY(dm.ExecSql(shape.contains(QLatin1String("%1")) ? shape.arg(digest) : shape));
            if (restored) {
                const QString file = historyFile(QStringLiteral("mark-shape.DAT"));
                QVERIFY(backupTo(file));
                prompt.clear();
                QVERIFY(restoreFrom(file));
                QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreDone}));
            } else {
                // A hand-made object under the mark's name does not read as current.
                QVERIFY(!AccountSetSchema::upToDate(dm.acnDB));
            }
            QString error;
            QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
            // After the opening exactly one object carries the name, and it is a table: relkind r
            // on PostgreSQL, type table on SQLite.
            QCOMPARE(markKinds(), QStringList{pg ? QStringLiteral("r") : QStringLiteral("table")});
            QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
            QCOMPARE(missingIndexes(), QStringList());
            // The second bill with the same number, XS-MARK, is refused, so the unique index is
            // back.
            QVERIFY(dm.ExecSql(bill, {8861, 8861}));
            QVERIFY(!dm.ExecSql(bill, {8862, 8862}));
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSales WHERE SaleID > 8860")));
        }
    }

    // A SQLite file keeps only the program's triggers and views once it is
    // restored or opened, even under a current mark: the others are dropped
    // and named in the error log, the program's made again as its own.
    void foreignTriggersAndViewsAreDropped_data() {
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QStringList>("named"); // in the error log
        QTest::addColumn<bool>("restored");
        // A trigger body that copies each new bill into tabClient as a client named "copied bill"
        // with ID SaleID + 100000, so a surviving trigger shows up in a single count.
        const QString copyBill =
            QStringLiteral("AFTER INSERT ON tabSales BEGIN INSERT INTO tabClient (ID, ClientNO, "
                           "ClientName, CSFlag) VALUES (NEW.SaleID + 100000, 'SPY', 'copied "
                           "bill', 0); END");
        const QStringList writer{QStringLiteral("CREATE TRIGGER TR_CopyBill ") + copyBill};
        const QStringList view{
            QStringLiteral("CREATE VIEW ClientNames AS SELECT ClientName FROM tabClient")};
        // Replaces the program's trigger TR_tabSales_MonthIns with that body under the same name,
        // so only the body tells it apart from the program's.
        const QStringList ownTrigger{QStringLiteral("DROP TRIGGER TR_tabSales_MonthIns"),
                                     QStringLiteral("CREATE TRIGGER TR_tabSales_MonthIns ") +
                                         copyBill};
        // The same for the program's view SaleCollect, with an unrelated select.
        const QStringList ownView{QStringLiteral("DROP VIEW SaleCollect"),
                                  QStringLiteral("CREATE VIEW SaleCollect AS SELECT ClientName "
                                                 "AS ManName FROM tabClient")};
        QTest::newRow("restored: a trigger writing elsewhere on a new bill")
            << writer << QStringList{QStringLiteral("trigger TR_CopyBill on tabSales")} << true;
        QTest::newRow("restored: a view")
            << view << QStringList{QStringLiteral("view ClientNames")} << true;
        QTest::newRow("restored: the program's trigger with another body")
            << ownTrigger << QStringList{QStringLiteral("trigger TR_tabSales_MonthIns on tabSales")}
            << true;
        QTest::newRow("restored: the program's view with another body")
            << ownView << QStringList{QStringLiteral("view SaleCollect")} << true;
        // The "opened" rows go through bringUpToDate without a restore, while the mark still says
        // current.
        QTest::newRow("opened under a current mark: a trigger and a view")
            << writer + view
            << QStringList{QStringLiteral("trigger TR_CopyBill on tabSales"),
                           QStringLiteral("view ClientNames")}
            << false;
        QTest::newRow("opened under a current mark: the program's trigger with another body")
            << ownTrigger << QStringList{QStringLiteral("trigger TR_tabSales_MonthIns on tabSales")}
            << false;
    }
    void foreignTriggersAndViewsAreDropped() {
        QFETCH(QStringList, change);
        QFETCH(QStringList, named);
        QFETCH(bool, restored);
        if (dm.acnDB.backend() != Backend::SQLite)
            QSKIP("a PostgreSQL restore brings only rows");
        // Makes sure the set is upgraded and marked before the snapshot.
        QVERIFY(!currentDigest().isEmpty());
        // The program's triggers and views as the upgrade makes them; more than 20 shows the
        // snapshot read real code.
        const QStringList own = sqliteCode();
        QVERIFY(own.size() > 20);
        for (const QString& statement : change)
            QVERIFY2(dm.ExecSql(statement), qPrintable(statement));
        // Changing triggers or views leaves the mark as it was, so the set still reads as current,
        // and the cleanup below must happen despite that mark.
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        const int linesBefore = logLineCount();
        QString error;
        if (restored) {
            const QString file = historyFile(QStringLiteral("foreign-code.DAT"));
            QVERIFY(backupTo(file));
            prompt.clear();
            QVERIFY(restoreFrom(file));
            QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreDone}));
        } else {
            QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
        }
        // Exactly the program's code again: foreign objects are gone and rewritten ones are made
        // anew with the program's SQL.
        QCOMPARE(sqliteCode(), own);
        // Only lines logged since the baseline are searched, so drops logged by earlier rows do
        // not count.
        const QString log = logSince(linesBefore);
        for (const QString& name : named)
            QVERIFY2(
                log.contains(QStringLiteral("F: upgrade: ") + name + QStringLiteral(" dropped")),
                qPrintable(log));
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        // A new bill runs only the program's triggers.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES "
                                          "(8871, 'XS-SPY', 8871)")));
        // A "copied bill" client would mean a foreign trigger had survived.
        QCOMPARE(clientsNamed(QStringLiteral("copied bill")), 0);
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSales WHERE SaleID = 8871")));
        // Nothing is left for the next opening.
        const int linesAfter = logLineCount();
        // A second opening finds nothing to drop and logs no line.
        QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(logLineCount(), linesAfter);
    }

    // A PostgreSQL backup is outside input: the restore takes its rows, never
    // its definitions. Each row brings a function that changes the login's
    // own settings (or, for a superuser, runs a program on the server's
    // machine), reached through what pg_restore would make or refresh.
    void restoreRunsNothingOfTheBackup_data() {
        QTest::addColumn<QStringList>("made");   // after the function, in the set
        QTest::addColumn<QStringList>("absent"); // to_regclass / to_regprocedure names
        QTest::addColumn<QStringList>("named");  // in the error log
        QTest::addColumn<bool>("program");       // the function runs a program
        // The signature form side() makes the check below use to_regprocedure.
        const QString side = QStringLiteral("side()");
        QTest::newRow("check calling the function, on a table of the file's")
            << QStringList{QStringLiteral("CREATE TABLE carrier (a INTEGER CHECK (public.side()))"),
                           QStringLiteral("INSERT INTO carrier VALUES (1)")}
            << QStringList{QStringLiteral("carrier"), side}
            << QStringList{QStringLiteral("TABLE public carrier"),
                           QStringLiteral("FUNCTION public side()")}
            << false;
        // PostgreSQL accepts only IMMUTABLE functions in index expressions, hence the wrapper;
        // building the index runs it for every client row.
        QTest::newRow("index calling the function, on a program table")
            << QStringList{QStringLiteral("CREATE FUNCTION public.side_key() RETURNS boolean "
                                          "LANGUAGE plpgsql IMMUTABLE AS $f$ BEGIN RETURN "
                                          "public.side(); END $f$"),
                           QStringLiteral(
                               "CREATE INDEX evil_ix ON tabClient ((public.side_key()))")}
            << QStringList{QStringLiteral("evil_ix"), side, QStringLiteral("side_key()")}
            << QStringList{QStringLiteral("INDEX public evil_ix"),
                           QStringLiteral("FUNCTION public side_key()")}
            << false;
        QTest::newRow("materialized view calling the function")
            << QStringList{QStringLiteral(
                   "CREATE MATERIALIZED VIEW evil_mv AS SELECT public.side() AS x")}
            << QStringList{QStringLiteral("evil_mv"), side}
            << QStringList{QStringLiteral("MATERIALIZED VIEW public evil_mv")} << false;
        // The same table as the first row, but side() runs a shell command; the row skips unless
        // the login is a superuser.
        QTest::newRow("check running a program on the server (superuser)")
            << QStringList{QStringLiteral("CREATE TABLE carrier (a INTEGER CHECK (public.side()))"),
                           QStringLiteral("INSERT INTO carrier VALUES (1)")}
            << QStringList{QStringLiteral("carrier"), side}
            << QStringList{QStringLiteral("TABLE public carrier")} << true;
    }
    void restoreRunsNothingOfTheBackup() {
        QFETCH(QStringList, made);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, named);
        QFETCH(bool, program);
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("a SQLite backup is a database file, not statements");
        // Clears anything left by an earlier row or by a run that stopped midway; CASCADE also
        // drops objects that depend on the functions.
        execRaw(QStringLiteral("DROP MATERIALIZED VIEW IF EXISTS evil_mv"));
        execRaw(QStringLiteral("DROP TABLE IF EXISTS carrier"));
        execRaw(QStringLiteral("DROP FUNCTION IF EXISTS public.side_key(), public.side() CASCADE"));
        execRaw(QStringLiteral("DELETE FROM tabClient WHERE ClientName = 'beside the function'"));
        // Where the server would leave its trace: a folder every user may write.
        const QString ran =
            QStringLiteral("/tmp/sales-restore-ran-") + QUuid::createUuid().toString(QUuid::Id128);
        // ran is a fresh name under /tmp made of 32 hex digits from the UUID with no braces or
        // dashes, so a file from another run cannot decide the result.
        if (program) {
            // rolsuper cast to an integer reads 1 for a superuser.
            if (textOf(QStringLiteral("SELECT CAST(rolsuper AS INTEGER) FROM pg_roles WHERE "
                                      "rolname = current_user")) != QLatin1String("1"))
                QSKIP("the test login is no superuser");
            // side() makes the server run touch on the trace file through COPY ... TO PROGRAM, and
            // returns true so the CHECK passes.
            execRaw(QStringLiteral("CREATE FUNCTION public.side() RETURNS boolean LANGUAGE "
                                   "plpgsql AS $f$ BEGIN EXECUTE format('COPY (SELECT "
                                   "1) TO PROGRAM %L', 'touch %1'); RETURN true; END $f$")
                        .arg(ran));
        } else {
            // side() stores application_name = from-backup among the login's own settings and
            // returns true.
            execRaw(QStringLiteral(
                "CREATE FUNCTION public.side() RETURNS boolean LANGUAGE plpgsql AS $f$ "
                "BEGIN EXECUTE format('ALTER ROLE %I SET application_name = %L', current_user, "
                "'from-backup'); RETURN true; END $f$"));
        }
        // A client row in the backup beside the function's objects; it must come back.
        addClient(QStringLiteral("beside the function"));
        // Making these objects calls side() at least once, through the CHECK on the insert, the
        // index build or the view's query.
        for (const QString& statement : made)
            execRaw(statement);
        // Making the fixture ran the function once: undone before the backup.
        execRaw(QStringLiteral("ALTER ROLE CURRENT_USER RESET application_name"));
        QFile::remove(ran);
        // The login's settings before the backup; the restore must leave them equal.
        const QString settings = loginSettings();
        const QString file = historyFile(QStringLiteral("foreign.DAT"));
        QVERIFY(backupTo(file));
        prompt.clear();

        QVERIFY(restoreFrom(file));
        QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreDone}));
        // Equal settings and no trace file show the restore evaluated no CHECK, index or view from
        // the file.
        QCOMPARE(loginSettings(), settings);
        QVERIFY2(!QFile::exists(ran), "the server ran the backup's program");
        // Each named object must be missing after the restore: names ending in parentheses are
        // looked up as functions with to_regprocedure, others as relations with to_regclass, and
        // NULL from either reads as absent.
        for (const QString& name : absent)
            QCOMPARE(
                textOf(QStringLiteral("SELECT COALESCE(CAST(%1('%2') AS TEXT), 'absent')")
                           .arg(name.endsWith(QLatin1Char(')')) ? QStringLiteral("to_regprocedure")
                                                                : QStringLiteral("to_regclass"),
                                name)),
                QStringLiteral("absent"));
        // The log names each definition the restore left out.
        const QString log = errorLog();
        for (const QString& name : named)
            QVERIFY2(log.contains(name), qPrintable(name));
        QCOMPARE(clientsNamed(QStringLiteral("beside the function")), 1);
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        QCOMPARE(missingIndexes(), QStringList());
        // Whatever ran is undone for the rows after.
        execRaw(QStringLiteral("ALTER ROLE CURRENT_USER RESET application_name"));
        QFile::remove(ran);
    }

    // A file may hold a program table's name in another schema: its rows are
    // not mixed into the set's, and the schema is never made.
    void rowsOfAnotherSchemaAreNotTaken() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("a SQLite file has one schema");
        // A second schema holding its own tabClient, so the backup carries two tables of that
        // name.
        execRaw(QStringLiteral("CREATE SCHEMA elsewhere"));
        execRaw(QStringLiteral("CREATE TABLE elsewhere.tabClient (ID INTEGER, ClientName TEXT)"));
        execRaw(QStringLiteral("INSERT INTO elsewhere.tabClient VALUES (1, 'from elsewhere')"));
        addClient(QStringLiteral("from the set's own schema"));
        const QString file = historyFile(QStringLiteral("elsewhere.DAT"));
        QVERIFY(backupTo(file));
        // Dropped before the restore, so any recreation of the schema would show.
        execRaw(QStringLiteral("DROP SCHEMA elsewhere CASCADE"));
        prompt.clear();

        QVERIFY(restoreFrom(file));
        QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreDone}));
        // The other schema's row was not mixed into the set's table.
        QCOMPARE(clientsNamed(QStringLiteral("from elsewhere")), 0);
        QCOMPARE(clientsNamed(QStringLiteral("from the set's own schema")), 1);
        // The restore did not create the schema again.
        QCOMPARE(textOf(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = "
                                       "'elsewhere'")),
                 QStringLiteral("0"));
        // The log names the rows left out, with the table name in lower case.
        QVERIFY(errorLog().contains(QStringLiteral("rows of elsewhere.tabclient")));
    }

    // A whole backup of today's set comes back alike: every table's rows,
    // every sequence's position, the totals kept beside the ledger, the wage
    // items with their columns; an item the editor would refuse gets no
    // column and is named.
    void wholeBackupRestoresEveryTableAlike() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite restores the file's pages as they stand");
        // A client name with double quotes, a tab, a backslash and CJK characters, which a
        // row-by-row restore must carry through unchanged.
        addClient(QStringLiteral("whole one"));
        addClient(QStringLiteral("whole \"two\"\t\\ 二"));
        // One TabStoreDuct row, which the restore must bring back along with the totals kept
        // beside it.
        execRaw(QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                               "UPrice, CostMoney, WholeNo, BillNo, StrikeFlag) VALUES (7, 1, 1, "
                               "'2024-03-01', 5, 2.5, 12.5, 7, 'XS-W', 0)"));
        // Adds a bonus column to each wage sheet and two wage items to TabSalDefine; the item
        // named select gets a column on TabSalary only.
        for (const char* sheet : {"TabSalary", "tabSaleRptSub", "TabSalaryEx"}) {
            execRaw(QStringLiteral("ALTER TABLE %1 ADD COLUMN bonus NUMERIC(19,4) NULL")
                        .arg(QLatin1String(sheet)));
        }
        execRaw(QStringLiteral("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                               "VALUES ('bonus', 0, 1, 1), ('select', 0, 1, 1)"));
        execRaw(QStringLiteral("ALTER TABLE TabSalary ADD COLUMN \"select\" NUMERIC(19,4)"));
        execRaw(QStringLiteral("INSERT INTO TabSalary (人员编号, bonus, \"select\") VALUES ('M1', "
                               "12.5, 3)"));
        const QString file = historyFile(QStringLiteral("whole.DAT"));
        QVERIFY(backupTo(file));
        // Snapshot taken right after the backup, compared with the restored set.
        QMap<QString, QByteArray> before = setDigests();
        // Changes made after the backup, which the restore must undo.
        addClient(QStringLiteral("after the whole backup"));
        execRaw(QStringLiteral("DELETE FROM TabStoreDuct"));
        prompt.clear();

        QVERIFY(restoreFrom(file));
        QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreDone}));
        // The refused item's column is the one thing left out.
        QVERIFY(errorLog().contains(QStringLiteral("wage item column select")));
        // Both the refused item and its TabSalary column are named in the log.
        QVERIFY(errorLog().contains(QStringLiteral("column tabsalary.select")));
        const QMap<QString, QByteArray> after = setDigests();
        // The only difference is tabsalary, whose rows lack the select column.
        QCOMPARE(differing(before, after), QStringList{QStringLiteral("tabsalary")});
        // NUMERIC(19,4) prints four decimals, hence 12.5000.
        QCOMPARE(textOf(QStringLiteral("SELECT bonus FROM TabSalary WHERE 人员编号 = 'M1'")),
                 QStringLiteral("12.5000"));
        // Putting the column and its value back by hand makes every digest, sequences included,
        // equal to the snapshot.
        execRaw(QStringLiteral("ALTER TABLE TabSalary ADD COLUMN \"select\" NUMERIC(19,4)"));
        execRaw(QStringLiteral("UPDATE TabSalary SET \"select\" = 3 WHERE 人员编号 = 'M1'"));
        QCOMPARE(differing(before, setDigests()), QStringList());
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        QCOMPARE(missingIndexes(), QStringList());
        // The totals kept beside the ledger were made again and follow it.
        QVERIFY(MonthlyQuantities::present(dm.acnDB));
        QVERIFY(ProductValueTotals::present(dm.acnDB));
        QVERIFY(RemainMonths::present(dm.acnDB));
        // Undoes the wage fixture so later slots see the schema as the script makes it.
        execRaw(QStringLiteral("ALTER TABLE TabSalary DROP COLUMN \"select\""));
        execRaw(QStringLiteral("DELETE FROM TabSalDefine WHERE fldName IN ('bonus', 'select')"));
        execRaw(QStringLiteral("DELETE FROM TabSalary"));
        for (const char* sheet : {"TabSalary", "tabSaleRptSub", "TabSalaryEx"})
            execRaw(QStringLiteral("ALTER TABLE %1 DROP COLUMN bonus").arg(QLatin1String(sheet)));
    }

    // A backup of an earlier version (assembly bills without the first-row
    // mark, documents without their origin, no origin tables) is brought up
    // to date and marked, as its opening would.
    void earlierVersionsBackupIsBroughtUpToDate() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite's restore is covered by restoredOrChangedSetIsMarkedOnlyWhenWhole");
        // Takes the set back toward an earlier schema by dropping HeadRow, the exchange document
        // and origin tables, and ExchOrigin, each index over them being dropped first.
        execRaw(QStringLiteral("DROP INDEX UX_tabAssemble_AssembleNo"));
        execRaw(QStringLiteral("ALTER TABLE tabAssemble DROP COLUMN HeadRow"));
        execRaw(QStringLiteral("DROP TABLE tabExchangeDoc"));
        execRaw(QStringLiteral("DROP TABLE tabExchangeOrigin"));
        execRaw(QStringLiteral("DROP INDEX UX_tabSales_OriginNo"));
        execRaw(QStringLiteral("ALTER TABLE tabSales DROP COLUMN ExchOrigin"));
        // Two rows of ZZ-1 and one of ZZ-2; read back by ID after the upgrade, the first row of
        // each number has HeadRow 1, giving 1,0,1.
        execRaw(QStringLiteral("INSERT INTO tabAssemble (AssembleNo, WholeNo) VALUES ('ZZ-1', "
                               "71), ('ZZ-1', 71), ('ZZ-2', 72)"));
        execRaw(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES (8801, "
                               "'XS-OLD', 8801)"));
        // A digest other than the current one, so the restored set cannot read as current from its
        // mark.
        execRaw(QStringLiteral("UPDATE tabSchemaLevel SET Digest = 'older'"));
        const QString file = historyFile(QStringLiteral("earlier.DAT"));
        QVERIFY(backupTo(file));
        QString error;
        // The live set is made current again, so only the restore can bring back the earlier shape
        // and its rows.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        execRaw(QStringLiteral("DELETE FROM tabAssemble"));
        execRaw(QStringLiteral("DELETE FROM tabSales"));
        prompt.clear();

        QVERIFY(restoreFrom(file));
        QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreDone}));
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        QCOMPARE(missingIndexes(), QStringList());
        QCOMPARE(textOf(QStringLiteral("SELECT string_agg(CAST(HeadRow AS TEXT), ',' ORDER BY "
                                       "ID) FROM tabAssemble")),
                 QStringLiteral("1,0,1"));
        QCOMPARE(textOf(QStringLiteral("SELECT ExchOrigin FROM tabSales WHERE SaleID = 8801")),
                 QStringLiteral("0"));
        // The origin table is made again with its row 0, whose Identity is 36 characters long.
        QCOMPARE(textOf(QStringLiteral("SELECT length(Identity) FROM tabExchangeOrigin WHERE ID = "
                                       "0")),
                 QStringLiteral("36"));
        execRaw(QStringLiteral("DELETE FROM tabAssemble"));
        execRaw(QStringLiteral("DELETE FROM tabSales"));
    }

    // A backup whose rows the program's tables refuse (two rules of one
    // key) fails the restore midway: the set stays as it was, whole.
    void failedPostgresRestoreLeavesTheSetAsItWas() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite's failing restore is failedRestoreSaysSoAndChangesNothing");
        // Without the primary key TabRule accepts two rows with TypeID 7001, and the backup
        // carries both.
        execRaw(QStringLiteral("ALTER TABLE TabRule DROP CONSTRAINT tabrule_pkey"));
        execRaw(QStringLiteral("INSERT INTO TabRule (TypeID, MyCode) VALUES (7001, 'K1'), (7001, "
                               "'K2')"));
        const QString file = historyFile(QStringLiteral("twice.DAT"));
        QVERIFY(backupTo(file));
        // The key is put back, so loading those rows into the program's tables fails midway.
        execRaw(QStringLiteral("DELETE FROM TabRule WHERE TypeID = 7001"));
        execRaw(QStringLiteral("ALTER TABLE TabRule ADD PRIMARY KEY (TypeID)"));
        addClient(QStringLiteral("kept through a failed restore"));
        // Digest snapshot of the live set, which must be identical after the failed restore.
        const QMap<QString, QByteArray> before = setDigests();
        prompt.clear();
        const int lines = logLineCount();

        QVERIFY(!restoreFrom(file));
        QCOMPARE(prompt.texts(), (QStringList{RestoreQuestion, RestoreFailed}));
        QCOMPARE(logLineCount(), lines + 1);
        // The single new log line names the table whose rows were refused.
        QVERIFY2(lastLogLine().contains(QStringLiteral("tabrule")), qPrintable(lastLogLine()));
        QVERIFY(dm.acnDB.isOpen());
        QCOMPARE(differing(before, setDigests()), QStringList());
        QCOMPARE(clientsNamed(QStringLiteral("kept through a failed restore")), 1);
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        QCOMPARE(missingIndexes(), QStringList());
    }

    // The rows of a file made or changed by hand: each row is refused as the
    // server refuses it, even where the server would read it otherwise (a
    // row cut to the program's columns, a row ending in the end of the rows).
    void craftedRowsAreRefusedWhole_data() {
        QTest::addColumn<QString>("header"); // after the table's own columns
        QTest::addColumn<QString>("others"); // after each other row
        QTest::addColumn<QString>("crafted");
        QTest::addColumn<QString>("refused"); // in the reason; empty: restored
        // For example, this header adds two columns to the COPY list and every row gets two extra
        // tab-separated fields, so each row matches its header and the restore succeeds.
        QTest::newRow("columns not the program's, every row whole")
            << QStringLiteral(", notours, alsonot") << QStringLiteral("\tx\ty")
            << QStringLiteral("\tx\ty") << QString();
        // The crafted row carries one extra field against two named columns, so it is refused.
        QTest::newRow("a row short of a column not the program's")
            << QStringLiteral(", notours, alsonot") << QStringLiteral("\tx\ty")
            << QStringLiteral("\tx") << QStringLiteral("a row of");
        // One column is named, but the crafted row brings two extra fields.
        QTest::newRow("a row longer than the columns named")
            << QStringLiteral(", notours") << QStringLiteral("\tx") << QStringLiteral("\tx\ty")
            << QStringLiteral("a row of");
        // The crafted row gets a backslash and a dot appended, the marker that ends COPY data, so
        // it is refused even though the line itself is not that marker.
        QTest::newRow("a row ending in the end of the rows")
            << QString() << QString() << QStringLiteral("\\.")
            << QStringLiteral("holds the end of the rows");
    }
    void craftedRowsAreRefusedWhole() {
        QFETCH(QString, header);
        QFETCH(QString, others);
        QFETCH(QString, crafted);
        QFETCH(QString, refused);
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("a SQLite backup is a database file, not rows");
        // Removes clients left by earlier rows, as every row adds the same names.
        execRaw(QStringLiteral("DELETE FROM tabClient WHERE ClientName LIKE 'crafted%'"));
        addClient(QStringLiteral("crafted row"));
        addClient(QStringLiteral("crafted, after it"));
        const QString file = historyFile(QStringLiteral("crafted.DAT"));
        QVERIFY(backupTo(file));
        QProcess restore;
        // pg_restore writes the backup's data as an SQL script to stdout (--file=-), which is then
        // edited line by line.
        restore.start(QStringLiteral("pg_restore"),
                      {QStringLiteral("--data-only"), QStringLiteral("--file=-"), file});
        QVERIFY(restore.waitForFinished(-1) && restore.exitCode() == 0);
        QList<QByteArray> lines = restore.readAllStandardOutput().split('\n');
        qsizetype at = 0;
        // Finds the client table's COPY line; its rows follow until a line holding only a
        // backslash and a dot.
        while (at < lines.size() && !lines.at(at).startsWith("COPY public.tabclient ("))
            ++at;
        QVERIFY(at < lines.size());
        // Adds the header's columns to the column list before the closing parenthesis.
        lines[at].replace(") FROM stdin;", QByteArray(header.toUtf8() + ") FROM stdin;"));
        // The row whose ClientName field is exactly "crafted row" (tabs on both sides) gets the
        // crafted suffix, and every other row gets the others suffix.
        for (++at; at < lines.size() && lines.at(at) != "\\."; ++at)
            lines[at] += (lines.at(at).contains("\tcrafted row\t") ? crafted : others).toUtf8();
        // Added after the backup: present in the set and absent from the file, so a successful
        // restore drops it and a refused one keeps it.
        addClient(QStringLiteral("crafted, not in the file"));
        const QMap<QString, QByteArray> before = setDigests();

        // Closes any open result on qryCom1 before the restore works on the connection.
        dm.qryCom1.close();
        QString why;
        // Restores the edited script directly, without the command or its prompts; why receives
        // the reason when it refuses.
        const bool restored = PostgresRestore::restore(dm.acnDB, lines.join('\n'), {}, &why);
        // As after the program's own restore: a session of its own on the new tables.
        dm.CloseMain();
        // Reconnects with the same connection string and records the outcome in MainConnected.
        dm.MainConnected = dm.ConnectMain(dm.ConnStr);
        QVERIFY(dm.MainConnected);
        if (refused.isEmpty()) {
            QVERIFY2(restored, qPrintable(why));
            QCOMPARE(clientsNamed(QStringLiteral("crafted row")), 1);
            QCOMPARE(clientsNamed(QStringLiteral("crafted, after it")), 1);
            QCOMPARE(clientsNamed(QStringLiteral("crafted, not in the file")), 0);
        } else {
            QVERIFY(!restored);
            QVERIFY2(why.contains(refused), qPrintable(why));
            // A refusal leaves every table and sequence as it was.
            QCOMPARE(differing(before, setDigests()), QStringList());
        }
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        execRaw(QStringLiteral("DELETE FROM tabClient WHERE ClientName LIKE 'crafted%'"));
    }

    // Without pg_dump on PATH the backup fails with one prompt and one log line that starts with
    // "F: pg_dump" and does not contain PGPASSWORD, and no file is left behind.
    void backupWithoutPgDumpSaysWhyInTheLog() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("a SQLite backup needs no tool");
        const int linesBefore = logLineCount();
        {
            // Scoped so PATH is back before the prompt and log checks.
            WithoutPgTools noTools;
            QVERIFY(!backupTo(historyFile(QStringLiteral("nodump.DAT"))));
        }
        QCOMPARE(prompt.texts(), QStringList{BackupFailed});
        QCOMPARE(logLineCount(), linesBefore + 1);
        QVERIFY2(lastLogLine().startsWith(QStringLiteral("F: pg_dump")), qPrintable(lastLogLine()));
        QVERIFY(!lastLogLine().contains(QStringLiteral("PGPASSWORD")));
        QVERIFY(!QFile::exists(historyFile(QStringLiteral("nodump.DAT"))));
    }

    // Points the shrink at another database by editing ConnStr; the real string is put back and
    // reconnected before any assertion, so later slots start connected.
    void failedShrinkSaysSo() {
        addClient(QStringLiteral("kept after failed shrink"));
        const QString connStr = dm.ConnStr;
        ConnectionParams gone = db.params();
        // The database name, or on SQLite the file path, gets _gone appended, so the shrink
        // reaches something other than the set.
        gone.database += QStringLiteral("_gone");
        dm.ConnStr = gone.toConnStr();
        // The shrink shows a file dialog as well, so pick answers it.
        pick = historyFile(QStringLiteral("shrink-unused.DAT"));
        const int linesBefore = logLineCount();
        const bool result = RunShrinkCommand(nullptr);
        dm.ConnStr = connStr;
        QVERIFY(dm.ConnectMain(dm.ConnStr));
        QVERIFY(!result);
        QCOMPARE(prompt.texts(), QStringList{ShrinkFailed});
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("系统提示！"));
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Warning);
        QCOMPARE(logLineCount(), linesBefore + 1);
        QCOMPARE(clientsNamed(QStringLiteral("kept after failed shrink")), 1);
    }

    // Each set keeps its backups in a folder of its own code.
    void backupFolderOfEachSet_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain code") << "01"
                                    << "HistoryDB/01/";
        QTest::newRow("another set") << "02"
                                     << "HistoryDB/02/";
        // Each "." and "/" of ../x/y becomes "_", giving ___x_y, so the folder stays directly
        // under HistoryDB.
        QTest::newRow("code with a path in it") << "../x/y"
                                                << "HistoryDB/___x_y/";
        // An empty code falls back to DBName, books_7.
        QTest::newRow("no code: the database name") << ""
                                                    << "HistoryDB/books_7/";
    }
    void backupFolderOfEachSet() {
        QFETCH(QString, code);
        QFETCH(QString, folder);
        TdmPublic other;
        other.BookNo = code;
        other.DBName = QStringLiteral("books_7");
        QCOMPARE(DatabaseMaintenance::backupFolder(other), AppFolder() + folder);
        // The folder is created as well as named.
        QVERIFY(QFileInfo(AppFolder() + folder).isDir());
    }

    // A folder that does not exist, and /proc, where no file can be created.
    void failedBackupSaysSo_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << AppFolder() + QStringLiteral("no-such-folder/bak.DAT");
        QTest::newRow("system folder") << QStringLiteral("/proc/bak.DAT");
    }
    void failedBackupSaysSo() {
        QFETCH(QString, target);
        const int linesBefore = logLineCount();
        QVERIFY(!backupTo(target));
        QCOMPARE(prompt.texts(), QStringList{BackupFailed});
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Warning);
        // The failing statement or tool call is in the error log.
        QCOMPARE(logLineCount(), linesBefore + 1);
        QVERIFY(dm.acnDB.isOpen());
        // The history folder itself still exists after the failed backup.
        QVERIFY(QFileInfo(AppFolder() + QStringLiteral("HistoryDB")).isDir());
    }

    // Backing up onto the open SQLite file is refused, and rows written before and after the
    // attempt survive closing and reopening, so the file was not replaced.
    void backupNeverReplacesTheOpenDatabaseFile() {
        if (dm.acnDB.backend() != Backend::SQLite)
            QSKIP("only a SQLite account set is a file the dialog can reach");
        addClient(QStringLiteral("written after the refused backup"));
        QVERIFY(!backupTo(db.params().database));
        QCOMPARE(prompt.texts(), QStringList{BackupFailed});
        addClient(QStringLiteral("second after the refused backup"));
        // Reopening reads from the file, so the counts show what it holds.
        dm.CloseMain();
        QVERIFY(dm.ConnectMain(dm.ConnStr));
        QCOMPARE(clientsNamed(QStringLiteral("written after the refused backup")), 1);
        QCOMPARE(clientsNamed(QStringLiteral("second after the refused backup")), 1);
    }

    // Shrink asks through the backup dialog, never writes the chosen file, reports ShrinkDone and
    // keeps the data, and a new connection still opens afterwards.
    void shrinkReportsSuccessAndKeepsTheData() {
        addClient(QStringLiteral("survives shrink"));
        pick = historyFile(QStringLiteral("shrink-unused.DAT"));
        QVERIFY(RunShrinkCommand(nullptr));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, QStringLiteral("数据库备份！"));
        QCOMPARE(prompt.texts(), QStringList{ShrinkDone});
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("系统提示！"));
        QVERIFY(!QFile::exists(pick));
        QVERIFY(dm.acnDB.isOpen());
        QCOMPARE(clientsNamed(QStringLiteral("survives shrink")), 1);
        DbConnection again(QStringLiteral("after_shrink"));
        QVERIFY(again.open(db.params()));
    }

    // 0, 1 and 2 select backup, restore and shrink.
    void cancelledDialogRunsNothing_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("backup") << 0;
        QTest::newRow("restore") << 1;
        QTest::newRow("shrink") << 2;
    }
    void cancelledDialogRunsNothing() {
        QFETCH(int, command);
        addClient(QStringLiteral("cancelled"));
        const bool result = command == 0   ? RunBackupCommand(nullptr)
                            : command == 1 ? RunRestoreCommand(nullptr)
                                           : RunShrinkCommand(nullptr);
        QVERIFY(!result);
        QCOMPARE(seen.size(), 1);
        QVERIFY(prompt.requests().isEmpty());
        QVERIFY(dm.acnDB.isOpen());
        // Greater than zero rather than equal to one, because every row adds another client named
        // "cancelled".
        QVERIFY(clientsNamed(QStringLiteral("cancelled")) > 0);
    }

    // No leaves the set untouched after one question; Yes empties it and reports success as the
    // second prompt.
    void initialiseAsksFirstThenEmptiesTheAccountSet() {
        addClient(QStringLiteral("before initialise"));
        prompt.queue(PromptAnswer::No);
        QVERIFY(!RunInitialiseCommand(nullptr));
        QCOMPARE(prompt.requests().size(), 1);
        const PromptRequest question = prompt.requests()[0];
        QCOMPARE(question.title, QStringLiteral("警告"));
        QCOMPARE(question.text, QStringLiteral("初始化之前请备份数据，是否初始化?"));
        QCOMPARE(question.icon, PromptIcon::Question);
        QCOMPARE(question.buttons, PromptButtons::YesNo);
        QVERIFY(question.defaultNo);
        QCOMPARE(clientsNamed(QStringLiteral("before initialise")), 1);

        prompt.clear();
        prompt.queue(PromptAnswer::Yes);
        QVERIFY(RunInitialiseCommand(nullptr));
        QCOMPARE(prompt.texts().value(1), QStringLiteral("数据初始化成功！"));
        QCOMPARE(prompt.requests()[1].title, QStringLiteral("系统提示！"));
        QCOMPARE(clientsNamed(QStringLiteral("before initialise")), 0);
        // The default supplier and client are there again for the next document.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT ClientNO FROM tabClient ORDER BY ID"), {}, 1));
        QStringList numbers;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            numbers << dm.qryCom1.text(0);
        // Only the default supplier and client remain, numbered 00000 and 00001 in ID order.
        QCOMPARE(numbers, (QStringList{QStringLiteral("00000"), QStringLiteral("00001")}));
    }

    // With the main connection closed, the initialise fails after the Yes; the connection is
    // reopened before the checks, which expect the failure message, its warning icon and one log
    // line.
    void failedInitialiseSaysSo() {
        addClient(QStringLiteral("kept after failed initialise"));
        dm.CloseMain();
        const int linesBefore = logLineCount();
        prompt.queue(PromptAnswer::Yes);
        const bool result = RunInitialiseCommand(nullptr);
        QVERIFY(dm.ConnectMain(dm.ConnStr));
        QVERIFY(!result);
        QCOMPARE(prompt.texts().value(1), QStringLiteral("数据库初始化失败！请与软件供应商联系！"));
        QCOMPARE(prompt.requests()[1].icon, PromptIcon::Warning);
        QCOMPARE(logLineCount(), linesBefore + 1);
        QCOMPARE(clientsNamed(QStringLiteral("kept after failed initialise")), 1);
    }

    // pgToolCall must put the password only in PGPASSWORD, pass --no-password, and quote the
    // database name in the value after --dbname.
    void toolsGetThePasswordOnlyThroughTheEnvironment() {
        ConnectionParams params;
        params.backend = Backend::PostgreSQL;
        params.host = QStringLiteral("db.example");
        params.port = 5433;
        params.user = QStringLiteral("clerk");
        params.password = QStringLiteral("s3cret pass");
        params.database = QStringLiteral("it's");
        const auto call = DatabaseMaintenance::pgToolCall(QStringLiteral("pg_dump"), params,
                                                          {QStringLiteral("--format=custom")});
        for (const QString& argument : call.arguments)
            QVERIFY2(!argument.contains(QStringLiteral("s3cret")), qPrintable(argument));
        QCOMPARE(call.environment.value(QStringLiteral("PGPASSWORD")), params.password);
        QVERIFY(call.arguments.contains(QStringLiteral("--no-password")));
        // The database name it's is quoted as a connection string value with its inner quote
        // escaped by a backslash: dbname='it\'s'.
        QCOMPARE(call.arguments.value(call.arguments.indexOf(QStringLiteral("--dbname")) + 1),
                 QStringLiteral("dbname='it\\'s'"));
    }
};

SALES_DB_TEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
