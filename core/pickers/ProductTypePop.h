#pragma once

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;

// A check tree of product types (kind 2) or income and expense types
// (kind 8). Modal: "确定" collects the codes and names of every checked
// node, "关闭" cancels. The tree alone also serves as a drop-down body.
class TfrmProductTypePop : public QDialog {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, CheckColumn = 1, CodeColumn = 2, ParentColumn = 3 };

    explicit TfrmProductTypePop(QWidget* parent = nullptr);

    // Fills the tree; false (and an empty tree) when the query failed or
    // the kind is unknown.
    bool LoadTypeTree(int kind, bool multiSelect);

    // The codes and the names of the checked nodes, depth first, joined by ",".
    QString TypeCodes;
    QString TypeNames;
    // The same names, each whole (a name may hold a comma).
    QStringList typeNameList() const { return m_typeNames; }

    QTreeWidget* tree() const { return tlType; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* closeButton() const { return m_close; }

    static bool isChecked(const QTreeWidgetItem* item);
    void setChecked(QTreeWidgetItem* item, bool checked);
    // What a click on a node does: toggle it; in single-select mode every
    // other check is cleared first.
    void toggleNode(QTreeWidgetItem* item);
    QTreeWidgetItem* findNode(const QString& code) const;
    // Collects TypeCodes and TypeNames from the checks ("确定" does this, then closes).
    void collectChecked();

private:
    QTreeWidgetItem* addUnder(QTreeWidgetItem* start, const QString& code, const QString& name,
                              const QString& parentCode);

    QTreeWidget* tlType = nullptr;
    QStringList m_typeNames;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;
    bool m_multiSelect = true;
};
