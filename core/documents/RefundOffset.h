#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QString>

// The refund-offset receipt dialog ("退款冲收单") of the finance windows. A
// sales return whose refund is set off against the client's open sales
// creates it by its class name through WindowRegistry (it has no command of
// its own), prepares it and shows it modally. OK only checks the parts and
// draws the receipt's counters; the return keeps the receipt's ID and has
// the dialog write the receipt inside the return's own save transaction, so
// the two are stored together or not at all. The dialog implements this
// beside QDialog, so the return needs nothing of the finance folder.
class RefundOffsetReceipt {
public:
    virtual ~RefundOffsetReceipt() = default;
    // A new receipt for the client, carrying the remark and the refund
    // amount, dated the return's day: the set-off counts as received then.
    virtual void InitOffset(const QString& clientId, const QString& clientName,
                            const QString& remark, Money amount, const QDate& day) = 0;
    // The ID the receipt is stored under once OK was pressed; "0" before.
    virtual QString GetBillID() const = 0;
    // Inside the return's transaction, after OK: writes the receipt, its
    // parts, the settled flags and its log row. False when a statement failed
    // or a bill refused its part (given money by another clerk, reversed or
    // deleted since the dialog listed it): `refusal` then says which and why.
    virtual bool WriteOffset(QString* refusal) = 0;
    // After the return's save committed the receipt: tells the clerk it is
    // received (not at OK, when nothing is stored yet).
    virtual void ReportSaved() {}
};

// The class name the dialog registers under.
inline const QString RefundOffsetReceiptClass = QStringLiteral("TfrmChargeReceive");
