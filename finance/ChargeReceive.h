#pragma once

#include "core/documents/RefundOffset.h"
#include "finance/ReceiveRules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class SettlementTree;

// "退款冲收单": a sales return's refund given out over the client's open
// sales bills as a receipt of type "销售退货冲应收". OK checks the parts and
// draws the receipt's counters; the receipt itself is written by the return's
// save (WriteOffset, inside the return's transaction), so there is never a
// receipt without its return nor a return pointing at no receipt.
class TfrmChargeReceive : public QDialog, public RefundOffsetReceipt {
    Q_OBJECT
public:
    explicit TfrmChargeReceive(QWidget* parent = nullptr);

    void InitOffset(const QString& clientId, const QString& clientName, const QString& remark,
                    Money amount, const QDate& day) override;
    QString GetBillID() const override;
    bool WriteOffset(QString* refusal) override;

    ReceiptAllocation& allocation() { return m_alloc; }
    SettlementTree* tree() const { return m_tree; }
    // The commands: OK (checks, draws, closes with OK), close with Cancel, undo.
    bool Save();
    void Undo();
    QString statusText() const;
    // Said once the return's save has stored the receipt.
    void ReportSaved() override;

protected:
    // Enter in the number, remark and amount moves to the next control, "+" to the one before.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshParts();
    void showBills();

    ReceiptAllocation m_alloc;
    ReceiptHeader m_header;
    QString m_billId = QStringLiteral("0");
    QString m_initialRemark;
    qint64 m_firstKey = 0;

    QLineEdit* edtNo = nullptr;
    QLineEdit* edtRemark = nullptr;
    QLabel* lblMoney = nullptr;
    QLineEdit* CurreyEdt = nullptr;
    QLabel* plState = nullptr;
    SettlementTree* m_tree = nullptr;
};
