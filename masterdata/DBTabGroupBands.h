#pragma once

#include <QList>
#include <QStyledItemDelegate>

class QTableView;

// The group bands of a list ordered by its grouped columns: the first row of
// each group is drawn twice as high, a grey band across the row's top half
// naming the group ("操作类型: 修改 > 操作员: admin"), the row itself below it.
// Rows stay the model's rows, so selection, deletes and exports see the list
// as it is.
class DBTabGroupBands : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DBTabGroupBands(QTableView& view);

    // The grouped columns, in grouping order; none switches the bands off.
    void setColumns(const QList<int>& columns);
    // The band above a row, empty when the row continues its group.
    QString bandText(int row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void placeBands(int first, int last);
    int bandHeight() const;

    QTableView& m_view;
    QList<int> m_columns;
};
