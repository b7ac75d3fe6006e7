#pragma once

#include "sales/SaleBackRules.h"
#include "sales/SalesBillFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "销售退货": goods a client brings back into a warehouse, and the refund,
// paid out of an account, kept as the client's balance, or set off against
// the client's open sales through a refund-offset receipt. A member of the
// sales frame; the rules and storage are SaleBackDocument's.
class TfrmSaleBackBill : public SalesBillFrame {
    Q_OBJECT
public:
    explicit TfrmSaleBackBill(QWidget* parent = nullptr);
    ~TfrmSaleBackBill() override;

    SaleBackDocument& document() { return m_doc; }

    // The client's balance and the return's amount on the client panel.
    void ShowClientState() { ShowCreditState(); }
    void ShowCreditState() override;

    // Commands, as the tool bar and keys run them.
    bool Save() override;
    bool SaveReturn();
    bool OffsetRefund();
    // The return check; true when it passes (the prompt lists what did not).
    // The return's check list; a failing check that stops a save also says why.
    bool VerifyReturn(bool saving);
    void Verify();
    void SelectSale();
    void OpenSaleOfLine() { OpenSourceOfLine(); }
    // The refund-offset switch: the other refund controls step aside while it is ticked.
    void ChkToRecChange();

    double ReturnableQuantity(const QString& stockLineId) const {
        return m_doc.ReturnableQuantity(stockLineId);
    }
    bool HasOpenSales() const;

    // The line interface of the editor: lines come in as they were sold.
    bool AddLine(const tagSaleSub& line) override;
    bool ChangeLine(int row, const tagSaleSub& line) override;

    DocumentPrint::Values printVariables() const override;

protected:
    void showHeader() override;
    void readHeader() override;
    void clearHeader() override;
    QStringList headerValues() const override;
    void focusRefused() override;
    QString loadedStatus() const override;
    QString deleteLineQuestion(const StoreDuctRecord& record) const override;
    void showTotal(Money total) override;

private:
    void buildHeader();
    QString accountId() const;

    SaleBackDocument& m_doc;

    QLabel* lblDirect = nullptr;
    QComboBox* pedtDirect = nullptr;
    QLineEdit* edtContractNo = nullptr;
    QCheckBox* ChkToRec = nullptr;
    QCheckBox* cboxFinFlag = nullptr;
};
