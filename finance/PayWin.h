#pragma once

#include "finance/PayRules.h"
#include "finance/SettlementBillWindow.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// "采购付款单": money paid to one supplier over its open purchase bills,
// whole bills only, with the prepayment balance used or the surplus booked
// into it. Rules and storage are PayDocument's; the parts are the
// allocation engine's.
class TfrmPayWin : public SettlementBillWindow {
    Q_OBJECT
public:
    explicit TfrmPayWin(QWidget* parent = nullptr);

    PayDocument& document() { return m_doc; }

    Q_INVOKABLE void LoadBill(const QString& billId) override;
    // The supplier chosen and a new payment for it; an unlisted supplier
    // leaves the window on its first supplier.
    Q_INVOKABLE void NewBillForClient(const QString& partyId) override;
    bool LoadBillByNo(const QString& number) override;
    // "新建(Ctrl+N)": a new payment for the chosen supplier.
    void NewBill() override;
    TemplateData printData() const override;

    bool CheckPayment();
    bool IsChanged() const;
    // "取消付款(Ctrl+Z)": header and parts back to the snapshot.
    void tbCancelClick();
    // "删除付款单 (Shift+Del)".
    bool tbCancleClick();
    // "根据当前金额自动付款(F6)": the distribution whose menu item is checked.
    void tbPayItClick();
    // "导入其它支入": the header to a new other-income bill (right 410).
    void ToolButton3Click();
    // "查看供应商(F7)".
    void actDataFindExecute();
    // The bill-number button of a row: that goods receipt.
    void tcInComeNoButtonClick(int bill);

    QComboBox* pedtClnt = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtMode = nullptr;
    QComboBox* pedtType = nullptr;
    QComboBox* pedtDirect = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QLineEdit* RemainEdt = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
    QCheckBox* cboxToRemain = nullptr;
    QComboBox* pedtClntType = nullptr;
    QLabel* lblClntName = nullptr;
    QLabel* lblTotMon = nullptr;
    QLabel* lblPayIt = nullptr;
    QLabel* lbRemain = nullptr;
    QLabel* lblRemain = nullptr;
    QAction* mnByRecive = nullptr;
    QAction* mnBySale = nullptr;

protected:
    void readHeader() override;
    DocumentSnapshot snapshot() const override;
    void showLoaded() override;
    void addEditCommands(const FinanceCommandNames& names) override;

private:
    void buildHeader();
    void loadPickLists();
    void loadSuppliers();
    QString supplierId() const;
    void supplierChosen();
    void showHeader();
    void showBills();
    void refreshLabels();
    void amountEdited();
    void useBalanceToggled(bool ticked);
    void toBalanceToggled(bool ticked);

    PayDocument m_doc;
    bool m_filling = false;
};
