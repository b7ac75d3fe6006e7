/*
 * Builds the shared layout of the account dialogs. addEdit appends labelled line edits to a form,
 * and addButtons creates OK and Cancel with fixed object names and installs the dialog's layout.
 * NoteWrongAccount shows the shared failure warnings and counts tries.
 */
#include "core/accounts/AccountForm.h"

#include "core/platform/Prompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AccountForm::AccountForm(QDialog* dialog) : m_dialog(dialog), m_form(new QFormLayout) {}

QLineEdit* AccountForm::addEdit(const QString& objectName, const QString& label, bool secret) {
    auto* edit = new QLineEdit(m_dialog);
    edit->setObjectName(objectName);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    m_form->addRow(label, edit);
    return edit;
}

// Call this after every addEdit: it creates the dialog's vertical layout and places the form in
// it.
void AccountForm::addButtons(QPushButton** ok, QPushButton** cancel, const QString& okText,
                             const QString& cancelText) {
    *ok = new QPushButton(okText, m_dialog);
    (*ok)->setObjectName(QStringLiteral("btnOk"));
    (*ok)->setDefault(true);
    *cancel = new QPushButton(cancelText, m_dialog);
    (*cancel)->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QDialogButtonBox(m_dialog);
    buttons->addButton(*ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(*cancel, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(m_dialog);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool NoteWrongAccount(QLineEdit* accountEdit, int* failures) {
    Prompt::warning(QStringLiteral("无此用户或密码错误!"));
    accountEdit->setFocus();
    // A null counter never locks out. With a counter at 2, this try makes 3 and returns true.
    if (!failures || ++*failures < 3)
        return false;
    Prompt::warning(QStringLiteral("三次输入错误无法登录!"));
    return true;
}
