#pragma once

#include "core/widgets/DropDownEdit.h"

#include <QWidget>

class FooterGrid;
class PagedQueryModel;

// The allocation's product drop-down: the products that have stock on hand
// rows in one warehouse, with their number, name, size, unit, cost price and
// stock. A click or Enter takes the row, Esc closes without a choice.
class AllocateProductPicker : public QWidget, public PopupPicker {
    Q_OBJECT
public:
    explicit AllocateProductPicker(QWidget* parent = nullptr);

    // The products of the warehouse; the list runs when the drop-down opens.
    void SetPlace(qint64 placeId) { m_placeId = placeId; }
    bool Load();
    // Takes a row as a click does; false when there is none.
    bool choose(int row);

    QAbstractItemView* listView() const override;
    bool takeCurrent() override;
    QString chosenText() const override { return ProductName; }

    qint64 ProductID = 0;
    QString ProductName;
    PagedQueryModel* model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    qint64 m_placeId = 0;
};
