/*
 * Holds the database side of the invoicing ledger. It builds the list and footer queries over a
 * date range, writes one row's invoiced amount, and looks up a production bill's ID from its
 * number. Failures come back as false or an empty string for the window to handle.
 */
#include "finance/InvoiceManageStore.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ReportSql.h"

namespace InvoiceManage {

LedgerStatement listStatement(const QDate& from, const QDate& to) {
    LedgerStatement statement;
    statement.sql = QString::fromUtf8(
        "SELECT CAST(DateText(m.iDate) AS VARCHAR(10)) AS RowDate, m.BillNo, m.remark AS Remark, "
        "CAST(COALESCE(c.ClientName, '') AS VARCHAR(4000)) AS ClientName, "
        "CAST(COALESCE(p.ProductName, '') || ' (' || COALESCE(p.specs, '') || ')' AS "
        "VARCHAR(4000)) AS Product, m.iMoney AS Amount, COALESCE(m.InvoiceMoney, 0) AS Invoiced, "
        "CAST(CASE WHEN m.StrikeFlag = 1 THEN '★' ELSE '' END AS VARCHAR(10)) AS Strike, "
        "m.ID AS RowId, m.formFlag AS FormFlag FROM TabInvoiceManage m "
        "JOIN tabProduct p ON p.ID = m.iProduct LEFT JOIN tabClient c ON c.ID = m.iClient "
        "WHERE m.iDate >= ? AND m.iDate < ? ORDER BY m.iDate, m.ID");
    // dayStart and dayAfter paired with < give a half-open range, so the whole of the last day is
    // included.
    statement.values = {ReportSql::dayStart(from), ReportSql::dayAfter(to)};
    // Unordered and without the shown texts, so the sums read the rows once.
    statement.footerSql = QStringLiteral(
        "SELECT m.iMoney AS Amount, COALESCE(m.InvoiceMoney, 0) AS Invoiced FROM "
        "TabInvoiceManage m JOIN tabProduct p ON p.ID = m.iProduct WHERE m.iDate >= ? AND "
        "m.iDate < ?");
    // The footer query keeps the inner JOIN on tabProduct and the same bound values, so rows
    // without a product drop out of the sums just as they drop out of the list. The client join is
    // left out because a LEFT JOIN removes no rows.
    statement.footerValues = statement.values;
    return statement;
}

bool setInvoiceMoney(TdmPublic& dm, qint64 id, Money amount) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("UPDATE TabInvoiceManage SET InvoiceMoney = ? WHERE "
                                             "ID = ?"),
                              {amount.toVariant(), id}, 0)) {
        // A failed update is appended to the error log with the database's error text before
        // returning false.
        AppendLine(TdmPublic::errorLogPath(),
                   QStringLiteral("F: UPDATE TabInvoiceManage SET InvoiceMoney ") +
                       query.lastErrorText());
        return false;
    }
    // An ID that no longer exists updates zero rows and counts as a failure.
    return query.rowsAffected() == 1;
}

QString productionBillId(TdmPublic& dm, const QString& workNo) {
    DataQuery query(dm.acnDB);
    // With duplicate work numbers, the lowest WorkId is taken. A failed query or no match returns
    // an empty string, which Locate treats as no bill.
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT WorkId FROM TabWork WHERE WorkNo = ? ORDER BY "
                                             "WorkId LIMIT 1"),
                              {workNo}, 1) ||
        query.eof())
        return QString();
    return query.text(0);
}

} // namespace InvoiceManage
