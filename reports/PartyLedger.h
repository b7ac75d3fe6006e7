#pragma once

#include "core/reports/LedgerWindow.h"
#include "core/reports/ReportConditions.h"

// The payables and receivables ledgers: one party kind's documents that
// create a debt and its settlements over a period, after an opening row,
// with a running balance. The two differ in their words and statements.
class PartyLedger : public LedgerWindow {
    Q_OBJECT
public:
    struct Words {
        const char* caption;
        const char* party;  // "供应商" / "客户"
        const char* debit;  // "应付款" / "应收款"
        const char* credit; // "付款" / "收款"
        const char* title;  // "应付明细帐" / "应收明细帐"
        int filterMode;
    };

    // Sets the parties (comma-separated IDs, empty for all), the name of the
    // one the summary ledger hands in (empty: none) and the period
    // ("yyyy-mm-dd"), then loads; as the summary ledger calls it.
    Q_INVOKABLE void ShowParty(const QString& ids, const QString& name, const QString& from,
                               const QString& to);
    // The parties, their names as chosen and the period, then loads.
    void ShowParty(const QList<qint64>& ids, const QStringList& names, const QDate& from,
                   const QDate& to);

    void LoadLedger() override;
    void ChooseRange() override;
    QStringList TitleLines() const override;

    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    QList<qint64> partyIds() const { return m_ids; }
    QStringList partyNames() const { return m_names; }

protected:
    PartyLedger(const Words& words, QWidget* parent);
    virtual LedgerStatement Statement() const = 0;
    // The name the opening row shows: the names when parties are chosen.
    QString openingName() const;
    QString fromText() const { return m_from.toString(QStringLiteral("yyyy-MM-dd")); }
    QString toText() const { return m_to.toString(QStringLiteral("yyyy-MM-dd")); }

    QDate m_from;
    QDate m_to;
    QList<qint64> m_ids;
    QStringList m_names;

private:
    Words m_words;
};

// The statement of a party ledger from its parts: the opening amount (an
// expression with its values), and the period's rows as a UNION ALL of
// SELECTs giving Sort, RowDate, ClientNo, ClientName, Summary, BillNo,
// Amount, Debit (1 debit, 0 credit, 2 by sign), WholeNo, Kind, RowKey.
LedgerStatement PartyLedgerStatement(const QString& openingName, const QDate& from,
                                     const QString& openingAmount,
                                     const QVariantList& openingValues, const QString& rows,
                                     const QVariantList& rowValues);
// The footers' rows of a party ledger from its opening amount and the
// period's amounts as a UNION ALL of SELECTs giving Amount and Debit.
QString PartyLedgerFooter(const QString& openingAmount, const QString& amounts);
