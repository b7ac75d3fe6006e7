#pragma once

#include "core/accounts/ConfigIni.h"
#include "core/platform/PublicDBUnit.h"

#include <QDialog>
#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;

// The account-set chooser "选择公司帐套" shown at every start: the sets of
// Config.ini, OK hands the chosen one's connection to the data module; the
// "↓" menu adds a set through the wizard or deletes a set's line.
class TFrmBook : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBook(QWidget* parent = nullptr);

    void LoadAccountSets();
    void FillAccountList();

    // After OK: the chosen set's connection string and database name (both
    // empty when the list was empty).
    QString connStr() const { return m_connStr; }
    QString dbName() const { return m_dbName; }
    QString bookNo() const { return m_bookNo; }
    const AccountSetFile& accountSets() const { return m_file; }

    QTreeWidget* lvBooks = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnMore = nullptr;
    QMenu* popMenu = nullptr;
    QAction* actNew = nullptr;
    QAction* actDelete = nullptr;

public slots:
    void btnOkClick();
    void actNewClick();
    void actDeleteClick();

private:
    int focusedRow() const;

    AccountSetFile m_file;
    QString m_connStr;
    QString m_dbName;
    QString m_bookNo;
};

// Shows the chooser; the choice, or nothing when it was closed with cancel.
// The data module's start-up takes this as its chooser.
std::optional<BookChoice> ChooseAccountSet();
