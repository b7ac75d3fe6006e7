#pragma once

#include "core/platform/Money.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariantList>
#include <functional>

class DbConnection;
class QTableView;

// The group bands of a list ordered by its grouped columns: the first row of
// each group is drawn twice as high, a band across the row's top half naming
// the group ("操作类型: 修改 > 操作员: admin") and, when the owner handed them
// in, the group's figures ("共 3 条; 费用为: 30.00; "), its text laid out in
// the row's cells, the row itself below it. Rows stay the model's rows, so
// selection, deletes and exports see the list as it is.
class GroupBands : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GroupBands(QTableView& view);

    // The grouped columns, in grouping order; none switches the bands off
    // and forgets the figures.
    void setColumns(const QList<int>& columns);
    const QList<int>& columns() const { return m_columns; }
    // The figures of each group, by groupKey() of its values.
    void setFigures(const QHash<QString, QString>& figures);
    // A preview line under every row: the column's text in bold across the
    // row on `colour` (-1: none).
    void setPreviewColumn(int column, const QColor& colour);
    // The band colour (a light grey unless set).
    void setBandColour(const QColor& colour) { m_colour = colour; }
    // The band above a row, empty when the row continues its group.
    QString bandText(int row) const;
    // What of the band a cell shows: the band's pieces (each group's
    // "caption: value", each figure) laid out from the row's first shown
    // column on, as many whole pieces in a cell as its width takes, so no
    // text runs over a column border; a piece wider than a cell is cut short.
    QString bandTextIn(int row, int column) const;

    static QString groupKey(const QStringList& values);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void placeBands(int first, int last);
    void connectModel();
    void drawLine(QPainter* painter, const QRect& rect, const QColor& fill, const QFont& font,
                  const QColor& pen, const QString& text) const;
    // The groups' "caption: value" and the group's figures when `row`
    // starts a group.
    bool bandStarts(int row, QStringList* groups, QString* figures) const;
    QStringList bandPieces(int row) const;
    QFont bandFont() const;
    int bandHeight() const;

    QTableView& m_view;
    QList<int> m_columns;
    QHash<QString, QString> m_figures;
    QColor m_colour{0xd8, 0xd8, 0xd8};
    int m_preview = -1;
    QColor m_previewColour;
};

// The figures of every group of a list from one grouped aggregate over the
// list's own statement: a count and the sums of some result columns.
struct GroupFigures {
    QString countText = QStringLiteral("共 # 条;"); // "#" takes the count
    struct Sum {
        QString field;                               // result column of the list's statement
        QString prefix;                              // "费用为: "
        std::function<QString(const Money&)> format; // empty: plain with four places
    };
    QList<Sum> sums;

    // "SELECT g1, g2, COUNT(*), SUM(s1), … FROM (statement) q GROUP BY g1, g2".
    QString statement(const QString& listStatement, const QStringList& groupFields) const;
    // Runs it with the list's values; false (figures empty) when the query failed.
    bool load(DbConnection& connection, const QString& listStatement, const QVariantList& values,
              const QStringList& groupFields, QHash<QString, QString>* figures) const;
};
