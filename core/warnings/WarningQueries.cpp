/*
 * Runs the six database queries behind the warnings window and turns each result set into a list
 * of rows. It also holds the texts, rights, periods, number formats and sorts that the window uses
 * around those lists. Each query clears its output list, runs one statement through
 * TdmPublic::ExecQuery on the acnDB connection and walks the result once. When execution fails it
 * returns false, and the list stays empty. Dates are bound as parameters, and the upper bound of a
 * day is given as that day's end text. The bill lookups turn a row back into a bill key for the
 * window's jumps, and the static helpers need no database.
 */
#include "core/warnings/WarningQueries.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DayBound.h"
#include "core/platform/PublicDBUnit.h"

#include <algorithm>
#include <functional>

namespace {

// Used only by SummaryLine, to print the two ends of the shortfall period.
const QString DateForm = QStringLiteral("yyyy-MM-dd");

// The settlements of every bill, summed once per bill in one grouped join
// rather than by a subquery per overdue bill.
const QString ReceivedBySale = QStringLiteral(
    "LEFT JOIN (SELECT rs.SaleID, SUM(rs.ReceiveIt) AS Settled FROM tabReceiveSub rs "
    "JOIN tabReceive r ON r.ID = rs.RecID GROUP BY rs.SaleID) paid "
    "ON paid.SaleID = s.SaleID ");
// The same grouping for goods receipts: payments are summed per ComeInID. A receipt with no
// payment gets no joined row, which is why the select reads COALESCE(paid.Settled, 0).
const QString PaidByComeIn =
    QStringLiteral("LEFT JOIN (SELECT ps.ComeInID, SUM(ps.PayIt) AS Settled FROM tabPaySub ps "
                   "JOIN tabPay p ON p.ID = ps.PayID GROUP BY ps.ComeInID) paid "
                   "ON paid.ComeInID = s.ComeInID ");

// Dates are stored with their time, so "not after a day" is "before its end".
QString dayAfter(const QDate& day) {
    // This text is bound as the single placeholder of the overdue and transport statements and as
    // the upper end of the shortfall period. A bill due at any time on that day therefore already
    // falls under the bound.
    return DayBound::endText(day);
}

// Turns a quantity into Money for comparing and sorting. When Money::fromDouble throws, the
// quantity becomes a default Money instead of the exception leaving the query or the sort.
Money fromQuantity(double value) {
    try {
        return Money::fromDouble(value);
    } catch (const std::exception&) {
        return {};
    }
}

// A stable sort, so rows with equal keys keep their current order; for a freshly loaded list that
// is the statement's ORDER BY. Keys compare through their own operator<.
template <class Row, class Key> void sortBy(QList<Row>& rows, Key key) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& a, const Row& b) { return key(a) < key(b); });
}

} // namespace

// Only bills with a total above zero are listed; the due date is read as
// text, since turning tens of thousands of stored date-times into local ones
// cost more than the query itself.
bool WarningQueries::overdue(const QString& statement, const QDate& today, bool withMan,
                             QList<ClntMoney>& rows) const {
    // Clearing first keeps the rule that a refused statement leaves the list empty.
    rows.clear();
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, {dayAfter(today)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        ClntMoney row;
        row.BillNo = query.text(0);
        row.Name = query.text(1);
        row.DueDate = query.text(2);
        row.Total = query.money(3);
        // Example: a total of 1000 with 250 settled gives Unpaid 750 and Ratio 0.75, which Percent
        // shows as 75.00%.
        row.Unpaid = row.Total - query.money(4);
        // A ratio that dividedBy cannot give falls back to zero; the statements only pass totals
        // above zero.
        row.Ratio = row.Unpaid.dividedBy(row.Total).value_or(Money());
        // Receivable statements carry the salesperson in column 5 and the key in column 6. Payable
        // statements have no salesperson, so their key sits in column 5.
        if (withMan)
            row.ManName = query.text(5);
        row.ID = query.text(withMan ? 6 : 5);
        rows << row;
    }
    return true;
}

bool WarningQueries::OverdueReceivables(const QDate& today, QList<ClntMoney>& rows) const {
    // Lists sales that are still open and not reversed (FinFlag and StrikeFlag 0) and due before
    // the end of today. They are ordered by due date, then by key, so bills of one day keep a
    // fixed order.
    return overdue(QStringLiteral("SELECT s.SaleNO, c.ClientName, DateText(s.RecDate), s.RecNum, "
                                  "COALESCE(paid.Settled, 0), m.ManName, s.SaleID FROM tabSales s "
                                  "LEFT JOIN tabClient c ON c.ID = s.ClientID "
                                  "LEFT JOIN tabMan m ON m.ManID = s.ManID ") +
                       ReceivedBySale +
                       QStringLiteral("WHERE s.FinFlag = 0 AND s.StrikeFlag = 0 AND s.RecDate < ? "
                                      "AND s.RecNum > 0 "
                                      "ORDER BY s.RecDate, s.SaleID"),
                   today, true, rows);
}

bool WarningQueries::OverduePayables(const QDate& today, QList<ClntMoney>& rows) const {
    // The same list for goods receipts: due by PayDate, named after the supplier, and with no
    // salesperson column.
    return overdue(
        QStringLiteral("SELECT s.ComeInNo, c.ClientName, DateText(s.PayDate), s.PayNum, "
                       "COALESCE(paid.Settled, 0), s.ComeInID FROM tabComeIn s "
                       "LEFT JOIN tabClient c ON c.ID = s.SupplyID ") +
            PaidByComeIn +
            QStringLiteral(
                "WHERE s.FinFlag = 0 AND s.StrikeFlag = 0 AND s.PayDate < ? AND s.PayNum > 0 "
                "ORDER BY s.PayDate, s.ComeInID"),
        today, false, rows);
}

bool WarningQueries::LowStock(QList<DuctInfo>& rows) const {
    rows.clear();
    DataQuery query(m_dm.acnDB);
    // The stock is the product's running quantity the ledger's triggers keep
    // (every unreversed line of a known kind), not a sum over all its lines:
    // summing a million lines per opening took seconds on a server. The
    // server passes only products near or under their limit; the exact
    // comparison to 1/10000 follows here.
    const QString statement =
        QStringLiteral("SELECT p.ProductNO, p.ProductName, p.CUnit, p.LowLimit, "
                       "COALESCE(v.SNumber, 0) FROM tabProduct p "
                       "LEFT JOIN tabDuctValue v ON v.ProductID = p.ID "
                       "WHERE p.StorFlag = 1 AND COALESCE(v.SNumber, 0) <= "
                       "COALESCE(p.LowLimit, 0) + 0.001 ORDER BY p.ProductNO, p.ID");
    if (!TdmPublic::ExecQuery(query, statement, {}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        // Compared to 1/10000, so a stock equal to the limit is not lost to rounding.
        const Money limit = fromQuantity(query.number(3));
        const Money stock = query.money(4);
        // Example: a limit of 10 with a stock of 10.0005 passes the server's 10.001 margin but is
        // dropped here, while a stock of exactly 10 is kept.
        if (stock > limit)
            continue;
        rows << DuctInfo{query.text(0), query.text(1), query.text(2), limit.toDouble(),
                         stock.toDouble()};
    }
    return true;
}

bool WarningQueries::CreditOverrun(QList<CreditInfo>& rows) const {
    rows.clear();
    DataQuery query(m_dm.acnDB);
    // The debt counts the open, unreversed sales, less everything received
    // against any open sale of the client: money taken for a sale that was
    // later reversed is still money the client has paid.
    const QString statement = QStringLiteral(
        "SELECT c.ID, c.ClientNO, c.ClientName, c.CreditDegree, SUM(s.RecNum), "
        "COALESCE((SELECT SUM(rs.ReceiveIt) FROM tabReceiveSub rs "
        "JOIN tabReceive r ON r.ID = rs.RecID JOIN tabSales o ON o.SaleID = rs.SaleID "
        "WHERE o.ClientID = c.ID AND o.FinFlag = 0), 0) "
        "FROM tabSales s JOIN tabClient c ON c.ID = s.ClientID "
        "WHERE s.FinFlag = 0 AND s.StrikeFlag = 0 "
        "GROUP BY c.ID, c.ClientNO, c.ClientName, c.CreditDegree ORDER BY c.ID");
    if (!TdmPublic::ExecQuery(query, statement, {}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        // Columns are key, number, name and credit limit; Actual and Excess are filled in below. A
        // client with no open, unreversed sale never appears, since the statement starts from
        // tabSales.
        CreditInfo row{query.text(0), query.text(1), query.text(2), query.money(3), {}, {}};
        // Example: a limit of 5000, open sales of 8000 and 2000 received give a debt of 6000 and
        // an excess of 1000. Only excesses above zero are listed.
        row.Actual = query.money(4) - query.money(5);
        row.Excess = row.Actual - row.Limit;
        if (row.Excess > Money())
            rows << row;
    }
    return true;
}

bool WarningQueries::SalesShortfall(QDate begin, QDate end, QList<CreditInfo>& rows) const {
    rows.clear();
    // The swap happens before binding, so the first placeholder always gets the earlier day.
    if (end < begin)
        std::swap(begin, end);
    DataQuery query(m_dm.acnDB);
    const QString statement = QStringLiteral(
        "SELECT c.ID, c.ClientNO, c.ClientName, c.SaleMin, "
        "COALESCE((SELECT SUM(s.RecNum) FROM tabSales s WHERE s.ClientID = c.ID "
        "AND COALESCE(s.StrikeFlag, 0) = 0 AND s.RecDate >= ? AND s.RecDate < ?), 0) "
        "FROM tabClient c WHERE c.CSFlag = 0 AND c.SaleMin <> 0 ORDER BY c.ID");
    // The end is bound as its end text, which makes the end day inclusive.
    if (!TdmPublic::ExecQuery(query, statement, {begin, dayAfter(end)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        CreditInfo row{query.text(0),  query.text(1),  query.text(2),
                       query.money(3), query.money(4), {}};
        // A client is kept when actual sales do not exceed the expected minimum, equality
        // included. The statement already leaves out clients whose SaleMin is 0 or whose CSFlag is
        // not 0.
        if (row.Limit - row.Actual >= Money())
            rows << row;
    }
    return true;
}

bool WarningQueries::OverdueTransport(const QDate& today, QList<TransportInfo>& rows) const {
    rows.clear();
    DataQuery query(m_dm.acnDB);
    const QString statement = QStringLiteral(
        "SELECT t.ID, t.TranNo, u.UnitName, p.PlaceName, t.RecDate, t.todate, t.TranType, "
        "t.AcceptMan, t.GoWhere, t.TranMan, t.Tel, t.GoodNum FROM tabTranPay t "
        "LEFT JOIN tabTranUnit u ON u.ID = t.TranUnitID LEFT JOIN tabPlace p ON p.ID = t.StoreID "
        "WHERE COALESCE(t.isto, 0) <> 1 AND t.todate < ? ORDER BY t.todate, t.ID");
    // Takes records whose isto is not 1 (a NULL counts as 0) and whose todate lies before the end
    // of today, earliest arrival first.
    if (!TdmPublic::ExecQuery(query, statement, {dayAfter(today)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        rows << TransportInfo{query.text(0), query.text(1),  query.text(2),
                              query.text(3), query.date(4),  query.date(5),
                              query.text(6), query.text(7),  query.text(8),
                              query.text(9), query.text(10), query.money(11).toDouble()};
    }
    return true;
}

QString WarningQueries::idOf(const QString& statement, const QVariant& key) const {
    DataQuery query(m_dm.acnDB);
    // A refused statement and a statement with no row both give an empty key, which callers read
    // as a bill that is gone.
    if (!TdmPublic::ExecQuery(query, statement, {key}, 1) || query.eof())
        return {};
    return query.text(0);
}

QString WarningQueries::SaleIdOf(const QString& saleNo) const {
    // Among bills that share a number, only those with ExchOrigin 0 qualify, and the lowest SaleID
    // wins.
    return idOf(QStringLiteral("SELECT SaleID FROM tabSales WHERE SaleNO = ? AND ExchOrigin = 0 "
                               "ORDER BY SaleID LIMIT 1"),
                saleNo);
}

QString WarningQueries::ComeInIdOf(const QString& comeInNo) const {
    return idOf(QStringLiteral("SELECT ComeInID FROM tabComeIn WHERE ComeInNo = ? AND ExchOrigin = "
                               "0 ORDER BY ComeInID "
                               "LIMIT 1"),
                comeInNo);
}

QString WarningQueries::BillIdOf(int page, const ClntMoney& row) const {
    // A row without an ID falls back to a lookup by its number. A row with an ID is looked up
    // again by that ID, so a bill deleted since the list was loaded gives an empty result.
    if (row.ID.isEmpty())
        return page == 1 ? SaleIdOf(row.BillNo) : ComeInIdOf(row.BillNo);
    return idOf(page == 1 ? QStringLiteral("SELECT SaleID FROM tabSales WHERE SaleID = ?")
                          : QStringLiteral("SELECT ComeInID FROM tabComeIn WHERE ComeInID = ?"),
                row.ID.toLongLong());
}

QString WarningQueries::SummaryLine(Page page, qsizetype count, const QDate& begin,
                                    const QDate& end) {
    const QString n = QString::number(count);
    // The transport page has no summary line; it falls out of the switch with an empty text, as
    // does any value outside the enum.
    switch (page) {
    case ReceivablesPage:
        return QStringLiteral("超期应收记录有: ") + n + QStringLiteral(" 条");
    case PayablesPage:
        return QStringLiteral("超期应付记录有: ") + n + QStringLiteral(" 条");
    case LowStockPage:
        return QStringLiteral("低于最低下限商品有: ") + n + QStringLiteral(" 种");
    case CreditPage:
        return QStringLiteral("信誉额超支客户: ") + n + QStringLiteral(" 条");
    case ShortfallPage:
        return QStringLiteral("从 ") + begin.toString(DateForm) + QStringLiteral(" 到 ") +
               end.toString(DateForm) + QStringLiteral(" 客户销售反常客户: ") + n +
               QStringLiteral(" 条");
    case TransportPage:
        break;
    }
    return {};
}

int WarningQueries::RightOf(Page page) {
    static const int rights[] = {414, 415, 417, 416, 440, 441};
    // Maps a page to its right through the page's 1-based value; for example LowStockPage (3)
    // reads rights[2], which is 417. Values outside 1 to 6 give 0.
    return page >= ReceivablesPage && page <= TransportPage ? rights[page - 1] : 0;
}

std::pair<QDate, QDate> WarningQueries::PreviousMonth(const QDate& today) {
    // Takes the first of today's month and moves it back one month. The end adds that month's day
    // count less one, so for any day in March the period runs from February 1 through February's
    // last day.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(MonthDayCount(first.year(), first.month()) - 1)};
}

QDate WarningQueries::LinkedEnd(const QDate& begin) {
    // Adds the full day count of the begin's month, so a begin on the 1st of a 31-day month ends
    // on the 1st of the next month.
    return begin.addDays(MonthDayCount(begin.year(), begin.month()));
}

QString WarningQueries::Fixed(Money value) {
    // Formats to two decimals, padded on the left to ten characters; a longer text is not cut.
    return value.toString(2).rightJustified(10);
}

QString WarningQueries::Fixed(double value) {
    // The same ten-character layout for quantities held as double.
    return QString::asprintf("%10.2f", value);
}

QString WarningQueries::Percent(Money ratio) {
    // Example: ratio 0.75 times 100 gives 75, shown as "     75.00%".
    return Fixed(ratio.times(Money::fromInt(100))) + QLatin1Char('%');
}

void WarningQueries::SortRows(QList<ClntMoney>& rows, int column) {
    // Column numbers are the grid's, from 1 (bill number) to 7 (salesperson). Amounts compare
    // rounded to two places, so values that look equal on screen keep their order. Any other
    // column, 0 included, leaves the rows as they are.
    switch (column) {
    case 1:
        return sortBy(rows, std::mem_fn(&ClntMoney::BillNo));
    case 2:
        return sortBy(rows, std::mem_fn(&ClntMoney::Name));
    case 3:
        return sortBy(rows, std::mem_fn(&ClntMoney::DueDate));
    case 4:
        return sortBy(rows, [](const ClntMoney& r) { return r.Total.rounded(2); });
    case 5:
        return sortBy(rows, [](const ClntMoney& r) { return r.Unpaid.rounded(2); });
    case 6:
        return sortBy(rows, std::mem_fn(&ClntMoney::Ratio));
    case 7:
        return sortBy(rows, std::mem_fn(&ClntMoney::ManName));
    default:
        return;
    }
}

void WarningQueries::SortRows(QList<DuctInfo>& rows, int column) {
    switch (column) {
    case 1:
        return sortBy(rows, std::mem_fn(&DuctInfo::ProductNo));
    case 2:
        return sortBy(rows, std::mem_fn(&DuctInfo::Name));
    case 3:
        return sortBy(rows, std::mem_fn(&DuctInfo::Unit));
    case 4:
        // Quantities go through fromQuantity and are rounded to two places, as amounts are on the
        // bill pages.
        return sortBy(rows, [](const DuctInfo& r) { return fromQuantity(r.LowLimit).rounded(2); });
    case 5:
        return sortBy(rows, [](const DuctInfo& r) { return fromQuantity(r.Stock).rounded(2); });
    default:
        return;
    }
}
