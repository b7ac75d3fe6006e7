#pragma once

#include "core/platform/Money.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "修改开票金额": the invoiced amount of one invoicing row. OK takes only an
// amount that is a number and not below zero.
class TFrmInvoiceEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInvoiceEdit(QWidget* parent = nullptr);

    // The row's document number, its amount and the amount invoiced so far.
    void SetInvoice(const QString& billNo, Money amount, Money invoiced);
    // The amount taken by OK.
    Money InvoiceMoney() const { return m_invoiced; }

    // "确定": refuses what is no amount, else closes with OK. The amount
    // shown left as it was keeps the stored one, to its last place.
    void btnOkClick();

    QLineEdit* edtBillNo = nullptr;
    QLineEdit* edtMoney = nullptr;
    QLineEdit* edtInvoiceMoney = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Money m_invoiced;
    QString m_shownText; // the stored amount as SetInvoice showed it
};
