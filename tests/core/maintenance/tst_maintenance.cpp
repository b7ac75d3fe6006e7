#include "core/maintenance/DatabaseMaintenance.h"
#include "core/maintenance/MaintenanceDialogs.h"
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString BackupDone = QStringLiteral("数据备份成功！");
const QString BackupFailed = QStringLiteral("数据库备份失败！请与软件供应商联系！");
const QString RestoreDone = QStringLiteral("恭喜！数据库成功恢复！");
const QString RestoreFailed = QStringLiteral("数据库恢复失败！请与软件供应商联系！");
const QString NotABackup =
    QStringLiteral("所选文件不是本系统的数据库备份文件，数据库未作任何改动！");
const QString ShrinkDone = QStringLiteral("数据库及日志文件成功压缩！");

// What a file dialog looked like when the command showed it.
struct SeenDialog {
    QString title;
    QString suffix;
    QString folder;
    QString proposed;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

int logLineCount() {
    QFile file(TdmPublic::errorLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count("\r\n");
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    RecordingPrompt prompt;
    QString pick; // the file the next dialog returns; empty cancels it
    QList<SeenDialog> seen;
    int nextClientId = 100;

    QString historyFile(const QString& name) const {
        return AppFolder() + QStringLiteral("HistoryDB/") + name;
    }

    void addClient(const QString& name) {
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (?, ?, ?, 0)"),
            {nextClientId, QStringLiteral("C%1").arg(nextClientId), name}));
        ++nextClientId;
    }
    int clientsNamed(const QString& name) {
        if (!dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientName = ?"),
                        {name}, 1))
            return -1;
        return dm.qryCom1.integer(0);
    }
    bool backupTo(const QString& path) {
        pick = path;
        return RunBackupCommand(nullptr);
    }
    bool restoreFrom(const QString& path) {
        pick = path;
        return RunRestoreCommand(nullptr);
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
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
    void cleanupTestCase() { ModalRunner::setInterceptor({}); }
    void init() {
        prompt.clear();
        seen.clear();
        pick.clear();
        QVERIFY(dm.acnDB.isOpen());
    }

    void backupDialogProposesTodaysFileInHistoryFolder() {
        QVERIFY(backupTo(historyFile(QStringLiteral("proposed.DAT"))));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].title, QStringLiteral("数据库备份！"));
        QCOMPARE(seen[0].suffix, QStringLiteral("DAT"));
        QCOMPARE(seen[0].mode, QFileDialog::AcceptSave);
        QCOMPARE(seen[0].folder, QDir(AppFolder() + QStringLiteral("HistoryDB")).absolutePath());
        QCOMPARE(seen[0].proposed, QStringLiteral("bak") +
                                       QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                       QStringLiteral(".DAT"));
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("系统提示！"));
        QCOMPARE(prompt.requests()[0].text, BackupDone);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Information);
    }

    void restoreBringsBackTheBackedUpData() {
        addClient(QStringLiteral("before backup"));
        const QString file = historyFile(QStringLiteral("roundtrip.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("after backup"));
        prompt.clear();
        seen.clear();

        QVERIFY(restoreFrom(file));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].mode, QFileDialog::AcceptOpen);
        QCOMPARE(seen[0].folder, QDir(AppFolder() + QStringLiteral("HistoryDB")).absolutePath());
        QCOMPARE(prompt.requests().size(), 2);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Question);
        QCOMPARE(prompt.requests()[0].buttons, PromptButtons::YesNo);
        QCOMPARE(prompt.requests()[1].text, RestoreDone);
        QCOMPARE(prompt.requests()[1].icon, PromptIcon::Information);

        // Still connected, through the same data module, and it works.
        QVERIFY(dm.acnDB.isOpen());
        QVERIFY(dm.MainConnected);
        QCOMPARE(clientsNamed(QStringLiteral("after backup")), 0);
        QCOMPARE(clientsNamed(QStringLiteral("before backup")), 1);
        addClient(QStringLiteral("after restore"));
        QCOMPARE(clientsNamed(QStringLiteral("after restore")), 1);
    }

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

    void restoreRefusesFilesThatAreNotBackups_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("text file") << QStringLiteral("text");
        QTest::newRow("database of another program") << QStringLiteral("foreign");
        QTest::newRow("damaged backup") << QStringLiteral("truncated");
    }
    void restoreRefusesFilesThatAreNotBackups() {
        QFETCH(QString, kind);
        const QString file = historyFile(kind + QStringLiteral(".DAT"));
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
            QVERIFY(writeFile(file, source.read(source.size() / 2)));
        }
        addClient(QStringLiteral("kept ") + kind);
        prompt.clear();

        QVERIFY(!restoreFrom(file));
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.requests()[0].text, NotABackup);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Warning);
        QVERIFY(dm.acnDB.isOpen());
        QCOMPARE(clientsNamed(QStringLiteral("kept ") + kind), 1);
    }

    void restoreAnsweredNoChangesNothing() {
        const QString file = historyFile(QStringLiteral("declined.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("declined restore"));
        prompt.clear();
        prompt.queue(PromptAnswer::No);
        QVERIFY(!restoreFrom(file));
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.requests()[0].icon, PromptIcon::Question);
        QCOMPARE(clientsNamed(QStringLiteral("declined restore")), 1);
    }

    void restoreEndsOtherSessions() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("one SQLite file has no other sessions to end");
        const QString file = historyFile(QStringLiteral("sessions.DAT"));
        QVERIFY(backupTo(file));
        addClient(QStringLiteral("other session"));
        // Another clerk in the middle of a document, holding a lock on the clients.
        DbConnection clerk(QStringLiteral("clerk"));
        QVERIFY(clerk.open(db.params()));
        QVERIFY(clerk.beginTransaction());
        DataQuery lock(clerk);
        QVERIFY(lock.run(QStringLiteral("UPDATE tabClient SET CSFlag = 0 WHERE ClientName = ?"),
                         {QStringLiteral("other session")}, 0));
        prompt.clear();
        QVERIFY(restoreFrom(file));
        QVERIFY(prompt.said(RestoreDone));
        QCOMPARE(clientsNamed(QStringLiteral("other session")), 0);
    }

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
        QVERIFY(QFileInfo(AppFolder() + QStringLiteral("HistoryDB")).isDir());
    }

    void backupNeverReplacesTheOpenDatabaseFile() {
        if (dm.acnDB.backend() != Backend::SQLite)
            QSKIP("only a SQLite account set is a file the dialog can reach");
        addClient(QStringLiteral("written after the refused backup"));
        QVERIFY(!backupTo(db.params().database));
        QCOMPARE(prompt.texts(), QStringList{BackupFailed});
        addClient(QStringLiteral("second after the refused backup"));
        dm.CloseMain();
        QVERIFY(dm.ConnectMain(dm.ConnStr));
        QCOMPARE(clientsNamed(QStringLiteral("written after the refused backup")), 1);
        QCOMPARE(clientsNamed(QStringLiteral("second after the refused backup")), 1);
    }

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
        QVERIFY(clientsNamed(QStringLiteral("cancelled")) > 0);
    }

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
        QCOMPARE(numbers, (QStringList{QStringLiteral("00000"), QStringLiteral("00001")}));
    }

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

    void toolsGetThePasswordOnlyThroughTheEnvironment() {
        ConnectionSpec params;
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
        QCOMPARE(call.arguments.value(call.arguments.indexOf(QStringLiteral("--dbname")) + 1),
                 QStringLiteral("dbname='it\\'s'"));
    }
};

SALES_DB_TEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
