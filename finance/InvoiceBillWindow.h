#pragma once

#include "finance/InvoiceRules.h"
#include "finance/SettlementBillWindow.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// An invoice window on the settlement frame: a party's documents not yet
// fully invoiced, ticked (sales) or given typed parts and distributions
// (purchase), saved as one invoice. The sales invoice (TfrmInvoiceInput)
// adds quantities, the invoice type, the mailing fields and the balance
// panel; the purchase invoice (TfrmComeInvoiceInput) a supplier-type filter
// and the automatic distributions. Rules and storage are InvoiceDocument's.
class InvoiceBillWindow : public SettlementBillWindow {
    Q_OBJECT
public:
    InvoiceDocument& document() { return m_doc; }
    bool sales() const { return m_doc.sales(); }

    void NewBill() override;
    void NewBillForClient(const QString& partyId) override;
    void LoadBill(const QString& invoiceId) override;
    bool LoadBillByNo(const QString& number) override;

    // The commands, as the tool bar runs them.
    bool CheckInvoice();
    bool IsChanged() const { return controller().hasChanged(); }
    void Undo();
    bool DeleteInvoice();
    void DistributeByAmount();
    void DistributeByOpen();
    void ShowClientCard();
    void OpenDocument(int doc);
    // Enter in the party picker: the typed text by name, then by pinyin initials.
    bool FindClient();
    // The party list under the type chosen.
    void LoadClientList();
    QString clientId() const;

    TemplateData printData() const override;

protected:
    InvoiceBillWindow(InvoiceAllocation::Mode mode, QWidget* parent);

    void readHeader() override;
    DocumentSnapshot snapshot() const override;
    void showLoaded() override;
    void addEditCommands(const FinanceCommandNames& names) override;
    bool headerKey(QObject* watched, QKeyEvent* key) override;

private:
    void buildHeader();
    void buildColumns();
    void loadTypes();
    void clientChosen();
    void startNew(const QDate& numberDate);
    void showHeader(const InvoiceHeader& h);
    void showDocuments();
    void refreshParts(bool headerFromSums);
    void refreshPanel();
    void amountEdited();
    void setPartyEnabled();
    void fillRow(QTreeWidgetItem* item, int doc, int line);
    SettlementTree::Row docRow(int doc) const;
    SettlementTree::Row lineRow(int doc, int line) const;
    Money clientBalance() const;

    InvoiceDocument m_doc;
    InvoiceHeader m_shown; // the header as the snapshot took it
    int m_extra = 0;       // the first column added to the tree

    QComboBox* pedtClnt = nullptr;
    QComboBox* pedtClntType = nullptr;
    QLineEdit* edtNo = nullptr;
    QDateEdit* dateNo = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QLineEdit* CurrPayNum = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QLineEdit* edtRemark = nullptr;
    QComboBox* invoicetype = nullptr;
    QLineEdit* Mailtype = nullptr;
    QDateEdit* maildate = nullptr;
    QLineEdit* mailcode = nullptr;
    QLabel* lblClntName = nullptr;
    QLabel* lblRemain = nullptr;
    QLabel* lblTotMon = nullptr;
    QAction* mnByRecive = nullptr;
    QAction* mnBySale = nullptr;
    QStringList m_typeIds; // client types by picker position (sales)
    bool m_filling = false;
};
