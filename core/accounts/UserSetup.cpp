/*
 * The user-management window lists the accounts of tabPower, loaded into m_records, with tree row
 * i always showing m_records[i]. New and import write through UserSetupStore and then reload
 * everything. Change, delete and rights write first and, only on success, patch m_records and the
 * row in place, which keeps the current row. Each failed write shows the same save warning.
 */
#include "core/accounts/UserSetup.h"

#include "core/accounts/PassDlg.h"
#include "core/accounts/UserSetupDetail.h"
#include "core/accounts/UserSetupEdt.h"
#include "core/platform/Prompt.h"
#include "core/platform/Session.h"
#include "core/widgets/BoldCurrentRow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

void saveFailed() {
    Prompt::warning(QStringLiteral("数据保存失败！"));
}

} // namespace

TfrmUserSetup::TfrmUserSetup(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("用户管理"));
    lvUsers = new QTreeWidget(this);
    lvUsers->setObjectName(QStringLiteral("lvUsers"));
    lvUsers->setHeaderLabels({QStringLiteral("帐号"), QStringLiteral("说明")});
    lvUsers->setRootIsDecorated(false);
    lvUsers->setToolTip(QStringLiteral("双击设置帐号权限！"));
    lvUsers->setColumnWidth(0, 140);
    lvUsers->header()->setStretchLastSection(true);
    lvUsers->setStyleSheet(QStringLiteral(
        "QTreeWidget::item:selected { background: rgb(225, 228, 190); color: black; }"));
    lvUsers->setMinimumSize(360, 260);

    auto* buttons = new QVBoxLayout;
    // One entry per button: where its pointer goes, its object name and its caption, in the order
    // shown.
    const struct {
        QPushButton** button;
        const char* name;
        QString caption;
    } specs[] = {{&btnNew, "btnNew", QStringLiteral("新建")},
                 {&btnEdit, "btnEdit", QStringLiteral("修改")},
                 {&btnDelete, "btnDelete", QStringLiteral("删除")},
                 {&btnRights, "btnRights", QStringLiteral("授权")},
                 {&btnImport, "btnImport", QStringLiteral("导入")},
                 {&btnClose, "btnClose", QStringLiteral("关闭")}};
    for (const auto& params : specs) {
        *params.button = new QPushButton(params.caption, this);
        (*params.button)->setObjectName(QString::fromLatin1(params.name));
        (*params.button)->setAutoDefault(false);
        buttons->addWidget(*params.button);
    }
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvUsers, 1);
    layout->addLayout(buttons);

    connect(btnNew, &QPushButton::clicked, this, &TfrmUserSetup::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmUserSetup::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmUserSetup::btnDeleteClick);
    connect(btnRights, &QPushButton::clicked, this, &TfrmUserSetup::btnRightsClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmUserSetup::btnImportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Bold marking of the current row is hooked up before the first fill.
    BoldCurrentRow(lvUsers);
    // A double click acts like the grant button; the slot ignores the clicked item and uses the
    // current row.
    connect(lvUsers, &QTreeWidget::itemDoubleClicked, this, &TfrmUserSetup::btnRightsClick);
    reload();
}

void TfrmUserSetup::reload() {
    // loadAll clears the list first, so a failed read shows an empty window.
    if (!UserSetupStore::loadAll(&m_records))
        Prompt::warning(QStringLiteral("读取用户列表失败！"));
    fillList();
}

void TfrmUserSetup::fillList() {
    // The row is taken before clear() drops the current item; qBound keeps it in range: row 5 with
    // 3 accounts selects row 2, and no selection (-1) selects row 0.
    const int keep = selectedRow();
    lvUsers->clear();
    for (const mUserRec& record : m_records)
        lvUsers->addTopLevelItem(new QTreeWidgetItem(QStringList{record.Acct, record.Remark}));
    if (lvUsers->topLevelItemCount() > 0)
        lvUsers->setCurrentItem(
            lvUsers->topLevelItem(qBound(0, keep, lvUsers->topLevelItemCount() - 1)));
}

int TfrmUserSetup::selectedRow() const {
    QTreeWidgetItem* item = lvUsers->currentItem();
    return item ? lvUsers->indexOfTopLevelItem(item) : -1;
}

void TfrmUserSetup::btnNewClick() {
    TFrmUserSetup_Edt editor(true, {}, this);
    editor.setWindowTitle(QStringLiteral("新增用户"));
    if (ModalRunner::exec(editor) != QDialog::Accepted)
        return;
    // Reloading even after a failed insert shows what the table really holds.
    if (!UserSetupStore::insertAccount(editor.edtAcct->text().trimmed(),
                                       editor.edtPwd->text().trimmed(),
                                       editor.edtRemark->text().trimmed()))
        saveFailed();
    reload();
}

void TfrmUserSetup::btnEditClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // The reference is used to update the record in place after a successful save.
    mUserRec& record = m_records[row];
    // The original name lets the editor accept an unchanged account name as not taken.
    TFrmUserSetup_Edt editor(false, record.Acct, this);
    editor.setWindowTitle(QStringLiteral("修改用户  ") + record.Acct);
    editor.edtAcct->setText(record.Acct);
    editor.edtRemark->setText(record.Remark);
    if (ModalRunner::exec(editor) != QDialog::Accepted)
        return;
    const QString account = editor.edtAcct->text().trimmed();
    const QString remark = editor.edtRemark->text().trimmed();
    // An empty password field leaves the stored password as it was.
    if (!UserSetupStore::updateAccount(record.ID, account, remark,
                                       editor.edtPwd->text().trimmed())) {
        saveFailed();
        return;
    }
    // The logged-in account renamed: the session follows, or unlocking and the
    // password change would look for a name that no longer exists.
    if (record.Acct.compare(CurAcct, Qt::CaseInsensitive) == 0) {
        CurAcct = account;
        if (ReadLastUser().compare(record.Acct, Qt::CaseInsensitive) == 0)
            WriteLastUser(account);
    }
    // Updating in place rather than reloading keeps the row and its selection.
    record.Acct = account;
    record.Remark = remark;
    lvUsers->topLevelItem(row)->setText(0, account);
    lvUsers->topLevelItem(row)->setText(1, remark);
}

void TfrmUserSetup::btnDeleteClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // Refused before touching the table: either the name "admin" or the seeded row counts.
    if (UserSetupStore::isAdministrator(m_records[row])) {
        Prompt::information(QStringLiteral("＂admin＂是系统帐号，不能删除！"),
                            QStringLiteral("提示"));
        return;
    }
    if (!UserSetupStore::deleteAccount(m_records[row].ID)) {
        saveFailed();
        return;
    }
    // The record and the tree item go at the same index, keeping rows and records aligned.
    m_records.removeAt(row);
    delete lvUsers->takeTopLevelItem(row);
}

void TfrmUserSetup::btnRightsClick() {
    const int row = selectedRow();
    if (row < 0)
        return;
    mUserRec& record = m_records[row];
    // The dialog starts ticked from the account's current rights string.
    TFrmUserSetup_Detail detail(record.Qx, this);
    detail.setWindowTitle(QStringLiteral("用户：") + record.Acct + QStringLiteral(" 权限分配"));
    if (ModalRunner::exec(detail) != QDialog::Accepted)
        return;
    if (!UserSetupStore::saveRights(record.ID, detail.rights())) {
        saveFailed();
        return;
    }
    // Keeping Qx in step lets the rights dialog reopen with the new ticks without a reload.
    record.Qx = detail.rights();
}

void TfrmUserSetup::btnImportClick() {
    // The loaded records tell importStaff which names are taken; the reload then shows whatever
    // rows it added, including those written before a failure.
    if (!UserSetupStore::importStaff(m_records))
        saveFailed();
    reload();
}
