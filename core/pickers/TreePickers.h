#pragma once

#include "core/platform/Money.h"
#include "core/widgets/DropDownEdit.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// Drop-down trees of groups whose records load when a group is first
// expanded. Double-clicking a record reads its values into the public
// fields and closes the drop-down (with the accept flag false, so the
// editor's text stays for the owner to set); double-clicking a group does
// nothing. A failing query leaves the tree empty.
class GroupTreePicker : public QWidget, public PopupPicker {
    Q_OBJECT
public:
    ~GroupTreePicker() override;

    QTreeWidget* tree() const { return m_tree; }
    // The group node holding a code (the first when several do), or nullptr.
    QTreeWidgetItem* findGroup(const QString& code) const;
    // Chooses a record node as a double-click does.
    bool chooseLeaf(QTreeWidgetItem* item);

    QAbstractItemView* listView() const override;
    bool takeCurrent() override;

    static bool isLeaf(const QTreeWidgetItem* item);
    static QString codeOf(const QTreeWidgetItem* item);

signals:
    void leafChosen();

protected:
    explicit GroupTreePicker(QWidget* parent = nullptr);

    struct GroupRow {
        QString code;
        QString parentCode;
        QString name;
    };
    // Builds the groups: the first row is the one root and every later row
    // goes under each node already holding its parent code (a row whose
    // parent has not appeared is left out); flat makes every row a root.
    void fillGroups(const QList<GroupRow>& rows, bool flat);
    QTreeWidgetItem* addLeaf(QTreeWidgetItem* group, const QString& id, const QString& caption);
    virtual bool loadLeaves(QTreeWidgetItem* group) = 0;
    virtual bool readRecord(const QString& id) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void expandGroup(QTreeWidgetItem* item);

    QTreeWidget* m_tree = nullptr;
};

// Clients or suppliers: the records are rows of tabClient, read by the
// statements each kind gives (leaves of one group, one record by ID).
class PartnerTreePicker : public GroupTreePicker {
    Q_OBJECT
public:
    QString chosenText() const override { return ClientName; }

    QString ID;
    QString ClientName;
    QString ClientNo;
    Money CreditDegree;

protected:
    // leavesSql: ID and caption of a group's records, the group code bound;
    // recordSql: ID, ClientName, ClientNO, CreditDegree, the ID bound.
    PartnerTreePicker(const QString& leavesSql, const QString& recordSql, QWidget* parent);
    bool loadLeaves(QTreeWidgetItem* group) override;
    bool readRecord(const QString& id) override;

private:
    QString m_leavesSql;
    QString m_recordSql;
};

// Clients by client type (tabCltType, leaves tabClient.classID).
class TFrmClientPop : public PartnerTreePicker {
    Q_OBJECT
public:
    explicit TFrmClientPop(QWidget* parent = nullptr);
    bool LoadClientTypes();
};

// Suppliers by supplier type (code list 1, leaves tabClient.TypeID of suppliers).
class TFrmSupPop : public PartnerTreePicker {
    Q_OBJECT
public:
    explicit TFrmSupPop(QWidget* parent = nullptr);
    bool LoadSupplyTypes();
};

// Products by product type (tabPrdtType, leaves tabProduct.TypeID).
class TfrmProductPop : public GroupTreePicker {
    Q_OBJECT
public:
    explicit TfrmProductPop(QWidget* parent = nullptr);
    bool LoadProductTypes();
    QString chosenText() const override { return ProductName; }

    QString ID;
    QString ProductNO;
    QString ProductName;
    QString Specs;
    QString CUnit;
    Money CostPrice;
    Money SellPrice;

    // "[bar code]name(size)", or "[number]name" without a size.
    static QString leafCaption(const QString& number, const QString& name, const QString& specs,
                               const QString& barCode);

protected:
    bool loadLeaves(QTreeWidgetItem* group) override;
    bool readRecord(const QString& id) override;
};
