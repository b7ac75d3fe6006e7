/*
 * Serves a warnings grid from a row count and a cell-text function instead of stored items.
 * rowCount answers the count, and data numbers column 0 itself and asks the function for every
 * other cell. Alignment comes from the list of amount columns.
 */
#include "core/warnings/WarningRowsModel.h"

WarningRowsModel::WarningRowsModel(const QStringList& captions, const QList<int>& amountColumns,
                                   QObject* parent)
    : QAbstractTableModel(parent), m_captions(captions), m_amountColumns(amountColumns) {}

void WarningRowsModel::setRows(qsizetype rows, CellText text) {
    const int before = rowCount();
    const int after = int(rows);
    // Rows come and go at the end only, so a view keeps its current cell and
    // scroll position where they still exist.
    if (after < before) {
        // The count and the function change between begin and end, so the view sees the old rows
        // during the removal and the new ones after it.
        beginRemoveRows({}, after, before - 1);
        m_rows = rows;
        m_text = std::move(text);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_rows = rows;
        m_text = std::move(text);
        endInsertRows();
    } else {
        m_rows = rows;
        m_text = std::move(text);
    }
    // The text function is new even when the count is unchanged, so every remaining cell is marked
    // changed and read again.
    if (after > 0)
        emit dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
}

int WarningRowsModel::rowCount(const QModelIndex& parent) const {
    // An empty list shows no blank row.
    return parent.isValid() ? 0 : int(m_rows);
}

int WarningRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant WarningRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return QString::number(index.row() + 1);
        // Without a text function, data cells are empty.
        return m_text ? m_text(index.row(), column) : QString();
    case Qt::TextAlignmentRole:
        if (column == 0)
            return {};
        // Amount columns align right and all others left, both vertically centred.
        return int((m_amountColumns.contains(column) ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant WarningRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
