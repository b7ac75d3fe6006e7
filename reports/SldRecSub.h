#pragma once

#include "reports/PartyLedger.h"

// "应收明细账": the sales that create receivables and the receipts of a
// period for all or some clients, after an opening row, with a running
// balance; a row opens its sales bill, cash sale or receipt.
class TfrmSldRecSub : public PartyLedger {
    Q_OBJECT
public:
    explicit TfrmSldRecSub(QWidget* parent = nullptr);
    QString ExportName() const override;
    QStringList PageHeaderNames() const override { return m_names; }
    QString ReportName() const override;

protected:
    LedgerStatement Statement() const override;
    void Locate(int row) override;

private:
    QString openingSql(QVariantList& values) const;
    // The period's rows up to `to`, or only their amounts for the footers.
    QString rowsSql(const QDate& to, bool amountsOnly, QVariantList& values) const;
    // The statement with the period's rows ending on `to`.
    LedgerStatement statementUpTo(const QDate& to) const;
    // The last day the first `rows` rows of the ledger need.
    QDate pageBound(int rows) const;
};
