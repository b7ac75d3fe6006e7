#include "core/widgets/CheckTree.h"

#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

using namespace CheckTree;

namespace {

bool isTicked(const QTreeWidgetItem* node) {
    return node->text(TickColumn) == QLatin1String(Ticked);
}

QTreeWidgetItem* findByKey(QTreeWidgetItem* node, const QString& key) {
    if (node->text(KeyColumn) == key)
        return node;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QTreeWidgetItem* found = findByKey(node->child(i), key))
            return found;
    }
    return nullptr;
}

void untickAll(QTreeWidgetItem* node) {
    node->setText(TickColumn, QLatin1String(Unticked));
    for (int i = 0; i < node->childCount(); ++i)
        untickAll(node->child(i));
}

bool hasTickedDescendant(const QTreeWidgetItem* node) {
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        if (isTicked(child) || hasTickedDescendant(child))
            return true;
    }
    return false;
}

void collect(const QTreeWidgetItem* node, QString& keys, QString& names) {
    if (isTicked(node)) {
        keys += node->text(KeyColumn) + QLatin1Char(',');
        names += node->text(NameColumn) + QLatin1Char(',');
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
    auto* child = new QTreeWidgetItem(parent);
    child->setText(NameColumn, name);
    child->setText(TickColumn, QLatin1String(Ticked));
    child->setText(KeyColumn, key);
    child->setText(ParentKeyColumn, parentKey);
    child->setData(NameColumn, ImageIndexRole, 0);
    child->setData(NameColumn, SelectedImageIndexRole, 1);
    return true;
}

void UncheckTree(QTreeWidgetItem* node) {
    if (!node)
        return;
    untickAll(node);
    ClearParentTicks(node);
}

void ClearParentTicks(QTreeWidgetItem* node) {
    for (; node; node = node->parent()) {
        node->setText(TickColumn, QLatin1String(Unticked));
        if (!node->parent() || hasTickedDescendant(node->parent()))
            return;
    }
}

void CollectCheckedNodes(const QTreeWidget& tree, QString& keys, QString& names) {
    keys.clear();
    names.clear();
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collect(tree.topLevelItem(i), keys, names);
    keys.chop(1);
    names.chop(1);
}
