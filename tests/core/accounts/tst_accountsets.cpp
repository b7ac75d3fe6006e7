/*
 * Drives the account-set chooser (TFrmBook) and the creation wizard (TFrmBookMsg) against the
 * backend under test, SQLite or PostgreSQL. ModalScript handlers play the user on each dialog, and
 * RecordingPrompt records every message, so tests can compare exact texts, icons, titles and
 * focus. Databases the tests make are named through newDatabaseName, which lists them in m_made;
 * cleanup drops every listed database. init and cleanup also remove Config.ini, whether it is a
 * file or a folder, so each test starts with no sets. The tests cover what Config.ini holds after
 * creation, file modes, each page's checks, line deletion, attaching an existing database, and how
 * the program ends when the chooser is closed.
 */
#include "app/Program.h"
#include "core/accounts/Book.h"
#include "core/accounts/BookCreate.h"
#include "core/accounts/BookMsg.h"
#include "core/accounts/ConfigIni.h"
#include "core/accounts/PassDlg.h"
#include "core/accounts/PwdHash.h"
#include "core/accounts/SecretBox.h"
#include "core/maintenance/DatabaseMaintenance.h"
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/widgets/TextInput.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

namespace {

// The backend is fixed for the whole run, so every helper and test below targets the same kind of
// database.
Backend backend() {
    return TestDatabase::backendUnderTest();
}

// "sales_w_" followed by the first 12 hex digits of a fresh UUID in lower case. Repeated or
// parallel runs on one server therefore do not pick the same name.
QString uniqueDatabaseName() {
    return QStringLiteral("sales_w_") +
           QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
}

// The "host:port" form that both the wizard's server field and RecBook.SvrName take.
QString serverText() {
    const ConnectionParams server = TestDatabase::postgresServer();
    return server.host + QLatin1Char(':') + QString::number(server.port);
}

// The cluster under ./test.sh checks passwords; a trusting development
// cluster takes any, so a stand-in keeps the sealing visible in Config.ini.
QString serverPassword() {
    const QString real = TestDatabase::postgresServer().password;
    return real.isEmpty() ? QStringLiteral("db-secret") : real;
}

// The defaults pass every check on all three pages. A test changes a single field to hit a single
// check. database has no default and must be set before use.
struct WizardInput {
    QString bookNo = QStringLiteral("01");
    QString company = QStringLiteral("恒远 商贸");
    QString admin = QStringLiteral("boss");
    QString password = QStringLiteral("Pw 1");
    // Must equal password. The "passwords differ" row changes only this field.
    QString again = QStringLiteral("Pw 1");
    QString database;
    QString server = serverText();
    QString user = TestDatabase::postgresServer().user;
    QString dbPassword = serverPassword();
    bool createNew = true;
};

void fillSetPage(TFrmBookMsg& wizard, const WizardInput& in) {
    wizard.edtBookNo->setText(in.bookNo);
    wizard.edtCompany->setText(in.company);
    // A fixed start date, so Config.ini's StartDate can be compared as "2024-01-15".
    wizard.dtpStart->setDate(QDate(2024, 1, 15));
}

void fillAdminPage(TFrmBookMsg& wizard, const WizardInput& in) {
    wizard.edtAdmin->setText(in.admin);
    wizard.edtAdminPwd->setText(in.password);
    wizard.edtAdminPwd2->setText(in.again);
}

void fillConnectionPage(TFrmBookMsg& wizard, const WizardInput& in) {
    // The backend is chosen by the enum value stored as the combo box's item data, not by its
    // caption.
    wizard.cbxType->setCurrentIndex(wizard.cbxType->findData(int(backend())));
    wizard.edtDB->setText(in.database);
    // Server, user and password are filled only for PostgreSQL. For SQLite the server field is
    // disabled, as wizardNavigation checks.
    if (backend() == Backend::PostgreSQL) {
        wizard.edtServer->setText(in.server);
        wizard.edtUser->setText(in.user);
        wizard.edtPass->setText(in.dbPassword);
    }
    wizard.chkNewDB->setChecked(in.createNew);
}

// Goes through every page and presses "创建帐套" when all checks pass.
ModalScript::Handler completeWizard(const WizardInput& in) {
    // in is captured by value because the handler runs later, when the chooser opens the wizard.
    return [in](QDialog& dialog) {
        auto& wizard = as<TFrmBookMsg>(dialog);
        fillSetPage(wizard, in);
        wizard.btnNext->click();
        fillAdminPage(wizard, in);
        wizard.btnNext->click();
        fillConnectionPage(wizard, in);
        wizard.btnNext->click();
        // A failed check keeps the wizard short of the last page (index 3). The handler then
        // stops, and the prompt recorder holds the reason.
        if (wizard.currentPage() != 3)
            return;
        // On the last page the Next button reads "创建帐套", and pressing it creates the set.
        QCOMPARE(wizard.btnNext->text(), QStringLiteral("创建帐套"));
        wizard.btnNext->click();
    };
}

// Describes an existing or planned database the way Config.ini does. For PostgreSQL it uses the
// server's real password, which may be empty, rather than serverPassword.
RecBook bookFor(const QString& database) {
    RecBook book;
    book.SvrDB = database;
    book.SvrType = backendName(backend());
    if (backend() == Backend::PostgreSQL) {
        book.SvrName = serverText();
        book.SvrUser = TestDatabase::postgresServer().user;
        book.SvrPass = TestDatabase::postgresServer().password;
    }
    return book;
}

// Splits on CRLF and drops empty lines. A missing or unreadable file gives an empty list, which
// the tests read as no sets.
QStringList configLines() {
    QFile file(ConfigIni::path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void writeConfig(const QByteArray& bytes) {
    QFile file(ConfigIni::path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The mode bits Qt reports for the owner, the group and others (not its "user" ones).
QFileDevice::Permissions allPermissions() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
           QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

// True only when the lookup itself succeeded and found the database. A failed lookup counts as
// absent.
bool databaseExists(const QString& name) {
    bool exists = false;
    return BookCreate::databaseExists(bookFor(name), &exists) && exists;
}

} // namespace

class TestAccountSets : public QObject {
    Q_OBJECT
    QStringList m_made; // databases to remove after each test

    // Recorded before it is returned, so cleanup drops the database even when the test fails
    // midway.
    QString newDatabaseName() {
        m_made << uniqueDatabaseName();
        return m_made.last();
    }

    // Opens the set chosen in the chooser as the main connection of dm.
    void openChosen(TdmPublic& dm, int row) {
        // Answers the chooser that DataModuleCreate opens: it selects the given row and presses
        // OK.
        ModalScript script({[row](QDialog& dialog) {
            auto& chooser = as<TFrmBook>(dialog);
            chooser.lvBooks->setCurrentItem(chooser.lvBooks->topLevelItem(row));
            chooser.btnOk->click();
        }});
        dm.DataModuleCreate(ChooseAccountSet);
    }

private slots:
    void init() {
        // Removes both forms, because failedStepLeavesNothingBehind puts a folder at Config.ini's
        // path.
        QFile::remove(ConfigIni::path());
        QDir(ConfigIni::path()).removeRecursively();
    }
    void cleanup() {
        // Drops each recorded database, whether or not the test made it.
        for (const QString& name : std::as_const(m_made))
            BookCreate::dropDatabase(bookFor(name));
        m_made.clear();
        QDir(ConfigIni::path()).removeRecursively();
    }

    void wizardCreatesASetTheAdministratorLogsInto() {
        RecordingPrompt prompt;
        WizardInput in;
        in.database = newDatabaseName();
        // The last login was into another set; creating this one does not change it.
        WriteLastUser(QStringLiteral("clerk of another set"));
        {
            // The chooser lives only in this block. Its list is checked right after the wizard
            // closes.
            TFrmBook chooser;
            QCOMPARE(chooser.lvBooks->topLevelItemCount(), 0);
            ModalScript script({completeWizard(in)});
            chooser.actNew->trigger();
            // Exactly one dialog ran, the wizard, and no message was shown on the way.
            QCOMPARE(script.titles(), QStringList{QStringLiteral("建帐向导")});
            QCOMPARE(prompt.texts(), QStringList{});
            QCOMPARE(chooser.lvBooks->topLevelItemCount(), 1);
            QCOMPARE(chooser.lvBooks->topLevelItem(0)->text(0), QStringLiteral("01"));
            QCOMPARE(chooser.lvBooks->topLevelItem(0)->text(1), QStringLiteral("恒远 商贸"));
        }

        QCOMPARE(ReadLastUser(), QStringLiteral("clerk of another set"));
        const QStringList lines = configLines();
        // One set gives exactly one line.
        QCOMPARE(lines.size(), 1);
        const QStringList items = ConfigIni::splitItems(lines.first());
        const QString sealed = ConfigIni::itemValue(items, QStringLiteral("svrPass"));
        QVERIFY(SecretBox::isSealed(sealed));
        // The entered server password must not appear in the line. On SQLite no password is
        // entered, so that check is skipped there.
        QVERIFY(!lines.first().contains(in.dbPassword) || backend() == Backend::SQLite);
        QCOMPARE(ConfigIni::itemValue(items, QStringLiteral("StartDate")),
                 QStringLiteral("2024-01-15"));
        QCOMPARE(ConfigIni::itemValue(items, QStringLiteral("svrDB")), in.database);
        QCOMPARE(ConfigIni::itemValue(items, QStringLiteral("SvrType")), backendName(backend()));
        // On PostgreSQL the sealed value must reveal the entered password. On SQLite the set is a
        // ".db" file in the Data folder named after the database.
        if (backend() == Backend::PostgreSQL)
            QCOMPARE(SecretBox::reveal(sealed).value_or(QString()), in.dbPassword);
        else
            QVERIFY(QFile::exists(AppFolder() + QStringLiteral("Data/") + in.database +
                                  QStringLiteral(".db")));

        TdmPublic dm;
        openChosen(dm, 0);
        QVERIFY(dm.MainConnected);
        QCOMPARE(dm.DBName, in.database);
        QCOMPARE(dm.BookNo, QStringLiteral("01")); // names the set's backup folder
        QCOMPARE(dm.acnDB.backend(), backend());
        // Schema and seed are there.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabAuthor"), {}, 1));
        // The seed is present: 50 tabAuthor rows, and a first client with ID 1.
        QCOMPARE(dm.qryCom1.integer(0), 50);
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT ID FROM tabClient ORDER BY ID"), {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 1);
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT Acct, Pwd, Qx FROM tabPower"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("boss"));
        QVERIFY(PwdHash::isHashed(dm.qryCom1.text(1)));
        // The only tabPower row is the wizard's administrator. The password is stored hashed, with
        // the rights "110,".
        QCOMPARE(dm.qryCom1.text(2), QStringLiteral("110,"));
        QVERIFY(!dm.qryCom1.next());

        ModalScript login({[&](QDialog& dialog) {
            auto& pass = as<TPassDlg>(dialog);
            // The name is typed in upper case. The result reports the stored "boss", so the
            // account matched without regard to case.
            pass.edtUser->setText(QStringLiteral("BOSS"));
            pass.edtPwd->setText(QStringLiteral("Pw 1"));
            pass.btnOk->click();
        }});
        LoginResult result;
        QVERIFY(RunLogin(LoginMode::Startup, nullptr, &result));
        QCOMPARE(result.account, QStringLiteral("boss"));
        QCOMPARE(result.rights, QStringLiteral("110,"));
        dm.CloseMain();
    }

    // The set, its log files, its backups and Config.ini hold password hashes
    // and sealed passwords: nobody but their owner reads them.
    void setFilesAreTheOwnersOnly() {
        RecordingPrompt prompt;
        WizardInput in;
        in.database = newDatabaseName();
        {
            TFrmBook chooser;
            ModalScript script({completeWizard(in)});
            chooser.actNew->trigger();
            QCOMPARE(chooser.lvBooks->topLevelItemCount(), 1);
        }
        const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Config.ini must carry owner read and write only, with no group or other bits.
        QCOMPARE(QFile::permissions(ConfigIni::path()) & allPermissions(), ownerOnly);

        TdmPublic dm;
        openChosen(dm, 0);
        QVERIFY(dm.MainConnected);
        // The update changes no value but is a write, so SQLite creates its -wal and -shm files
        // and their modes can be checked.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Qx = Qx"), {}, 0));
        if (backend() == Backend::SQLite) {
            const QString set = ConfigIni::sqliteFile(in.database);
            QCOMPARE(QFile::permissions(set) & allPermissions(), ownerOnly);
            for (const QString& log : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                QVERIFY2(QFile::exists(set + log), qPrintable(set + log));
                QCOMPARE(QFile::permissions(set + log) & allPermissions(), ownerOnly);
            }
            // The SQLite folder and the history folder are owner-only with execute, so the owner
            // alone can list and enter them.
            QCOMPARE(QFile::permissions(ConfigIni::sqliteFolder()) & allPermissions(),
                     ownerOnly | QFileDevice::ExeOwner);
        }
        DatabaseMaintenance maintenance(dm);
        // A backup is written into the set's own backup folder and must come out owner-only as
        // well.
        const QString backup = DatabaseMaintenance::backupFolder(dm) + QStringLiteral("bak.DAT");
        QVERIFY2(maintenance.backup(backup), qPrintable(maintenance.lastError()));
        QCOMPARE(QFile::permissions(backup) & allPermissions(), ownerOnly);
        QCOMPARE(QFile::permissions(AppFolder() + QStringLiteral("HistoryDB")) & allPermissions(),
                 ownerOnly | QFileDevice::ExeOwner);
        dm.CloseMain();

        // A data folder the program makes is its owner's only.
        const QByteArray home = qgetenv("SALES_HOME");
        const QString fresh = QString::fromUtf8(home) + QStringLiteral("/fresh/data");
        qputenv("SALES_HOME", fresh.toUtf8());
        const QString made = AppFolder();
        qputenv("SALES_HOME", home);
        QCOMPARE(made, fresh + QLatin1Char('/'));
        QCOMPARE(QFile::permissions(fresh) & allPermissions(), ownerOnly | QFileDevice::ExeOwner);
    }

    // Making the set takes seconds on a server: the wizard stays on screen and
    // keeps painting (the event loop runs) under the wait cursor meanwhile.
    void wizardKeepsPaintingWhileTheSetIsMade() {
        RecordingPrompt prompt;
        WizardInput in;
        in.database = newDatabaseName();
        const QWidget* wizard = nullptr;
        int busyTicks = 0;
        QTimer watch;
        // Counts timer ticks that ran while the wizard was visible under the wait cursor. A tick
        // can only run if the event loop turns while the set is being made.
        connect(&watch, &QTimer::timeout, this, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            if (wizard && wizard->isVisible() && cursor && cursor->shape() == Qt::WaitCursor)
                ++busyTicks;
        });
        // An interval of 0 fires on each pass of the event loop.
        watch.start(0);
        TFrmBook chooser;
        ModalScript script({[&](QDialog& dialog) {
            wizard = &dialog;
            dialog.show(); // the script plays the user on a dialog it is not shown
            completeWizard(in)(dialog);
            // Once the set is made, the wizard closes itself.
            QVERIFY(!dialog.isVisible());
            wizard = nullptr;
        }});
        chooser.actNew->trigger();
        QCOMPARE(prompt.texts(), QStringList{});
        QCOMPARE(chooser.lvBooks->topLevelItemCount(), 1);
        QVERIFY(databaseExists(in.database));
        QVERIFY(busyTicks > 0);
        // The wait cursor is removed once the work ends.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A refused login is told in the wizard's words; the server's reason goes
    // to the error log, without the password.
    void refusedLoginIsLoggedWithoutThePassword() {
        if (backend() != Backend::PostgreSQL)
            QSKIP("a file needs no login");
        RecordingPrompt prompt;
        WizardInput in;
        in.database = newDatabaseName();
        // A unique wrong password, so its absence from the log shows the log leaves it out.
        in.dbPassword = QStringLiteral("wrong-Secret-%1").arg(QUuid::createUuid().toString());
        // The old log is removed first, so everything read below comes from this attempt.
        QFile::remove(TdmPublic::errorLogPath());
        AccountSetFile file;
        TFrmBookMsg wizard(file);
        fillSetPage(wizard, in);
        wizard.btnNext->click();
        fillAdminPage(wizard, in);
        wizard.btnNext->click();
        fillConnectionPage(wizard, in);
        wizard.btnNext->click();
        QCOMPARE(prompt.texts(),
                 QStringList{QStringLiteral("连接服务器失败，请重新输入连接信息!")});
        // The refusal keeps the wizard on the connection page (index 2).
        QCOMPARE(wizard.currentPage(), 2);
        QFile log(TdmPublic::errorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        // The log holds the server's own reason and the server address.
        QVERIFY2(logged.contains(QStringLiteral("password authentication failed")),
                 qPrintable(logged));
        QVERIFY2(logged.contains(serverText()), qPrintable(logged));
        QVERIFY(!logged.contains(in.dbPassword));
    }

    // Each row gives the page index where the check sits, the field changed, its value, the
    // expected message (empty for none, "*" for any), and the object name that focus must move to.
    void pageChecks_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("focus");
        QTest::newRow("code empty") << 0 << "bookNo"
                                    << "  "
                                    << "请输入帐套代号!"
                                    << "edtBookNo";
        QTest::newRow("company empty") << 0 << "company"
                                       << " "
                                       << "请输入企业名称!"
                                       << "edtCompany";
        // "07" is one of the two codes pageChecks writes into Config.ini.
        QTest::newRow("code exists") << 0 << "bookNo"
                                     << "07"
                                     << "帐套代号已存在，请重新输入!"
                                     << "edtBookNo";
        QTest::newRow("code exists after trim") << 0 << "bookNo"
                                                << " 07 "
                                                << "帐套代号已存在，请重新输入!"
                                                << "edtBookNo";
        // Config.ini holds "ab", yet "AB" passes, so codes are compared with case.
        QTest::newRow("code in other case is new") << 0 << "bookNo"
                                                   << "AB"
                                                   << ""
                                                   << "";
        // A control character is refused alike on both backends, before
        // the code is looked up.
        QTest::newRow("code with NUL")
            << 0 << "bookNo" << QString(QStringLiteral("0") + QChar(0) + QStringLiteral("8"))
            << TextInput::ControlMessage << "edtBookNo";
        QTest::newRow("company with ESC")
            << 0 << "company" << QString(QStringLiteral("华东") + QChar(0x1b))
            << TextInput::ControlMessage << "edtCompany";
        QTest::newRow("admin with NUL")
            << 1 << "admin" << QString(QStringLiteral("ad") + QChar(0) + QStringLiteral("m"))
            << TextInput::ControlMessage << "edtAdmin";
        QTest::newRow("admin empty") << 1 << "admin"
                                     << " "
                                     << "请输入帐套管理员用户名!"
                                     << "edtAdmin";
        QTest::newRow("passwords differ") << 1 << "again"
                                          << "Pw 2"
                                          << "管理员口令和校验口令不同，请重新输入!"
                                          << "edtAdminPwd";
        QTest::newRow("passwords equal trimmed") << 1 << "again"
                                                 << " Pw 1 "
                                                 << ""
                                                 << "";
        QTest::newRow("database empty") << 2 << "database"
                                        << " "
                                        << "请输入数据库名!"
                                        << "edtDB";
        // The message is not fixed here; one prompt of any text is enough.
        QTest::newRow("database name unsafe") << 2 << "database"
                                              << "a;b\"c"
                                              << "*"
                                              << "edtDB";
        // "existing" is replaced in pageChecks by the name of a database made beforehand.
        QTest::newRow("database exists") << 2 << "database"
                                         << "existing"
                                         << "数据库已存在，请重新输入数据库名!"
                                         << "edtDB";
        // With "create new" unchecked, the fresh name must be attached, and no such database
        // exists.
        QTest::newRow("attach missing database") << 2 << "attach"
                                                 << ""
                                                 << "连接数据库失败，请重新设置数据库信息!"
                                                 << "edtDB";
        if (backend() == Backend::PostgreSQL) {
            QTest::newRow("server empty") << 2 << "server"
                                          << ""
                                          << "请输入数据服务名!"
                                          << "edtServer";
            QTest::newRow("login empty") << 2 << "user"
                                         << " "
                                         << "请输入数据服务用户名!"
                                         << "edtUser";
            QTest::newRow("server unreachable") << 2 << "server"
                                                << "127.0.0.1:1"
                                                << "连接服务器失败，请重新输入连接信息!"
                                                << "edtServer";
        }
    }
    void pageChecks() {
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, said);
        QFETCH(QString, focus);
        // Two existing sets, with codes "07" and "ab".
        writeConfig("BookNo=07,Company=X\r\nBookNo=ab,Company=Y\r\n");
        WizardInput in;
        in.database = newDatabaseName();
        QString existing;
        if (value == QLatin1String("existing")) {
            existing = newDatabaseName();
            QVERIFY(AccountSetSchema::createDatabase(bookFor(existing).connection()));
            value = existing;
        }
        if (field == QLatin1String("bookNo"))
            in.bookNo = value;
        else if (field == QLatin1String("company"))
            in.company = value;
        else if (field == QLatin1String("admin"))
            in.admin = value;
        else if (field == QLatin1String("again"))
            in.again = value;
        else if (field == QLatin1String("database"))
            in.database = value;
        else if (field == QLatin1String("server"))
            in.server = value;
        else if (field == QLatin1String("user"))
            in.user = value;
        else if (field == QLatin1String("attach"))
            in.createNew = false;

        RecordingPrompt prompt;
        AccountSetFile file;
        QVERIFY(file.load());
        TFrmBookMsg wizard(file);
        wizard.show(); // focus moves only in a shown window
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        fillSetPage(wizard, in);
        // Each page up to the target one is filled and its Next pressed. The last press triggers
        // the check under test; for page 0 that is the only press.
        for (int p = 0; p <= page; ++p) {
            if (p == 1)
                fillAdminPage(wizard, in);
            if (p == 2)
                fillConnectionPage(wizard, in);
            wizard.btnNext->click();
        }
        if (said.isEmpty()) {
            QCOMPARE(prompt.texts(), QStringList{});
            // A passing check moves the wizard on by one page and shows nothing.
            QCOMPARE(wizard.currentPage(), page + 1);
        } else {
            QCOMPARE(prompt.texts().size(), 1);
            if (said != QLatin1String("*"))
                QCOMPARE(prompt.lastText(), said);
            // The control character is said as everywhere else, as a warning.
            QCOMPARE(prompt.requests().last().icon, said == TextInput::ControlMessage
                                                        ? PromptIcon::Warning
                                                        : PromptIcon::Information);
            QCOMPARE(prompt.requests().last().title, QStringLiteral("系统提示"));
            // A failing check leaves the wizard on its page, with focus on the field at fault.
            QCOMPARE(wizard.currentPage(), page);
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                 : QString(),
                     focus);
        }
        // The database that could not be attached, and the reason, are in the error log.
        if (field == QLatin1String("attach")) {
            QFile log(TdmPublic::errorLogPath());
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString logged = QString::fromUtf8(log.readAll());
            QVERIFY2(logged.contains(QStringLiteral("F: 连接数据库 ")) &&
                         logged.contains(in.database),
                     qPrintable(logged));
        }
        QCOMPARE(configLines().size(), 2); // checks write nothing
        if (!existing.isEmpty())
            QVERIFY(databaseExists(existing));
        // No database exists under the tested name, unless it is the one made beforehand.
        QVERIFY(!databaseExists(in.database) || in.database == existing);
    }

    void wizardNavigation() {
        AccountSetFile file;
        TFrmBookMsg wizard(file);
        QCOMPARE(wizard.currentPage(), 0);
        // On opening, the start date is today, "create new database" is checked and the password
        // fields are masked.
        QCOMPARE(wizard.dtpStart->date(), QDate::currentDate());
        QVERIFY(wizard.chkNewDB->isChecked());
        QCOMPARE(wizard.cbxType->currentData().toInt(),
                 int(Backend::SQLite)); // no server needed first
        QVERIFY(!wizard.edtServer->isEnabled());
        for (QLineEdit* edit : {wizard.edtAdminPwd, wizard.edtAdminPwd2, wizard.edtPass})
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // Prev on the first page stays there.
        wizard.btnPrev->click();
        QCOMPARE(wizard.currentPage(), 0);

        // "+" in the code field is dropped; Enter in the company field presses "下一步".
        RecordingPrompt prompt;
        // Typing "+" leaves the code field empty.
        QTest::keyClick(wizard.edtBookNo, Qt::Key_Plus);
        QCOMPARE(wizard.edtBookNo->text(), QString());
        QTest::keyClick(wizard.edtCompany, Qt::Key_Return);
        // Enter in the company field ran the page check, which found the code empty.
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("请输入帐套代号!")});

        WizardInput in;
        in.database = QStringLiteral("unused");
        fillSetPage(wizard, in);
        wizard.btnNext->click();
        fillAdminPage(wizard, in);
        wizard.btnNext->click();
        QCOMPARE(wizard.currentPage(), 2);
        QCOMPARE(wizard.edtDB->text(), QStringLiteral("sales_01")); // proposed from the code
        wizard.cbxType->setCurrentIndex(wizard.cbxType->findData(int(Backend::PostgreSQL)));
        // Choosing PostgreSQL enables the server field.
        QVERIFY(wizard.edtServer->isEnabled());
        wizard.btnPrev->click();
        QCOMPARE(wizard.currentPage(), 1);
        // Going back from the last-but-one page restores the Next caption.
        QCOMPARE(wizard.btnNext->text(), QStringLiteral("下一步(&N)"));
        wizard.btnCancel->click();
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
    }

    void existingDatabaseIsRefusedAndCanBeAttached() {
        const QString name = newDatabaseName();
        QVERIFY(AccountSetSchema::createDatabase(bookFor(name).connection()));
        {
            // This connection closes at the end of the block, before the creation and the wizard
            // below touch the database.
            TdmPublic dm;
            QVERIFY(dm.ConnectMain(bookFor(name).connection().toConnStr()));
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabMan (ManID, ManName) VALUES (?, ?)"),
                               {QStringLiteral("M1"), QStringLiteral("张三")}));
        }
        // Creating over it is refused by the creation itself too (another
        // program may have made it after the wizard looked).
        NewBookRequest request;
        request.book = bookFor(name);
        request.book.BookNo = QStringLiteral("05");
        request.admin = QStringLiteral("boss");
        AccountSetFile file;
        QVERIFY(file.load());
        // BookCreate::create is called directly, without the wizard's earlier check, and must
        // still refuse to build over an existing database.
        const BookOutcome outcome = BookCreate::create(request, file);
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.message.startsWith(QStringLiteral("创建帐套失败：建立数据库")),
                 qPrintable(outcome.message));
        // A refused creation writes nothing to Config.ini and keeps the database and its row.
        QCOMPARE(configLines(), QStringList{});
        QVERIFY(databaseExists(name));

        RecordingPrompt prompt;
        WizardInput in;
        in.database = name;
        // Attaching keeps the existing data, so the row written above must still be readable after
        // opening.
        in.createNew = false;
        TFrmBook chooser;
        ModalScript script({completeWizard(in)});
        chooser.actNew->trigger();
        QCOMPARE(prompt.texts(), QStringList{});
        QCOMPARE(configLines().size(), 1);

        TdmPublic dm;
        openChosen(dm, 0);
        QVERIFY(dm.MainConnected);
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT ManName FROM tabMan WHERE ManID = ?"),
                           {QStringLiteral("M1")}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("张三"));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT Acct FROM tabPower"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("admin")); // attaching changes no account
        dm.CloseMain();
    }

    void failedStepLeavesNothingBehind() {
        QVERIFY(QDir().mkpath(ConfigIni::path())); // Config.ini cannot be written
        RecordingPrompt prompt;
        WizardInput in;
        in.database = newDatabaseName();
        TFrmBook chooser;
        ModalScript script({completeWizard(in)});
        chooser.actNew->trigger();
        QCOMPARE(prompt.texts().size(), 1);
        QVERIFY2(prompt.lastText().startsWith(QStringLiteral("创建帐套失败：写入帐套配置文件")),
                 qPrintable(prompt.lastText()));
        QCOMPARE(prompt.requests().last().icon, PromptIcon::Warning);
        // Neither a database nor a chooser line remains after the Config.ini write fails.
        QVERIFY(!databaseExists(in.database));
        QCOMPARE(chooser.lvBooks->topLevelItemCount(), 0);
    }

    void deleteRemovesExactlyItsLine_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // Deleting the third line (BookNo=03) on Ok leaves the blank second line in place. Cancel
        // keeps all four lines.
        QTest::newRow("ok") << int(PromptAnswer::Ok)
                            << QStringList{"BookNo=01,Company=A", "", "BookNo=04,Company=D"};
        QTest::newRow("cancel") << int(PromptAnswer::Cancel)
                                << QStringList{"BookNo=01,Company=A", "", "BookNo=03,Company=C",
                                               "BookNo=04,Company=D"};
    }
    void deleteRemovesExactlyItsLine() {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        // Four lines, the second of them blank.
        writeConfig("BookNo=01,Company=A\r\n\r\nBookNo=03,Company=C\r\nBookNo=04,Company=D\r\n");
        RecordingPrompt prompt;
        prompt.queue(PromptAnswer(answer));
        TFrmBook chooser;
        QCOMPARE(chooser.lvBooks->topLevelItemCount(), 4);
        QCOMPARE(chooser.lvBooks->topLevelItem(1)->text(0),
                 QString()); // the blank line keeps its place
        // Selects the third line, BookNo=03.
        chooser.lvBooks->setCurrentItem(chooser.lvBooks->topLevelItem(2));
        chooser.actDelete->trigger();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("是否要删除该帐套记录?")});
        QCOMPARE(prompt.requests().first().title, QStringLiteral("警告!"));
        QCOMPARE(prompt.requests().first().buttons, PromptButtons::OkCancel);
        QCOMPARE(prompt.requests().first().icon, PromptIcon::Question);
        QVERIFY(prompt.requests().first().defaultNo); // Enter keeps the line
        QFile file(ConfigIni::path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // Splitting on CRLF leaves one empty element after the final CRLF. It is dropped, so only
        // the blank second line is compared.
        lines.removeLast();
        QCOMPARE(lines, left);
        QCOMPARE(chooser.lvBooks->topLevelItemCount(), left.size());
    }

    void emptyListGivesAnEmptyChoice() {
        TFrmBook chooser;
        // With no sets, OK still accepts and returns an empty connection string and an empty
        // database name.
        chooser.btnOk->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.connStr(), QString());
        QCOMPARE(chooser.dbName(), QString());
    }

    void handWrittenLineConnects() {
        const QString name = newDatabaseName();
        QVERIFY(AccountSetSchema::createDatabase(bookFor(name).connection()));
        // Keys in any case, spaces around items and a quoted item all parse. The company name is
        // read from inside the quotes.
        QByteArray line =
            "  BOOKNO=07 , \"company=Hand Made Co\" ,StartDate=2020-01-01,SVRDB=" + name.toUtf8();
        if (backend() == Backend::PostgreSQL)
            line += ",SvrNAME=" + serverText().toUtf8() +
                    ",svruser=" + TestDatabase::postgresServer().user.toUtf8() +
                    ",SVRPASS=" + serverPassword().toUtf8();
        // The leading blank line becomes row 0, so the hand-written set is row 1.
        writeConfig("\r\n" + line + "\r\n");
        {
            TFrmBook chooser;
            QCOMPARE(chooser.lvBooks->topLevelItemCount(), 2);
            QCOMPARE(chooser.lvBooks->topLevelItem(1)->text(0), QStringLiteral("07"));
            QCOMPARE(chooser.lvBooks->topLevelItem(1)->text(1), QStringLiteral("Hand Made Co"));
        }
        TdmPublic dm;
        openChosen(dm, 1);
        QVERIFY(dm.MainConnected);
        QCOMPARE(ConnectionParams::fromConnStr(dm.ConnStr).backend, backend());
        if (backend() == Backend::PostgreSQL)
            QCOMPARE(ConnectionParams::fromConnStr(dm.ConnStr).password, serverPassword());
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabPower"), {}, 1));
        // The schema made by createDatabase holds exactly one tabPower row.
        QCOMPARE(dm.qryCom1.integer(0), 1);
        dm.CloseMain();
    }

    void cancellingTheChooserEndsTheProgram() {
        RecordingPrompt prompt;
        ModalScript script({[](QDialog& dialog) { as<TFrmBook>(dialog).btnClose->click(); }});
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        // Closing the chooser ends the program with a nonzero code. No login dialog opens, and the
        // only message is the connection failure.
        QVERIFY(RunProgram(*app) != 0);
        QCOMPARE(script.titles(), QStringList{QStringLiteral("选择公司帐套")}); // no login dialog
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("数据库连接失败！")});
    }
};

SALES_DB_TEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
