/*
 * Backs the wage grid with a paged query. `setItems` maps the grid's columns from `m_first` on to
 * items. `flags` makes an item cell editable only when editing is allowed and the item is not an
 * identity one, and `data` colours every other cell. `setData` checks the typed text, converts it
 * with `storedValue`, and writes it through `WageSheet::writeCell` using the SalaryID in column 0.
 * It then reads the rows again and emits `written`.
 */
#include "staff/WageSheetModel.h"

#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"

#include <QColor>

WageSheetModel::WageSheetModel(TdmPublic& dm, QObject* parent)
    : PagedQueryModel(dm.acnDB, parent), m_dm(dm) {}

void WageSheetModel::setItems(const QList<WageSheet::Item>& items, int firstItemColumn,
                              bool editable) {
    m_items = items;
    m_first = firstItemColumn;
    m_editable = editable;
}

// Columns before `m_first` or past the items give null. For example, with `m_first` 3, column 5 is
// item 2.
const WageSheet::Item* WageSheetModel::itemAt(int column) const {
    const int i = column - m_first;
    return i >= 0 && i < m_items.size() ? &m_items[i] : nullptr;
}

Qt::ItemFlags WageSheetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = PagedQueryModel::flags(index);
    const WageSheet::Item* item = itemAt(index.column());
    if (m_editable && item && !WageSheet::isIdentity(item->name))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant WageSheetModel::data(const QModelIndex& index, int role) const {
    // In the report view nothing is editable, so every cell gets this colour.
    if (role == Qt::BackgroundRole && index.isValid() && !(flags(index) & Qt::ItemIsEditable))
        return QColor(225, 250, 196);
    return PagedQueryModel::data(index, role);
}

// Empty text becomes an empty Money or 0. Number text must parse whole with toInt: " 12 " gives
// 12, while "1.5" gives nothing. Text is kept untrimmed, up to 50 UTF-16 units.
std::optional<QVariant> WageSheetModel::storedValue(const WageSheet::Item& item,
                                                    const QString& text) {
    const QString trimmed = text.trimmed();
    switch (item.type) {
    case 0: {
        if (trimmed.isEmpty())
            return QVariant::fromValue(Money());
        const auto money = NumberInput::parseNumber(trimmed, NumberInput::Sign::Any);
        if (!money)
            return std::nullopt;
        return QVariant::fromValue(*money);
    }
    case 1: {
        if (trimmed.isEmpty())
            return QVariant(0);
        bool ok = false;
        const int number = trimmed.toInt(&ok);
        return ok ? std::optional<QVariant>(number) : std::nullopt;
    }
    default:
        return text.size() <= 50 ? std::optional<QVariant>(text) : std::nullopt;
    }
}

bool WageSheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Passing the flags check means `itemAt` found an item, so `*item` below is never null.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const WageSheet::Item* item = itemAt(index.column());
    // Each typed cell is written at once: refused as any typed text is.
    if (!TextInput::acceptable(value.toString(), false)) {
        emit refused(TextInput::ControlMessage);
        return false;
    }
    const auto stored = storedValue(*item, value.toString());
    if (!stored) {
        emit refused(QString::fromUtf8("数值非法!"));
        return false;
    }
    // Column 0 holds SalaryID because calculationView selects it first.
    const qint64 salaryId = cell(index.row(), 0).toLongLong();
    if (!WageSheet::writeCell(m_dm, salaryId, *item, *stored)) {
        emit refused(QString::fromUtf8("数据保存失败!"));
        return false;
    }
    // The sheet is the truth: read the rows again down to the edited one.
    const int row = index.row();
    const int column = index.column();
    refresh();
    fetchTo(row);
    emit written(this->index(row, column));
    return true;
}
