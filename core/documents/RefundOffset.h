#pragma once

#include "core/platform/Money.h"

#include <QString>

// The refund-offset receipt dialog ("退款冲收单") of the finance windows. A
// sales return whose refund is set off against the client's open sales
// creates it by its class name through WindowRegistry (it has no command of
// its own), prepares it, shows it modally and, after OK, keeps the ID of
// the receipt it saved. The dialog implements this beside QDialog, so the
// return needs nothing of the finance folder.
class RefundOffsetReceipt {
public:
    virtual ~RefundOffsetReceipt() = default;
    // A new receipt for the client, carrying the remark and the refund amount.
    virtual void InitOffset(const QString& clientId, const QString& clientName,
                            const QString& remark, Money amount) = 0;
    // The ID of the receipt the dialog saved; empty before a save.
    virtual QString GetBillID() const = 0;
};

// The class name the dialog registers under.
inline const QString RefundOffsetReceiptClass = QStringLiteral("TfrmChargeReceive");
