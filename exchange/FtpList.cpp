/*
 * A modal dialog offering server file names as a checkable list with OK and Cancel buttons;
 * ChooseServerFiles fills it, runs it and returns the checked names.
 */
#include "exchange/FtpList.h"

#include "core/platform/Prompt.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFtpList::TfrmFtpList(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("FTP文件列表"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("chkList"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(360, 320);
}

void TfrmFtpList::SetNames(const QStringList& names) {
    // Clears first, so a second call replaces the names instead of adding to them.
    m_list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, m_list);
        // Items are enabled and checkable but not selectable, and every name starts unchecked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Returns the checked names in list order, which is the order SetNames was given.
QStringList TfrmFtpList::GetCheckedNames() const {
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked)
            names << m_list->item(i)->text();
    return names;
}

// Cancel gives nullopt, while OK with nothing checked gives an empty list, which Download also
// treats as no choice.
std::optional<QStringList> ChooseServerFiles(QWidget* parent, const QStringList& names) {
    TfrmFtpList dialog(parent);
    dialog.SetNames(names);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.GetCheckedNames();
}
