#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <functional>

// The rows of one warnings page, shown through a model that makes each cell's
// text only when a view asks for it: a page of fifty thousand overdue bills
// then opens as fast as one of fifty, where an item per cell cost more than
// the query itself. Column 0 is the row number; an empty page keeps one blank
// row, as the lists always had.
class WarningRowsModel : public QAbstractTableModel {
public:
    // The text of a data column (1 and up) of a row.
    using CellText = std::function<QString(int row, int column)>;

    WarningRowsModel(const QStringList& captions, const QList<int>& amountColumns,
                     QObject* parent = nullptr);

    // Shows `rows` rows read through `text`; the view's current row is kept.
    void setRows(qsizetype rows, CellText text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList m_captions;
    QList<int> m_amountColumns; // right-aligned
    qsizetype m_rows = 0;
    CellText m_text;
};
