/*
 * A tree whose drags only reorder the root's grades. startDrag refuses the root and a locked tree,
 * and dropEvent cancels the view's own move and calls moveGrade instead.
 */
#include "staff/GradeTree.h"

#include <QDropEvent>

GradeTree::GradeTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void GradeTree::moveGrade(QTreeWidgetItem* grade, QTreeWidgetItem* target) {
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root || !grade || grade == root || grade == target || grade->parent() != root)
        return;
    // Taking the grade out first makes the target's index its final slot: grades A, B, C with A
    // dropped on C give B, A, C.
    root->takeChild(root->indexOfChild(grade));
    const int at =
        target && target->parent() == root ? root->indexOfChild(target) : root->childCount();
    root->insertChild(at, grade);
    setCurrentItem(grade);
}

void GradeTree::startDrag(Qt::DropActions actions) {
    QTreeWidgetItem* dragged = currentItem();
    if (m_locked || !dragged || !dragged->parent())
        return;
    QTreeWidget::startDrag(actions);
}

void GradeTree::dropEvent(QDropEvent* event) {
    // The view's own move would make the grade a child of the target.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!m_locked)
        moveGrade(currentItem(), itemAt(event->position().toPoint()));
}
