#pragma once

#include "core/reports/LedgerWindow.h"
#include "core/reports/ReportConditions.h"

// "现金银行明细账": the cash and bank journal of a period for all or some
// accounts, after an opening-balance row, with the running balance. It
// opens no documents and loads nothing until a range is chosen.
class TfrmMoney : public LedgerWindow {
    Q_OBJECT
public:
    explicit TfrmMoney(QWidget* parent = nullptr);

    // Accounts (comma-separated IDs, empty for all), their names and the
    // period ("yyyy-mm-dd"); as the summary ledger calls it.
    Q_INVOKABLE void ShowAccount(const QString& ids, const QString& names, const QString& from,
                                 const QString& to);
    void ShowAccount(const QList<qint64>& ids, const QString& names, const QDate& from,
                     const QDate& to);

    void LoadLedger() override { LoadJournal(); }
    void LoadJournal();
    void ChooseRange() override;
    QString ExportName() const override;
    QString PageHeaderNames() const override { return m_names; }
    QString ReportName() const override;

    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

private:
    LedgerStatement Statement() const;
    QDate m_from;
    QDate m_to;
    QList<qint64> m_ids;
    QString m_names;
};
