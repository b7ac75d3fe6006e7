#pragma once

#include "core/widgets/FooterGrid.h"

#include <QList>
#include <QString>
#include <QVariantList>

class DbConnection;
class PagedQueryModel;
class QMenu;

// A column of a master-data list: caption, width and footer.
struct MasterColumn {
    QString caption;
    int width = 80;
    enum class Footer { None, Count, Sum } footer = Footer::None;
    bool money = false; // shown in the money format, its footer sum too
    bool hidden = false;
};

// The list of the client and product windows: a read-only grid over one
// statement (fetched lazily), a footer count and sums from one aggregate
// query, a column-visibility menu, several selectable rows that can be dragged
// onto a category. Column 0 holds the row's ID; the statement names its
// columns f0, f1, ... so the footer query can sum them.
class MasterGrid : public FooterGrid {
    Q_OBJECT
public:
    static inline const QString DragFormat = QStringLiteral("application/x-sales-master-rows");

    MasterGrid(DbConnection& connection, QWidget* parent = nullptr);

    // Runs the statement and rebuilds the columns and the menu; a statement
    // the database refuses shows its text and leaves the grid empty.
    bool open(const QString& statement, const QVariantList& values,
              const QList<MasterColumn>& columns, int menuColumns = -1);
    bool reopen();
    // A list whose statement ends in ORDER BY over these result columns
    // (never NULL, the last unique) gives them here (before open): its pages
    // and a move to any row then read only the rows they show.
    void setOrderColumns(const QStringList& columns) { m_orderColumns = columns; }
    // Shows the row of that ID without reading the rows before it; false
    // when the list has none.
    bool locateId(const QString& id);
    // A list whose sums have a cheaper form than summing its own statement
    // gives it here (before open): the count first, then each Σ column in order.
    void setFooterStatement(const QString& statement, const QVariantList& values);
    // A list whose sums read far more than its first page (every stock line)
    // shows that page first and fills its footers once it is painted; until
    // then they stay empty rather than show the page's own sums.
    void setFootersAfterFirstPage(bool later) { m_footersLater = later; }
    bool footersPending() const { return m_footersPending; }

    PagedQueryModel* queryModel() const { return m_model; }
    QMenu* columnMenu() const { return m_columnMenu; }
    void toggleColumn(int column);

    // IDs of the selected rows in the order they were selected.
    QStringList selectedIds() const;
    QString currentId() const;
    QString cellText(int row, int column) const;
    int rows() const;

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    void loadFooters();

    DbConnection& m_connection;
    PagedQueryModel* m_model;
    QMenu* m_columnMenu;
    QString m_statement;
    QVariantList m_values;
    QList<MasterColumn> m_columns;
    QStringList m_orderColumns;
    QString m_footerStatement;
    QVariantList m_footerValues;
    bool m_footersLater = false;
    bool m_footersPending = false;
    int m_footerRound = 0; // an open that comes before the late footers drops them
};
