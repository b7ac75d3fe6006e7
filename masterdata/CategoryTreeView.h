#pragma once

#include <QTreeWidget>
#include <functional>

class MasterGrid;
class QMenu;

// The category tree of a master window (clients, products): headerless; a
// right click chooses the node under the mouse and opens the window's menu;
// rows dragged from the window's own grid drop onto a node, and nothing else
// does. The nodes come from CategoryTree::Fill.
class CategoryTreeView : public QTreeWidget {
    Q_OBJECT
public:
    CategoryTreeView(MasterGrid& rows, QWidget* parent = nullptr);

    // The menu a right click opens (owned by the window).
    void setNodeMenu(QMenu* menu) { m_menu = menu; }
    // What a drop of the grid's selected rows does with the node it landed on.
    std::function<void(QTreeWidgetItem* node)> rowsDropped;

    // The category a node lists: its id, "0" (every category) for the root or no node.
    static QString listKey(const QTreeWidgetItem* node);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool fromOwnGrid(const QDropEvent* event) const;

    MasterGrid& m_rows;
    QMenu* m_menu = nullptr;
};
