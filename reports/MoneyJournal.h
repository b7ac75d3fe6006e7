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

    // Accounts (comma-separated IDs, empty for all), the name of the one the
    // summary ledger hands in (empty: none) and the period ("yyyy-mm-dd").
    Q_INVOKABLE void ShowAccount(const QString& ids, const QString& name, const QString& from,
                                 const QString& to);
    // The accounts, their names as chosen and the period.
    void ShowAccount(const QList<qint64>& ids, const QStringList& names, const QDate& from,
                     const QDate& to);

    void LoadLedger() override { LoadJournal(); }
    void LoadJournal();
    void ChooseRange() override;
    QString ExportName() const override;
    QStringList PageHeaderNames() const override { return m_names; }
    QString ReportName() const override;

    QDate from() const { return m_from; }
    QDate to() const { return m_to; }

private:
    LedgerStatement Statement() const;
    QDate m_from;
    QDate m_to;
    QList<qint64> m_ids;
    QStringList m_names;
};
