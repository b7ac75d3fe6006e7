/*
 * Add-or-edit dialog for an account. OK checks only the account name: it must be non-empty after
 * trimming, the lookup must succeed, and the name must not belong to another account. The dialog
 * never reads the password or remark fields itself.
 */
#include "core/UserSetupEdt.h"

#include "core/Prompt.h"
#include "core/UserSetupStore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmUserSetup_Edt::TFrmUserSetup_Edt(bool isNew, const QString& originalAccount, QWidget* parent)
    : QDialog(parent), m_isNew(isNew), m_original(originalAccount) {
    edtAcct = new QLineEdit(this);
    edtAcct->setObjectName(QStringLiteral("edtAcct"));
    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    edtRemark = new QLineEdit(this);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("帐号："), edtAcct);
    form->addRow(QStringLiteral("密码："), edtPwd);
    form->addRow(QStringLiteral("说明："), edtRemark);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOk, &QPushButton::clicked, this, &TFrmUserSetup_Edt::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmUserSetup_Edt::btnOkClick() {
    const QString account = edtAcct->text().trimmed();
    QString refusal;
    bool exists = false;
    if (account.isEmpty())
        refusal = QStringLiteral("帐号不能为空，请重新输入！");
    else if (!UserSetupStore::accountExists(account, &exists))
        refusal = QStringLiteral("帐号无法检查，请重试！");
    else if (exists && (m_isNew || account != m_original))
        refusal = QStringLiteral("帐号已存在，请重新输入！");
    if (refusal.isEmpty()) {
        accept();
        return;
    }
    // Shown as information, with focus back on the account field for correction.
    Prompt::information(refusal);
    edtAcct->setFocus();
}
