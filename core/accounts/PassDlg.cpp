/*
 * Shows the login dialog, checks the typed account through CheckAccount, and remembers the last
 * account in Settings.ini. RunLogin runs the dialog modally and, on OK, makes its account the
 * current one. The mode decides the prefilled user, whether it can be edited, whether failures are
 * counted and whether the dialog can be left.
 */
#include "core/accounts/PassDlg.h"

#include "core/accounts/AccountForm.h"
#include "core/accounts/ConfigIni.h"
#include "core/accounts/PwdAccount.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

const QString LastUserKey = QStringLiteral("Pamero/LastUser");

} // namespace

QString ReadLastUser() {
    QSettings settings(ConfigIni::settingsPath(), QSettings::IniFormat);
    return settings.value(LastUserKey).toString();
}

void WriteLastUser(const QString& account) {
    QSettings settings(ConfigIni::settingsPath(), QSettings::IniFormat);
    settings.setValue(LastUserKey, account);
}

TPassDlg::TPassDlg(LoginMode mode, QWidget* parent) : QDialog(parent), m_mode(mode) {
    setWindowTitle(QStringLiteral("用户登录"));
    AccountForm form(this);
    edtUser = form.addEdit(QStringLiteral("edtUser"), QStringLiteral("用户："));
    edtPwd = form.addEdit(QStringLiteral("edtPwd"), QStringLiteral("密码："), true);
    form.addButtons(&btnOk, &btnCancel, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));

    // Unlocking belongs to the user who locked the window, whoever logged in
    // on this machine since.
    edtUser->setText(mode == LoginMode::Unlock && !CurAcct.isEmpty() ? CurAcct : ReadLastUser());
    // The locked user cannot be changed. Focus goes to the user field only when it is empty,
    // otherwise to the password.
    edtUser->setReadOnly(mode == LoginMode::Unlock);
    (edtUser->text().isEmpty() ? edtUser : edtPwd)->setFocus();

    connect(btnOk, &QPushButton::clicked, this, &TPassDlg::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TPassDlg::reject);
}

void TPassDlg::btnOkClick() {
    const AccountCheck check = CheckAccount(edtUser->text(), edtPwd->text());
    if (check.ok) {
        m_account = check.account;
        m_rights = check.rights;
        WriteLastUser(m_account);
        accept();
        return;
    }
    // Unlocking counts no tries: the window stays locked until the password comes.
    if (NoteWrongAccount(edtUser, m_mode == LoginMode::Unlock ? nullptr : &m_failures))
        QDialog::reject();
}

void TPassDlg::reject() {
    if (m_mode == LoginMode::Unlock)
        return;
    // After three failures, leaving needs no confirmation.
    if (m_failures >= 3 || Prompt::askYesNo(QStringLiteral("是否真要退出？")))
        QDialog::reject();
}

bool RunLogin(LoginMode mode, QWidget* parent, LoginResult* result) {
    TPassDlg dialog(mode, parent);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return false;
    // CurAcct takes the account as stored, not as typed.
    CurAcct = dialog.account();
    if (result)
        *result = {dialog.account(), dialog.rights()};
    return true;
}
