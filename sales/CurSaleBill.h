#pragma once

#include "sales/CurSaleRules.h"
#include "sales/SalesBillFrame.h"

class QComboBox;
class QLineEdit;

// "现款销售": a sale paid when it is written. A member of the sales frame:
// it issues goods like the sales bill, records how and into which account
// the money came, and its save books the lines against the sales orders
// they were drawn from.
class TfrmCurSaleBill : public SalesBillFrame {
    Q_OBJECT
public:
    explicit TfrmCurSaleBill(QWidget* parent = nullptr);
    ~TfrmCurSaleBill() override;

    CurSaleDocument& document() { return m_doc; }

    // The commands, named as the tool bar runs them.
    Q_INVOKABLE void tbNewSallBillClick();
    Q_INVOKABLE bool tbOkClick() { return Save(); }
    Q_INVOKABLE void tbRetryClick() { Retry(); }
    Q_INVOKABLE void tbCancelClick() { DeleteBill(); }
    Q_INVOKABLE void tbAddClntClick() { AddClient(); }
    Q_INVOKABLE void tbSelOrderClick() { SelectOrder(); }
    Q_INVOKABLE void tbQryClientClick() { ShowClientCard(); }
    Q_INVOKABLE void tbReceiveClick() { ShowReceipts(); }
    Q_INVOKABLE void tbToReceiveClick() { ToReceive(); }
    Q_INVOKABLE void tbToTransClick();
    Q_INVOKABLE bool tbPriorClick(int direction) { return ShowPriorNext(direction); }
    Q_INVOKABLE void tbSelClntPrtClick() { SelectClientPrices(); }
    Q_INVOKABLE void tbNewClick() { NewLine(); }
    Q_INVOKABLE void tbUpdateClick() { EditLine(); }
    Q_INVOKABLE void tbDeleteClick() { DeleteFocusedLine(); }
    Q_INVOKABLE void tbPreviewClick() { Print(); }
    Q_INVOKABLE void tcOrderNoButtonClick() { OpenSourceOfLine(); }
    Q_INVOKABLE void MauditClick() { AuditAs(true); }
    Q_INVOKABLE void N4Click() { AuditAs(false); }
    void pedtClntExit() { ShowCreditState(); }

    DocumentPrint::Values printVariables() const override;

protected:
    void showHeader() override;
    void readHeader() override;
    void clearHeader() override;
    QStringList headerValues() const override;
    void focusRefused() override;
    void completeNewLine(StoreDuctRecord& record, const tagSaleSub& line) override;
    void completeChangedLine(StoreDuctRecord& record, const tagSaleSub& line) override;

private:
    void buildHeader();

    CurSaleDocument& m_doc;

    QComboBox* pedtRecMode = nullptr;
    QComboBox* pedtBank = nullptr;
    QLineEdit* edtBillNo = nullptr;
    QLineEdit* edtGoWhere = nullptr;
};
