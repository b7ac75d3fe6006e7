#pragma once

#include "core/widgets/FooterGrid.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QStringList>
#include <QTest>

// What a clerk sees of a grid on screen whose footers read the whole list:
// whether its rows were painted before its footers were filled. Made right
// after the call that runs the list, before the event loop paints anything:
// the footers count as filled at the first change of the footer strip from
// then on that shows a text under `column` (a list whose footers show the
// page's own figures meanwhile changes its strip only when they are read).
class FirstPaintWatch : public QObject {
public:
    static inline const QString RowsPainted = QStringLiteral("rows painted");
    static inline const QString FootersFilled = QStringLiteral("footers filled");

    FirstPaintWatch(FooterGrid& grid, int column) : m_grid(grid), m_column(column) {
        grid.viewport()->installEventFilter(this);
        QAbstractItemModel* strip = grid.footer()->model();
        connect(strip, &QAbstractItemModel::headerDataChanged, this,
                &FirstPaintWatch::stripChanged);
        connect(strip, &QAbstractItemModel::modelReset, this, &FirstPaintWatch::stripChanged);
    }

    // Waits until a grid on screen has painted what it holds, so that the
    // rows of the next run need a paint of their own (a window just shown
    // may still have one coming, which would then come first by chance).
    static bool settled(FooterGrid& grid) {
        struct Seen : QObject {
            bool painted = false;
            bool eventFilter(QObject* watched, QEvent* event) override {
                painted = painted || event->type() == QEvent::Paint;
                return QObject::eventFilter(watched, event);
            }
        } seen;
        grid.viewport()->installEventFilter(&seen);
        grid.viewport()->update();
        return QTest::qWaitFor([&seen] { return seen.painted; }, 20000);
    }

    // RowsPainted and FootersFilled, each once, in the order they came.
    QStringList order;
    // The footer under the column as the first paint with rows found it.
    QString footerAtPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !order.contains(RowsPainted) && m_grid.model() &&
            m_grid.model()->rowCount() > 0) {
            order << RowsPainted;
            footerAtPaint = m_grid.footerText(m_column);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void stripChanged() {
        if (!order.contains(FootersFilled) && !m_grid.footerText(m_column).isEmpty())
            order << FootersFilled;
    }

    FooterGrid& m_grid;
    int m_column;
};
