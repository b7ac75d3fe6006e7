/*
 * Tests BuildQryFilter and FirstRefusedCondition without the dialog. A page description and a list
 * of QryInput values give a filter made of WHERE text with ? placeholders plus bound values. found
 * joins that filter with the SQL of the page's list mode from listOf and runs it through select,
 * so each case is judged by the ordered bill numbers it finds. The rows seeded once in
 * initTestCase include pattern-like ticket numbers, names that differ by leading blanks, bills at
 * midnight and later on one day, and lines kept in two different tables.
 */
#include "QryFixture.h"
#include "core/platform/SqlDialect.h"
#include "masterdata/DBQryFilter.h"
#include "masterdata/DBQryPages.h"
#include "support/TestMain.h"

using namespace QryFixture;

namespace {

// Looks a page up by number; Q_ASSERT checks for a missing page only in debug builds.
const QryPage& pageOf(int number) {
    const QryPage* page = QryPages::find(number);
    Q_ASSERT(page);
    return *page;
}

// The list SQL that a page's mode reloads, split so select can combine it with a filter: own is
// the mode's fixed condition, if any, and order sorts the numbers so results compare as lists.
struct ListQuery {
    QString select;
    QString own; // the list mode's own condition
    QString order;
};

// Maps a page's list mode to its query, and unlisted modes give an empty ListQuery. A WinFlag
// condition picks the record kind, e.g. mode 180 lists kind 11.
ListQuery listOf(int page) {
    switch (pageOf(page).mode) {
    case 13:
        return {S("SELECT tabComeIn.ComeInNo FROM tabComeIn"), S("tabComeIn.WinFlag = 0"),
                S("tabComeIn.ComeInNo")};
    case 14:
        return {S("SELECT tabSales.SaleNO FROM tabSales"), {}, S("tabSales.SaleNO")};
    case 15:
        return {S("SELECT tabPay.PayNo FROM tabPay"), {}, S("tabPay.PayNo")};
    case 16:
        return {S("SELECT tabReceive.RecNo FROM tabReceive"), {}, S("tabReceive.RecNo")};
    case 61:
    case 62:
        return {S("SELECT tabComeIn.ComeInNo FROM tabComeIn"), S("tabComeIn.WinFlag = 4"),
                S("tabComeIn.ComeInNo")};
    case 64:
        return {S("SELECT tabComeIn.ComeInNo FROM tabComeIn"), S("tabComeIn.WinFlag = 7"),
                S("tabComeIn.ComeInNo")};
    case 71:
        return {S("SELECT tabQuote.QuoteNo FROM tabQuote"), {}, S("tabQuote.QuoteNo")};
    case 106:
        return {S("SELECT TabOutOrder.OrderNO FROM TabOutOrder"), {}, S("TabOutOrder.OrderNO")};
    case 107:
        return {
            S("SELECT tabSaleBack.SaleBackNo FROM tabSaleBack"), {}, S("tabSaleBack.SaleBackNo")};
    case 180:
        return {S("SELECT tabComeIn.ComeInNo FROM tabComeIn"), S("tabComeIn.WinFlag = 11"),
                S("tabComeIn.ComeInNo")};
    default:
        return {};
    }
}

} // namespace

class TestDbQueryFilter : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // dateColumn picks which date field the date conditions bound, 0 being the first.
    QStringList found(int page, const QList<QryInput>& inputs, int dateColumn = 0) {
        const ListQuery list = listOf(page);
        return select(dm, list.select, BuildQryFilter(pageOf(page), inputs, dateColumn), list.own,
                      list.order);
    }

    // Runs SQL with optional bound values, keeping the seed statements short.
    bool exec(const char* sql, const QVariantList& values = {}) {
        return dm.ExecSql(S(sql), values);
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        QVERIFY(addProduct(dm, 1, S("P001"), S("螺丝钉")));
        QVERIFY(addProduct(dm, 2, S("P002"), S("螺母")));
        QVERIFY(addProduct(dm, 3, S("P003"), S("垫圈")));
        QVERIFY(addMan(dm, S("m1"), S("张三"), S("o1")));
        QVERIFY(addMan(dm, S("m2"), S("李四"), S("o2")));

        // Sales bills: two made in the program (lines in the stock ledger),
        // one imported (lines in tabSaleSub), and some for the pattern cases.
        const QDateTime march1(QDate(2024, 3, 1), QTime(9, 0));
        const QDateTime march5(QDate(2024, 3, 5), QTime(10, 0));
        const QDateTime march5Midnight(QDate(2024, 3, 5), QTime(0, 0));
        // Sale 1 has two ledger lines for product 1, yet a product search must list it once.
        QVERIFY(addSale(dm, 1, S("XS-20240301-0001"), 0, march1));
        QVERIFY(addLine(dm, 1, 1, 1, "-4", "12.5", S("XS-20240301-0001"), 1, S("DD-1")));
        QVERIFY(addLine(dm, 1, 1, 1, "-2", "12.5", S("XS-20240301-0001")));
        QVERIFY(addSale(dm, 2, S("XS-20240301-0002"), 1, march5));
        QVERIFY(addLine(dm, 2, 1, 2, "-1", "3", S("XS-20240301-0002")));
        QVERIFY(addSale(dm, 3, S("XS-20240302-0001"), 0, march1));
        // Sale 3's lines live in tabSaleSub: product 1 twice, with order DD-2.
        for (int i = 0; i < 2; ++i)
            QVERIFY(exec("INSERT INTO tabSaleSub (SaleID, ProductID, CurNumber, UPrice, TolMoney, "
                         "OrderNo, BackNum) VALUES (3, 1, 5, 8, 40, 'DD-2', 0)"));
        // Sale 4, at exactly 00:00 on March 5, carries ticket A%B and a remark with a quote and
        // --; sale 5 carries a ticket with a backslash.
        QVERIFY(addSale(dm, 4, S("XT-20240301-0001"), 0, march5Midnight, "100", 2, S("A%B"),
                        S("it's -- ok")));
        QVERIFY(addSale(dm, 5, S("XS_20240301_0009"), 0, march1, "100", 2, S("A\\B")));
        // A sale line whose document ID equals a receipt's: never a receipt's line.
        QVERIFY(addLine(dm, 1, 1, 3, "-9", "1", S("XS-20240301-0001")));

        // Purchase receipts and their lines.
        QVERIFY(addComeIn(dm, 1, S("JH-1"), 0, 1));
        // Tax rates 0.17 and 0.13 are set per bill, so a tax-rate >= 0.1 search keeps both
        // receipts, and the quantity bound alone picks one.
        QVERIFY(exec("UPDATE TabStoreDuct SET TaxRate = 0 WHERE PID = 1"));
        QVERIFY(addLine(dm, 1, 0, 1, "10", "5", S("JH-1")));
        QVERIFY(exec("UPDATE TabStoreDuct SET TaxRate = 0.17 WHERE BillNo = 'JH-1'"));
        QVERIFY(addComeIn(dm, 2, S("JH-2"), 0, 1));
        QVERIFY(addLine(dm, 2, 0, 2, "3", "5", S("JH-2")));
        QVERIFY(exec("UPDATE TabStoreDuct SET TaxRate = 0.13 WHERE BillNo = 'JH-2'"));

        // Payments and receipts with ticket numbers that look like patterns.
        QVERIFY(exec("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, PayIt, BillNo) VALUES "
                     "(1, 'FK-1', '2024-03-01 00:00:00', 1, 10, 'A%B'), "
                     "(2, 'FK-2', '2024-03-01 00:00:00', 1, 10, 'A1B')"));
        // Payments and receipts each pair ticket A%B with A1B, so a pattern matches both while
        // equality matches only the first. Receipt dates are written without a time.
        QVERIFY(exec(
            "INSERT INTO tabReceive (ID, RecNo, RecDate, ClientID, ReceiveIt, BillNo) VALUES "
            "(1, 'SK-1', '2024-03-01', 2, 10, 'A%B'), (2, 'SK-2', '2024-03-05', 2, 10, 'A1B')"));

        // Sales orders of two clients whose names differ by leading blanks.
        QVERIFY(exec("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                     "(10, 'C10', '远方客户', 0), (11, 'C11', '  远方客户', 0)"));
        // DD-1 belongs to the client without leading blanks and DD-2 to the one with them.
        QVERIFY(exec("INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID, RecNum) "
                     "VALUES (1, 'DD-1', '2024-03-01 00:00:00', 10, 0), "
                     "(2, 'DD-2', '2024-03-01 00:00:00', 11, 0)"));

        // Quotations priced below, at and above 10.
        QVERIFY(exec("INSERT INTO tabQuote (ID, QuoteNo, QuoteDate, ClientID, ManID) VALUES "
                     "(1, 'BJ-1', '2024-03-01 00:00:00', 2, 'm1'), "
                     "(2, 'BJ-2', '2024-03-01 00:00:00', 2, 'm1'), "
                     "(3, 'BJ-3', '2024-03-01 00:00:00', 2, 'm1')"));
        QVERIFY(exec("INSERT INTO tabQuoteSub (PID, ProductID, SNumber, Price, Money) VALUES "
                     "(1, 1, 1, 9.99, 9.99), (2, 1, 1, 10, 10), (3, 1, 1, 12, 12)"));

        // Transfers both ways, a goods-in with a batch, losses by two people.
        QVERIFY(addComeIn(dm, 20, S("DB-1"), 7, 2, S("m1"), 1));
        QVERIFY(addComeIn(dm, 21, S("DB-2"), 7, 1, S("m1"), 2));
        QVERIFY(addComeIn(dm, 30, S("JC-1"), 4, 1));
        QVERIFY(addLine(dm, 30, 4, 1, "6", "2", S("JC-1"), 2, QString(), S("B-7")));
        QVERIFY(addComeIn(dm, 40, S("BS-1"), 11, 1, S("m1"), 1, S("破损")));
        QVERIFY(addComeIn(dm, 41, S("BS-2"), 11, 2, S("m2"), 1, S("过期")));

        // Sales returns: one made in the program, one imported.
        QVERIFY(
            exec("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID) "
                 "VALUES (1, 'XT-1', '2024-03-01 00:00:00', 2), "
                 "(2, 'XT-2', '2024-03-01 00:00:00', 2), (3, 'XT-3', '2024-03-01 00:00:00', 2)"));
        // XT-1's ledger line refers to sale XS-20240301-0002, XT-2 refers to it through
        // tabSaleBackSub, and XT-3 has neither.
        QVERIFY(addLine(dm, 1, 3, 2, "1", "3", S("XT-1"), 1, S("XS-20240301-0002")));
        QVERIFY(exec("INSERT INTO tabSaleBackSub (SaleBackId, ProductID, CurNumber, SaleNO) "
                     "VALUES (2, 2, 1, 'XS-20240301-0002')"));
    }

    // On any page, no ticked input gives an empty filter with nothing bound.
    void emptyWhenNothingTicked() {
        for (const QryPage& page : QryPages::all()) {
            const QryFilter filter = BuildQryFilter(page, blank(page));
            QVERIFY2(filter.isEmpty(), qPrintable(page.pageName));
            QVERIFY(filter.values.isEmpty());
        }
    }

    // Ticking all 14 conditions of page 0 joins them with 13 ANDs after one WHERE, each with one
    // placeholder and one value, and no seeded sale meets them all.
    void pageZeroJoinsFourteenConditions() {
        const QryPage& page = pageOf(0);
        QCOMPARE(page.conditions.size(), 14);
        QList<QryInput> inputs = blank(page);
        for (int i = 0; i < inputs.size(); ++i) {
            tickText(inputs, i, S("1"));
            // value and date are set as well, so that conditions of each kind have input.
            inputs[i].value = 1;
            inputs[i].date = QDate(2024, 3, 1);
        }
        const QryFilter filter = BuildQryFilter(page, inputs);
        QVERIFY(filter.condition.startsWith(S("WHERE ")));
        QCOMPARE(filter.condition.count(S(" AND ")), 13);
        QCOMPARE(filter.values.size(), 14);
        QCOMPARE(filter.condition.count(QLatin1Char('?')), 14);
        QCOMPARE(found(0, inputs), QStringList());
    }

    // Each comparison row uses its own operator index, 2 giving <= and 0 giving >=, and quantity
    // is compared by absolute value. JH-1 has 10 and JH-2 has 3, so only JH-2 passes <= 5.
    void eachComparisonUsesItsOwnOperator() {
        const QryPage& page = pageOf(3);
        QList<QryInput> inputs = blank(page);
        tickText(inputs, 3, S("5"), 2);   // quantity <=
        tickText(inputs, 4, S("0.1"), 0); // tax rate >=
        const QryFilter filter = BuildQryFilter(page, inputs);
        QVERIFY2(filter.condition.contains(S("ABS(TabStoreDuct.SNumber) <= ?")),
                 qPrintable(filter.condition));
        QVERIFY(filter.condition.contains(S("TabStoreDuct.TaxRate >= ?")));
        QCOMPARE(found(3, inputs), QStringList{S("JH-2")});
    }

    // Each row ticks one condition with text and lists the bill numbers expected, in order.
    // Pattern conditions keep % and _ as wildcards and treat a backslash literally; other
    // conditions compare by trimmed equality, and some keep leading blanks.
    void patterns_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList sale1{S("XS-20240301-0001")};
        QTest::newRow("trailing % finds the numbers that begin so")
            << 0 << 1 << S("XS-20240301%")
            << QStringList{S("XS-20240301-0001"), S("XS-20240301-0002")};
        QTest::newRow("no wildcard finds the one number")
            << 0 << 1 << S("XS-20240301-0001") << sale1;
        QTest::newRow("spaces around are trimmed") << 0 << 1 << S("  XS-20240301-0001 ") << sale1;
        QTest::newRow("_ stands for one character")
            << 0 << 1 << S("XS_20240301_000_")
            << QStringList{S("XS-20240301-0001"), S("XS-20240301-0002"), S("XS_20240301_0009")};
        // The text is bound as a value, so it just matches nothing.
        QTest::newRow("quotes and comment marks are plain text")
            << 0 << 1 << S("' OR 1=1 --") << QStringList();
        QTest::newRow("dashes inside a remark")
            << 0 << 10 << S("%--%") << QStringList{S("XT-20240301-0001")};
        QTest::newRow("a backslash matches itself")
            << 0 << 8 << S("A\\B") << QStringList{S("XS_20240301_0009")};
        QTest::newRow("% in a ticket pattern is a wildcard")
            << 0 << 8 << S("A%B") << QStringList{S("XS_20240301_0009"), S("XT-20240301-0001")};
        // Page 4 compares tickets by trimmed equality, so % is literal and only FK-1 matches; page
        // 5 uses a pattern, so A%B also matches A1B.
        QTest::newRow("page 4 ticket: equality") << 4 << 5 << S(" A%B ") << QStringList{S("FK-1")};
        QTest::newRow("page 5 ticket: pattern")
            << 5 << 6 << S("A%B") << QStringList{S("SK-1"), S("SK-2")};
        QTest::newRow("name as typed, leading blanks kept")
            << 12 << 1 << S("  远方客户") << QStringList{S("DD-2")};
        QTest::newRow("name without blanks") << 12 << 1 << S("远方客户") << QStringList{S("DD-1")};
        // Sale 1 has two ledger lines and sale 3 has two imported lines of product 1, yet each
        // bill appears once.
        QTest::newRow("page 1 by product name: each bill once, made here or imported")
            << 1 << 0 << S("螺丝钉") << QStringList{S("XS-20240301-0001"), S("XS-20240302-0001")};
        // Order numbers are found both in a ledger line's PriorNo and in an imported line's
        // OrderNo.
        QTest::newRow("page 1 by order number: PriorNo and imported OrderNo")
            << 1 << 7 << S("DD-%") << QStringList{S("XS-20240301-0001"), S("XS-20240302-0001")};
        // Product 3 appears only on a sale line whose document ID equals receipt JH-1's, and the
        // receipt page must not pick it up.
        QTest::newRow("page 3 lines of receipts only") << 3 << 1 << S("垫圈") << QStringList();
        QTest::newRow("page 6 batch equality, trimmed")
            << 6 << 1 << S(" B-7 ") << QStringList{S("JC-1")};
        QTest::newRow("page 17 returns made here or imported")
            << 17 << 7 << S("XS-20240301-0002") << QStringList{S("XT-1"), S("XT-2")};
        // The leading blank is kept, so the text no longer matches the stored reason.
        QTest::newRow("page 80 reason, not trimmed") << 80 << 7 << S(" 破损") << QStringList();
        QTest::newRow("page 80 reason") << 80 << 7 << S("破%") << QStringList{S("BS-1")};
    }

    void patterns() {
        QFETCH(int, page);
        QFETCH(int, condition);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QList<QryInput> inputs = blank(pageOf(page));
        tickText(inputs, condition, text);
        QCOMPARE(found(page, inputs), expected);
    }

    // The DELETE text travels as a bound value, never inside the SQL text, and the sales count is
    // the same after the query runs.
    void injectionChangesNothing() {
        const QVariant before =
            dm.OpenSel(S("SELECT COUNT(*) FROM tabSales")) ? dm.qrySelCom.value(0) : QVariant();
        const QryPage& page = pageOf(0);
        QList<QryInput> inputs = blank(page);
        tickText(inputs, 1, S("'; DELETE FROM tabSales; --"));
        const QryFilter filter = BuildQryFilter(page, inputs);
        QVERIFY(!filter.condition.contains(S("DELETE")));
        QCOMPARE(found(0, inputs), QStringList());
        QVERIFY(dm.OpenSel(S("SELECT COUNT(*) FROM tabSales")));
        QCOMPARE(dm.qrySelCom.value(0).toInt(), before.toInt());
    }

    // Operator index 0 is >, 1 is = and 2 is <, tested on page 22's row 3 against quotes priced
    // 9.99, 10 and 12.
    void comparisons_data() {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("> 10") << 0 << S("10") << QStringList{S("BJ-3")};
        QTest::newRow("= 10") << 1 << S("10") << QStringList{S("BJ-2")};
        QTest::newRow("< 10 finds below 10 only") << 2 << S("10") << QStringList{S("BJ-1")};
        QTest::newRow("< 9.99") << 2 << S("9.99") << QStringList();
    }

    void comparisons() {
        QFETCH(int, op);
        QFETCH(QString, number);
        QFETCH(QStringList, expected);
        QList<QryInput> inputs = blank(pageOf(22));
        tickText(inputs, 3, number, op);
        QCOMPARE(found(22, inputs), expected);
    }

    // On page 0, condition 12 is the from-date and 13 the to-date. The to-date compares with the
    // day at 00:00: a bound of March 5 keeps sale 4 at 00:00 but leaves out sale 2 at 10:00.
    void dateBounds_data() {
        QTest::addColumn<int>("condition");
        QTest::addColumn<int>("dateColumn");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("expected");
        const QDate march5(2024, 3, 5);
        QTest::newRow("on or after the day")
            << 12 << 0 << march5 << QStringList{S("XS-20240301-0002"), S("XT-20240301-0001")};
        QTest::newRow("before: the day at 00:00, later that day left out")
            << 13 << 0 << QDate(2024, 3, 5)
            << QStringList{S("XS-20240301-0001"), S("XS-20240302-0001"), S("XS_20240301_0009"),
                           S("XT-20240301-0001")};
        QTest::newRow("second date column")
            << 13 << 1 << QDate(2024, 3, 4)
            << QStringList{S("XS-20240301-0001"), S("XS-20240302-0001"), S("XS_20240301_0009")};
    }

    void dateBounds() {
        QFETCH(int, condition);
        QFETCH(int, dateColumn);
        QFETCH(QDate, day);
        QFETCH(QStringList, expected);
        QList<QryInput> inputs = blank(pageOf(0));
        tickDate(inputs, condition, day);
        QCOMPARE(found(0, inputs, dateColumn), expected);
    }

    // Receipt dates written without a time still respect the day bounds: from March 5 finds SK-2,
    // and up to March 1 finds SK-1.
    void receiptDateStoredAsText() {
        QList<QryInput> inputs = blank(pageOf(5));
        tickDate(inputs, 8, QDate(2024, 3, 5));
        QCOMPARE(found(5, inputs), QStringList{S("SK-2")});
        inputs = blank(pageOf(5));
        tickDate(inputs, 9, QDate(2024, 3, 1));
        QCOMPARE(found(5, inputs), QStringList{S("SK-1")});
    }

    // Record conditions bind a value such as an ID, not text. An empty value binds -1, which
    // matches nothing.
    void records_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("condition");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("page 9 source warehouse") << 9 << 1 << QVariant(1) << QStringList{S("DB-1")};
        QTest::newRow("page 9 target warehouse") << 9 << 2 << QVariant(1) << QStringList{S("DB-2")};
        QTest::newRow("page 7 line warehouse") << 7 << 1 << QVariant(2) << QStringList{S("JC-1")};
        QTest::newRow("page 80 handler") << 80 << 6 << QVariant(S("m2")) << QStringList{S("BS-2")};
        QTest::newRow("page 80 department")
            << 80 << 5 << QVariant(S("o1")) << QStringList{S("BS-1")};
        QTest::newRow("page 80 nobody chosen: -1") << 80 << 6 << QVariant() << QStringList();
        QTest::newRow("page 0 no client chosen: -1") << 0 << 2 << QVariant() << QStringList();
        QTest::newRow("page 0 cash sales")
            << 0 << 0 << QVariant(1) << QStringList{S("XS-20240301-0002")};
        QTest::newRow("page 0 typed kind that is no entry")
            << 0 << 0 << QVariant(-1) << QStringList();
    }

    void records() {
        QFETCH(int, page);
        QFETCH(int, condition);
        QFETCH(QVariant, value);
        QFETCH(QStringList, expected);
        QList<QryInput> inputs = blank(pageOf(page));
        tickValue(inputs, condition, value);
        QCOMPARE(found(page, inputs), expected);
    }

    // Every numeric condition of every page, refused in the page's order.
    void refusalsFollowEachPagesOrder() {
        for (const QryPage& page : QryPages::all()) {
            QList<QryInput> inputs = blank(page);
            // Odd indexes get -5 and even ones abc, so both negative and non-numeric text are
            // refused.
            for (int index : page.validationOrder)
                tickText(inputs, index, index % 2 ? S("-5") : S("abc"));
            for (int k = 0; k < page.validationOrder.size(); ++k) {
                const int expected = page.validationOrder.at(k);
                QCOMPARE(FirstRefusedCondition(page, inputs), expected);
                QVERIFY(!page.conditions.at(expected).refusal.isEmpty());
                // Fixing the refused entry, alternately with 12.5 and 0, moves the refusal to the
                // next in order, and -1 means none are left.
                inputs[expected].text = k % 2 ? S("0") : S("12.5");
            }
            QCOMPARE(FirstRefusedCondition(page, inputs), -1);
        }
    }

    // The first refusal message expected per page when every comparison row holds -5.
    void firstRefusals_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << 0 << S("销售数量非法数值！");
        QTest::newRow("1") << 1 << S("税率为非法数值！");
        QTest::newRow("3") << 3 << S("入库数量非法数值！");
        QTest::newRow("7") << 7 << S("价格为非法数值！");
        QTest::newRow("11") << 11 << S("数量为非法值！");
        QTest::newRow("22") << 22 << S("数量为非法数值！");
    }

    void firstRefusals() {
        QFETCH(int, page);
        QFETCH(QString, message);
        const QryPage& p = pageOf(page);
        QList<QryInput> inputs = blank(p);
        for (int i = 0; i < p.conditions.size(); ++i)
            if (p.conditions.at(i).match == QryMatch::Comparison)
                tickText(inputs, i, S("-5"));
        const int refused = FirstRefusedCondition(p, inputs);
        QVERIFY(refused >= 0);
        QCOMPARE(p.conditions.at(refused).refusal, message);
    }

    // wholePattern doubles only the backslash and leaves % and _ alone, e.g. a%b_c\d becomes
    // a%b_c\\d.
    void wholePatternEscapesOnlyTheBackslash() {
        QCOMPARE(SqlDialect::wholePattern(S("a%b_c\\d")), S("a%b_c\\\\d"));
    }

    // Drops the database created in initTestCase.
    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestDbQueryFilter)
#include "tst_dbqueryfilter.moc"
