/*
 * The account editor used by user management for both new and changed accounts. OK first runs the
 * generic field check, then refuses an empty account name, a failed lookup, or a name already
 * taken by another account. A refusal shows its message and returns focus to the account field;
 * otherwise the dialog accepts and the caller reads the fields.
 */
#include "core/accounts/UserSetupEdt.h"

#include "core/accounts/AccountForm.h"
#include "core/accounts/UserSetupStore.h"
#include "core/platform/Prompt.h"
#include "core/widgets/TextInput.h"

#include <QLineEdit>
#include <QPushButton>

TFrmUserSetup_Edt::TFrmUserSetup_Edt(bool isNew, const QString& originalAccount, QWidget* parent)
    : QDialog(parent), m_isNew(isNew), m_original(originalAccount) {
    AccountForm form(this);
    edtAcct = form.addEdit(QStringLiteral("edtAcct"), QStringLiteral("帐号："));
    edtPwd = form.addEdit(QStringLiteral("edtPwd"), QStringLiteral("密码："), true);
    edtRemark = form.addEdit(QStringLiteral("edtRemark"), QStringLiteral("说明："));
    form.addButtons(&btnOk, &btnCancel, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(btnOk, &QPushButton::clicked, this, &TFrmUserSetup_Edt::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmUserSetup_Edt::btnOkClick() {
    // A failed field check leaves the dialog open.
    if (!TextInput::checkFields(this))
        return;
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
    Prompt::information(refusal);
    edtAcct->setFocus();
}
