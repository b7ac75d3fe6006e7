#pragma once

#include <QTreeWidget>

// The grade tree: one root with the grades below it. A grade dragged onto
// another lands before it, onto empty space last; nothing becomes a child of
// a grade and the root stays where it is.
class GradeTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit GradeTree(QWidget* parent = nullptr);

    void setLocked(bool locked) { m_locked = locked; }
    // Moves `grade` before `target` (last when target is null or the root).
    void moveGrade(QTreeWidgetItem* grade, QTreeWidgetItem* target);

protected:
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    bool m_locked = false;
};
