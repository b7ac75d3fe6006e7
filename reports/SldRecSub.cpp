#include "reports/SldRecSub.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/reports/ReportSql.h"
#include "core/shell/DocumentJump.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const PartyLedger::Words RecWords{"应收明细账", "客户", "应收款", "收款", "应收明细帐", 1};

} // namespace

TfrmSldRecSub::TfrmSldRecSub(QWidget* parent) : PartyLedger(RecWords, parent) {}

QString TfrmSldRecSub::openingSql(QVariantList& values) const {
    // A reversed sale is no sale: neither listed nor in the opening. A
    // receipt counts what it gave to bills, in the opening as in the rows
    // (what went to the balance belongs to the advance ledger); a cash sale
    // is received when made, so it leaves no debt in the opening. Receipts
    // keep their date as text, compared by its day.
    const QVariantList ids = ReportLists::bound(m_ids);
    values << ReportSql::dayStart(m_from);
    QString opening = QStringLiteral("((SELECT COALESCE(SUM(s.RecNum), 0) FROM tabSales s WHERE "
                                     "s.SaleTime < ? AND ") +
                      ReportSql::counted(QStringLiteral("s")) + QStringLiteral(" AND ") +
                      ReportSql::onCredit(QStringLiteral("s")) +
                      ReportSql::andIn(QStringLiteral("s.ClientID"), ids, values);
    values << ReportSql::dayText(m_from);
    opening += QStringLiteral(") - (SELECT COALESCE(SUM(r.ReceiveIt), 0) FROM tabReceive r "
                              "WHERE SUBSTR(r.RecDate, 1, 10) < ?") +
               ReportSql::andIn(QStringLiteral("r.ClientID"), ids, values) + QStringLiteral("))");
    return opening;
}

QString TfrmSldRecSub::rowsSql(const QDate& to, bool amountsOnly, QVariantList& values) const {
    // The amounts alone (Amount, Debit) are what the footers sum: no names,
    // dates or numbers for every row of the period.
    const QVariantList ids = ReportLists::bound(m_ids);
    const QString client = QStringLiteral(" LEFT JOIN tabClient c ON c.ID = ");
    values << ReportSql::dayStart(m_from) << ReportSql::dayAfter(to);
    QString rows =
        QStringLiteral("SELECT ") +
        (amountsOnly
             ? QStringLiteral("COALESCE(s.RecNum, 0), 1 FROM tabSales s")
             : QStringLiteral(
                   "1, CAST(DateText(s.SaleTime) AS VARCHAR(10)), CAST(c.ClientNO AS "
                   "VARCHAR(255)), CAST(c.ClientName AS VARCHAR(4000)), CAST('销售开单' AS "
                   "VARCHAR(255)), CAST(s.SaleNO AS VARCHAR(255)), COALESCE(s.RecNum, 0), 1, "
                   "s.WholeNo, 1, s.SaleID FROM tabSales s") +
                   client + QStringLiteral("s.ClientID")) +
        QStringLiteral(" WHERE s.SaleTime >= ? AND s.SaleTime < ? AND ") +
        ReportSql::counted(QStringLiteral("s")) +
        ReportSql::andIn(QStringLiteral("s.ClientID"), ids, values);
    // What a cash sale was paid when made, right after its sale row.
    values << ReportSql::dayStart(m_from) << ReportSql::dayAfter(to);
    rows +=
        QStringLiteral(" UNION ALL SELECT ") +
        (amountsOnly ? QStringLiteral("-COALESCE(s.RecNum, 0), 0 FROM tabSales s")
                     : QStringLiteral(
                           "1, CAST(DateText(s.SaleTime) AS VARCHAR(10)), CAST(c.ClientNO AS "
                           "VARCHAR(255)), CAST(c.ClientName AS VARCHAR(4000)), CAST('收款' AS "
                           "VARCHAR(255)), CAST(s.SaleNO AS VARCHAR(255)), -COALESCE(s.RecNum, 0), "
                           "0, s.WholeNo, 3, s.SaleID FROM tabSales s") +
                           client + QStringLiteral("s.ClientID")) +
        QStringLiteral(" WHERE s.SaleTime >= ? AND s.SaleTime < ? AND ") +
        ReportSql::counted(QStringLiteral("s")) + QStringLiteral(" AND ") +
        ReportSql::paidWhenMade(QStringLiteral("s")) +
        ReportSql::andIn(QStringLiteral("s.ClientID"), ids, values);
    values << ReportSql::dayText(m_from) << ReportSql::dayText(to);
    rows +=
        QStringLiteral(" UNION ALL SELECT ") +
        (amountsOnly
             ? QStringLiteral("-COALESCE(r.ReceiveIt, 0), CASE WHEN r.TypeFlag = 2 THEN 1 "
                              "ELSE 0 END FROM tabReceive r")
             : QStringLiteral(
                   "1, CAST(SUBSTR(r.RecDate, 1, 10) AS VARCHAR(10)), CAST(c.ClientNO AS "
                   "VARCHAR(255)), CAST(c.ClientName AS VARCHAR(4000)), CAST(CASE "
                   "r.TypeFlag WHEN 0 THEN '收款' WHEN 1 THEN '冲应收' WHEN 2 THEN "
                   "'销售开单' ELSE '' END AS VARCHAR(255)), CAST(r.RecNo AS VARCHAR(255)), "
                   "-COALESCE(r.ReceiveIt, 0), CASE WHEN r.TypeFlag = 2 THEN 1 ELSE 0 END, "
                   "r.WholeNo, 2, r.ID FROM tabReceive r") +
                   client + QStringLiteral("r.ClientID")) +
        QStringLiteral(" WHERE SUBSTR(r.RecDate, 1, 10) >= ? AND SUBSTR(r.RecDate, 1, 10) <= ?") +
        ReportSql::andIn(QStringLiteral("r.ClientID"), ids, values);
    return rows;
}

LedgerStatement TfrmSldRecSub::statementUpTo(const QDate& to) const {
    QVariantList openingValues;
    const QString opening = openingSql(openingValues);
    QVariantList rowValues;
    const QString rows = rowsSql(to, false, rowValues);
    return PartyLedgerStatement(openingName(), m_from, opening, openingValues, rows, rowValues);
}

QDate TfrmSldRecSub::pageBound(int rows) const {
    // Every counted sale of the period lists at least one row, so the first
    // rows of the ledger all fall on or before the day of that many sales in
    // the order of their times (the time index walks it).
    QVariantList values{ReportSql::dayStart(m_from), ReportSql::dayAfter(m_to)};
    const QString sql = QStringLiteral("SELECT s.SaleTime FROM tabSales s WHERE s.SaleTime >= ? "
                                       "AND s.SaleTime < ? AND ") +
                        ReportSql::counted(QStringLiteral("s")) +
                        QStringLiteral(" ORDER BY s.SaleTime LIMIT 1 OFFSET ?");
    values << std::max(rows, 1) - 1;
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, sql, values, 1) || query.eof())
        return m_to;
    const QDate day = SqlDialect::parseDateTime(query.value(0)).date();
    return day.isValid() && day < m_to ? day : m_to;
}

LedgerStatement TfrmSldRecSub::Statement() const {
    LedgerStatement statement = statementUpTo(m_to);
    statement.footerValues.clear();
    const QString opening = openingSql(statement.footerValues);
    const QString amounts = rowsSql(m_to, true, statement.footerValues);
    statement.footerSql = PartyLedgerFooter(opening, amounts);
    // All clients over a long period: a page reads only the rows up to its
    // last one's day, as the running balance of a row needs only the rows
    // before it. Chosen clients keep the whole list through their own index.
    // Their footers sum every row of the period: the first page shows before them.
    statement.footersAfterPage = m_ids.isEmpty();
    if (m_ids.isEmpty())
        statement.pages = [this](int offset, int limit) {
            const LedgerStatement upTo = statementUpTo(pageBound(offset + limit - 1));
            // The model adds its own LIMIT after the page's.
            PagedQueryModel::KeyedPage page{
                QStringLiteral("SELECT * FROM (") + upTo.sql +
                    QStringLiteral(" LIMIT ? OFFSET ?) k ORDER BY Sort, RowDate, WholeNo, Kind, "
                                   "RowKey"),
                upTo.values};
            page.values << limit << offset;
            return page;
        };
    return statement;
}

QString TfrmSldRecSub::ExportName() const {
    return ReportLists::shown(m_names) + S("应收明细帐 ") + fromText() + S("到") + toText();
}

QString TfrmSldRecSub::ReportName() const {
    return S("应收明细帐 ");
}

void TfrmSldRecSub::Locate(int row) {
    const QString summary = cellText(row, "Summary");
    // The row's document by its ID: another set's may carry the number of
    // one of this set's own.
    const qlonglong key = cellText(row, "RowKey").toLongLong();
    // A cash sale's own receipt row opens the sale.
    const bool sale = summary == S("销售开单") || cellText(row, "Kind") == QStringLiteral("3");
    if (sale) {
        if (!DocumentJump::checkRight(406))
            return;
        DataQuery query(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(query,
                                  QStringLiteral("SELECT SaleFlag, SaleID FROM tabSales WHERE "
                                                 "SaleID = ?"),
                                  {key}, 1) ||
            query.eof())
            return;
        const bool cash = query.integer(0) != 0;
        const QString id = query.text(1);
        query.close();
        DocumentJump::openDocument(
            cash ? QStringLiteral("tbCurSaleClick") : QStringLiteral("tbSaleClick"), 0,
            cash ? "TfrmCurSaleBill" : "TfrmSaleBill", false, DocumentLoad::ById, id);
    } else if (summary == S("收款")) {
        if (!DocumentJump::checkRight(407))
            return;
        DataQuery query(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ID FROM tabReceive WHERE ID = ?"),
                                  {key}, 1) ||
            query.eof())
            return;
        DocumentJump::openDocument(QStringLiteral("ntAcceptClick"), 0, "TfrmReceive", false,
                                   DocumentLoad::ShowBill, query.text(0));
    }
}
