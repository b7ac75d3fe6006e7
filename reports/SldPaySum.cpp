/*
 * Builds the summary ledgers in one window, one per mode number: supplier payables, client
 * receivables, product stock, cash and bank accounts, advance receipts and payments, a client
 * price table and other income and spending. SetMode gives the window summaryLayout's columns and
 * footers, then runs statementOf's SQL with the conditions held in m_cond. ApplyConditions copies
 * the current mode's choices from the condition dialog and runs the query again. A row's
 * drill-down opens the matching detail ledger through the main window and calls its entry by name.
 * For modes 1, 2 and 8, a level menu groups the loaded rows by prefixes of their type codes into a
 * side panel; SetMode builds that menu, so a mode must be set before a level is chosen.
 */
#include "reports/SldPaySum.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/reports/ReportSql.h"
#include "core/shell/DocumentJump.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <memory>

namespace {

// Every caption in this file is a UTF-8 literal, read through this helper so the Chinese text
// reaches Qt intact.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The caption of each mode, used for the window title, the layout caption and the export name;
// mode 6 and any other unlisted number get an empty string.
QString title(int mode) {
    switch (mode) {
    case 0:
        return S("应付汇总账");
    case 1:
        return S("应收汇总账");
    case 2:
        return S("商品汇总帐");
    case 3:
        return S("现金银行汇总帐");
    case 4:
        return S("预收款汇总帐");
    case 5:
        return S("客户价格跟踪表");
    case 7:
        return S("预付款汇总帐");
    case 8:
        return S("其它收支明细帐");
    default:
        return {};
    }
}

using C = LedgerColumn;
using F = LedgerFooter;

// Builds one column from a field, a caption, a width and a kind; the caption is repeated in the
// last field except for Hidden columns, which get an empty string there.
C col(const char* field, const char* caption, int width, C::Kind kind = C::Text) {
    return {field, S(caption), width, kind, kind == C::Hidden ? QString() : S(caption)};
}

// The four figures every balance summary ends with, as Money columns.
QList<C> figures(const char* a, const char* b, const char* c, const char* d) {
    return {col("Opening", a, 110, C::Money), col("Increase", b, 110, C::Money),
            col("Decrease", c, 110, C::Money), col("Closing", d, 110, C::Money)};
}

// Four Sum footers on consecutive columns, first to first + 3, each tied to one figure field and
// shown with mask; sums(4, MoneyFormat) covers the four figures after the hidden ID, number, name
// and type.
QList<F> sums(int first, const QString& mask) {
    return {{first, F::Sum, mask, "Opening"},
            {first + 1, F::Sum, mask, "Increase"},
            {first + 2, F::Sum, mask, "Decrease"},
            {first + 3, F::Sum, mask, "Closing"}};
}

// Text of the Count footers; %1 is where the record count goes.
const char* const CountText = "记录为: %1";

LedgerLayout summaryLayout(int mode) {
    LedgerLayout l;
    l.caption = title(mode);
    // One panel line for each line ShowConditions writes: three for products (products or types,
    // warehouses, dates), the price table and other income, and two for the rest.
    l.panelLines = (mode == 2 || mode == 5 || mode == 8) ? 3 : 2;
    switch (mode) {
    case 0:
    case 7: {
        // Payables (0) and advance payments (7) share the supplier columns; payables has wider
        // number columns, payable captions for its figures, and is the only one of the two with a
        // record count.
        const bool payables = mode == 0;
        l.columns = {col("ID", "ID", 0, C::Hidden),
                     col("PartyNo", "供应商编号", payables ? 90 : 80),
                     col("PartyName", "供应商名称", 150),
                     col("PartyType", "供应商类型", payables ? 100 : 110)};
        l.columns += payables ? figures("期初应付款", "应付帐款", "付款", "期末结余")
                              : figures("期初余额", "期间增加", "期间减少", "期末结余");
        // The cell rule starts at column 4, Opening, after the hidden ID, number, name and type,
        // so all four figures take it.
        l.cellRuleFrom = 4;
        l.footers = sums(4, MoneyFormat);
        if (payables)
            l.footers.prepend({1, F::Count, {}, nullptr, nullptr, CountText});
        break;
    }
    case 1:
    case 4: {
        const bool receivables = mode == 1;
        l.columns = {col("ID", "ID", 0, C::Hidden),
                     col("PartyNo", "客户编号", receivables ? 90 : 80),
                     col("PartyName", "客户名称", 150),
                     col("PartyType", "客户类型", receivables ? 100 : 110)};
        l.columns += receivables ? figures("期初应收款", "应收款", "收款", "期末结余")
                                 : figures("期初余额", "期间增加", "期间减少", "期末结余");
        // TypeCode must stay the last column: CollectLevels reads the code from the last field and
        // the figures from the four before it (9 columns here, so the code is at 8 and Opening to
        // Closing are at 4 to 7).
        l.columns << col("TypeCode", "class", 0, C::Hidden);
        l.cellRuleFrom = 4;
        l.footers = sums(4, MoneyFormat);
        if (receivables)
            l.footers.prepend({1, F::Count, {}, nullptr, nullptr, CountText});
        break;
    }
    case 2:
        l.columns = {col("ID", "ID", 0, C::Hidden),
                     col("ProductNo", "商品编号", 80),
                     col("ProductName", "商品名称", 120),
                     col("Specs", "规格", 80),
                     col("Unit", "单位", 80),
                     col("Opening", "期初库存数", 110, C::Quantity),
                     col("Increase", "期间入库", 110, C::Quantity),
                     col("Decrease", "期间出库", 110, C::Quantity),
                     col("Closing", "期末结存", 110, C::Quantity),
                     col("TypeCode", "type", 0, C::Hidden)};
        // Product figures are quantities at columns 5 to 8, so their footers get no money mask;
        // the hidden TypeCode after them is the last column, which CollectLevels reads.
        l.cellRuleFrom = 5;
        l.footers = sums(5, QString());
        l.footers.prepend({1, F::Count, {}, nullptr, nullptr, CountText});
        break;
    case 3:
        l.columns = {col("BankName", "帐户名称", 120)};
        l.columns += figures("期初余额", "期间收入", "期间支出", "期末结余");
        // ID is last and hidden here; the drill-down finds it by name. The sums start at column 1,
        // and the count sits under the account name at column 0.
        l.columns << col("ID", "ID", 0, C::Hidden);
        // The opening balance keeps its own colour: an overdrawn account
        // shows red only in the movements and the closing.
        l.cellRuleFrom = 2;
        l.footers = sums(1, MoneyFormat);
        l.footers.prepend({0, F::Count, {}, nullptr, nullptr, CountText});
        break;
    case 5:
        // No footers are set for the price table; its two hidden ids come last, in the order
        // priceRows selects them.
        l.columns = {col("ClientName", "客户名称", 120),
                     col("ProductName", "商品名称", 100),
                     col("Specs", "规格", 80),
                     col("Unit", "单位", 70),
                     col("LastTime", "最近成交时间", 100),
                     col("LastPrice", "最近售价", 90, C::Price),
                     col("MinPrice", "最低售价", 90, C::Price),
                     col("MaxPrice", "最高售价", 90, C::Price),
                     col("ClientID", "ClientID", 0, C::Hidden),
                     col("ProductID", "ProductID", 0, C::Hidden)};
        break;
    case 8:
        // One row per line of other income or spending; Amount at column 5 is the only footer sum
        // and the column CollectEarningLevels adds up, while TypeCode is found by name.
        l.columns = {col("ID", "ID", 0, C::Hidden),         col("BillNo", "单号", 100),
                     col("BillDate", "时间", 80),           col("TypeName", "收支类别", 90),
                     col("LineRemark", "摘要", 100),        col("Amount", "金额", 90, C::Money),
                     col("BankName", "现金银行", 90),       col("PayMode", "支付类别", 80),
                     col("ContractNo", "票号", 70),         col("OpType", "业务类型", 80),
                     col("Department", "部门", 80),         col("Merchant", "商户", 110),
                     col("Handler", "经手人", 80),          col("Remark", "备注", 120),
                     col("TypeCode", "type", 0, C::Hidden), col("LineID", "LineID", 0, C::Hidden)};
        l.footers = {{5, F::Sum, MoneyFormat, "Amount"}};
        break;
    default:
        break;
    }
    return l;
}

// One party's (product's, account's) movements before the period, in it
// (split by sign) and up to its end, grouped by its key: one pass over the
// source however many rows the summary lists.
QString movements(const QString& source, const QString& key, const QString& date,
                  const QString& amount, const QString& where, const QVariant& start,
                  const QVariant& after, const QStringList& listColumns,
                  const QList<QVariantList>& lists, QVariantList& values) {
    // The five values match the markers in text order: start for B, P, PI and PO, then after for
    // the WHERE. Every row is before after, so P is the period's movement and U = B + P is the
    // balance at its end; e.g. 100 before the period and +50, -20 in it give B 100, P 30, PI 50,
    // PO -20, U 130.
    values << start << start << start << start << after;
    QString sql =
        QStringLiteral("(SELECT ") + key + QStringLiteral(" AS K, SUM(CASE WHEN ") + date +
        QStringLiteral(" < ? THEN ") + amount +
        QStringLiteral(" ELSE 0 END) AS B, SUM(CASE WHEN ") + date + QStringLiteral(" >= ? THEN ") +
        amount + QStringLiteral(" ELSE 0 END) AS P, SUM(CASE WHEN ") + date +
        QStringLiteral(" >= ? AND ") + amount + QStringLiteral(" > 0 THEN ") + amount +
        QStringLiteral(" ELSE 0 END) AS PI, SUM(CASE WHEN ") + date + QStringLiteral(" >= ? AND ") +
        amount + QStringLiteral(" < 0 THEN ") + amount +
        QStringLiteral(" ELSE 0 END) AS PO, SUM(") + amount + QStringLiteral(") AS U FROM ") +
        source + QStringLiteral(" WHERE ") + date + QStringLiteral(" < ?");
    // The extra filter binds no values. Each list column then adds its IN filter and appends its
    // values after the dates, so listColumns and lists must be parallel, and the caller's values
    // must already hold the values of any earlier markers.
    if (!where.isEmpty())
        sql += QStringLiteral(" AND ") + where;
    for (int i = 0; i < listColumns.size(); ++i)
        sql += ReportSql::andIn(listColumns[i], lists[i], values);
    // One row per key, with the key as K: callers LEFT JOIN on K, so a party with no rows gets
    // NULLs, which z turns into zeros.
    return sql + QStringLiteral(" GROUP BY ") + key + QStringLiteral(")");
}

// Without COALESCE, a party missing from a LEFT JOINed movement table would get NULL, and any
// Opening or Closing that subtracts that figure would be NULL too.
QString z(const QString& alias, const char* field) {
    return QStringLiteral("COALESCE(") + alias + QLatin1Char('.') + QLatin1String(field) +
           QStringLiteral(", 0)");
}

// The client price table: a client's sold lines of a product in one unit
// (the lines of its sales, kind 1, neither sale nor line reversed). Listed
// when one of them falls in the period; the latest and the extremes over all
// time. `onlyClients`, when given, keeps the rows of those clients.
QString priceRows(const ReportConditions& c, const QVariantList* onlyClients, QVariantList& v) {
    const QVariantList clients = ReportLists::bound(c.clientIds);
    const QVariantList products = ReportLists::bound(c.productIds);
    // The two dates go first because the InPeriod count's markers come before the client and
    // product filters in the text. The inner query groups every counted sold line by client,
    // product and unit with no date bound: the highest sale and line ids give the latest sale, and
    // the extremes of UPrice * Rebate span all time, while InPeriod counts only the lines inside
    // the period.
    v << ReportSql::dayStart(c.from) << ReportSql::dayAfter(c.to);
    QString lines =
        QStringLiteral("SELECT s.ClientID, d.DuctID, d.CUnit, MAX(s.SaleID) AS LastSale, "
                       "MAX(d.ID) AS LastLine, MIN(d.UPrice * d.Rebate) AS MinPrice, "
                       "MAX(d.UPrice * d.Rebate) AS MaxPrice, SUM(CASE WHEN s.SaleTime >= ? "
                       "AND s.SaleTime < ? THEN 1 ELSE 0 END) AS InPeriod FROM tabSales s "
                       "JOIN TabStoreDuct d ON ") +
        ReportSql::documentLines(QStringLiteral("d"), QStringLiteral("s.SaleID"), 1) +
        QStringLiteral(" WHERE ") + ReportSql::counted(QStringLiteral("s")) +
        ReportSql::andIn(QStringLiteral("s.ClientID"), clients, v) +
        ReportSql::andIn(QStringLiteral("d.DuctID"), products, v);
    // A page with no clients must return nothing, so an empty list becomes 1 = 0 rather than going
    // to andIn.
    if (onlyClients)
        lines += onlyClients->isEmpty()
                     ? QStringLiteral(" AND 1 = 0")
                     : ReportSql::andIn(QStringLiteral("s.ClientID"), *onlyClients, v);
    lines += QStringLiteral(" GROUP BY s.ClientID, d.DuctID, d.CUnit");
    // Only groups with a line in the period are kept. The order ends with the two ids, so rows
    // equal in name, product and unit still have one fixed order for LIMIT and OFFSET.
    return QStringLiteral("SELECT c.ClientName AS ClientName, p.ProductName AS ProductName, "
                          "p.specs AS Specs, g.CUnit AS Unit, DateText(ls.SaleTime) AS "
                          "LastTime, lp.UPrice * lp.Rebate AS LastPrice, g.MinPrice AS "
                          "MinPrice, g.MaxPrice AS MaxPrice, g.ClientID AS ClientID, "
                          "g.DuctID AS ProductID FROM (") +
           lines +
           QStringLiteral(") g JOIN tabClient c ON c.ID = g.ClientID JOIN tabProduct p ON "
                          "p.ID = g.DuctID JOIN tabSales ls ON ls.SaleID = g.LastSale JOIN "
                          "TabStoreDuct lp ON lp.ID = g.LastLine WHERE g.InPeriod > 0 ORDER "
                          "BY c.ClientName, p.ProductName, g.CUnit, g.ClientID, g.DuctID");
}

// The client price table a page at a time. Its rows go by client name first
// and each row's figures span all of its client's sales: a page groups only
// the sales of the clients its rows belong to, never every sale ever made.
// The clients are listed once in name order; how many rows each has in the
// period is counted a batch of clients at a time, as far as the pages reach.
class PriceTablePages {
public:
    // Keeps its own copy of the conditions. The name list, the counts and the batch size persist
    // between calls, so each later page reuses what earlier pages counted.
    explicit PriceTablePages(ReportConditions conditions) : m_c(std::move(conditions)) {}

    // Walks the names in order, counting them a batch at a time, until the rows so far reach
    // offset + limit. first is the first name whose rows go past offset, firstBefore is the number
    // of rows ahead of it, and last is the last name needed. E.g. counts 3, 0, 5, 4 with offset 4
    // and limit 5: name 2 is first with firstBefore 3, the walk stops after name 3 at 12 rows, and
    // the page reads names 2 and 3 starting at their offset 1.
    PagedQueryModel::KeyedPage page(int offset, int limit) {
        PagedQueryModel::KeyedPage out;
        // Applied outside the LIMIT so the page comes out in the list's order; it closes the
        // SELECT * FROM ( that both statements open.
        const QString order = QStringLiteral(") q ORDER BY q.ClientName, q.ProductName, q.Unit, "
                                             "q.ClientID, q.ProductID");
        qint64 before = 0;
        qint64 firstBefore = 0;
        int first = -1;
        int last = -1;
        // Names are listed only once. If listing fails, the page falls back to the full query
        // below, and the next page tries again.
        bool counted = m_listed || listNames();
        for (int i = 0; counted && i < m_names.size(); ++i) {
            // Only names not yet counted are counted, and each count starts a batch at this name;
            // a failed count also falls back to the full query.
            if (m_names[i].rows < 0 && !countFrom(i)) {
                counted = false;
                break;
            }
            const qint64 rows = m_names[i].rows;
            // A name with no rows in the period lists nothing, so it can be neither first nor
            // last.
            if (rows == 0)
                continue;
            if (first < 0 && before + rows > offset) {
                first = i;
                firstBefore = before;
            }
            before += rows;
            if (first >= 0)
                last = i;
            // The rows counted so far cover the page, so later names are not counted now.
            if (before >= qint64(offset) + limit)
                break;
        }
        if (!counted) {
            // The whole list, read as it always could be.
            out.statement = QStringLiteral("SELECT * FROM (") +
                            priceRows(m_c, nullptr, out.values) +
                            QStringLiteral(" LIMIT ? OFFSET ?") + order;
            // Values follow the markers: priceRows' own values first, then limit and offset.
            out.values << limit << offset;
            return out;
        }
        // The client ids of the names from first to last. If offset lies past every row, first
        // stays -1 and ids stays empty, so the page has no rows.
        QVariantList ids;
        for (int i = first; first >= 0 && i <= last; ++i)
            if (m_names[i].rows > 0)
                ids += m_names[i].ids;
        out.statement = QStringLiteral("SELECT * FROM (") + priceRows(m_c, &ids, out.values) +
                        QStringLiteral(" LIMIT ? OFFSET ?") + order;
        // The offset counts from the first name's first row, because rows of earlier names are not
        // in this statement.
        out.values << limit << qint64(offset) - firstBefore;
        return out;
    }

private:
    // The clients of one name, and how many rows they have (-1: not counted yet).
    struct Name {
        // Every client id that shares the name, in id order.
        QVariantList ids;
        qint64 rows = -1;
    };

    // Reads the chosen clients, or every client, once, in the order priceRows uses (name, then
    // id), and folds neighbours with one name into one Name; two null names count as the same.
    // m_listed is set only after a full read, and a failed query leaves the list empty.
    bool listNames() {
        QVariantList values;
        const QString sql =
            QStringLiteral("SELECT c.ID, c.ClientName FROM tabClient c WHERE 1 = 1") +
            ReportSql::andIn(QStringLiteral("c.ID"), ReportLists::bound(m_c.clientIds), values) +
            QStringLiteral(" ORDER BY c.ClientName, c.ID");
        DataQuery query(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(query, sql, values, 1))
            return false;
        QVariant previous;
        for (; !query.eof(); query.next()) {
            const QVariant name = query.value(1);
            // Clients of one name share its place in the order.
            const bool same = !m_names.isEmpty() && previous.isNull() == name.isNull() &&
                              previous.toString() == name.toString();
            if (!same)
                m_names.append(Name{});
            m_names.last().ids << query.int64(0);
            previous = name;
        }
        m_listed = true;
        return true;
    }

    // Counts the rows of a batch of names from `first` on; the batch grows
    // each time, so a long list is counted in a few statements.
    bool countFrom(int first) {
        // Takes names from first on until the batch holds at least m_batch client ids. It always
        // takes whole names and at least one name, however many ids that name has.
        QVariantList ids;
        int end = first;
        while (end < m_names.size() && (end == first || ids.size() < m_batch))
            ids += m_names[end++].ids;
        // The next batch is twice as large: 16, 32, 64 and so on, up to 8192 ids.
        m_batch = std::min(m_batch * 2, 8192);
        QVariantList values{ReportSql::dayStart(m_c.from), ReportSql::dayAfter(m_c.to)};
        // Counts, per client, the distinct client, product and unit groups that have a counted
        // sold line in the period, joined to tabProduct as priceRows is. These counts must equal
        // the rows priceRows returns for each client, or page offsets land on the wrong rows.
        const QString sql =
            QStringLiteral("SELECT x.ClientID, COUNT(*) FROM (SELECT DISTINCT s.ClientID, "
                           "d.DuctID, d.CUnit FROM tabSales s JOIN TabStoreDuct d ON ") +
            ReportSql::documentLines(QStringLiteral("d"), QStringLiteral("s.SaleID"), 1) +
            QStringLiteral(" JOIN tabProduct p ON p.ID = d.DuctID WHERE ") +
            ReportSql::counted(QStringLiteral("s")) +
            QStringLiteral(" AND s.SaleTime >= ? AND s.SaleTime < ?") +
            ReportSql::andIn(QStringLiteral("s.ClientID"), ids, values) +
            ReportSql::andIn(QStringLiteral("d.DuctID"), ReportLists::bound(m_c.productIds),
                             values) +
            QStringLiteral(") x GROUP BY x.ClientID");
        DataQuery query(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(query, sql, values, 1))
            return false;
        // A client without lines in the period returns no row and counts as 0 through
        // QHash::value's default.
        QHash<qint64, qint64> rows;
        for (; !query.eof(); query.next())
            rows[query.int64(0)] = query.int64(1);
        // Each name in the batch is now counted, 0 included, as the sum of its clients' counts.
        for (int i = first; i < end; ++i) {
            m_names[i].rows = 0;
            for (const QVariant& id : std::as_const(m_names[i].ids))
                m_names[i].rows += rows.value(id.toLongLong());
        }
        return true;
    }

    ReportConditions m_c;
    QList<Name> m_names;
    bool m_listed = false;
    // Starting batch size in client ids; countFrom doubles it on each call.
    int m_batch = 16;
};

// Builds each mode's list statement with its values in the order of the markers in the text; mode
// 6 and unknown modes get an empty statement.
LedgerStatement statementOf(int mode, const ReportConditions& c) {
    using RL = QVariantList;
    const QVariant start = ReportSql::dayStart(c.from);
    const QVariant after = ReportSql::dayAfter(c.to);
    LedgerStatement st;
    QVariantList& v = st.values;
    switch (mode) {
    // Payables: purchases raise the balance and payments lower it. Opening = bought before - paid
    // before, Increase = bought in the period, Decrease = paid in it, Closing = all bought - all
    // paid up to the end. E.g. 100 bought and 30 paid before, 50 bought and 40 paid in the period
    // give 70, 50, 40 and 80.
    case 0: {
        const RL ids = ReportLists::bound(c.supplierIds);
        // Both movement tables append their values to inner in the order the joins appear, bought
        // before paid; inner then goes into v before the outer filter adds its own values, whose
        // markers come last.
        QVariantList inner;
        const QString bought = movements(
            QStringLiteral("tabComeIn x"), QStringLiteral("x.SupplyID"), QStringLiteral("x.InDate"),
            QStringLiteral("x.PayNum"), ReportSql::counted(QStringLiteral("x")), start, after,
            {QStringLiteral("x.SupplyID")}, {ids}, inner);
        const QString paid = movements(QStringLiteral("tabPay y"), QStringLiteral("y.SupplyID"),
                                       QStringLiteral("y.PayDate"), QStringLiteral("y.PayIt"), {},
                                       start, after, {QStringLiteral("y.SupplyID")}, {ids}, inner);
        v = inner;
        // Every supplier (CSFlag 1), or each chosen one, is listed, with zeros where it has no
        // movement.
        st.sql = QStringLiteral("SELECT c.ID AS ID, c.ClientNO AS PartyNo, c.ClientName AS "
                                "PartyName, g.MyCode AS PartyType, ") +
                 z("i", "B") + " - " + z("p", "B") + QStringLiteral(" AS Opening, ") + z("i", "P") +
                 QStringLiteral(" AS Increase, ") + z("p", "P") + QStringLiteral(" AS Decrease, ") +
                 z("i", "U") + " - " + z("p", "U") +
                 QStringLiteral(" AS Closing FROM tabClient c LEFT JOIN tabGramCode g ON g.TypeID "
                                "= 1 AND g.RecordID = c.TypeID LEFT JOIN ") +
                 bought + QStringLiteral(" i ON i.K = c.ID LEFT JOIN ") + paid +
                 QStringLiteral(" p ON p.K = c.ID WHERE c.CSFlag = 1") +
                 ReportSql::andIn(QStringLiteral("c.ID"), ids, v) +
                 QStringLiteral(" ORDER BY c.ClientNO, c.ID");
        break;
    }
    case 1: {
        // A receipt counts what it gave to bills, as the ledger does; a cash
        // sale is received when made. Receipts keep their date as text,
        // compared by its day.
        const RL ids = ReportLists::bound(c.clientIds);
        QVariantList inner;
        // Receivables: Opening = sold - received - paid when made, all before the period; Decrease
        // = received + paid when made in it; Closing is the same difference up to the end.
        const QString sold = movements(QStringLiteral("tabSales x"), QStringLiteral("x.ClientID"),
                                       QStringLiteral("x.SaleTime"), QStringLiteral("x.RecNum"),
                                       ReportSql::counted(QStringLiteral("x")), start, after,
                                       {QStringLiteral("x.ClientID")}, {ids}, inner);
        const QString received =
            movements(QStringLiteral("tabReceive y"), QStringLiteral("y.ClientID"),
                      QStringLiteral("SUBSTR(y.RecDate, 1, 10)"), QStringLiteral("y.ReceiveIt"), {},
                      ReportSql::dayText(c.from), ReportSql::dayAfter(c.to),
                      {QStringLiteral("y.ClientID")}, {ids}, inner);
        // Sales paid when made are subtracted once more, so such a sale shows in Increase and
        // again in Decrease and leaves the balance unchanged: a cash sale of 20 adds 20 to both.
        const QString paidWhenMade =
            movements(QStringLiteral("tabSales k"), QStringLiteral("k.ClientID"),
                      QStringLiteral("k.SaleTime"), QStringLiteral("k.RecNum"),
                      ReportSql::counted(QStringLiteral("k")) + QStringLiteral(" AND ") +
                          ReportSql::paidWhenMade(QStringLiteral("k")),
                      start, after, {QStringLiteral("k.ClientID")}, {ids}, inner);
        v = inner;
        // classID is cast to text for the level statistics, which cut prefixes from it.
        st.sql = QStringLiteral("SELECT c.ID AS ID, c.ClientNO AS PartyNo, c.ClientName AS "
                                "PartyName, t.CltName AS PartyType, ") +
                 z("s", "B") + " - " + z("r", "B") + " - " + z("k", "B") +
                 QStringLiteral(" AS Opening, ") + z("s", "P") + QStringLiteral(" AS Increase, ") +
                 z("r", "P") + " + " + z("k", "P") + QStringLiteral(" AS Decrease, ") +
                 z("s", "U") + " - " + z("r", "U") + " - " + z("k", "U") +
                 QStringLiteral(" AS Closing, CAST(c.classID AS VARCHAR(20)) AS TypeCode FROM "
                                "tabClient c LEFT JOIN tabCltType t ON t.id = c.classID LEFT "
                                "JOIN ") +
                 sold + QStringLiteral(" s ON s.K = c.ID LEFT JOIN ") + received +
                 QStringLiteral(" r ON r.K = c.ID LEFT JOIN ") + paidWhenMade +
                 QStringLiteral(" k ON k.K = c.ID WHERE c.CSFlag = 0") +
                 ReportSql::andIn(QStringLiteral("c.ID"), ids, v) +
                 QStringLiteral(" ORDER BY c.ClientNO, c.ID");
        break;
    }
    case 2: {
        // A chosen product list wins over a type list; warehouses narrow every sum.
        const RL products = ReportLists::bound(c.productIds);
        const RL types = products.isEmpty() ? ReportLists::bound(c.productTypeCodes) : RL();
        // The warehouse list narrows each figure and the footer sums, but not which products are
        // listed.
        const RL places = ReportLists::bound(c.placeIds);
        // The list's pages read each product's figures from its own lines
        // through the product-and-day index (IX_TabStoreDuct_DuctDay), which
        // holds every column the sums ask for: a page never waits for a pass
        // over every stock line, nor for the table's rows.
        const QString lines =
            QStringLiteral("(SELECT COALESCE(SUM(x.SNumber), 0) FROM TabStoreDuct x WHERE "
                           "x.DuctID = p.ID AND x.WinFlag < 12 AND ") +
            ReportSql::counted(QStringLiteral("x"));
        // Each figure is a correlated subquery. Its dates, then the warehouse values, are appended
        // as it is built, so the columns must be built in text order, before the FROM adds its
        // list values.
        auto figure = [&](const char* when, const QVariantList& dates,
                          const char* name) -> QString {
            QString sql = lines + QLatin1String(when);
            v += dates;
            sql += ReportSql::andIn(QStringLiteral("x.PlaceID"), places, v);
            return sql + QStringLiteral(") AS ") + QLatin1String(name);
        };
        QString columns = figure(" AND x.RecDate < ?", {start}, "Opening") + QStringLiteral(", ");
        // Increase keeps only positive quantities and Decrease only negative ones, so Decrease is
        // zero or below. Closing covers every line before the end, so Closing = Opening + Increase
        // + Decrease.
        columns += figure(" AND x.RecDate >= ? AND x.RecDate < ? AND x.SNumber > 0", {start, after},
                          "Increase") +
                   QStringLiteral(", ");
        columns += figure(" AND x.RecDate >= ? AND x.RecDate < ? AND x.SNumber < 0", {start, after},
                          "Decrease") +
                   QStringLiteral(", ");
        columns += figure(" AND x.RecDate < ?", {after}, "Closing");
        // The product filter of the list, used three times: for the rows, for the footer's count
        // and for its product IN list. Each use appends its own values to the list it is given.
        auto listed = [&](QVariantList& values) {
            QString from = QStringLiteral(" FROM tabProduct p WHERE 1 = 1");
            from += ReportSql::andIn(QStringLiteral("p.ID"), products, values);
            from += ReportSql::andIn(QStringLiteral("p.TypeID"), types, values);
            return from;
        };
        st.sql = QStringLiteral("SELECT p.ID AS ID, p.ProductNO AS ProductNo, p.ProductName AS "
                                "ProductName, p.specs AS Specs, p.CUnit AS Unit, ") +
                 columns + QStringLiteral(", p.TypeID AS TypeCode");
        st.sql += listed(v);
        st.sql += QStringLiteral(" ORDER BY p.ProductNO, p.ID");
        // The footers: every counted line of a listed product, summed in one
        // pass without grouping (the sums of the rows are the sums of their
        // lines); the same index serves it.
        QVariantList& f = st.footerValues;
        // The row count comes first in the footer's text, so its list values go into f before the
        // four dates: three starts for the CASEs, then the end for the WHERE.
        QString rows = QStringLiteral("SELECT COUNT(*)") + listed(f);
        f << start << start << start << after;
        // Built in the order of its markers: each filter appends its values.
        QString footer =
            QStringLiteral("SELECT (") + rows +
            QStringLiteral(") AS Listed, SUM(CASE WHEN x.RecDate < ? THEN x.SNumber ELSE 0 END) "
                           "AS Opening, SUM(CASE WHEN x.RecDate >= ? AND x.SNumber > 0 THEN "
                           "x.SNumber ELSE 0 END) AS Increase, SUM(CASE WHEN x.RecDate >= ? AND "
                           "x.SNumber < 0 THEN x.SNumber ELSE 0 END) AS Decrease, SUM(x.SNumber) "
                           "AS Closing FROM TabStoreDuct x WHERE x.RecDate < ? AND x.WinFlag < 12 "
                           "AND ") +
            ReportSql::counted(QStringLiteral("x"));
        footer += ReportSql::andIn(QStringLiteral("x.PlaceID"), places, f);
        footer += QStringLiteral(" AND x.DuctID IN (SELECT p.ID");
        footer += listed(f);
        footer += QStringLiteral(")");
        st.footerSql = footer;
        // footerRowCount names the Listed column, which holds the number of products the list
        // holds.
        st.footerRowCount = QStringLiteral("Listed");
        // The footers pass every stock line up to the end of the period:
        // the first page shows before them.
        st.footersAfterPage = true;
        break;
    }
    case 3: {
        const RL ids = ReportLists::bound(c.accountIds);
        QVariantList inner;
        // Accounts: TabMoney holds signed amounts. Increase is the period's positive part (PI) and
        // Decrease its negative part (PO), so an account with 500 in and 200 out shows 500 and
        // -200. Every account is listed, ordered by its ID.
        const QString moved =
            movements(QStringLiteral("TabMoney x"), QStringLiteral("x.BankID"),
                      QStringLiteral("x.RecDate"), QStringLiteral("x.SNumber"), {}, start, after,
                      {QStringLiteral("x.BankID")}, {ids}, inner);
        v = inner;
        st.sql = QStringLiteral("SELECT b.BankName AS BankName, ") + z("m", "B") +
                 QStringLiteral(" AS Opening, ") + z("m", "PI") + QStringLiteral(" AS Increase, ") +
                 z("m", "PO") + QStringLiteral(" AS Decrease, ") + z("m", "U") +
                 QStringLiteral(" AS Closing, b.ID AS ID FROM tabBank b LEFT JOIN ") + moved +
                 QStringLiteral(" m ON m.K = b.ID WHERE 1 = 1") +
                 ReportSql::andIn(QStringLiteral("b.ID"), ids, v) +
                 QStringLiteral(" ORDER BY b.ID");
        break;
    }
    case 4:
    case 7: {
        const bool clients = mode == 4;
        const RL ids = ReportLists::bound(clients ? c.clientIds : c.supplierIds);
        QVariantList inner;
        // Advance balances for clients (4) and suppliers (7) come from tabRemain by ClientID. The
        // CSFlag number and the type source pick the side, and only clients get a TypeCode column,
        // as the two layouts expect.
        const QString moved =
            movements(QStringLiteral("tabRemain x"), QStringLiteral("x.ClientID"),
                      QStringLiteral("x.RecDate"), QStringLiteral("x.SNumber"), {}, start, after,
                      {QStringLiteral("x.ClientID")}, {ids}, inner);
        v = inner;
        st.sql = QStringLiteral("SELECT c.ID AS ID, c.ClientNO AS PartyNo, c.ClientName AS "
                                "PartyName, ") +
                 (clients ? QStringLiteral("t.CltName") : QStringLiteral("g.MyCode")) +
                 QStringLiteral(" AS PartyType, ") + z("m", "B") + QStringLiteral(" AS Opening, ") +
                 z("m", "PI") + QStringLiteral(" AS Increase, ") + z("m", "PO") +
                 QStringLiteral(" AS Decrease, ") + z("m", "U") + QStringLiteral(" AS Closing") +
                 (clients ? QStringLiteral(", CAST(c.classID AS VARCHAR(20)) AS TypeCode FROM "
                                           "tabClient c LEFT JOIN tabCltType t ON t.id = c.classID")
                          : QStringLiteral(" FROM tabClient c LEFT JOIN tabGramCode g ON g.TypeID "
                                           "= 1 AND g.RecordID = c.TypeID")) +
                 QStringLiteral(" LEFT JOIN ") + moved +
                 QStringLiteral(" m ON m.K = c.ID WHERE "
                                "c.CSFlag = ") +
                 QString::number(clients ? 0 : 1) +
                 ReportSql::andIn(QStringLiteral("c.ID"), ids, v) +
                 QStringLiteral(" ORDER BY c.ClientNO, c.ID");
        break;
    }
    case 5: {
        // The full statement is kept as it is, while pages goes through PriceTablePages. A shared
        // pointer holds it, so every copy of the function shares one name list and its counts.
        st.sql = priceRows(c, nullptr, v);
        auto pages = std::make_shared<PriceTablePages>(c);
        st.pages = [pages](int offset, int limit) { return pages->page(offset, limit); };
        break;
    }
    case 8: {
        // Only the two dates bind here; the type and merchant lists follow them. Amount keeps
        // CMoney where ExFlag is 1 and negates it otherwise, with one row per line, ordered by
        // date, bill and line.
        v << start << after;
        st.sql =
            QStringLiteral(
                "SELECT e.ID AS ID, e.earningNo AS BillNo, DateText(e.eDate) AS BillDate, "
                "t.EarningName AS TypeName, b.remark AS LineRemark, CASE WHEN e.ExFlag = 1 THEN "
                "b.CMoney ELSE -b.CMoney END AS Amount, k.BankName AS BankName, g.MyCode AS "
                "PayMode, e.ContractNo AS ContractNo, e.dxOpetType AS OpType, e.pedtName AS "
                "Department, c.ClientName AS Merchant, m.ManName AS Handler, e.remark AS Remark, "
                "b.eType AS TypeCode, b.ID AS LineID FROM tabEarningOther e JOIN "
                "tabEarningOtherSub b ON b.EarningID = e.ID LEFT JOIN tabEarningType t ON t.ID = "
                "b.eType LEFT JOIN tabBank k ON k.ID = e.goWhere LEFT JOIN tabGramCode g ON "
                "g.TypeID = 2 AND g.RecordID = e.PayModeID LEFT JOIN tabClient c ON c.ID = e.CltId "
                "LEFT JOIN tabMan m ON m.ManID = e.ManID WHERE e.eDate >= ? AND e.eDate < ?") +
            ReportSql::andIn(QStringLiteral("b.eType"), ReportLists::bound(c.earningTypeCodes), v) +
            ReportSql::andIn(QStringLiteral("e.CltId"), ReportLists::bound(c.merchantIds), v) +
            QStringLiteral(" ORDER BY e.eDate, e.ID, b.ID");
        break;
    }
    default:
        break;
    }
    return st;
}

// A level's sum or figure as the panel shows it: the level format, or the
// general number form where there is none.
QString levelText(const QString& format, Money value) {
    // E.g. 1234.5 with no format shows as 1234.5; up to 15 significant digits are kept.
    if (format.isEmpty())
        return QString::number(value.toDouble(), 'g', 15);
    return DisplayFormat::format(format, value);
}

// A NULL or unreadable cell counts as zero, so a missing figure does not stop a level sum.
Money figureOf(const QVariant& value) {
    return Money::fromVariant(value).value_or(Money());
}

} // namespace

// Starts with an empty layout; SetMode supplies the real one.
TfrmSldPaySum::TfrmSldPaySum(QWidget* parent) : LedgerWindow(LedgerLayout{}, parent) {
    // Before any choice the lists name nobody: a new summary lists nothing.
    m_cond = ReportConditions::currentMonth();
    m_cond.supplierIds = {-1};
    m_cond.clientIds = {-1};
    m_cond.productIds = {-1};
    m_cond.accountIds = {-1};
    m_cond.merchantIds = {-1};
    // The condition panel stays hidden until ApplyConditions sets m_panelShown.
    panel()->hide();

    // The drill-down goes to the detail ledgers, with its own refusals.
    QToolButton* toSub = button(QStringLiteral("tbLocate"));
    toSub->setText(S("定位到明细帐"));
    toSub->setToolTip(S("定位到明细帐"));
    // Drops every slot of this window on the locate button and on double-click, the base handler
    // included, so only this window's drill-down runs.
    disconnect(toSub, &QToolButton::clicked, this, nullptr);
    connect(toSub, &QToolButton::clicked, this, [this] { tbToSubClick(); });
    disconnect(grid(), &QAbstractItemView::doubleClicked, this, nullptr);
    connect(grid(), &QAbstractItemView::doubleClicked, this, [this] {
        // The price table and other income have no detail ledger, so double-clicking there does
        // nothing.
        if (m_mode != 5 && m_mode != 8)
            tbToSubClick();
    });

    m_levelMenu = new QMenu(this);
    m_btnCollect = new QToolButton(this);
    m_btnCollect->setObjectName(QStringLiteral("btnCollect"));
    m_btnCollect->setText(S("分级统计"));
    m_btnCollect->setToolTip(S("分级统计"));
    m_btnCollect->setAutoRaise(true);
    m_btnCollect->setMenu(m_levelMenu);
    m_btnCollect->setPopupMode(QToolButton::InstantPopup);
    m_btnCollect->hide();
    // Placed third in the tool bar when the window's first layout item is a box layout; otherwise
    // the button is not put in the bar.
    if (auto* bar = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout()))
        bar->insertWidget(2, m_btnCollect);

    // The level panel on the left of the list, behind a splitter.
    m_plTotal = new QWidget(this);
    m_plTotal->setObjectName(QStringLiteral("plTotal"));
    auto* side = new QVBoxLayout(m_plTotal);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    auto* titleBar = new QHBoxLayout;
    m_levelCaption = new QLabel(m_plTotal);
    titleBar->addWidget(m_levelCaption, 1);
    auto* close = new QToolButton(m_plTotal);
    close->setObjectName(QStringLiteral("spclose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, m_plTotal, &QWidget::hide);
    titleBar->addWidget(close);
    side->addLayout(titleBar);
    // Five columns: the level name and the four figures.
    m_levelModel = new QStandardItemModel(0, 5, this);
    m_collectItem = new FooterGrid(m_plTotal);
    m_collectItem->setObjectName(QStringLiteral("CollectItem"));
    m_collectItem->setModel(m_levelModel);
    m_collectItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_collectItem->verticalHeader()->hide();
    m_collectItem->verticalHeader()->setDefaultSectionSize(22);
    // Its footers in the list's blue.
    m_collectItem->footer()->setPalette(grid()->footer()->palette());
    side->addWidget(m_collectItem, 1);
    m_plTotal->hide();

    m_split = new QSplitter(Qt::Horizontal, this);
    // replaceWidget hands back the grid's old layout item, which is deleted. The grid then moves
    // into the splitter, right of the level panel, and takes the extra width.
    delete layout()->replaceWidget(grid(), m_split);
    m_split->addWidget(m_plTotal);
    m_split->addWidget(grid());
    m_split->setStretchFactor(1, 1);
}

TfrmSldPaySum::~TfrmSldPaySum() = default;

// The layout is set before the query runs, and the level menu is rebuilt only for modes that offer
// levels. The query then runs with the current conditions, which list nobody until a choice is
// made.
void TfrmSldPaySum::SetMode(int mode) {
    m_mode = mode;
    SetLayout(summaryLayout(mode));
    button(QStringLiteral("tbLocate"))->setVisible(mode != 5 && mode != 8);
    setWindowTitle(title(mode));
    const bool levels = mode == 1 || mode == 2 || mode == 8;
    m_btnCollect->setVisible(levels);
    if (levels)
        BuildLevelMenu(mode);
    RunQuery();
}

// A cancelled dialog leaves the conditions and the list as they are.
void TfrmSldPaySum::tbQueryClick() {
    TfrmQryCont dialog(this);
    dialog.SetMode(m_mode);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    ApplyConditions(dialog.conditions());
}

// The dates always follow the choice. Lists are copied only for the current mode, the ones its
// statement and ShowConditions read; the others keep whatever they held.
void TfrmSldPaySum::ApplyConditions(const ReportConditions& chosen) {
    m_panelShown = true;
    m_cond.from = chosen.from;
    m_cond.to = chosen.to;
    switch (m_mode) {
    case 0:
    case 7:
        m_cond.supplierIds = chosen.supplierIds;
        m_cond.supplierNames = chosen.supplierNames;
        break;
    case 1:
    case 4:
        m_cond.clientIds = chosen.clientIds;
        m_cond.clientNames = chosen.clientNames;
        break;
    case 2:
        m_cond.placeIds = chosen.placeIds;
        m_cond.productIds = chosen.productIds;
        m_cond.productTypeCodes = chosen.productTypeCodes;
        m_cond.productNames = chosen.productNames;
        m_cond.typeNames = chosen.typeNames;
        m_cond.placeNames = chosen.placeNames;
        break;
    case 3:
        m_cond.accountIds = chosen.accountIds;
        m_cond.accountNames = chosen.accountNames;
        break;
    case 5:
        m_cond.productIds = chosen.productIds;
        m_cond.clientIds = chosen.clientIds;
        m_cond.productNames = chosen.productNames;
        m_cond.clientNames = chosen.clientNames;
        break;
    case 8:
        m_cond.merchantIds = chosen.merchantIds;
        m_cond.earningTypeCodes = chosen.earningTypeCodes;
        m_cond.earningNames = chosen.earningNames;
        m_cond.merchantNames = chosen.merchantNames;
        break;
    default:
        break;
    }
    RunQuery();
}

// ShowConditions runs first, so the panel describes the statement about to run.
void TfrmSldPaySum::RunQuery() {
    ShowConditions();
    RunLedger(Statement(m_mode, m_cond));
}

void TfrmSldPaySum::ShowConditions() {
    const QString dates =
        S("所选时间范围：从 [") + m_cond.fromText() + S("] 到 [") + m_cond.toText() + S("]");
    // An empty name list shows the mode's text for all; otherwise the names go through
    // ReportLists::shown.
    auto chosen = [](const char* label, const QStringList& names, const char* all) -> QString {
        return S(label) + (names.isEmpty() ? S(all) : ReportLists::shown(names));
    };
    QStringList lines;
    switch (m_mode) {
    case 0:
    case 7:
        lines = {chosen("所选供应商名称：", m_cond.supplierNames, "(全部供应商)"), dates};
        break;
    case 1:
    case 4:
        lines = {chosen("所选客户名称：", m_cond.clientNames, "(全部客户)"), dates};
        break;
    case 2:
        // The type list shows only when no product was chosen, matching the statement, where
        // products win over types.
        lines = {!m_cond.productTypeCodes.isEmpty() && m_cond.productIds.isEmpty()
                     ? QString(S("所选商品类别：") + ReportLists::shown(m_cond.typeNames))
                     : chosen("所选商品名称：", m_cond.productNames, "(全部商品)"),
                 chosen("所选仓库名称：", m_cond.placeNames, "(全部仓库)"), dates};
        break;
    case 3:
        lines = {chosen("所选帐户名称：", m_cond.accountNames, "(全部帐户)"), dates};
        break;
    case 5:
        lines = {chosen("所选商品名称：", m_cond.productNames, "(全部商品)"),
                 chosen("所选客户名称：", m_cond.clientNames, "(全部客户)"), dates};
        break;
    case 8:
        lines = {chosen("所选收支类别：", m_cond.earningNames, "(全部类别)"),
                 chosen("所选商户名称：", m_cond.merchantNames, "(全部商户)"), dates};
        break;
    default:
        break;
    }
    panel()->setLines(lines);
    // Hidden until the range has been chosen once.
    panel()->setVisible(m_panelShown);
}

LedgerStatement TfrmSldPaySum::Statement(int mode, const ReportConditions& conditions) {
    return statementOf(mode, conditions);
}

// The right each drill-down needs from the main window; 0 means the mode needs no right.
int TfrmSldPaySum::DrillRight(int mode) {
    switch (mode) {
    case 0:
        return 519;
    case 1:
        return 517;
    case 2:
        return 515;
    case 3:
        return 521;
    case 4:
        return 524;
    default:
        return 0;
    }
}

// Modes whose right is 0 always pass; the others need the main window and its HasPower check.
bool TfrmSldPaySum::CanDrill(int mode) {
    const int right = DrillRight(mode);
    return right == 0 || (frmMain && frmMain->HasPower(right));
}

// Refusals come in order: a mode with no detail ledger or no main window, then a missing right,
// then no selected row. Each one after the first shows a prompt.
void TfrmSldPaySum::tbToSubClick() {
    if (m_mode == 5 || m_mode == 8 || !frmMain)
        return;
    if (!CanDrill(m_mode)) {
        Prompt::information(S("您没有被授权使用该功能！"));
        return;
    }
    const QModelIndex current = grid()->currentIndex();
    if (rowCount() == 0 || !current.isValid()) {
        Prompt::information(S("请选择汇总记录。"));
        return;
    }
    const int row = current.row();
    const QString from = m_cond.fromText();
    const QString to = m_cond.toText();
    // handler and view open the ledger, call is the entry invoked on it by name, and name is the
    // column that holds the row's caption.
    struct Target {
        const char* handler;
        int view;
        const char* call;
        const char* name;
    };
    Target target{};
    switch (m_mode) {
    case 0:
        target = {"ntPaySubClick", 0, "ShowParty", "PartyName"};
        break;
    case 1:
        target = {"ntRecSubClick", 221, "ShowParty", "PartyName"};
        break;
    case 2:
        target = {"ntProductSubClick", 0, "ShowProduct", "ProductName"};
        break;
    case 3:
        target = {"nlCurrencyBankClick", 0, "ShowAccount", "BankName"};
        break;
    case 4:
        target = {"ntRemainSubClick", 0, "ShowClient", "PartyName"};
        break;
    case 7:
        target = {"ntRemainSubClick", 1, "ShowClient", "PartyName"};
        break;
    default:
        return;
    }
    // OpenHandler may give no window, and then nothing is called.
    QWidget* ledger = frmMain->OpenHandler(QString::fromLatin1(target.handler), target.view);
    if (!ledger)
        return;
    // The ledgers' own entries, by name: each lives in a folder of its own.
    const QString id = cellText(row, "ID");
    const QString name = cellText(row, target.name);
    // The advance ledger serves both sides and takes a fifth argument, 0 for clients and 1 for
    // suppliers; the other ledgers take the id, the name and the two date texts. A ledger without
    // an invokable of these argument types gets no call.
    if (m_mode == 4 || m_mode == 7)
        QMetaObject::invokeMethod(ledger, target.call, Q_ARG(QString, id), Q_ARG(QString, name),
                                  Q_ARG(QString, from), Q_ARG(QString, to),
                                  Q_ARG(int, m_mode == 4 ? 0 : 1));
    else
        QMetaObject::invokeMethod(ledger, target.call, Q_ARG(QString, id), Q_ARG(QString, name),
                                  Q_ARG(QString, from), Q_ARG(QString, to));
}

QString TfrmSldPaySum::ExportName() const {
    return title(m_mode) + QLatin1Char(' ') + m_cond.fromText() + S("到") + m_cond.toText();
}

// The second title line is left empty.
QStringList TfrmSldPaySum::TitleLines() const {
    return {S("起始日期: ") + m_cond.fromText() + S(" 终止日期： ") + m_cond.toText(), QString()};
}

// ---- level statistics -------------------------------------------------------

void TfrmSldPaySum::BuildLevelMenu(int mode) {
    // The menu is cleared first because SetMode rebuilds it on every mode change. Receivables show
    // money, products show quantities, and other income shows the general number form.
    m_levelMenu->clear();
    m_levelFormat = mode == 1 ? MoneyFormat : mode == 2 ? QtyFormat : QString();
    // Product captions by default; receivables replace them, and other income keeps only the name
    // and an amount column.
    QStringList captions{S("类别名称"), S("期初库存"), S("入库"), S("出库"), S("期末库存")};
    QString longest;
    if (mode == 1) {
        captions = {S("类别名称"), S("期出应收"), S("期间应收"), S("收款"), S("期末应收")};
        longest = QStringLiteral("SELECT MAX(LENGTH(CAST(id AS VARCHAR(20)))) FROM tabCltType");
    } else if (mode == 2) {
        longest =
            QStringLiteral("SELECT MAX(LENGTH(CAST(PrdtTypeId AS VARCHAR(20)))) FROM tabPrdtType");
    } else {
        captions[1] = S("金额");
        longest = QStringLiteral("SELECT MAX(LENGTH(ID)) FROM tabEarningType");
    }
    m_levelModel->setHorizontalHeaderLabels(captions);
    // Columns 2 to 4 are hidden for other income and shown again for the other modes, since the
    // panel's model is kept across mode changes.
    for (int column = 2; column < 5; ++column)
        m_collectItem->setColumnHidden(column, mode == 8);
    if (mode == 8) {
        m_collectItem->setColumnWidth(0, 120);
        m_collectItem->setColumnWidth(1, 100);
        m_plTotal->setFixedWidth(240);
    }
    DataQuery query(dmPublic->acnDB);
    // A failed query, or one with no row, leaves the menu empty.
    if (!TdmPublic::ExecQuery(query, longest, {}, 1) || query.eof())
        return;
    // Three characters a level; the deepest level of the longest codes is
    // not offered (it would repeat the rows one by one).
    const int count = query.integer(0) / 3;
    for (int level = 0; level < count; ++level) {
        QAction* item = m_levelMenu->addAction(S("第 ") + QString::number(level) + S(" 级统计表"));
        connect(item, &QAction::triggered, this, [this, level] { ChooseLevel(level); });
    }
}

// The panel opens on the first choice. Other income groups its lines by amount; the other modes
// group by the four figures.
void TfrmSldPaySum::ChooseLevel(int level) {
    m_plTotal->show();
    m_levelCaption->setText(S("第 ") + QString::number(level) + S(" 级统计表"));
    if (m_mode == 8)
        CollectEarningLevels(level);
    else
        CollectLevels(level);
    ShowLevels();
}

QString TfrmSldPaySum::levelTitle() const {
    return m_levelCaption->text();
}

// Runs over every row, so FetchAllRows comes first. A level's key is the first level * 3 + 1
// characters of the type code: level 0 keeps 1 and level 1 keeps 4, so code 1002003 falls under 1,
// then under 1002.
void TfrmSldPaySum::CollectLevels(int level) {
    m_levels.clear();
    FetchAllRows();
    LedgerModel* rows = model();
    const int fields = rows->columnCount();
    const int keyLength = level * 3 + 1;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString code = rows->cell(row, fields - 1).toString().trimmed();
        // Codes shorter than the key belong to no group and are left out of every total.
        if (code.size() < keyLength)
            continue;
        const QString key = code.left(keyLength);
        auto found = std::find_if(m_levels.begin(), m_levels.end(),
                                  [&](const TypeNameRec& r) { return r.key == key; });
        if (found == m_levels.end()) {
            // A new group carries placeholder text until a type id equal to its key is found
            // below.
            m_levels.append({key, S("其它"), {}, {}, {}, {}});
            found = m_levels.end() - 1;
        }
        // The figures are the four columns before the last, Opening to Closing, in both mode 1 and
        // mode 2.
        found->opening += figureOf(rows->cell(row, fields - 5));
        found->increase += figureOf(rows->cell(row, fields - 4));
        found->decrease += figureOf(rows->cell(row, fields - 3));
        found->closing += figureOf(rows->cell(row, fields - 2));
    }
    const QString names =
        m_mode == 1 ? QStringLiteral("SELECT CAST(id AS VARCHAR(20)), CltName FROM tabCltType")
                    : QStringLiteral("SELECT CAST(PrdtTypeId AS VARCHAR(20)), prdtName FROM "
                                     "tabPrdtType");
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, names, {}, 1))
        return;
    // Only a key that is itself a type id gets that type's name; any other key keeps the
    // placeholder.
    for (; !query.eof(); query.next())
        for (TypeNameRec& rec : m_levels)
            if (rec.key == query.text(0).trimmed())
                rec.name = query.text(1);
}

// The key length is level * 3, so level 0 has an empty key and gathers every line into one group,
// which keeps its placeholder name. Level 1 groups by the first three characters.
void TfrmSldPaySum::CollectEarningLevels(int level) {
    m_levels.clear();
    FetchAllRows();
    LedgerModel* rows = model();
    const int typeColumn = columnOf("TypeCode");
    const int keyLength = level * 3;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString code = rows->cell(row, typeColumn).toString().trimmed();
        if (code.size() < keyLength)
            continue;
        const QString key = code.left(keyLength);
        auto found = std::find_if(m_levels.begin(), m_levels.end(),
                                  [&](const TypeNameRec& r) { return r.key == key; });
        if (found == m_levels.end()) {
            m_levels.append({key, S("总分类"), {}, {}, {}, {}});
            found = m_levels.end() - 1;
        }
        // Only the amount, column 5, is summed. It is kept in the opening field, the one
        // ShowLevels shows for this mode.
        found->opening += figureOf(rows->cell(row, 5));
    }
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ID, EarningName FROM tabEarningType"),
                              {}, 1))
        return;
    for (; !query.eof(); query.next())
        for (TypeNameRec& rec : m_levels)
            if (!rec.key.isEmpty() && rec.key == query.text(0).trimmed())
                rec.name = query.text(1);
}

// Rebuilds the panel from m_levels. Rows are sorted by name after they are added; the footer shows
// the number of groups under the names and the totals of every group under the figures.
void TfrmSldPaySum::ShowLevels() {
    m_levelModel->removeRows(0, m_levelModel->rowCount());
    Money totals[4];
    for (const TypeNameRec& rec : m_levels) {
        const Money values[4] = {rec.opening, rec.increase, rec.decrease, rec.closing};
        QList<QStandardItem*> items{new QStandardItem(rec.name)};
        for (int i = 0; i < 4; ++i) {
            auto* item = new QStandardItem(levelText(m_levelFormat, values[i]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
            totals[i] += values[i];
        }
        m_levelModel->appendRow(items);
    }
    m_levelModel->sort(0, Qt::AscendingOrder);
    m_collectItem->clearSummaries();
    m_collectItem->setSummary(
        0, ColumnSummary::fixed(S("合计: ") + QString::number(m_levels.size()) + S(" 项")));
    // Other income has a single figure, so only its first total is shown.
    const int summed = m_mode == 8 ? 1 : 4;
    for (int i = 0; i < summed; ++i)
        m_collectItem->setSummary(i + 1, ColumnSummary::fixed(levelText(m_levelFormat, totals[i])));
    m_collectItem->refreshFooter();
}
