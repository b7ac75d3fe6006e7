/*
 * Tree helpers that keep each node's tick as "1" or "0" text in the tick column and walk the tree
 * recursively. AddTypeNode finds a parent by key, depth first, and hangs a ticked child under it.
 * UncheckTree and ClearParentTicks clear the ticks down a subtree and then up the chain of
 * ancestors, stopping at the first ancestor that still has something ticked below it.
 * CollectCheckedNodes gathers the ticked keys and names in preorder.
 */
#include "core/widgets/CheckTree.h"

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

bool isTicked(const QTreeWidgetItem* node) {
    return node->text(CheckTree::TickColumn) == QLatin1String(CheckTree::Ticked);
}

// Preorder: a node is tested before its children, so when keys repeat, the first match in tree
// order wins.
QTreeWidgetItem* findByKey(QTreeWidgetItem* node, const QString& key) {
    if (node->text(CheckTree::KeyColumn) == key)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QTreeWidgetItem* found = findByKey(node->child(i), key))
            return found;
    }
    return nullptr;
}

void untickAll(QTreeWidgetItem* node) {
    node->setText(CheckTree::TickColumn, QLatin1String(CheckTree::Unticked));
    for (int i = 0; i < node->childCount(); ++i)
        untickAll(node->child(i));
}

// Checks every level below the node, not only its direct children.
bool hasTickedDescendant(const QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        if (isTicked(child) || hasTickedDescendant(child))
            return true;
    }
    return false;
}

// Each ticked entry gets a trailing comma, which CollectCheckedNodes chops off once at the end.
void collect(const QTreeWidgetItem* node, QString& keys, QString& names) {
    if (isTicked(node)) {
        keys += node->text(CheckTree::KeyColumn) + QLatin1Char(',');
        names += node->text(CheckTree::NameColumn) + QLatin1Char(',');
    }
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), keys, names);
}

} // namespace

bool AddTypeNode(QTreeWidgetItem* start, const QString& key, const QString& name,
                 const QString& parentKey) {
    if (!start)
        return false;
    QTreeWidgetItem* parent = findByKey(start, parentKey);
    if (!parent)
        return false;
    // The new child goes after the parent's existing children and is owned by the parent.
    auto* child = new QTreeWidgetItem(parent);
    child->setText(CheckTree::NameColumn, name);
    child->setText(CheckTree::TickColumn, QLatin1String(CheckTree::Ticked));
    child->setText(CheckTree::KeyColumn, key);
    child->setText(CheckTree::ParentKeyColumn, parentKey);
    child->setData(CheckTree::NameColumn, CheckTree::ImageIndexRole, 0);
    child->setData(CheckTree::NameColumn, CheckTree::SelectedImageIndexRole, 1);
    return true;
}

void UncheckTree(QTreeWidgetItem* node) {
    if (!node)
        return;
    untickAll(node);
    ClearParentTicks(node);
}

void ClearParentTicks(QTreeWidgetItem* node) {
    // Unticking one of two ticked siblings leaves their parent ticked; a root node is unticked and
    // the loop ends.
    for (; node; node = node->parent()) {
        node->setText(CheckTree::TickColumn, QLatin1String(CheckTree::Unticked));
        if (!node->parent() || hasTickedDescendant(node->parent()))
            return;
    }
}

void CollectCheckedNodes(const QTreeWidget& tree, QString& keys, QString& names) {
    keys.clear();
    names.clear();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collect(tree.topLevelItem(i), keys, names);
    // chop(1) leaves an empty string empty, so when nothing is ticked both lists come out empty.
    keys.chop(1);
    names.chop(1);
}
