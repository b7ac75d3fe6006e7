#pragma once

#include "core/accounts/UserSetupStore.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidget;

// User management "用户管理": the accounts of the set with new, change,
// delete, grant rights and import from the staff list.
class TfrmUserSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserSetup(QWidget* parent = nullptr);

    const QList<mUserRec>& records() const { return m_records; }

    QTreeWidget* lvUsers = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRights = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void btnNewClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnRightsClick();
    void btnImportClick();

private:
    void reload();
    void fillList();
    int selectedRow() const;

    QList<mUserRec> m_records;
};
