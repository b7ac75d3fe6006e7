/*
 * Supplies the payable ledger to the shared PartyLedger view. Statement builds the opening-balance
 * and row queries for the chosen suppliers and period, and Locate opens the document behind a row.
 * The opening balance is purchases before the period less payments before it; the rows list each
 * purchase with its amount and each payment with its amount negated.
 */
#include "reports/SldPaySub.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"
#include "core/shell/DocumentJump.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const PartyLedger::Words PayWords{"应付明细账", "供应商", "应付款", "付款", "应付明细帐", 0};

} // namespace

TfrmSldPaySub::TfrmSldPaySub(QWidget* parent) : PartyLedger(PayWords, parent) {}

LedgerStatement TfrmSldPaySub::Statement() const {
    // Every kind of tabComeIn document is a purchase here; a reversed one
    // counts nowhere, its opening included. A payment counts what it gave to
    // bills, what went to the balance belongs to the advance ledger.
    const QVariantList ids = ReportLists::bound(m_ids);
    // Placeholders follow the text order: the period start for purchases, then the supplier IDs,
    // then the period start again for payments, then the IDs again. For example, 1000 bought and
    // 400 paid before the period open at 600.
    QVariantList openingValues{ReportSql::dayStart(m_from)};
    QString opening = QStringLiteral("((SELECT COALESCE(SUM(c.PayNum), 0) FROM tabComeIn c WHERE "
                                     "c.InDate < ? AND ") +
                      ReportSql::counted(QStringLiteral("c")) +
                      ReportSql::andIn(QStringLiteral("c.SupplyID"), ids, openingValues);
    openingValues << ReportSql::dayStart(m_from);
    opening += QStringLiteral(") - (SELECT COALESCE(SUM(p.PayIt), 0) FROM tabPay p WHERE "
                              "p.PayDate < ?") +
               ReportSql::andIn(QStringLiteral("p.SupplyID"), ids, openingValues) +
               QStringLiteral("))");

    // Runs from the start of the first day up to, but not including, the day after the last, so
    // the whole last day counts.
    QVariantList rowValues{ReportSql::dayStart(m_from), ReportSql::dayAfter(m_to)};
    QString rows =
        QStringLiteral(
            "SELECT 1, CAST(DateText(c.InDate) AS VARCHAR(10)), CAST(s.ClientNO AS VARCHAR(255)), "
            "CAST(s.ClientName AS VARCHAR(4000)), CAST('采购进货' AS VARCHAR(255)), "
            "CAST(c.ComeInNo AS VARCHAR(255)), COALESCE(c.PayNum, 0), 1, c.WholeNo, 1, c.ComeInID "
            "FROM tabComeIn c LEFT JOIN tabClient s ON s.ID = c.SupplyID WHERE c.InDate >= ? AND "
            "c.InDate < ? AND ") +
        ReportSql::counted(QStringLiteral("c")) +
        ReportSql::andIn(QStringLiteral("c.SupplyID"), ids, rowValues);
    rowValues << ReportSql::dayStart(m_from) << ReportSql::dayAfter(m_to);
    // Payments carry their amount negated, so purchases and payments net in one amount column; the
    // summary texts written here are what Locate matches.
    rows += QStringLiteral(
                " UNION ALL SELECT 1, CAST(DateText(p.PayDate) AS VARCHAR(10)), "
                "CAST(s.ClientNO AS VARCHAR(255)), CAST(s.ClientName AS VARCHAR(4000)), "
                "CAST('付款' AS VARCHAR(255)), CAST(p.PayNo AS VARCHAR(255)), "
                "-COALESCE(p.PayIt, 0), 0, p.WholeNo, 2, p.ID FROM tabPay p LEFT JOIN tabClient "
                "s ON s.ID = p.SupplyID WHERE p.PayDate >= ? AND p.PayDate < ?") +
            ReportSql::andIn(QStringLiteral("p.SupplyID"), ids, rowValues);
    return PartyLedgerStatement(openingName(), m_from, opening, openingValues, rows, rowValues);
}

QString TfrmSldPaySub::ExportName() const {
    return S("应付明细帐 ") + fromText() + S("到") + toText();
}

QString TfrmSldPaySub::ReportName() const {
    return S("应付明细帐 ");
}

void TfrmSldPaySub::Locate(int row) {
    const QString summary = cellText(row, "Summary");
    // The row's document by its ID: another set's may carry the number of
    // one of this set's own.
    const QString key = cellText(row, "RowKey");
    // The summary text set in Statement decides which kind of document the row stands for.
    if (summary == S("采购进货")) {
        // Each jump first checks the user's right for that kind of document; without it nothing
        // opens.
        if (DocumentJump::checkRight(402))
            DocumentJump::openDocument(QStringLiteral("tbComeInClick"), 0, "TfrmComeInBill", false,
                                       DocumentLoad::ById, key);
    } else if (summary == S("付款")) {
        if (!DocumentJump::checkRight(403))
            return;
        DataQuery query(dmPublic->acnDB);
        // A payment opens only after its ID is found in tabPay; a failed read or a missing ID
        // opens nothing, and the found ID is passed on as text.
        if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ID FROM tabPay WHERE ID = ?"),
                                  {key.toLongLong()}, 1) ||
            query.eof())
            return;
        DocumentJump::openDocument(QStringLiteral("ntPayClick"), 1, "TfrmPayWin", false,
                                   DocumentLoad::ShowBill, query.text(0));
    }
}
