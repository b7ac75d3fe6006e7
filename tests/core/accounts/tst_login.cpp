/*
 * Exercises the login, signature, password-change and user-setup dialogs against a test database.
 * Modal dialogs are driven by ModalScript handlers, and RecordingPrompt records each prompt's text
 * and request and answers any queued ones. Every test starts from the state init leaves in
 * tabPower: a single admin row with a NULL password and rights "110,", and an empty CurAcct. Tests
 * add their own accounts through setAccount, then read back what the dialogs wrote through the
 * helpers that query dmPublic. Data-driven tests pair a _data method with its test and compare the
 * recorded prompt texts, in order, together with whether the dialog accepted.
 */
#include "core/accounts/ConfigIni.h"
#include "core/accounts/PassDlg.h"
#include "core/accounts/Pwd.h"
#include "core/accounts/PwdHash.h"
#include "core/accounts/Sign.h"
#include "core/accounts/UserSetup.h"
#include "core/accounts/UserSetupDetail.h"
#include "core/accounts/UserSetupEdt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/TextInput.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Expected after each refused attempt. After the third refusal, ThreeTries follows and the dialog
// closes, so a fourth typed password is never used.
const QString NoSuchUser = QStringLiteral("无此用户或密码错误!");
const QString ThreeTries = QStringLiteral("三次输入错误无法登录!");

// Types each password in turn and presses OK, while the dialog is still open.
template <typename Dialog>
ModalScript::Handler typePasswords(QStringList passwords, QString user = QString()) {
    // The handler runs later, while the dialog is modal, so the passwords and user are captured by
    // value. The finished flag stops the loop once the dialog closes. For example,
    // {"a","b","c","s3cret"} types only three passwords.
    return [passwords, user](QDialog& dialog) {
        auto& login = as<Dialog>(dialog);
        bool finished = false;
        QObject::connect(&login, &QDialog::finished, &login, [&finished] { finished = true; });
        // A null user leaves the account field as the dialog filled it, such as from the last user
        // or the locked account. An empty but non-null string would clear the field.
        if (!user.isNull())
            login.edtUser->setText(user);
        for (const QString& password : passwords) {
            if (finished)
                break;
            login.edtPwd->setText(password);
            login.btnOk->click();
        }
    };
}

// Reads column 0 of the row the query returns, after dialogs have written it. The other two
// helpers below work the same way for rights and row counts.
QString storedPassword(const QString& account) {
    dmPublic->ExecSql(QStringLiteral("SELECT Pwd FROM tabPower WHERE Acct = ?"), {account}, 1);
    return dmPublic->qryCom1.text(0);
}

QString storedRights(const QString& account) {
    dmPublic->ExecSql(QStringLiteral("SELECT Qx FROM tabPower WHERE Acct = ?"), {account}, 1);
    return dmPublic->qryCom1.text(0);
}

int accountCount(const QString& account) {
    dmPublic->ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabPower WHERE Acct = ?"), {account}, 1);
    return dmPublic->qryCom1.integer(0);
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Opened once in initTestCase, which loads the schema into dm.
    TestDatabase db;

    // Deletes before inserting, so calling it twice for the same account still leaves one row. The
    // password is a QVariant so callers can pass a hash, a clear legacy value or a null value.
    void setAccount(const QString& account, const QVariant& storedPwd, const QString& rights) {
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabPower WHERE Acct = ?"), {account}));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabPower (Acct, Pwd, Qx) VALUES (?, ?, ?)"),
                           {account, storedPwd, rights}));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    // Runs before every test function. It removes every account except admin and resets admin's
    // password and rights. This is why administratorCannotBeDeleted must rename the admin row
    // back: any other name would be deleted here.
    void init() {
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabPower WHERE Acct <> ?"),
                           {QStringLiteral("admin")}));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Pwd = NULL, Qx = ? WHERE Acct = ?"),
                           {QStringLiteral("110,"), QStringLiteral("admin")}));
        // Clears any session a previous test logged in, so refused logins can be checked for an
        // empty CurAcct.
        CurAcct.clear();
    }

    void startupLogin_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("said");
        const QVariant hashed = PwdHash::stored(QStringLiteral("s3cret"));
        // A NULL stored password accepts an empty typed password without any prompt.
        QTest::newRow("seeded empty password")
            << QVariant() << "admin" << QStringList{""} << true << QStringList{};
        // An empty stored string refuses "x" with one NoSuchUser, then accepts the empty password.
        QTest::newRow("empty stored refuses text")
            << QVariant(QString()) << "admin" << QStringList{"x", ""} << true
            << QStringList{NoSuchUser};
        QTest::newRow("hashed") << hashed << "admin" << QStringList{"s3cret"} << true
                                << QStringList{};
        // The account name is matched regardless of case, but startupLogin still expects the
        // stored spelling "admin" in the result.
        QTest::newRow("name in other case")
            << hashed << "ADMIN" << QStringList{"s3cret"} << true << QStringList{};
        // Password case matters: "S3cret" is refused like "a", and the third try succeeds.
        QTest::newRow("two wrong then right")
            << hashed << "admin" << QStringList{"a", "S3cret", "s3cret"} << true
            << QStringList{NoSuchUser, NoSuchUser};
        QTest::newRow("three wrong")
            << hashed << "admin" << QStringList{"a", "b", "c", "s3cret"} << false
            << QStringList{NoSuchUser, NoSuchUser, NoSuchUser, ThreeTries};
        // An unknown account is refused even with the right or an empty password, and uses up the
        // same three tries.
        QTest::newRow("unknown account")
            << hashed << "nobody" << QStringList{"s3cret", "", "s3cret"} << false
            << QStringList{NoSuchUser, NoSuchUser, NoSuchUser, ThreeTries};
        // A clear value stored before hashing is still accepted when typed exactly.
        QTest::newRow("clear legacy value") << QVariant(QStringLiteral("Abc")) << "admin"
                                            << QStringList{"Abc"} << true << QStringList{};
        // Clear values are compared exactly: a change of case or a leading or trailing blank each
        // count as a wrong try.
        QTest::newRow("clear value other case")
            << QVariant(QStringLiteral("Abc")) << "admin" << QStringList{"abc", " Abc", "Abc "}
            << false << QStringList{NoSuchUser, NoSuchUser, NoSuchUser, ThreeTries};
    }
    // Stores the row's password on admin, then runs the startup login with the scripted typing. On
    // acceptance, the result carries the stored account spelling and the rights init set, the
    // session is set, and the last user is written.
    void startupLogin() {
        QFETCH(QVariant, stored);
        QFETCH(QString, user);
        QFETCH(QStringList, typed);
        QFETCH(bool, accepted);
        QFETCH(QStringList, said);
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Pwd = ? WHERE Acct = ?"),
                           {stored, QStringLiteral("admin")}));
        RecordingPrompt prompt;
        // Created before RunLogin so its handler is waiting when the login dialog opens.
        ModalScript script({typePasswords<TPassDlg>(typed, user)});
        LoginResult result;
        QCOMPARE(RunLogin(LoginMode::Startup, nullptr, &result), accepted);
        QCOMPARE(prompt.texts(), said);
        if (accepted) {
            QCOMPARE(result.account, QStringLiteral("admin"));
            QCOMPARE(result.rights, QStringLiteral("110,"));
            QCOMPARE(CurAcct, QStringLiteral("admin"));
            QCOMPARE(ReadLastUser(), QStringLiteral("admin"));
        } else {
            QCOMPARE(CurAcct, QString());
        }
    }

    // A successful login with a clear stored value replaces it with a hash. The second login,
    // typing the same "Abc", must then match that hash and return the account's rights "406,".
    void clearPasswordIsHashedAfterLogin() {
        setAccount(QStringLiteral("clerk"), QStringLiteral("Abc"), QStringLiteral("406,"));
        RecordingPrompt prompt;
        ModalScript script({typePasswords<TPassDlg>({"Abc"}, QStringLiteral("clerk"))});
        QVERIFY(RunLogin(LoginMode::Relogin));
        QVERIFY(PwdHash::isHashed(storedPassword(QStringLiteral("clerk"))));
        // A second script supplies the handler for the second login dialog.
        ModalScript again({typePasswords<TPassDlg>({"Abc"}, QStringLiteral("clerk"))});
        LoginResult result;
        QVERIFY(RunLogin(LoginMode::Relogin, nullptr, &result));
        QCOMPARE(result.rights, QStringLiteral("406,"));
    }

    // A start-up dialog fills the account from the last user, and the field stays editable.
    void lastUserFillsTheAccount() {
        WriteLastUser(QStringLiteral("clerk"));
        TPassDlg dialog(LoginMode::Startup);
        QCOMPARE(dialog.edtUser->text(), QStringLiteral("clerk"));
        QVERIFY(!dialog.edtUser->isReadOnly());
        QCOMPARE(dialog.edtPwd->echoMode(), QLineEdit::Password);
    }

    void closingAsksFirst_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("start-up, yes") << int(LoginMode::Startup) << int(PromptAnswer::Yes) << true;
        QTest::newRow("start-up, no") << int(LoginMode::Startup) << int(PromptAnswer::No) << false;
        QTest::newRow("re-login, yes") << int(LoginMode::Relogin) << int(PromptAnswer::Yes) << true;
    }
    // The answer is queued before the dialog exists, so it is ready when Cancel asks. Cancel
    // always asks a yes/no question, and the dialog finishes only when the answer is Yes.
    void closingAsksFirst() {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        RecordingPrompt prompt;
        prompt.queue(PromptAnswer(answer));
        TPassDlg dialog{LoginMode(mode)};
        bool finished = false;
        connect(&dialog, &QDialog::finished, &dialog, [&finished] { finished = true; });
        dialog.btnCancel->click();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("是否真要退出？")});
        QCOMPARE(prompt.requests().first().buttons, PromptButtons::YesNo);
        QCOMPARE(finished, closed);
    }

    // In Unlock mode the account field shows CurAcct and is read-only. Wrong passwords do not end
    // the dialog: five tries give five prompts and no ThreeTries. Cancel and reject() neither
    // close it nor ask the exit question, and only the right password ends it.
    void unlockKeepsAskingForTheLockedUser() {
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Pwd = ? WHERE Acct = ?"),
                           {PwdHash::stored(QStringLiteral("s3cret")), QStringLiteral("admin")}));
        // Makes the last user a real account, so the read-only field must come from CurAcct and
        // not from the last user.
        setAccount(QStringLiteral("other"), QString(), QString());
        CurAcct = QStringLiteral("admin");
        WriteLastUser(QStringLiteral("other")); // someone else logged in here since
        RecordingPrompt prompt;
        bool stillOpen = false;
        ModalScript script({[&](QDialog& dialog) {
            auto& login = as<TPassDlg>(dialog);
            QCOMPARE(login.edtUser->text(), QStringLiteral("admin"));
            QVERIFY(login.edtUser->isReadOnly());
            bool finished = false;
            connect(&login, &QDialog::finished, &login, [&finished] { finished = true; });
            for (int i = 0; i < 5; ++i) {
                login.edtPwd->setText(QStringLiteral("wrong"));
                login.btnOk->click();
            }
            login.btnCancel->click();
            // reject() is what QDialog calls on Escape, so that path is covered alongside the
            // Cancel button.
            login.reject();
            stillOpen = !finished;
            login.edtPwd->setText(QStringLiteral("s3cret"));
            login.btnOk->click();
        }});
        QVERIFY(RunLogin(LoginMode::Unlock));
        QVERIFY(stillOpen);
        QCOMPARE(prompt.texts().size(), 5);
        QVERIFY(!prompt.said(ThreeTries));
        QVERIFY(!prompt.said(QStringLiteral("是否真要退出？")));
    }

    void signature_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("right") << QStringList{"pw"} << true << QStringList{};
        QTest::newRow("two wrong then right")
            << QStringList{"x", "y", "pw"} << true << QStringList{NoSuchUser, NoSuchUser};
        QTest::newRow("three wrong") << QStringList{"x", "y", "z", "pw"} << false
                                     << QStringList{NoSuchUser, NoSuchUser, NoSuchUser, ThreeTries};
    }
    // The signer is typed as "BOSS" but reported in its stored spelling "boss", and is empty when
    // the dialog refuses. Unlike the password field, the user field shows its text in clear.
    void signature() {
        QFETCH(QStringList, typed);
        QFETCH(bool, accepted);
        QFETCH(QStringList, said);
        setAccount(QStringLiteral("boss"), PwdHash::stored(QStringLiteral("pw")),
                   QStringLiteral("112,"));
        RecordingPrompt prompt;
        TfrmSign sign;
        ModalScript script({typePasswords<TfrmSign>(typed, QStringLiteral("BOSS"))});
        // ModalRunner::exec runs the dialog modally, so the script's handler drives it.
        QCOMPARE(ModalRunner::exec(sign) == QDialog::Accepted, accepted);
        QCOMPARE(prompt.texts(), said);
        QCOMPARE(sign.signer(), accepted ? QStringLiteral("boss") : QString());
        QCOMPARE(sign.edtUser->echoMode(), QLineEdit::Normal);
        QCOMPARE(sign.edtPwd->echoMode(), QLineEdit::Password);
    }

    void changePassword_data() {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("said");
        QTest::newRow("changed") << "old"
                                 << "n3w"
                                 << "n3w"
                                 << "";
        // The old password is compared exactly: "Old" and "old " are both refused against the
        // stored "old".
        QTest::newRow("old wrong") << "Old"
                                   << "n3w"
                                   << "n3w"
                                   << "输入的旧密码错误，请重新输入！";
        QTest::newRow("old with blank") << "old "
                                        << "n3w"
                                        << "n3w"
                                        << "输入的旧密码错误，请重新输入！";
        QTest::newRow("confirmation differs") << "old"
                                              << "n3w"
                                              << "n3W"
                                              << "两次输入的密码不一致，请重新输入！";
    }
    // clerk holds the clear value "old" and is the session account. On success, the stored value
    // becomes a hash of the new password. On each refusal there is exactly one warning prompt, and
    // the stored value is left as "old".
    void changePassword() {
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, confirm);
        QFETCH(QString, said);
        setAccount(QStringLiteral("clerk"), QStringLiteral("old"), QString());
        CurAcct = QStringLiteral("clerk");
        RecordingPrompt prompt;
        TfrmPwd dialog;
        dialog.edtOld->setText(oldPwd);
        dialog.edtNew->setText(newPwd);
        dialog.edtConfirm->setText(confirm);
        dialog.btnOk->click();
        const QString stored = storedPassword(QStringLiteral("clerk"));
        if (said.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(prompt.texts().isEmpty());
            QVERIFY(PwdHash::isHashed(stored));
            QVERIFY(PwdHash::matches(newPwd, stored));
        } else {
            QCOMPARE(prompt.texts(), QStringList{said});
            QCOMPARE(prompt.requests().first().icon, PromptIcon::Warning);
            QCOMPARE(stored, QStringLiteral("old"));
        }
    }

    // Each ModalScript sits in its own block, so it is destroyed before the next dialog opens.
    void newUserGrantedRightsLogsIn() {
        RecordingPrompt prompt;
        TfrmUserSetup setup;
        {
            ModalScript script({[](QDialog& dialog) {
                auto& editor = as<TFrmUserSetup_Edt>(dialog);
                QCOMPARE(editor.windowTitle(), QStringLiteral("新增用户"));
                // The surrounding blanks are trimmed: the new row appears as "clerk", second after
                // admin.
                editor.edtAcct->setText(QStringLiteral(" clerk "));
                editor.edtPwd->setText(QStringLiteral("pw1"));
                editor.edtRemark->setText(QStringLiteral("销售员"));
                editor.btnOk->click();
            }});
            setup.btnNew->click();
        }
        QCOMPARE(setup.lvUsers->topLevelItemCount(), 2);
        QCOMPARE(setup.lvUsers->topLevelItem(1)->text(0), QStringLiteral("clerk"));
        QCOMPARE(setup.lvUsers->topLevelItem(1)->text(1), QStringLiteral("销售员"));
        const QString stored = storedPassword(QStringLiteral("clerk"));
        QVERIFY(PwdHash::isHashed(stored));
        QVERIFY(PwdHash::matches(QStringLiteral("pw1"), stored));
        QCOMPARE(storedRights(QStringLiteral("clerk")), QString()); // a new account holds no right

        setup.lvUsers->setCurrentItem(setup.lvUsers->topLevelItem(1));
        {
            ModalScript script({[](QDialog& dialog) {
                auto& detail = as<TFrmUserSetup_Detail>(dialog);
                QCOMPARE(detail.windowTitle(), QStringLiteral("用户：clerk 权限分配"));
                // Ticked in the order 406 then 401, yet the saved rights read "401,406,". Rights
                // are written in page and box order, not click order.
                detail.box(4, 406)->setChecked(true);
                detail.box(4, 401)->setChecked(true);
                detail.btnOk->click();
            }});
            setup.btnRights->click();
        }
        QCOMPARE(storedRights(QStringLiteral("clerk")), QStringLiteral("401,406,"));
        // The list's record is updated along with the table, so no reload is needed.
        QCOMPARE(setup.records().at(1).Qx, QStringLiteral("401,406,"));

        ModalScript login({typePasswords<TPassDlg>({"pw1"}, QStringLiteral("clerk"))});
        LoginResult result;
        // The new account logs in with the password set in the editor and gets the granted rights.
        // No step of the test shows any prompt.
        QVERIFY(RunLogin(LoginMode::Relogin, nullptr, &result));
        QCOMPARE(result.rights, QStringLiteral("401,406,"));
        QVERIFY(prompt.texts().isEmpty());
    }

    void rightsDialogKeepsWhatItCannotShow() {
        // 311 is a hidden box on page 3. It stays checked and is kept on save. 107 has no box
        // anywhere and is dropped.
        TFrmUserSetup_Detail detail(QStringLiteral("110,311,530,801,107,"));
        QVERIFY(detail.box(0, 110)->isChecked());
        QVERIFY(detail.box(3, 311)->isChecked());
        QVERIFY(detail.box(3, 311)->isHidden());
        // The production page is shown: its commands are reachable.
        QVERIFY(detail.pgcRights->isTabVisible(7));
        QVERIFY(detail.box(7, 801)->isChecked());
        detail.btnOk->click();
        // 107 has no box and is not granted through the dialog.
        QCOMPARE(detail.rights(), QStringLiteral("110,311,530,801,"));
    }

    // btnNone clears only the current page: page 4 loses 406, while 110 on page 0 survives. btnAll
    // then ticks all six boxes of page 1, including 111 and 112, which carry no command.
    void tickAndClearActivePage() {
        TFrmUserSetup_Detail detail(QStringLiteral("110,406,"));
        detail.pgcRights->setCurrentIndex(4);
        detail.btnNone->click();
        detail.pgcRights->setCurrentIndex(1);
        detail.btnAll->click();
        detail.btnOk->click();
        QCOMPARE(detail.rights(), QStringLiteral("110,101,102,103,106,111,112,"));
    }

    // For new accounts, original is empty. For edits, it is the name being changed.
    void editorRefusals_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        // Blanks alone count as empty.
        QTest::newRow("empty") << true << ""
                               << "  "
                               << "帐号不能为空，请重新输入！";
        QTest::newRow("new, exists in other case") << true << ""
                                                   << "CLERK"
                                                   << "帐号已存在，请重新输入！";
        QTest::newRow("new, free") << true << ""
                                   << "clerk2"
                                   << "";
        QTest::newRow("new, NUL in the name")
            << true << "" << QString(QStringLiteral("cl") + QChar(0) + QStringLiteral("erk"))
            << TextInput::ControlMessage;
        QTest::newRow("edit, ESC in the name")
            << false << "clerk" << QString(QStringLiteral("clerk") + QChar(0x1b))
            << TextInput::ControlMessage;
        // An edit may keep its own name, and the surrounding blanks are trimmed. Changing only the
        // case, as in the next row, is refused as an existing name.
        QTest::newRow("edit, own name") << false << "clerk"
                                        << " clerk "
                                        << "";
        QTest::newRow("edit, own name other case") << false << "clerk"
                                                   << "Clerk"
                                                   << "帐号已存在，请重新输入！";
        QTest::newRow("edit, another's name") << false << "clerk"
                                              << "admin"
                                              << "帐号已存在，请重新输入！";
    }
    // clerk exists, so the name checks have a row to collide with. The dialog is never exec'd, so
    // a refusal leaves result() at its initial value, which equals QDialog::Rejected.
    void editorRefusals() {
        QFETCH(bool, isNew);
        QFETCH(QString, original);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        setAccount(QStringLiteral("clerk"), QVariant(), QString());
        RecordingPrompt prompt;
        TFrmUserSetup_Edt editor(isNew, original);
        QCOMPARE(editor.edtPwd->echoMode(), QLineEdit::Password);
        editor.edtAcct->setText(typed);
        editor.btnOk->click();
        QCOMPARE(prompt.texts(), said.isEmpty() ? QStringList{} : QStringList{said});
        QCOMPARE(editor.result(), said.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // The two handlers are used in order by the two btnEdit clicks. The first renames the account
    // and leaves the empty password field alone, which keeps the stored hash and the rights. The
    // second sets a new password on the renamed row.
    void changeKeepsPasswordWhenLeftEmpty() {
        setAccount(QStringLiteral("clerk"), PwdHash::stored(QStringLiteral("pw")),
                   QStringLiteral("406,"));
        const QString before = storedPassword(QStringLiteral("clerk"));
        RecordingPrompt prompt;
        TfrmUserSetup setup;
        // Row 0 is admin, so row 1 is clerk.
        setup.lvUsers->setCurrentItem(setup.lvUsers->topLevelItem(1));
        ModalScript script({[](QDialog& dialog) {
                                auto& editor = as<TFrmUserSetup_Edt>(dialog);
                                QCOMPARE(editor.windowTitle(), QStringLiteral("修改用户  clerk"));
                                QCOMPARE(editor.edtPwd->text(), QString());
                                editor.edtAcct->setText(QStringLiteral("seller"));
                                editor.edtRemark->setText(QStringLiteral("门市"));
                                editor.btnOk->click();
                            },
                            [](QDialog& dialog) {
                                auto& editor = as<TFrmUserSetup_Edt>(dialog);
                                editor.edtPwd->setText(QStringLiteral("new"));
                                editor.btnOk->click();
                            }});
        setup.btnEdit->click();
        QCOMPARE(setup.lvUsers->topLevelItem(1)->text(0), QStringLiteral("seller"));
        QCOMPARE(storedPassword(QStringLiteral("seller")), before);
        QCOMPARE(storedRights(QStringLiteral("seller")), QStringLiteral("406,"));
        // The selection still points at row 1, now named "seller".
        setup.btnEdit->click();
        QVERIFY(PwdHash::matches(QStringLiteral("new"), storedPassword(QStringLiteral("seller"))));
        QVERIFY(prompt.texts().isEmpty());
    }

    // Renaming one's own account follows the session: the lock then opens with
    // the right password and the password change finds the account.
    void renamingTheLoggedInAccountKeepsItsSession() {
        // Renaming the session's own account, even with a change of case, updates CurAcct and the
        // last user. A later unlock and password change therefore work against "Seller".
        setAccount(QStringLiteral("clerk"), PwdHash::stored(QStringLiteral("pw")),
                   QStringLiteral("110,"));
        CurAcct = QStringLiteral("clerk");
        WriteLastUser(QStringLiteral("clerk"));
        RecordingPrompt prompt;
        {
            TfrmUserSetup setup;
            setup.lvUsers->setCurrentItem(setup.lvUsers->topLevelItem(1));
            ModalScript script({[](QDialog& dialog) {
                auto& editor = as<TFrmUserSetup_Edt>(dialog);
                editor.edtAcct->setText(QStringLiteral("Seller"));
                editor.btnOk->click();
            }});
            setup.btnEdit->click();
        }
        QCOMPARE(CurAcct, QStringLiteral("Seller"));
        QCOMPARE(ReadLastUser(), QStringLiteral("Seller"));
        {
            // No user is given: the unlock dialog's read-only field already holds CurAcct.
            ModalScript script({typePasswords<TPassDlg>({QStringLiteral("pw")})});
            LoginResult result;
            QVERIFY(RunLogin(LoginMode::Unlock, nullptr, &result));
            QCOMPARE(result.account, QStringLiteral("Seller"));
        }
        {
            TfrmPwd change;
            change.edtOld->setText(QStringLiteral("pw"));
            change.edtNew->setText(QStringLiteral("pw2"));
            change.edtConfirm->setText(QStringLiteral("pw2"));
            change.btnOk->click();
            QCOMPARE(change.result(), int(QDialog::Accepted));
        }
        QVERIFY(prompt.texts().isEmpty());
        QVERIFY(PwdHash::matches(QStringLiteral("pw2"), storedPassword(QStringLiteral("Seller"))));

        // Renaming someone else leaves the session alone.
        setAccount(QStringLiteral("other"), QString(), QString());
        {
            TfrmUserSetup setup;
            // The rows are admin, Seller, other. The check below guards that index.
            setup.lvUsers->setCurrentItem(setup.lvUsers->topLevelItem(2));
            QCOMPARE(setup.lvUsers->currentItem()->text(0), QStringLiteral("other"));
            ModalScript script({[](QDialog& dialog) {
                auto& editor = as<TFrmUserSetup_Edt>(dialog);
                editor.edtAcct->setText(QStringLiteral("another"));
                editor.btnOk->click();
            }});
            setup.btnEdit->click();
        }
        QCOMPARE(CurAcct, QStringLiteral("Seller"));
    }

    void administratorCannotBeDeleted_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("admin") << "admin";
        QTest::newRow("Admin") << "Admin";
        QTest::newRow("ADMIN") << "ADMIN";
        QTest::newRow("renamed by the wizard") << "boss";
    }
    // The admin row is renamed to each variant, including a name unrelated to "admin". Row 0 still
    // refuses deletion with the same fixed message, so the protection does not rest on the row's
    // current name. Deleting clerk asks no question and removes it at once.
    void administratorCannotBeDeleted() {
        QFETCH(QString, name);
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Acct = ? WHERE Acct = ?"),
                           {name, QStringLiteral("admin")}));
        setAccount(QStringLiteral("clerk"), QVariant(), QString());
        RecordingPrompt prompt;
        TfrmUserSetup setup;
        setup.lvUsers->setCurrentItem(setup.lvUsers->topLevelItem(0));
        setup.btnDelete->click();
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("＂admin＂是系统帐号，不能删除！")});
        QCOMPARE(prompt.requests().first().title, QStringLiteral("提示"));
        QCOMPARE(accountCount(name), 1);
        setup.lvUsers->setCurrentItem(setup.lvUsers->topLevelItem(1));
        setup.btnDelete->click();
        QCOMPARE(prompt.texts().size(), 1); // no question before deleting another account
        QCOMPARE(accountCount(QStringLiteral("clerk")), 0);
        QCOMPARE(setup.lvUsers->topLevelItemCount(), 1);
        // Restores the name, because init keeps only a row named exactly admin.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabPower SET Acct = ? WHERE Acct = ?"),
                           {QStringLiteral("admin"), name}));
    }

    // Import makes one account per distinct non-empty staff name. For example, the seven staff
    // rows give three new accounts: duplicates are added once, "Admin" collides with admin
    // regardless of case, and the empty name is skipped.
    void importAddsEachStaffNameOnce() {
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabMan")));
        const QList<QStringList> staff{{"M1", "张三", "仓库"}, {"M2", "李四", ""},
                                       {"M3", "张三", "仓库"}, {"M4", "Admin", "x"},
                                       {"M5", "", "y"},        {"M6", "王五", "a"},
                                       {"M7", "王五", "b"}};
        for (const QStringList& man : staff)
            QVERIFY(dm.ExecSql(
                QStringLiteral("INSERT INTO tabMan (ManID, ManName, Remark) VALUES (?, ?, ?)"),
                {man[0], man[1], man[2]}));
        RecordingPrompt prompt;
        TfrmUserSetup setup;
        setup.btnImport->click();
        QStringList names;
        for (const mUserRec& record : setup.records())
            names << record.Acct;
        // Sorted because only the set of names is checked, not the list order.
        names.sort();
        QCOMPARE(names, (QStringList{"admin", "张三", "李四", "王五"}));
        // Imported accounts start with no password and no rights.
        QCOMPARE(storedPassword(QStringLiteral("张三")), QString());
        QCOMPARE(storedRights(QStringLiteral("张三")), QString());
        // A second import adds nothing and shows no prompt, so the count stays at 4.
        setup.btnImport->click();
        QCOMPARE(setup.records().size(), 4);
        QVERIFY(prompt.texts().isEmpty());
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabMan")));
    }
};

SALES_DB_TEST_MAIN(TestLogin)
#include "tst_login.moc"
