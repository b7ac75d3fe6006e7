#pragma once

#include "reports/PartyLedger.h"

// "应付明细账": the purchases that create payables and the payments of a
// period for all or some suppliers, after an opening row, with a running
// balance; a row opens its goods receipt or payment.
class TfrmSldPaySub : public PartyLedger {
    Q_OBJECT
public:
    explicit TfrmSldPaySub(QWidget* parent = nullptr);
    QString ExportName() const override;
    QStringList PageHeaderNames() const override { return m_names; }
    QString ReportName() const override;

protected:
    LedgerStatement Statement() const override;
    void Locate(int row) override;
};
