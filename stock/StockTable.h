#pragma once

#include "stock/StockTableQuery.h"

#include <QHash>
#include <QList>
#include <QWidget>

class DropDownEdit;
class FooterGrid;
class PagedQueryModel;
class QComboBox;
class QMenu;
class QToolButton;
class StockFilterPicker;

// "商品存储表": the stock on hand as open batches, by warehouse, product and
// batch, with quantities in the product's three units. It writes nothing but
// the batch bookkeeping it recounts before it reads.
class TfrmStorage : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStorage(QWidget* parent = nullptr);
    ~TfrmStorage() override;

    // Recounts the issued quantities of the whole ledger and reloads the grid
    // (on opening, re-opening and "重新计算(F5)").
    Q_INVOKABLE void LoadStock();
    // Reruns the list alone, as a change of warehouse or product filter does.
    void RunList();

    void tbSaveToXlsClick();
    void tbPreviewClick();
    void tbPrintClick();
    // "库存内部对帐": recounts the batches and nothing else.
    void tbCheckClick();
    // The document buttons: 0 goods-in, 1 goods receipt, 2 stock count, 3
    // transfer, each behind its right.
    void OpenBill(int kind);

    // The filter the next list runs with (warehouse read from the combo).
    StockFilter CurrentFilter() const;
    // "仓库：" + the warehouse combo's text: the printed title.
    QString ReportTitle() const;
    void SelectPlace(int index);

    FooterGrid* grid() const { return m_grid; }
    PagedQueryModel* model() const { return m_model; }
    QComboBox* placeBox() const { return m_places; }
    DropDownEdit* productEdit() const { return m_product; }
    StockFilterPicker* picker() const { return m_picker; }
    QToolButton* button(const QString& name) const { return m_buttons.value(name); }
    QMenu* columnMenu() const { return m_columnMenu; }

private:
    void buildLayout();
    void loadPlaces();
    void takeChoice();
    void productTextEdited(const QString& text);
    void buildColumnMenu();
    QToolButton* addButton(const QString& name, const QString& text, const QString& hint);

    FooterGrid* m_grid = nullptr;
    PagedQueryModel* m_model = nullptr;
    QComboBox* m_places = nullptr;
    QList<qint64> m_placeIds; // parallel to the combo's items after "所有仓库"
    DropDownEdit* m_product = nullptr;
    StockFilterPicker* m_picker = nullptr;
    QMenu* m_columnMenu = nullptr;
    QHash<QString, QToolButton*> m_buttons;
    StockFilter m_filter; // product or type chosen in the drop-down
};
