#pragma once

#include "core/widgets/PagedQueryModel.h"
#include "staff/WageSheet.h"

class TdmPublic;

// The wage grid's rows: the calculation view lets the clerk type into the
// items after the identity ones, each value written to its TabSalary row at
// once; the report view is read-only.
class WageSheetModel : public PagedQueryModel {
    Q_OBJECT
public:
    WageSheetModel(TdmPublic& dm, QObject* parent = nullptr);

    // The items behind the grid's columns from `firstItemColumn` on, and
    // whether their values may be typed (the calculation view).
    void setItems(const QList<WageSheet::Item>& items, int firstItemColumn, bool editable);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Cells the clerk cannot type into stand on a light green.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The typed text of an item as the sheet stores it; nothing when it does
    // not read as the item's type.
    static std::optional<QVariant> storedValue(const WageSheet::Item& item, const QString& text);

signals:
    // A typed value the database refused or that was no value of its type.
    void refused(const QString& message);
    // A typed value reached the sheet (footers and group sums change); the
    // rows were read again, so the view puts its cursor back on the cell.
    void written(const QModelIndex& cell);

private:
    const WageSheet::Item* itemAt(int column) const;

    TdmPublic& m_dm;
    QList<WageSheet::Item> m_items;
    int m_first = 1;
    bool m_editable = false;
};
