/*
 * Changes the current account's password. The old password is checked against the stored value and
 * the new one against its confirmation, then the hashed form is saved. Any failure warns and
 * leaves the dialog open.
 */
#include "core/accounts/Pwd.h"

#include "core/accounts/AccountForm.h"
#include "core/accounts/PwdAccount.h"
#include "core/accounts/PwdHash.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"

#include <QLineEdit>
#include <QPushButton>

TfrmPwd::TfrmPwd(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("修改用户密码"));
    AccountForm form(this);
    edtOld = form.addEdit(QStringLiteral("edtOld"), QStringLiteral("旧密码："), true);
    edtNew = form.addEdit(QStringLiteral("edtNew"), QStringLiteral("新密码："), true);
    edtConfirm = form.addEdit(QStringLiteral("edtConfirm"), QStringLiteral("确认密码："), true);
    form.addButtons(&btnOk, &btnCancel, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmPwd::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPwd::btnOkClick() {
    QString stored;
    // A stored password that cannot be read counts as a wrong old password; matches accepts either
    // a hashed or a clear stored value.
    if (!ReadStoredPassword(CurAcct, &stored) || !PwdHash::matches(edtOld->text(), stored)) {
        Prompt::warning(QStringLiteral("输入的旧密码错误，请重新输入！"));
        edtOld->setFocus();
        return;
    }
    // Compared as typed, untrimmed; an empty new password is accepted.
    if (edtNew->text() != edtConfirm->text()) {
        Prompt::warning(QStringLiteral("两次输入的密码不一致，请重新输入！"));
        edtNew->setFocus();
        return;
    }
    if (!SetAccountPassword(CurAcct, edtNew->text())) {
        Prompt::warning(QStringLiteral("密码保存失败，请重试！"));
        return;
    }
    accept();
}
