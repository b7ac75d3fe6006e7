/*
 * A tree view for a master window that accepts only drags of the window's own grid rows and passes
 * the node under the drop to rowsDropped. A right click makes the node under the mouse current
 * before popping up the window's menu.
 */
#include "masterdata/CategoryTreeView.h"

#include "masterdata/CategoryTree.h"
#include "masterdata/MasterGrid.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>

CategoryTreeView::CategoryTreeView(MasterGrid& rows, QWidget* parent)
    : QTreeWidget(parent), m_rows(rows) {
    setHeaderHidden(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

QString CategoryTreeView::listKey(const QTreeWidgetItem* node) {
    return node && node->parent() ? CategoryTree::IdOf(node) : QStringLiteral("0");
}

void CategoryTreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (QTreeWidgetItem* node = itemAt(viewport()->mapFrom(this, event->pos())))
        setCurrentItem(node);
    // The menu opens even over empty space, acting on whichever node is current.
    if (m_menu)
        m_menu->popup(event->globalPos());
    event->accept();
}

bool CategoryTreeView::fromOwnGrid(const QDropEvent* event) const {
    // Both the same MasterGrid instance and its drag format are required, so rows dragged from
    // another window's grid are turned away.
    return event->source() == &m_rows && event->mimeData()->hasFormat(MasterGrid::DragFormat);
}

void CategoryTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (fromOwnGrid(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Moves must be accepted as well as the entry, or the drop is not offered over each node.
void CategoryTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (fromOwnGrid(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CategoryTreeView::dropEvent(QDropEvent* event) {
    if (!fromOwnGrid(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A drop on empty space passes a null node.
    if (rowsDropped)
        rowsDropped(itemAt(event->position().toPoint()));
}
