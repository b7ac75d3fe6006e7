/*
 * Builds Qt tree widgets from a flat category list and finds nodes again by the id each node keeps
 * in column 0's Qt::UserRole data. Fill draws the whole tree recursively, AddNode hangs one new
 * node under an existing one, and IdOf, Find and Path read ids and names back.
 */
#include "masterdata/CategoryTree.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QTreeWidgetItem* makeNode(const CategoryNode& category) {
    auto* node = new QTreeWidgetItem(QStringList{category.name});
    node->setData(0, Qt::UserRole, category.id);
    return node;
}

// `level`: the parent's, the root's being 0.
void addChildren(QTreeWidgetItem* parent, const QList<CategoryNode>& categories, int level) {
    // A list that names a node its own ancestor would recurse for ever.
    if (level >= CategoryTree::DeepestLevel)
        return;
    const QString id = CategoryTree::IdOf(parent);
    // Starting at 1 skips the root entry, and each level rescans the whole list. Entries A (root),
    // B under A and C under B give A > B > C; an entry whose id equals its own parent id is
    // skipped.
    for (qsizetype i = 1; i < categories.size(); ++i) {
        if (categories[i].parentId != id || categories[i].id == id)
            continue;
        QTreeWidgetItem* child = makeNode(categories[i]);
        parent->addChild(child);
        addChildren(child, categories, level + 1);
    }
}

} // namespace

namespace CategoryTree {

void Fill(QTreeWidget& tree, const QList<CategoryNode>& categories, bool expandAll) {
    // Signals are held while the tree is rebuilt. Clearing the current item before unblocking
    // makes selecting the root a real change, so currentItemChanged fires once, for the root.
    QSignalBlocker quiet(tree);
    tree.clear();
    if (categories.isEmpty())
        return;
    QTreeWidgetItem* root = makeNode(categories.first());
    tree.addTopLevelItem(root);
    addChildren(root, categories, 0);
    if (expandAll)
        tree.expandAll();
    else
        root->setExpanded(true);
    tree.setCurrentItem(nullptr);
    quiet.unblock();
    tree.setCurrentItem(root);
}

QTreeWidgetItem* AddNode(QTreeWidget& tree, const QString& parentId, const CategoryNode& node) {
    QTreeWidgetItem* item = makeNode(node);
    if (QTreeWidgetItem* parent = Find(tree, parentId)) {
        parent->addChild(item);
        parent->setExpanded(true);
    } else {
        tree.addTopLevelItem(item);
    }
    tree.setCurrentItem(item);
    return item;
}

QString IdOf(const QTreeWidgetItem* node) {
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

// A linear walk over every item; null when no node has the id.
QTreeWidgetItem* Find(const QTreeWidget& tree, const QString& id) {
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if (IdOf(*it) == id)
            return *it;
    return nullptr;
}

QString Path(const QTreeWidget& tree, const QString& id) {
    QStringList names;
    // An unknown id gives an empty string; a root named R with a child S gives "R - S".
    for (QTreeWidgetItem* node = Find(tree, id); node; node = node->parent())
        names.prepend(node->text(0));
    return names.join(QStringLiteral(" - "));
}

} // namespace CategoryTree
