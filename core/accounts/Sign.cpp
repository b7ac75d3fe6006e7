/*
 * Asks for an account and password and confirms them with CheckAccount. On success the signer is
 * kept for signer() and the dialog accepts. On failure NoteWrongAccount counts the attempt in
 * m_failures, and the dialog rejects once it returns true.
 */
#include "core/accounts/Sign.h"

#include "core/accounts/AccountForm.h"
#include "core/accounts/PwdAccount.h"

#include <QLineEdit>
#include <QPushButton>

TfrmSign::TfrmSign(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("电子署名"));
    AccountForm form(this);
    edtUser = form.addEdit(QStringLiteral("edtUser"), QStringLiteral("用户："));
    edtPwd = form.addEdit(QStringLiteral("edtPwd"), QStringLiteral("密码："), true);
    form.addButtons(&btnOk, &btnCancel, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmSign::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSign::btnOkClick() {
    const AccountCheck check = CheckAccount(edtUser->text(), edtPwd->text());
    if (check.ok) {
        m_signer = check.account;
        accept();
        return;
    }
    // m_failures outlives each click, so wrong attempts add up over the dialog's life.
    if (NoteWrongAccount(edtUser, &m_failures))
        reject();
}
