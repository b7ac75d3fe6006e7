#pragma once

#include "core/widgets/DropDownEdit.h"

#include <QTreeWidget>

class TdmPublic;

// The production bill's employee drop-down: the organisations under the
// first one with their employees. The first organisation's own employees
// stand beside it at the top level. A double click on an employee takes
// it; on an organisation it says "请选择车间员工！".
class EmployeeTreePicker : public QTreeWidget, public PopupPicker {
    Q_OBJECT
public:
    enum Role { ManRole = Qt::UserRole + 1, OrgRole };

    explicit EmployeeTreePicker(QWidget* parent = nullptr);

    bool LoadTree(TdmPublic& dm);
    // The employee of the current node; empty on an organisation.
    QString currentManId() const;
    QString currentManName() const;
    // Selects the node of that employee; false when the tree has none.
    bool selectMan(const QString& manId);

    QString chosenText() const override { return currentManName(); }
    QAbstractItemView* listView() const override { return const_cast<EmployeeTreePicker*>(this); }
    bool takeCurrent() override;
};
