#pragma once

#include <QDialog>

class QTableWidget;
class ComeInLineOwner;
class SaleLineOwner;
class TdmPublic;

// "选择商品价格": the products a client has special-price rules for; each
// ticked one goes to the target document as a new line with the typed
// quantity. Modes: 0 sales order, 1 sales bill, 2 cash sale, 3 none, 4 to 6
// the purchase order, goods receipt and purchase return.
class TfrmSelDuctPrice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelDuctPrice(TdmPublic& dm, QWidget* parent = nullptr);

    // Also reachable by name: the purchase and stock windows open the picker
    // through the window registry and set the dynamic property "targetWindow"
    // (a QObject*) to themselves.
    Q_INVOKABLE bool LoadClientPrices(int mode, const QString& clientId, const QString& clientName);
    // The document that receives the lines; without one the window of the
    // mode is asked for through the main window (none registered: nothing).
    void setTarget(SaleLineOwner* target) { m_target = target; }
    void toggle(int row);
    void setQuantity(int row, const QString& quantity);
    void tbOKClick();

    enum Column {
        ColId,
        ColType,
        ColNo,
        ColName,
        ColSpecs,
        ColUnit,
        ColPrice,
        ColCost,
        ColQuantity,
        ColChecked
    };
    QTableWidget* grid() const { return m_grid; }

private:
    SaleLineOwner* targetOfMode() const;
    // Modes 4 to 6: the purchase document that receives the lines.
    ComeInLineOwner* purchaseTargetOfMode() const;

    TdmPublic& m_dm;
    int m_mode = 1;
    SaleLineOwner* m_target = nullptr;
    QTableWidget* m_grid;
};
