/*
 * Login dialog and its last-user memory, kept in the settings INI. TPassDlg fills in a user,
 * checks the typed pair with CheckAccount, and on success keeps the account and rights and
 * remembers the user. In Unlock mode the user is fixed and the dialog can be neither cancelled nor
 * locked out. Otherwise three failures close it. RunLogin shows the dialog modally and sets
 * CurAcct on acceptance.
 */
#include "core/PassDlg.h"

#include "core/ConfigIni.h"
#include "core/Prompt.h"
#include "core/PwdAccount.h"
#include "core/Session.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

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
    edtUser = new QLineEdit(this);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户："), edtUser);
    form->addRow(QStringLiteral("密码："), edtPwd);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Unlocking belongs to the user who locked the window, whoever logged in
    // on this machine since.
    edtUser->setText(mode == LoginMode::Unlock && !CurAcct.isEmpty() ? CurAcct : ReadLastUser());
    // The user field is fixed while unlocking. Focus goes to the password when a user is already
    // filled in.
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
    Prompt::warning(QStringLiteral("无此用户或密码错误!"));
    edtUser->setFocus();
    // Unlock mode counts no failures; the dialog stays until the password is right.
    if (m_mode == LoginMode::Unlock)
        return;
    if (++m_failures >= 3) {
        Prompt::warning(QStringLiteral("三次输入错误无法登录!"));
        // QDialog::reject is called directly to skip this class's confirmation question.
        QDialog::reject();
    }
}

void TPassDlg::reject() {
    // Cancel and Escape both land here, so in Unlock mode neither closes the dialog.
    if (m_mode == LoginMode::Unlock)
        return;
    // After a lockout the dialog closes without asking.
    if (m_failures >= 3 || Prompt::askYesNo(QStringLiteral("是否真要退出？")))
        QDialog::reject();
}

bool RunLogin(LoginMode mode, QWidget* parent, LoginResult* result) {
    TPassDlg dialog(mode, parent);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return false;
    // CurAcct is set even when the caller passes a null result.
    CurAcct = dialog.account();
    if (result)
        *result = {dialog.account(), dialog.rights()};
    return true;
}
