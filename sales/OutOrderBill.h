#pragma once

#include "core/documents/OrderControls.h"
#include "core/documents/SubTableLineWindow.h"
#include "sales/OutOrderRules.h"
#include "sales/SaleInput.h"

class QComboBox;
class QLineEdit;
class SalesCreditPanel;
struct TemplateData;

// "销售订单": what a client ordered, at which prices and on which terms,
// before any goods leave. The sales bill and the cash sale deliver against it.
class TfrmOutOrderBill : public SubTableLineWindow<tagSaleSub, SaleLineOwner, TfrmSaleInput> {
    Q_OBJECT
public:
    explicit TfrmOutOrderBill(QWidget* parent = nullptr);
    ~TfrmOutOrderBill() override;

    OutOrderDocument& document() { return m_doc; }

    void RefreshLines() override;
    void SelectClientPrices();
    // "新加客户": a client added in the record editor becomes the order's client.
    void AddClient();
    void ToTransport();
    void Print() override;
    void PrintContract();
    void DesignContract();

    // What the order and the contract print with.
    TemplateData orderPrintData() const;
    TemplateData contractPrintData() const;

protected:
    // The order's own header parts: amount, contract, transport, delivery
    // place, payment terms and the settled flag.
    void buildHeaderExtras(QGridLayout* grid) override;
    void clearHeaderExtras() override;
    void showHeaderExtras() override;
    void readHeaderExtras() override;
    bool headerNumbersValid() override { return m_order.amountValid(); }
    QStringList snapshotExtras() const override;
    QString deleteRefusal() const override { return m_doc.deleteRefusal(); }
    void addPartyCommands() override;
    void addPickCommands() override;
    void addPrintCommands() override;
    void prepareEditor(TfrmSaleInput& editor) override;
    // The lines of the editor (mode 0) and the special-price picker.
    tagSaleSub addedLine(tagSaleSub line) const override;
    tagSaleSub changedLine(const tagSaleSub& current, const tagSaleSub& edited) const override;
    void billShown() override;

private:
    OutOrderDocument m_doc;
    OrderControls m_order;
    QLineEdit* dxcontract = nullptr;
    QComboBox* dxPingz = nullptr;
    QComboBox* edtRemark = nullptr; // the payment terms
    // The client's credit state, shown as on the sales bill.
    SalesCreditPanel* PanelShowRemain = nullptr;
};
