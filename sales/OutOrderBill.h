#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/documents/SaleLine.h"
#include "sales/OutOrderRules.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class SalesCreditPanel;
class TfrmSaleInput;
struct TemplateData;

// "销售订单": what a client ordered, at which prices and on which terms,
// before any goods leave. The sales bill and the cash sale deliver against it.
class TfrmOutOrderBill : public DocumentWindow, public SaleLineOwner {
    Q_OBJECT
public:
    explicit TfrmOutOrderBill(QWidget* parent = nullptr);
    ~TfrmOutOrderBill() override;

    OutOrderDocument& document() { return m_doc; }

    Q_INVOKABLE bool LoadBillByID(const QString& id);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);

    void NewBill();
    bool ShowPriorNext(int direction);
    bool HasChanged() const { return controller().hasChanged(); }
    void RefreshLines();

    bool Save();
    void Retry();
    void DeleteBill();
    void NewLine();
    void EditLine();
    void DeleteFocusedLine();
    void SelectClientPrices();
    void ShowClientCard();
    // "新加客户": a client added in the record editor becomes the order's client.
    void AddClient();
    void ToTransport();
    void Print();
    void PrintContract();
    void DesignContract();

    // The line interface of the editor (mode 0) and the special-price picker.
    bool AddLine(const tagSaleSub& line) override;
    bool ChangeLine(int row, const tagSaleSub& line) override;
    void DeleteLine(int row) override;
    Neighbours ShowLine(int row) override;
    int LineCount() const override;
    int FindProduct(const QString& productId) const override;

    // What the order and the contract print with.
    TemplateData orderPrintData() const;
    TemplateData contractPrintData() const;
    QString clientId() const;

protected:
    void updateCommands() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildCommands();
    void loadPickLists();
    bool loadBill(OrderFind find, const QString& key);
    void afterLoad();
    void showHeader();
    void readHeader();
    DocumentSnapshot snapshot() const;
    QHash<QString, QString> clientValues() const;

    OutOrderDocument m_doc;
    QPointer<TfrmSaleInput> m_editor;
    QString m_currentId = QStringLiteral("0");

    QComboBox* pedtClnt = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLineEdit* edtNo = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QDateEdit* dateNo = nullptr;
    QDateEdit* edRecDate = nullptr;
    QComboBox* dxpedtMan = nullptr;
    QLineEdit* dxcontract = nullptr;
    QComboBox* dxPingz = nullptr;
    QLineEdit* edtGoWhere = nullptr;
    QComboBox* edtRemark = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
    // The client's credit state, shown as on the sales bill.
    SalesCreditPanel* PanelShowRemain = nullptr;
};
