#pragma once

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// One category as both category trees (clients, products) show it.
struct CategoryNode {
    QString id;
    QString parentId;
    QString name;
};

// Category trees of the client and product windows and of their dialogs'
// parent choosers: the first entry is the root, every other entry hangs under
// the entry whose id is its parent id, in list order. A node keeps its id in
// its user data.
namespace CategoryTree {

// The deepest level below the root that the trees draw. The program's own
// codes stop well above it (three digits a level in an INTEGER); a base file
// bringing a type below it is refused.
inline constexpr int DeepestLevel = 64;

// Empties the tree, fills it, selects the root and expands it (every level
// when asked, else one).
void Fill(QTreeWidget& tree, const QList<CategoryNode>& categories, bool expandAll);
// Adds a node under the parent's node (at top level when none has that id) and selects it.
QTreeWidgetItem* AddNode(QTreeWidget& tree, const QString& parentId, const CategoryNode& node);

QString IdOf(const QTreeWidgetItem* node);
QTreeWidgetItem* Find(const QTreeWidget& tree, const QString& id);
// The names from the root down to the node, joined by " - ".
QString Path(const QTreeWidget& tree, const QString& id);

} // namespace CategoryTree
