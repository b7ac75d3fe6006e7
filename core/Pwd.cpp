/*
 * Password-change dialog for the account in CurAcct, with three masked fields. OK checks the old
 * password against the stored one, then requires the new and confirmation fields to match, then
 * saves. Each failed step warns and keeps the dialog open, so the user can retry.
 */
#include "core/Pwd.h"

#include "core/Prompt.h"
#include "core/PwdAccount.h"
#include "core/PwdHash.h"
#include "core/Session.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPwd::TfrmPwd(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("修改用户密码"));
    edtOld = new QLineEdit(this);
    edtOld->setObjectName(QStringLiteral("edtOld"));
    edtNew = new QLineEdit(this);
    edtNew->setObjectName(QStringLiteral("edtNew"));
    edtConfirm = new QLineEdit(this);
    edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
    for (QLineEdit* edit : {edtOld, edtNew, edtConfirm})
        edit->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), edtOld);
    form->addRow(QStringLiteral("新密码："), edtNew);
    form->addRow(QStringLiteral("确认密码："), edtConfirm);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPwd::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPwd::btnOkClick() {
    QString stored;
    // A stored password that cannot be read is refused the same way as a wrong old password. The
    // typed text is compared through PwdHash::matches.
    if (!ReadStoredPassword(CurAcct, &stored) || !PwdHash::matches(edtOld->text(), stored)) {
        Prompt::warning(QStringLiteral("输入的旧密码错误，请重新输入！"));
        edtOld->setFocus();
        return;
    }
    if (edtNew->text() != edtConfirm->text()) {
        Prompt::warning(QStringLiteral("两次输入的密码不一致，请重新输入！"));
        edtNew->setFocus();
        return;
    }
    // The dialog stays open after a failed save, so OK can simply be pressed again.
    if (!SetAccountPassword(CurAcct, edtNew->text())) {
        Prompt::warning(QStringLiteral("密码保存失败，请重试！"));
        return;
    }
    // Closes only once the save has succeeded.
    accept();
}
