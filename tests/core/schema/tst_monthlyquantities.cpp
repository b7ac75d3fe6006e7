/*
 * Checks that tabMonthQuantity, kept up to date by triggers on TabStoreDuct, tabSales and
 * tabComeIn, always equals the per-product, per-month totals computed afresh by
 * MonthlyQuantities::freshRows. Each test starts from emptied tables and writes bills and lines in
 * many orders and shapes. After each step, expectInStep compares the whole kept table with the
 * fresh sum, and month() spot-checks single cells against worked totals. The two upgrade tests
 * drop the table or a trigger and expect AccountSetSchema::upgrade to rebuild and refill it.
 */
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/schema/MonthlyQuantities.h"
#include "support/FailingTrigger.h"
#include "support/KeptTotals.h"
#include "support/TestMain.h"

// The summaries read each product's quantities per month of their document's
// date. Whatever writes the lines or their documents (new lines before or
// after their bill, changed dates, reversals of a bill or of a line, lines
// moved to another bill or product, deletes, a failed save), the kept months
// must equal the months summed afresh, and an older set must get them filled.
class TestMonthlyQuantities : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Opened once in initTestCase with the schema loaded into dm; every slot shares it.
    TestDatabase db;

    QString S(const char* text) { return QString::fromUtf8(text); }
    bool run(const char* sql, const QVariantList& values = {}) {
        return dm.ExecSql(QString::fromUtf8(sql), values);
    }
    // Kept rows with LineCount 0 are left out, so a row that has lost all its lines may stay in
    // the table without failing the check. The fresh query must yield the same columns in the same
    // order: source, year, product, M1 to M12, line count.
    void expectInStep(const char* step) {
        KeptTotalsCheck(
            dm,
            QStringLiteral("SELECT Source, Year, ProductID, M1, M2, M3, M4, M5, M6, M7, M8, M9, "
                           "M10, M11, M12, LineCount FROM tabMonthQuantity WHERE LineCount <> 0 "
                           "ORDER BY 1, 2, 3"),
            QStringLiteral("SELECT * FROM (") + MonthlyQuantities::freshRows(dm.acnDB.backend()) +
                QStringLiteral(") f ORDER BY 1, 2, 3"),
            [](const DataQuery& q) {
                // Columns 3 to 14 are M1 to M12; column 15 is the line count.
                QStringList months;
                for (int month = 1; month <= 12; ++month)
                    months << q.money(2 + month).toString();
                return QStringLiteral("%1 %2 %3: %4 in %5")
                    .arg(q.text(0), q.text(1), q.text(2), months.join(QLatin1Char('/')),
                         q.text(15));
            })
            .expectInStep(step);
    }
    // The kept quantity of one product in one month of one source; "none"
    // when the product has no line of that year.
    QString month(int source, int yearMonth, int product) {
        // A yearMonth such as 202503 reads column M3 of the Year 2025 row. "none" means no row;
        // "0" means the row exists but that month sums to nothing.
        DataQuery q(dm.acnDB);
        if (!q.run(QStringLiteral("SELECT M%1 FROM tabMonthQuantity WHERE Source = ? AND Year = "
                                  "? AND ProductID = ? AND LineCount <> 0")
                       .arg(yearMonth % 100),
                   {source, yearMonth / 100, product}, 1))
            return QStringLiteral("unreadable: ") + q.lastErrorText();
        return q.eof() ? QStringLiteral("none") : q.money(0).toString();
    }
    // Passes the literal through Money so both sides of a QCOMPARE use the same formatting; text
    // that does not parse becomes a default Money.
    QString quantity(const char* value) {
        return Money::parse(QString::fromLatin1(value)).value_or(Money()).toString();
    }
    // Every date falls in 2025 at 10:30, so the year part of each yearMonth checked below is 2025.
    static QDateTime at(int month, int day) {
        return QDateTime(QDate(2025, month, day), QTime(10, 30));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        QVERIFY(MonthlyQuantities::present(dm.acnDB));
    }
    // Runs before each test, so no test sees another's bills, lines or kept rows.
    void init() {
        for (const char* table : {"TabStoreDuct", "tabSales", "tabComeIn", "tabMonthQuantity"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
    }

    void monthsFollowEveryWrite() {
        using MonthlyQuantities::Purchases;
        using MonthlyQuantities::Sales;
        // Sales 601 (January) and 602 (March), receipt 701 (February).
        QVERIFY(run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, StrikeFlag) VALUES "
                    "(601, 'S1', ?, 0), (602, 'S2', ?, 0)",
                    {at(1, 31), at(3, 1)}));
        QVERIFY(run("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate) VALUES (701, 'C1', ?)",
                    {at(2, 14)}));
        QVERIFY(run("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, StrikeFlag) "
                    "VALUES (601, 1, 11, -2, 1, 0), (601, 1, 12, -1.5, 1, 0), "
                    "(602, 1, 11, -3, 1, 0), (602, 1, 11, -4, 1, NULL), (701, 1, 11, 10, 0, 0), "
                    "(701, 1, 12, 6, 0, 2), (701, 1, NULL, 5, 0, 0), (999, 1, 11, 7, 0, 0)"));
        expectInStep("lines after their bills");
        QCOMPARE(month(Sales, 202503, 11), quantity("-7"));
        // The receipt line with StrikeFlag 2 still counts, giving 6.
        QCOMPARE(month(Purchases, 202502, 12), quantity("6"));
        // Lines written before their bill count once the bill is.
        QVERIFY(run("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag) VALUES "
                    "(603, 1, 12, -8, 1), (603, 1, 12, -1, 1)"));
        // Reads "0", not "none": sale 601's product 12 line already made a 2025 sales row, and
        // April is still empty.
        QCOMPARE(month(Sales, 202504, 12), quantity("0"));
        QVERIFY(run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime) VALUES (603, 'S3', ?)",
                    {at(4, 30)}));
        expectInStep("bill after its lines");
        // Once bill 603 exists, its lines -8 and -1 give -9 in April.
        QCOMPARE(month(Sales, 202504, 12), quantity("-9"));

        // A bill's new date moves all its lines; a bill without a date counts nowhere.
        QVERIFY(run("UPDATE tabSales SET SaleTime = ? WHERE SaleID = 601", {at(4, 1)}));
        expectInStep("bill moved to April");
        QCOMPARE(month(Sales, 202501, 11), quantity("0"));
        // Bill 601 moved into April: January product 11 drops to 0, while April product 12 becomes
        // -9 + -1.5 = -10.5.
        QCOMPARE(month(Sales, 202504, 12), quantity("-10.5"));
        QVERIFY(run("UPDATE tabComeIn SET InDate = NULL WHERE ComeInID = 701"));
        expectInStep("receipt without a date");
        QVERIFY(run("UPDATE tabComeIn SET InDate = ? WHERE ComeInID = 701", {at(12, 31)}));
        expectInStep("receipt dated again");
        // Touches only columns the months do not read, so the totals must not move.
        QVERIFY(run("UPDATE tabSales SET SaleNO = 'S2b', Remark = 'x' WHERE SaleID = 602"));
        expectInStep("bill changed elsewhere");

        // Reversals: a sales bill's, then undone; a receipt line's.
        QVERIFY(run("UPDATE tabSales SET StrikeFlag = 1 WHERE SaleID = 602"));
        expectInStep("sale reversed");
        // The product 11 row survives through 601's April line, so March reads 0, not none.
        QCOMPARE(month(Sales, 202503, 11), quantity("0"));
        QVERIFY(run("UPDATE tabSales SET StrikeFlag = 0 WHERE SaleID = 602"));
        expectInStep("sale reversal undone");
        QVERIFY(run("UPDATE TabStoreDuct SET StrikeFlag = 1 WHERE PID = 701 AND DuctID = 11"));
        expectInStep("receipt line reversed");

        // Lines changed one by one: kind, quantity, product, bill.
        QVERIFY(run("UPDATE TabStoreDuct SET WinFlag = 6 WHERE PID = 602"));
        expectInStep("kind changed");
        // Only the -3 line changes to -30.
        QVERIFY(run("UPDATE TabStoreDuct SET SNumber = -30 WHERE PID = 602 AND SNumber = -3"));
        expectInStep("quantity changed");
        QVERIFY(run("UPDATE TabStoreDuct SET DuctID = 12 WHERE PID = 603 AND SNumber = -1"));
        // A line whose product becomes NULL must leave its old product's total.
        QVERIFY(run("UPDATE TabStoreDuct SET DuctID = NULL WHERE PID = 603 AND SNumber = -8"));
        expectInStep("product changed");
        QVERIFY(run("UPDATE TabStoreDuct SET PID = 701 WHERE PID = 601 AND DuctID = 11"));
        // The line that had no bill joins 602 and starts to count.
        QVERIFY(run("UPDATE TabStoreDuct SET PID = 602 WHERE PID = 999"));
        expectInStep("line moved to another bill");
        // One statement changes every line at once, so the kept totals must come out right when a
        // single write touches many rows.
        QVERIFY(run("UPDATE TabStoreDuct SET SNumber = SNumber * 2"));
        expectInStep("every line changed at once");

        // A bill's key changed; bills deleted with and without their lines.
        QVERIFY(run("UPDATE tabSales SET SaleID = 604 WHERE SaleID = 603"));
        // With the key at 604, 603's lines point at no bill and must drop out; the next statement
        // puts the key back.
        expectInStep("bill key changed");
        QVERIFY(run("UPDATE tabSales SET SaleID = 603 WHERE SaleID = 604"));
        QVERIFY(run("DELETE FROM TabStoreDuct WHERE PID = 602 AND SNumber = -8"));
        expectInStep("line deleted");
        // Its lines remain but no longer have a bill, so they count nowhere until deleted.
        QVERIFY(run("DELETE FROM tabSales WHERE SaleID = 601"));
        expectInStep("bill deleted before its lines");
        QVERIFY(run("DELETE FROM TabStoreDuct WHERE PID = 601"));
        QVERIFY(run("DELETE FROM TabStoreDuct WHERE PID = 603"));
        QVERIFY(run("DELETE FROM tabSales WHERE SaleID = 603"));
        expectInStep("lines deleted before their bill");

        // A save that fails leaves the months as they were.
        {
            // Both writes below happen inside the guard. The failing statement makes commit return
            // false, and the scope then ends without a commit.
            TransactionGuard save(dm.acnDB);
            QVERIFY(run("UPDATE tabSales SET SaleTime = ? WHERE SaleID = 602", {at(8, 8)}));
            QVERIFY(run("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber) VALUES "
                        "(602, 1, 12, -40)"));
            QVERIFY(!run("UPDATE no_such_table SET a = 1"));
            QVERIFY(!save.commit());
        }
        expectInStep("failed save");
        // No sales row for product 12 may appear, so neither the August date nor the -40 line left
        // a mark.
        QCOMPARE(month(Sales, 202508, 12), QStringLiteral("none"));
    }

    // A set made before the months: no table, no triggers, lines already
    // written. Bringing it up to date fills them; a second time changes nothing.
    void upgradeFillsTheMonthsOfAnOlderSet() {
        // Sale 612 is reversed from the start, so its line must not count after the upgrade.
        QVERIFY(run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, StrikeFlag) VALUES "
                    "(611, 'S11', ?, 0), (612, 'S12', ?, 1)",
                    {at(5, 5), at(6, 6)}));
        QVERIFY(run("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate) VALUES (711, 'C11', ?)",
                    {at(7, 7)}));
        // Drops the Ins, Del and Upd month triggers of all three tables, nine in all, so the lines
        // written next reach no kept table.
        for (const char* table : {"TabStoreDuct", "tabSales", "tabComeIn"})
            for (const char* op : {"Ins", "Del", "Upd"})
                QVERIFY(TestTriggers::dropTrigger(
                    dm,
                    QStringLiteral("TR_%1_Month%2")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(op)),
                    QString::fromLatin1(table)));
        QVERIFY(run("DROP TABLE tabMonthQuantity"));
        QVERIFY(!MonthlyQuantities::present(dm.acnDB));
        QVERIFY(run("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag) VALUES "
                    "(611, 1, 11, -2, 1), (611, 1, 11, -3, 1), (612, 1, 11, -9, 1), "
                    "(711, 1, 12, 4, 0)"));

        QString error;
        // The upgrade must recreate the table and triggers and sum the lines that are already
        // there.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(MonthlyQuantities::present(dm.acnDB));
        expectInStep("after the upgrade");
        // 611's lines -2 and -3 give -5 in May. June reads 0 because reversed 612 adds nothing to
        // the existing product 11 row. The receipt gives 4 in July.
        QCOMPARE(month(MonthlyQuantities::Sales, 202505, 11), quantity("-5"));
        QCOMPARE(month(MonthlyQuantities::Sales, 202506, 11), quantity("0"));
        QCOMPARE(month(MonthlyQuantities::Purchases, 202507, 12), quantity("4"));
        // A second upgrade must leave the filled totals unchanged.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        expectInStep("second upgrade");
        // Undoing 612's reversal only reaches the totals if the upgrade put the triggers back.
        QVERIFY(run("UPDATE tabSales SET StrikeFlag = 0 WHERE SaleID = 612"));
        expectInStep("written after the upgrade");
    }

    // Months that drifted while a trigger was missing are counted again.
    void upgradeRecountsWhenATriggerIsMissing() {
        QVERIFY(run("INSERT INTO tabSales (SaleID, SaleNO, SaleTime) VALUES (621, 'S21', ?)",
                    {at(9, 9)}));
        QVERIFY(run("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber) VALUES "
                    "(621, 1, 11, -1)"));
        // A kept row with no lines behind it stands in for totals that drifted.
        QVERIFY(run("INSERT INTO tabMonthQuantity (Source, Year, ProductID, M9, LineCount) VALUES "
                    "(1, 2025, 12, 99, 3)"));
        // With one trigger gone, present() must report the months as incomplete so that the
        // upgrade recounts.
        QVERIFY(TestTriggers::dropTrigger(dm, QStringLiteral("TR_tabSales_MonthUpd"),
                                          QStringLiteral("tabSales")));
        QVERIFY(!MonthlyQuantities::present(dm.acnDB));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(MonthlyQuantities::present(dm.acnDB));
        expectInStep("recounted");
        // After the recount no sales row for product 12 shows in September, so the drifted row has
        // been dropped.
        QCOMPARE(month(MonthlyQuantities::Sales, 202509, 12), QStringLiteral("none"));
    }
};

SALES_DB_TEST_MAIN(TestMonthlyQuantities)
#include "tst_monthlyquantities.moc"
