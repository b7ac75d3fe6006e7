/*
 * Tests the main window TfrmMain against a fresh test database in each test function, covering
 * startup login, rights, re-login, the lock, the decimal-place settings, counters and postings,
 * data initialise and restore, and the column chooser. In init a modal interceptor is installed
 * that sends every dialog to answer(). answer() plays the queued LoginTry entries on login dialogs
 * and passes any other dialog to the per-test otherDialogs callback. Shown messages are read back
 * from prompt by text, and login outcomes are counted as TabOperRecord rows by logRows. Display
 * formats, tolerance and the current account are cleared in init, so each test sees only what its
 * own login or load sets.
 */
#include "core/accounts/PassDlg.h"
#include "core/accounts/UserSetup.h"
#include "core/accounts/UserSetupStore.h"
#include "core/ledger/MyDataStruct.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/HomePage.h"
#include "core/shell/Main.h"
#include "core/shell/SetDot.h"
#include "core/widgets/ColSelect.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cmath>

namespace {

// Title the window takes after startup, and also the WinFlag value of every login row that logRows
// counts.
const QString Caption = QStringLiteral("恒远鸿略营销管理--NT专业版");

// Registered in initTestCase as what opening TfrmSaleBill creates, so menu code 406 opens one;
// GetSaleBill then finds it.
class BillProbe : public QWidget {
    Q_OBJECT
public:
    explicit BillProbe(QWidget* parent = nullptr) : QWidget(parent) {
        setWindowTitle(QStringLiteral("销售开单"));
    }
    // An unsaved bill whose user answers Cancel to its save question.
    static inline bool refuseClose = false;

protected:
    // Leaving the event accepted lets the window close; ignoring it keeps the window open, which
    // is how restoreClosesTheWindowsFirst makes a restore stop. The flag is static and shared by
    // every instance, so a test that sets it must set it back to false.
    void closeEvent(QCloseEvent* event) override {
        if (refuseClose)
            event->ignore();
    }
};

// One answer to a login dialog: the account to type (null: leave the field),
// the password, or a cancel.
struct LoginTry {
    QString account;
    QString password;
    // When set, account and password are not typed; the dialog is rejected instead.
    bool cancel = false;
};

} // namespace

class TestMainWindowDb : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Recreated in init and destroyed in cleanup, so no test sees another's rows.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<RecordingPrompt> prompt;
    std::unique_ptr<TfrmMain> main;
    // Consumed front first by answer(), one entry per login dialog; once it is empty, further
    // login dialogs are rejected.
    QList<LoginTry> tries;
    // Counts the login dialogs seen since init or since a test sets it to zero.
    int loginDialogs = 0;
    // Per-test handler for any dialog that is not a login; when unset, such dialogs are rejected.
    std::function<int(QDialog&)> otherDialogs;
    // Snapshot taken when the latest login dialog appears: true only if every MDI subwindow was
    // minimised then, and also true when there are none.
    bool lockedWindowsMinimised = false;
    bool accountFieldReadOnly = false;
    QString accountShown;

    // Runs in place of each modal dialog's own loop and returns that dialog's result code. For a
    // login dialog it first records the read-only state of the account field, the account shown
    // and whether windows are minimised. It then plays one queued try and returns the result the
    // dialog itself reached.
    int answer(QDialog& dialog) {
        auto* login = qobject_cast<TPassDlg*>(&dialog);
        if (!login)
            return otherDialogs ? otherDialogs(dialog) : int(QDialog::Rejected);
        ++loginDialogs;
        accountFieldReadOnly = login->edtUser->isReadOnly();
        accountShown = login->edtUser->text();
        lockedWindowsMinimised = true;
        for (QMdiSubWindow* frame : main->mdiArea()->subWindowList())
            lockedWindowsMinimised = lockedWindowsMinimised && frame->isMinimized();
        // An exhausted queue ends a retry loop, such as the lock's, with a plain rejection instead
        // of looping forever.
        if (tries.isEmpty())
            return QDialog::Rejected;
        const LoginTry next = tries.takeFirst();
        if (next.cancel) {
            login->reject();
            // The dialog's own result() is returned, so the caller sees the same state the dialog
            // holds.
            return login->result();
        }
        // Example: {QString(), "wrong"} leaves the account the dialog shows (the locked user
        // "clerk") and types only the password.
        if (!next.account.isNull())
            login->edtUser->setText(next.account);
        login->edtPwd->setText(next.password);
        // Clicking OK runs the dialog's own account check; a wrong password leaves it not
        // accepted, which the retry tests rely on.
        login->btnOk->click();
        return login->result();
    }

    // Counts login rows written under this caption for one account. A null account becomes '' and
    // matches through COALESCE, so rows with a NULL or empty ManID both count. Returns -1 when the
    // query fails.
    int logRows(const QString& account) {
        if (!dm.ExecSql(
                QStringLiteral(
                    "SELECT COUNT(*) FROM TabOperRecord WHERE OperType = ? AND WinFlag = ? AND "
                    "COALESCE(ManID, '') = ?"),
                {QStringLiteral("登录"), Caption, account.isNull() ? QStringLiteral("") : account},
                1))
            return -1;
        return dm.qryCom1.integer(0);
    }

    // A second account with a password and rights.
    void addClerk(const QString& rights) {
        QVERIFY(UserSetupStore::insertAccount(QStringLiteral("clerk"), QStringLiteral("pw1"),
                                              QString()));
        // Rights are stored as comma-separated codes with a trailing comma; for example "406,401,"
        // becomes PowerList {"406","401"} after that account logs in, as reloginSwapsRights
        // checks.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Qx = ? WHERE Acct = ?"),
                           {rights, QStringLiteral("clerk")}));
    }

    // Queues exactly one login try, then runs FormCreate, which shows the login dialog; its return
    // value is passed on unchanged.
    bool startAs(const QString& account, const QString& password) {
        tries = {{account, password}};
        return main->FormCreate();
    }

private slots:
    void initTestCase() {
        // Seeded once for the whole run; each test still gets its own database in init.
        QVERIFY(SeedDataFolder(AppFolder()));
        WindowRegistry::add(QStringLiteral("TfrmSaleBill"),
                            [](QWidget*) -> QWidget* { return new BillProbe; });
    }
    // The schema must open before MainConnected is set, and the interceptor must be in place
    // before any FormCreate shows a dialog.
    void init() {
        db = std::make_unique<TestDatabase>();
        QString error;
        QVERIFY2(db->openWithSchema(dm, &error), qPrintable(error));
        dm.MainConnected = true;
        prompt = std::make_unique<RecordingPrompt>();
        main = std::make_unique<TfrmMain>();
        tries.clear();
        loginDialogs = 0;
        otherDialogs = {};
        ModalRunner::setInterceptor([this](QDialog& dialog) { return answer(dialog); });
        // Cleared so that administratorStartsUp can show the login filling in the account set's
        // default formats.
        PriceFormat.clear();
        QtyFormat.clear();
        MoneyFormat.clear();
        QtyTolerance = 0;
        CurAcct.clear();
    }
    void cleanup() {
        // The interceptor is removed first, because answer() reads main's MDI area and must not
        // run while the window is being destroyed. The database goes last, after the window and
        // prompt that use it.
        ModalRunner::setInterceptor({});
        main.reset();
        prompt.reset();
        db.reset();
    }

    void noConnectionEndsBeforeLogin() {
        // With the connection closed, FormCreate fails with a single warning before any login
        // dialog appears.
        dm.CloseMain();
        dm.MainConnected = false;
        QVERIFY(!main->FormCreate());
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("数据库连接失败！")});
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        QCOMPARE(loginDialogs, 0);
    }

    void administratorStartsUp() {
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        main->FormShow();
        QCOMPARE(main->windowTitle(), Caption);
        // The status text is exactly four spaces after startup.
        QCOMPARE(main->statusText(), QStringLiteral("    "));
        QCOMPARE(main->userText(), QStringLiteral("业务员 － admin"));
        QCOMPARE(main->PowerList, QStringList{QStringLiteral("110")});
        QVERIFY(main->homePage()->source().toLocalFile().endsWith(
            QStringLiteral("KivomarWWW/JHindex.htm")));
        QVERIFY(main->homePage()->toPlainText().contains(QStringLiteral("常用功能")));
        // One login row for this start; init's fresh database guarantees none from earlier tests.
        QCOMPARE(logRows(QStringLiteral("admin")), 1);
        // A fresh account set: money and prices with "￥" and cents, quantities
        // (and the discounts shown like them) with two places.
        QCOMPARE(PriceFormat, QStringLiteral("￥,0.00;-￥,0.00"));
        QCOMPARE(QtyFormat, QStringLiteral(",0.00;-,0.00"));
        QCOMPARE(MoneyFormat, QStringLiteral("￥,0.00;-￥,0.00"));
        // Price format "￥,0.00;-￥,0.00": the section before ';' is used for positives, so 12.35 is
        // shown as "￥12.35".
        QCOMPARE(DisplayFormat::format(PriceFormat, *Money::parse(QStringLiteral("12.35"))),
                 QStringLiteral("￥12.35"));
        // The data-initialise entry stays hidden from the main menu after an administrator's
        // start.
        QVERIFY(!main->commandAction(CommandBar::MainMenu, QStringLiteral("数据初始化..."))
                     ->isVisible());
        // Only user management is granted.
        main->ExecMenuByCode(QStringLiteral("406"));
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("您没有被授权使用该功能！")});
    }

    // What user management and the three system links open for the administrator.
    void administratorsFreeCommands_data() {
        // "@110" matches the user-management rights code; "@1" to "@3" are the backup, restore and
        // password links.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("dialogClass");
        QTest::newRow("user management") << "@110"
                                         << "TfrmUserSetup";
        QTest::newRow("backup") << "@1"
                                << "QFileDialog";
        QTest::newRow("restore") << "@2"
                                 << "QFileDialog";
        QTest::newRow("password") << "@3"
                                  << "TfrmPwd";
    }
    // Exactly one dialog of the expected class must open, and no refusal may appear, with the
    // administrator holding only right 110. Each dialog is rejected, so nothing is changed.
    void administratorsFreeCommands() {
        QFETCH(QString, link);
        QFETCH(QString, dialogClass);
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        QStringList shown;
        otherDialogs = [&](QDialog& dialog) {
            shown << QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        };
        prompt->clear();
        emit main->homePage()->anchorClicked(QUrl(link));
        QCOMPARE(shown, QStringList{dialogClass});
        QVERIFY(!prompt->said(QStringLiteral("您没有被授权使用该功能！")));
    }

    void cancelledStartupLoginEnds() {
        // Null account and password are ignored because cancel is set.
        tries = {{QString(), QString(), true}};
        QVERIFY(!main->FormCreate());
        QCOMPARE(loginDialogs, 1);
        // The empty account maps to '' in logRows.
        QCOMPARE(logRows(QString()), 1); // logged whatever the outcome
    }

    void reloginSwapsRights() {
        addClerk(QStringLiteral("406,401,"));
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        // Overrides the rights in memory so that 406 opens a sale bill window before the re-login.
        main->SetUserPower(QStringLiteral("110,406,"), QStringLiteral("admin"));
        main->ExecMenuByCode(QStringLiteral("406"));
        QVERIFY(main->GetSaleBill());

        tries = {{QStringLiteral("clerk"), QStringLiteral("pw1")}};
        // The command is looked up by its menu caption and run by its table index, the same path a
        // menu click takes.
        main->runCommand(
            CommandTable::find(CommandBar::MainMenu, QStringLiteral("重新登录..."))->index);
        QCOMPARE(main->PowerList, (QStringList{QStringLiteral("406"), QStringLiteral("401")}));
        QCOMPARE(CurAcct, QStringLiteral("clerk"));
        QCOMPARE(main->userText(), QStringLiteral("业务员 － clerk"));
        // Re-login closes every child window, including the sale bill opened above.
        QCOMPARE(main->Children().count(), 0);
        QCOMPARE(main->GetSaleBill(), nullptr);
        QCOMPARE(logRows(QStringLiteral("clerk")), 1);

        // A cancelled re-login keeps the user, with every window closed.
        main->ExecMenuByCode(QStringLiteral("406"));
        tries = {{QString(), QString(), true}};
        main->runCommand(
            CommandTable::find(CommandBar::MainMenu, QStringLiteral("重新登录..."))->index);
        QCOMPARE(CurAcct, QStringLiteral("clerk"));
        QCOMPARE(main->PowerList, (QStringList{QStringLiteral("406"), QStringLiteral("401")}));
        QCOMPARE(main->Children().count(), 0);
        // A cancelled re-login still writes a login row, taking the count from 1 to 2.
        QCOMPARE(logRows(QStringLiteral("clerk")), 2);
    }

    void lockNeedsTheUsersPassword() {
        addClerk(QStringLiteral("406,"));
        QVERIFY(startAs(QStringLiteral("clerk"), QStringLiteral("pw1")));
        main->show();
        main->ExecMenuByCode(QStringLiteral("406"));
        QMdiSubWindow* frame = main->mdiArea()->subWindowList().first();
        // Maximised before the lock, so the later check can show the unlock brings it back to
        // normal size rather than maximised.
        frame->showMaximized();
        // Read before locking, so the final comparison shows that the unlock adds no row.
        const int logged = logRows(QStringLiteral("clerk"));
        prompt->clear();
        // Cancelling, a wrong password and the administrator's password do not unlock.
        tries = {{QString(), QString(), true},
                 {QString(), QStringLiteral("wrong")},
                 {QString(), QString()},
                 {QString(), QStringLiteral("pw1")}};
        loginDialogs = 0;
        main->runCommand(
            CommandTable::find(CommandBar::MainMenu, QStringLiteral("锁定窗口..."))->index);
        // Four dialogs means the lock kept asking until the fourth try, the right password, and
        // the queue is now empty.
        QCOMPARE(loginDialogs, 4);
        QVERIFY(tries.isEmpty());
        QVERIFY(lockedWindowsMinimised);
        QVERIFY(accountFieldReadOnly);
        QCOMPARE(accountShown, QStringLiteral("clerk"));
        // Both the wrong password and the empty one produce the error; the cancel produces no
        // message.
        QCOMPARE(prompt->texts().count(QStringLiteral("无此用户或密码错误!")), 2);
        QCOMPARE(CurAcct, QStringLiteral("clerk"));
        // The active window is back at normal size; unlocking writes no log row.
        QVERIFY(!frame->isMinimized() && !frame->isMaximized());
        QCOMPARE(logRows(QStringLiteral("clerk")), logged);
    }

    void userManagementReloadsRights() {
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        main->SetUserPower(QStringLiteral("110,406,"), QStringLiteral("admin"));
        main->ExecMenuByCode(QStringLiteral("406"));
        bool shown = false;
        // Stands in for the user-management dialog: it writes new rights and accepts, and main
        // must reload its rights from storage.
        otherDialogs = [&](QDialog& dialog) {
            shown = qobject_cast<TfrmUserSetup*>(&dialog) != nullptr;
            // What a grant in the dialog writes.
            dm.ExecSql(QStringLiteral("UPDATE tabPower SET Qx = ? WHERE Acct = ?"),
                       {QStringLiteral("110,216,"), QStringLiteral("admin")});
            return int(QDialog::Accepted);
        };
        main->ExecMenuByCode(QStringLiteral("110"));
        QVERIFY(shown);
        // Reloaded from "110,216,"; the sale bill opened at 406 has been closed.
        QCOMPARE(main->PowerList, (QStringList{QStringLiteral("110"), QStringLiteral("216")}));
        QCOMPARE(main->Children().count(), 0);
    }

    void decimalsDialog_data() {
        // choice is the combo index set for price, quantity and money alike.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("priceShown");
        QTest::addColumn<double>("tolerance");
        // With no decimals 1234.5 rounds up to "￥1,235".
        QTest::newRow("none") << 0 << "￥1,235" << 0.1;
        // One unit is 1/10000: 12345000 units is 1234.5. Tolerance is a tenth of the smallest
        // shown step: with two places that is 0.01/10 = 0.001.
        QTest::newRow("two") << 2 << "￥1,234.50" << 0.001;
        QTest::newRow("four") << 4 << "￥1,234.5000" << 0.00001;
        QTest::newRow("six") << 6 << "￥1,234.500000" << 0.0000001;
    }
    void decimalsDialog() {
        QFETCH(int, choice);
        QFETCH(QString, priceShown);
        QFETCH(double, tolerance);
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        main->SetUserPower(QStringLiteral("216,"), QStringLiteral("admin"));
        QStringList offered;
        otherDialogs = [&](QDialog& dialog) {
            // The only non-login dialog this command opens is TfrmSetDot, so the cast is not
            // checked.
            auto& dots = static_cast<TfrmSetDot&>(dialog);
            for (int i = 0; i < dots.quantityBox()->count(); ++i)
                offered << dots.quantityBox()->itemText(i);
            for (QComboBox* box : {dots.priceBox(), dots.quantityBox(), dots.moneyBox()})
                box->setCurrentIndex(choice);
            // tbOkClick applies and saves the choice; the result it leaves is returned as the
            // dialog's result.
            dots.tbOkClick();
            return dots.result();
        };
        main->runCommand(
            CommandTable::find(CommandBar::MainMenu, QStringLiteral("设置小数位..."))->index);
        // Seven quantity formats are offered, index 0 being the no-decimal ",0;-,0".
        QCOMPARE(offered.size(), 7);
        QCOMPARE(offered.first(), QStringLiteral(",0;-,0"));
        QCOMPARE(DisplayFormat::format(PriceFormat, Money::fromUnits(12345000)), priceShown);
        QCOMPARE(DisplayFormat::format(MoneyFormat, Money::fromUnits(-30000))
                     .startsWith(QStringLiteral("-￥3")),
                 true);
        // Compared with a relative margin because the tolerances are binary doubles.
        QVERIFY(std::fabs(QtyTolerance - tolerance) < tolerance * 1e-9);
        QCOMPARE(QtyFormat, offered.at(choice));

        // The choice is the account set's: a later start reads it back.
        const QString price = PriceFormat, quantity = QtyFormat, money = MoneyFormat;
        PriceFormat.clear();
        QtyFormat.clear();
        MoneyFormat.clear();
        // Clearing the globals and reloading shows that the formats come back from the database,
        // not from memory.
        QVERIFY(LoadDisplayFormats());
        QCOMPARE(PriceFormat, price);
        QCOMPARE(QtyFormat, quantity);
        QCOMPARE(MoneyFormat, money);
        // Row 52 of tabNetMsg holds the quantity format.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT NetMsg FROM tabNetMsg WHERE ID = 52"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), quantity);
    }

    void cancelledDecimalsDialogChangesNothing() {
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        main->SetUserPower(QStringLiteral("216,"), QStringLiteral("admin"));
        otherDialogs = [&](QDialog& dialog) {
            auto& dots = static_cast<TfrmSetDot&>(dialog);
            dots.quantityBox()->setCurrentIndex(3);
            dots.reject();
            return dots.result();
        };
        main->runCommand(
            CommandTable::find(CommandBar::MainMenu, QStringLiteral("设置小数位..."))->index);
        // Rejecting leaves init's tolerance of 0 and the account set's default format, both in
        // memory and in row 52.
        QCOMPARE(QtyTolerance, 0.0);
        QCOMPARE(QtyFormat, QStringLiteral(",0.00;-,0.00"));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT NetMsg FROM tabNetMsg WHERE ID = 52"), {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral(",0.00;-,0.00"));
    }

    // Runs without a login, on the fresh database's stored formats.
    void loadingKeepsWhatIsMissing() {
        QtyFormat = QStringLiteral("kept");
        // With row 52 gone, the quantity format keeps its in-memory value while the price still
        // loads from its own row.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabNetMsg WHERE ID = 52")));
        QVERIFY(LoadDisplayFormats());
        QCOMPARE(QtyFormat, QStringLiteral("kept"));
        QCOMPARE(PriceFormat, QStringLiteral("￥,0.00;-￥,0.00"));
        dm.CloseMain();
        PriceFormat = QStringLiteral("before");
        // With the connection closed, loading fails and changes nothing.
        QVERIFY(!LoadDisplayFormats());
        QCOMPARE(PriceFormat, QStringLiteral("before"));
    }

    void countersAndPostingsReachTheData() {
        const qint64 first = main->GetWholeNo().toLongLong();
        QVERIFY(first > 0);
        // Each call returns the stored counter plus one and advances it.
        QCOMPARE(main->GetWholeNo().toLongLong(), first + 1);
        QCOMPARE(main->GetAuthorNum(99), QStringLiteral("3")); // a missing row starts at 3
        MoneyRec rec;
        rec.ID = QStringLiteral("1");
        rec.RecDate = QStringLiteral("2024-01-05");
        rec.SNumber = Money::fromInt(500);
        rec.WinFlag = QStringLiteral("1");
        rec.WholeNo = main->GetWholeNo();
        QVERIFY(main->SaveMoney(rec));
        // The check passes up to the posted amount, 500, and fails at 501.
        QVERIFY(main->CheckBankMoney(QStringLiteral("1"), Money::fromInt(500)));
        QVERIFY(!main->CheckBankMoney(QStringLiteral("1"), Money::fromInt(501)));
        QVERIFY(main->DelMoney(rec.WholeNo));
        // After the posting is deleted even 1 fails.
        QVERIFY(!main->CheckBankMoney(QStringLiteral("1"), Money::fromInt(1)));
    }

    void initialiseAsksFirst() {
        // Row ID 0 holds the counter, so the next GetWholeNo gives 41.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabAuthor SET AuthorNum = 40 WHERE ID = 0")));
        prompt->queue(PromptAnswer::No);
        main->OpenHandler(QStringLiteral("noDataInitClick"), 0);
        QCOMPARE(prompt->texts(), QStringList{QStringLiteral("初始化之前请备份数据，是否初始化?")});
        QCOMPARE(prompt->requests().first().title, QStringLiteral("警告"));
        // Answering No leaves the data alone: the counter still goes on from 40.
        QCOMPARE(main->GetWholeNo(), QStringLiteral("41"));
        prompt->clear();
        // With no answer queued, this second run goes on to initialise; the counter then restarts
        // below 41.
        main->OpenHandler(QStringLiteral("noDataInitClick"), 0);
        QCOMPARE(prompt->lastText(), QStringLiteral("数据初始化成功！"));
        QVERIFY(main->GetWholeNo().toLongLong() < 41);
    }

    // A restore replaces the data under every open window: they close first
    // (each may ask to save), and one that stays open stops the restore.
    void restoreClosesTheWindowsFirst() {
        QVERIFY(startAs(QStringLiteral("admin"), QString()));
        main->SetUserPower(QStringLiteral("110,406,"), QStringLiteral("admin"));
        // Backup file name under the application folder, returned by the file dialog for both the
        // backup and the restore.
        const QString file = AppFolder() + QStringLiteral("restore-windows.DAT");
        otherDialogs = [&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(file);
            return int(QDialog::Accepted);
        };
        // Index 1 is the backup, index 2 the restore.
        main->OpenHandler(QStringLiteral("noDataInitClick"), 1);
        QVERIFY(prompt->said(QStringLiteral("数据备份成功！")));
        // Changed after the backup, so a successful restore shows up as the counter dropping below
        // 77.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabAuthor SET AuthorNum = 77 WHERE ID = 0")));
        main->ExecMenuByCode(QStringLiteral("406"));
        QVERIFY(main->GetSaleBill());

        BillProbe::refuseClose = true;
        prompt->clear();
        main->OpenHandler(QStringLiteral("noDataInitClick"), 2);
        // Only the restore question is shown: the refused close stops the restore before any
        // result message.
        QCOMPARE(prompt->texts().size(), 1); // the question only
        QVERIFY(main->GetSaleBill());
        // The counter reads 78, one past 77, so the data was not replaced.
        QCOMPARE(main->GetWholeNo(), QStringLiteral("78"));

        BillProbe::refuseClose = false;
        prompt->clear();
        main->OpenHandler(QStringLiteral("noDataInitClick"), 2);
        QCOMPARE(prompt->lastText(), QStringLiteral("恭喜！数据库成功恢复！"));
        // Once closing is allowed, the restore closes every window first, then succeeds.
        QCOMPARE(main->GetSaleBill(), nullptr);
        QCOMPARE(main->Children().count(), 0);
        QVERIFY(main->GetWholeNo().toLongLong() < 77);
    }

    // A restore replaces every account and right: a clerk without user
    // management (110) is refused on every way in, before any file is asked for.
    void restoreNeedsUserManagement_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("refused");
        // Six rows: each way paired with a refused clerk ("406,501,") and an allowed user manager
        // ("110,").
        for (const char* way : {"menu", "side bar", "home page"}) {
            QTest::addRow("clerk, %s", way) << "406,501," << way << true;
            QTest::addRow("user manager, %s", way) << "110," << way << false;
        }
    }
    void restoreNeedsUserManagement() {
        QFETCH(QString, rights);
        QFETCH(QString, way);
        QFETCH(bool, refused);
        addClerk(rights);
        QVERIFY(startAs(QStringLiteral("clerk"), QStringLiteral("pw1")));
        int fileDialogs = 0;
        // Counts file dialogs and rejects them, so an allowed restore never actually runs.
        otherDialogs = [&](QDialog& dialog) {
            if (qobject_cast<QFileDialog*>(&dialog))
                ++fileDialogs;
            return int(QDialog::Rejected);
        };
        prompt->clear();
        if (way == QLatin1String("menu"))
            main->runCommand(
                CommandTable::find(CommandBar::MainMenu, QStringLiteral("数据恢复..."))->index);
        else if (way == QLatin1String("side bar"))
            main->MainSdBarItemClick(2);
        else
            emit main->homePage()->anchorClicked(QUrl(QStringLiteral("@2")));
        QCOMPARE(prompt->said(QStringLiteral("您没有被授权使用该功能！")), refused);
        // Refusal comes before any file dialog; an allowed user gets exactly one.
        QCOMPARE(fileDialogs, refused ? 0 : 1);
    }

    void columnChooser() {
        const QStringList captions = {QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                      QStringLiteral("规格"), QStringLiteral("单位")};
        // A new chooser each time, so each check reads the stored list afresh.
        auto load = [&] {
            auto chooser = std::make_unique<TfrmColSelect>();
            // 12 is the window flag under which the choice is stored in tabvisible.
            chooser->LoadColumns(12, captions);
            return chooser;
        };
        {
            auto chooser = load();
            QCOMPARE(chooser->windowTitle(), QStringLiteral("可视列选择"));
            QCOMPARE(chooser->checkedColumns(), (QList<int>{0, 1, 2, 3})); // nothing stored: all
            chooser->list()->item(1)->setCheckState(Qt::Unchecked);
            chooser->list()->item(3)->setCheckState(Qt::Unchecked);
            chooser->tbOkClick();
            QCOMPARE(chooser->result(), int(QDialog::Accepted));
        }
        QVERIFY(
            dm.ExecSql(QStringLiteral("SELECT Colflag FROM tabvisible WHERE Winflag = 12"), {}, 1));
        // Unchecking items 1 and 3 stores the remaining positions as "0,2".
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("0,2"));
        {
            auto chooser = load();
            QCOMPARE(chooser->checkedColumns(), (QList<int>{0, 2}));
            for (int i = 0; i < captions.size(); ++i)
                chooser->list()->item(i)->setCheckState(Qt::Unchecked);
            chooser->tbOkClick();
        }
        QVERIFY(dm.ExecSql(
            QStringLiteral("SELECT COUNT(*), MAX(Colflag) FROM tabvisible WHERE Winflag = 12"), {},
            1));
        // Unchecking everything keeps a single row whose Colflag reads as empty.
        QCOMPARE(dm.qryCom1.integer(0), 1);
        QCOMPARE(dm.qryCom1.text(1), QString());
        // An empty list shows every column again; positions past the captions are ignored.
        QCOMPARE(load()->checkedColumns(), (QList<int>{0, 1, 2, 3}));
        QVERIFY(SaveVisibleColumnList(12, {3, 9}));
        // With four captions, position 9 is dropped and only 3 remains checked.
        QCOMPARE(load()->checkedColumns(), QList<int>{3});
        // Another window's choice is its own.
        QCOMPARE(LoadVisibleColumnList(13), std::nullopt);
    }
};

SALES_DB_TEST_MAIN(TestMainWindowDb)
#include "tst_mainwindow_db.moc"
