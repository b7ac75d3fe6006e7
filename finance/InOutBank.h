/*
 * Declares the bank transfer window. It derives from FinanceBillWindow, owns an InOutBankDocument
 * bound to dmPublic, and points to eight header widgets. Those pointers stay null until
 * buildHeader creates the widgets.
 */
#pragma once

#include "core/documents/FinanceBillWindow.h"
#include "finance/InOutBankRules.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

// "银行存取款": money moved from one cash or bank account to another. Rules
// and storage are InOutBankDocument's.
class TfrmInOutBank : public FinanceBillWindow {
    Q_OBJECT
public:
    explicit TfrmInOutBank(QWidget* parent = nullptr);

    // Gives mutable access to the document for code outside the window.
    InOutBankDocument& document() { return m_doc; }

    void NewBill() override;
    TemplateData printData() const override;

protected:
    void readHeader() override;
    DocumentSnapshot snapshot() const override;
    void showLoaded() override;

private:
    void buildHeader();
    void loadPickLists();
    void showHeader();

    InOutBankDocument m_doc;

    QLineEdit* edtNo = nullptr;
    QDateEdit* edtDate = nullptr;
    QLineEdit* edtCurrency = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QComboBox* pedtOutBank = nullptr;
    QComboBox* pedtInBank = nullptr;
    QComboBox* pedtMan = nullptr;
    QLineEdit* edtRemark = nullptr;
};
