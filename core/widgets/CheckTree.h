#pragma once

#include <Qt>

class QString;
class QTreeWidget;
class QTreeWidgetItem;

// Check-box trees: tree lists whose nodes carry their tick as text, so the
// tick travels with the node's key and parent key.
namespace CheckTree {
enum Column { NameColumn = 0, TickColumn = 1, KeyColumn = 2, ParentKeyColumn = 3 };
inline const char* const Ticked = "1";
inline const char* const Unticked = "0";
// Image indexes of a node (normal and selected), kept on the name column for
// the tree that shows it to map to icons.
constexpr int ImageIndexRole = Qt::UserRole + 1;
constexpr int SelectedImageIndexRole = Qt::UserRole + 2;
} // namespace CheckTree

// Searches `start` and its descendants, depth first, for the node whose key is
// `parentKey` and adds a ticked child (name, key, parent key; images 0 and 1)
// under it. False when no node has that key.
bool AddTypeNode(QTreeWidgetItem* start, const QString& key, const QString& name,
                 const QString& parentKey);
// Unticks the node and all its descendants, then the ancestors upwards for as
// long as nothing else below an ancestor is ticked.
void UncheckTree(QTreeWidgetItem* node);
// Unticks the node; when its parent has no other ticked descendant, repeats for the parent.
void ClearParentTicks(QTreeWidgetItem* node);
// Keys and names of the ticked nodes in tree order, each list joined with ","
// (empty when nothing is ticked).
void CollectCheckedNodes(const QTreeWidget& tree, QString& keys, QString& names);
