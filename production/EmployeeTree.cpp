/*
 * A popup tree of organisations and their employees for choosing one employee. LoadTree reads the
 * flat MangerOrgView rows and groups them by OrgID. It then builds nodes recursively, linking each
 * organisation to the organisation named in its parent field, starting under the first
 * organisation. Employee nodes carry their ManID in ManRole and their organisation in OrgRole,
 * while organisation nodes carry only OrgRole; an empty ManRole therefore marks an organisation. A
 * double click or the picker interface calls takeCurrent, which closes the popup only when an
 * employee is current.
 */
#include "production/EmployeeTree.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QHash>
#include <functional>

namespace {

// One organisation: it keeps the parent and name of the first row seen for its OrgID, and its
// staff in query order.
struct Org {
    QString id;
    QString parent;
    QString name;
    QList<QPair<QString, QString>> staff; // (ManID, ManName)
};

} // namespace

EmployeeTreePicker::EmployeeTreePicker(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TreeMan"));
    setHeaderHidden(true);
    resize(240, 260);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { takeCurrent(); });
}

bool EmployeeTreePicker::LoadTree(TdmPublic& dm) {
    clear();
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT OrgID, POrgID, OrgName, ManID, ManName FROM "
                                             "MangerOrgView ORDER BY OrgID, ManID"),
                              {}, 1))
        return false;
    QList<Org> orgs;
    QHash<QString, int> index;
    for (; !query.eof(); query.next()) {
        const QString id = query.text(0);
        // The index map groups rows by OrgID in order of first appearance; with the ORDER BY, the
        // first organisation is the one with the smallest OrgID.
        if (!index.contains(id)) {
            index.insert(id, int(orgs.size()));
            orgs.append({id, query.text(1), query.text(2), {}});
        }
        // Rows with an empty ManID still create the organisation, but they add no employee.
        if (!query.text(3).isEmpty())
            orgs[index[id]].staff.append({query.text(3), query.text(4)});
    }
    // No rows at all leaves an empty tree and still counts as a successful load.
    if (orgs.isEmpty())
        return true;
    auto staffNode = [](QTreeWidgetItem* node, const QString& org,
                        const QPair<QString, QString>& man) {
        node->setText(0, man.second);
        node->setData(0, ManRole, man.first);
        node->setData(0, OrgRole, org);
    };
    // Declared as std::function so the lambda can call itself. Skipping child.id == org.id keeps
    // an organisation that names itself as parent from recursing without end.
    std::function<void(QTreeWidgetItem*, const Org&)> addChildren = [&](QTreeWidgetItem* node,
                                                                        const Org& org) {
        for (const auto& man : org.staff)
            staffNode(new QTreeWidgetItem(node), org.id, man);
        for (const Org& child : orgs) {
            if (child.parent != org.id || child.id == org.id)
                continue;
            auto* childNode = new QTreeWidgetItem(node, {child.name});
            childNode->setData(0, OrgRole, child.id);
            addChildren(childNode, child);
        }
    };
    const Org& top = orgs.first();
    // Only organisations reachable from this first one through their parent fields appear in the
    // tree.
    auto* topNode = new QTreeWidgetItem(this, {top.name});
    topNode->setData(0, OrgRole, top.id);
    for (const auto& man : top.staff)
        staffNode(new QTreeWidgetItem(this), top.id, man);
    for (const Org& child : orgs) {
        if (child.parent != top.id || child.id == top.id)
            continue;
        auto* childNode = new QTreeWidgetItem(topNode, {child.name});
        childNode->setData(0, OrgRole, child.id);
        addChildren(childNode, child);
    }
    expandAll();
    // The current node starts as an organisation, so currentManId() is empty until the user picks
    // an employee.
    setCurrentItem(topNode);
    return true;
}

QString EmployeeTreePicker::currentManId() const {
    return currentItem() ? currentItem()->data(0, ManRole).toString() : QString();
}

QString EmployeeTreePicker::currentManName() const {
    // The name is given only for an employee node; an organisation's text is never returned.
    return currentManId().isEmpty() ? QString() : currentItem()->text(0);
}

bool EmployeeTreePicker::selectMan(const QString& manId) {
    // Walks every node depth first, and the first node with a matching ManID becomes current.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        if ((*it)->data(0, ManRole).toString() == manId) {
            setCurrentItem(*it);
            return true;
        }
    }
    return false;
}

bool EmployeeTreePicker::takeCurrent() {
    if (currentManId().isEmpty()) {
        Prompt::information(QStringLiteral("请选择车间员工！"), QStringLiteral("系统提示！"));
        return false;
    }
    // Closes the popup; the owner can then read chosenText(), which is the current employee's
    // name.
    ClosePopupForm(this, true);
    return true;
}
