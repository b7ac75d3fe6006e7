#pragma once

#include "core/platform/Money.h"
#include "core/reports/LedgerWindow.h"

#include <QDate>
#include <optional>

// "结余款明细账": the movements of the customers' (kind 0) or suppliers'
// (kind 1) balances on account over a period, after an opening row, each
// as an increase or a decrease with the running balance; a row opens the
// document its remark names.
class TfrmRemainDatil : public LedgerWindow {
    Q_OBJECT
public:
    explicit TfrmRemainDatil(QWidget* parent = nullptr);

    // The caption and the kind; loads nothing.
    Q_INVOKABLE void SetKind(int kind);
    // Parties (comma-separated IDs, empty for all), the name of the one the
    // summary ledger hands in (empty: none), the period ("yyyy-mm-dd") and
    // the kind, then a reload; the caption stays.
    Q_INVOKABLE void ShowClient(const QString& ids, const QString& name, const QString& from,
                                const QString& to, int kind);
    // The parties, their names as chosen, the period and the kind.
    void ShowClient(const QList<qint64>& ids, const QStringList& names, const QDate& from,
                    const QDate& to, int kind);

    void LoadLedger() override { Reload(); }
    void Reload();
    void ChooseRange() override;
    QString ExportName() const override;
    QStringList PageHeaderNames() const override { return m_names; }
    QString ReportName() const override;
    QStringList TitleLines() const override;

    int kind() const { return m_kind; }
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    QList<qint64> partyIds() const { return m_ids; }
    QStringList partyNames() const { return m_names; }

    // The balance of the chosen parties before the period; none when the
    // database refused the sum.
    std::optional<Money> Opening() const;
    // The list after that opening row, and its footers.
    LedgerStatement Statement(const std::optional<Money>& opening) const;

protected:
    void Locate(int row) override;

private:
    QString fromText() const { return m_from.toString(QStringLiteral("yyyy-MM-dd")); }
    QString toText() const { return m_to.toString(QStringLiteral("yyyy-MM-dd")); }

    int m_kind = 0;
    QDate m_from;
    QDate m_to;
    QList<qint64> m_ids;
    QStringList m_names;
};
