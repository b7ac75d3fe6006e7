#pragma once

#include "finance/ReceiveRules.h"
#include "finance/SettlementBillWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// "销售收款单": money received from a client given out over the client's
// open sales bills and their lines; the surplus may go to the client's
// advance balance, or the balance may pay part. Rules and storage are
// ReceiptDocument's; the bill list and paging are the settlement frame's.
class TfrmReceive : public SettlementBillWindow {
    Q_OBJECT
public:
    explicit TfrmReceive(QWidget* parent = nullptr);

    ReceiptDocument& document() { return m_doc; }

    void NewBill() override;
    void NewBillForClient(const QString& clientId) override;
    void LoadBill(const QString& receiptId) override;
    bool LoadBillByNo(const QString& number) override;

    // The commands, as the tool bar runs them.
    bool CheckReceipt();
    bool IsChanged() const { return controller().hasChanged(); }
    void Undo();
    bool DeleteReceipt();
    void DistributeByAmount();
    void DistributeByOpen();
    void ShowClientCard();
    void ImportToExpenses();
    void OpenSale(int bill);
    // Enter in the client picker: the typed text by name, then by pinyin initials.
    bool FindClient();
    // Reloads the client list (clients with open sales bills, and client 2 with any).
    void LoadClients();
    QString clientId() const;

    TemplateData printData() const override;

protected:
    void readHeader() override;
    DocumentSnapshot snapshot() const override;
    void showLoaded() override;
    void addEditCommands(const FinanceCommandNames& names) override;
    bool headerKey(QObject* watched, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void loadPickLists();
    void clientChosen();
    void showHeader(const ReceiptHeader& h);
    void showBills();
    void refreshParts();
    void refreshLabels();
    void amountEdited();
    void useBalanceToggled(bool on);
    void toRemainToggled(bool on);
    void typeChosen();
    void setReadOnly(bool readOnly);
    Money clientBalance() const;
    SettlementTree::Row billRow(int bill) const;
    SettlementTree::Row lineRow(int bill, int line) const;

    ReceiptDocument m_doc;
    ReceiptHeader m_shown; // the header as the snapshot took it

    QComboBox* pedtClnt = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QComboBox* pedtMode = nullptr;
    QComboBox* pedtType = nullptr;
    QLabel* lblDirect = nullptr;
    QComboBox* pedtDirect = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QLineEdit* RemainEdt = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
    QCheckBox* cboxToRemain = nullptr;
    QComboBox* pedtCltType = nullptr;
    QLabel* lblClntName = nullptr;
    QLabel* lblRemain = nullptr;
    QLabel* lblTotMon = nullptr;
    QLabel* lblPayIt = nullptr;
    QAction* mnByRecive = nullptr;
    QAction* mnBySale = nullptr;
    bool m_filling = false;
};
