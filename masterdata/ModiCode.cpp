/*
 * Builds the dialog for a code's name and description and, on OK, checks each text against its
 * column limit before letting the dialog close.
 */
#include "masterdata/ModiCode.h"

#include "masterdata/CodeLists.h"
#include "masterdata/FieldLimits.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModiCode::TfrmModiCode(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("代码编辑"));
    auto* group = new QGroupBox(this);
    auto* form = new QFormLayout(group);
    edtCode = new QLineEdit(group);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    meRemark = new QPlainTextEdit(group);
    meRemark->setObjectName(QStringLiteral("meRemark"));
    // With no wrapping and both scroll bars always on, long description lines scroll sideways
    // instead of breaking.
    meRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    meRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next widget instead of typing a tab into the description.
    meRemark->setTabChangesFocus(true);
    form->addRow(QStringLiteral("代码名称："), edtCode);
    form->addRow(QStringLiteral("描述："), meRemark);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    // As the default button, Enter in the name field runs accept.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmModiCode::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmModiCode::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(340, 230);
}

void TfrmModiCode::accept() {
    // The name is checked before the description. The first text that is too long takes the focus
    // and the dialog stays open; the base accept closes it with Accepted only when both fit.
    if (!FieldLimits::Fits(edtCode->text(), CodeLists::NameLimit, QStringLiteral("代码名称："))) {
        edtCode->setFocus();
        return;
    }
    if (!FieldLimits::Fits(meRemark->toPlainText(), CodeLists::RemarkLimit,
                           QStringLiteral("描述："), true)) {
        meRemark->setFocus();
        return;
    }
    QDialog::accept();
}
