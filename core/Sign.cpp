/*
 * Electronic-signature dialog: any account and password pair is checked with CheckAccount, and on
 * success the account is kept as the signer and the dialog accepts. Unlike login, it neither
 * changes CurAcct nor remembers the user, and Cancel closes it without asking.
 */
#include "core/Sign.h"

#include "core/Prompt.h"
#include "core/PwdAccount.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSign::TfrmSign(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("电子署名"));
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
    Prompt::warning(QStringLiteral("无此用户或密码错误!"));
    edtUser->setFocus();
    // The third wrong try rejects the dialog. Earlier tries leave it open with focus on the user
    // field.
    if (++m_failures >= 3) {
        Prompt::warning(QStringLiteral("三次输入错误无法登录!"));
        reject();
    }
}
