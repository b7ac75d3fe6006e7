// Two clerks over the same two products' running totals (tabDuctValue, the
// monthly quantities) and cost prices, on connections of their own. A write
// that adds to them one ledger row at a time, in the order of its lines (a
// changed or deleted line each, a reversal's lines), and the cost prices it
// sets afterwards hold the rows in key order first. So when another clerk
// holds the lower product's row and then asks for the higher one, this
// clerk's write waits for it holding nothing the other waits for, and both
// go through. Taken in line order instead, the write would hold the higher
// product's row and wait for the lower: a deadlock on PostgreSQL.

#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/schema/MonthlyQuantities.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

#include <functional>

using namespace LedgerFixture;
using TestRows::S;

namespace {

enum class Write { ChangedLines, DeletedLines, Reversal, CostPrices };

} // namespace

Q_DECLARE_METATYPE(Write)

class TestOverlappingTotals : public AccountSetCase {
    Q_OBJECT

    // Product 11 has the lower key; the sales bill's lines name 12 first.
    const int Lower = 11, Higher = 12;

public:
    TestOverlappingTotals() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, Lower, S("螺丝")));
        QVERIFY(addProduct(dm, Higher, S("螺母")));
    }
    void resetRows() override {
        for (const char* table :
             {"TabStoreDuct", "tabStorage", "tabDuctValue", "tabMonthQuantity", "tabSales"})
            QVERIFY(dm.ExecSql(S("DELETE FROM ") + QString::fromLatin1(table)));
        // Both received, then a sales bill (its lines count in the monthly
        // quantities) of the higher product first.
        QVERIFY(WriteStoreDucts(dm, {line(S("1"), S("12"), 100), line(S("1"), S("11"), 100)}));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime) VALUES (80, "
                             "'XS-20240301-0001', ?)"),
                           {QDate(2024, 3, 1)}));
        StoreDuctRecordList sold;
        for (const char* product : {"12", "11"}) {
            StoreDuctRecord r = line(S("1"), QString::fromLatin1(product), -3, S("1"), S("600"));
            r.Pid = S("80");
            r.Remark = S("销售出货");
            sold << r;
        }
        QVERIFY(WriteStoreDucts(dm, sold));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabMonthQuantity WHERE Source = 1")), qint64(2));
        // Prices the cost price then changes; the lower product's rows
        // written anew, so a statement that meets rows as they lie meets
        // the higher product's first.
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET CostPrice = 0")));
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET CostPrice = 0 WHERE ID = ?"), {Lower}));
        QVERIFY(dm.ExecSql(S("UPDATE tabDuctValue SET SNumber = SNumber WHERE ProductID = ?"),
                           {Lower}));
    }

    // The sales bill's lines as stored, in line order, each in `state`.
    StoreDuctRecordList soldLines(TdmPublic& own, int state) {
        StoreDuctRecordList loaded;
        if (!LoadBillStoreDucts(own, S("80"), S("1"), loaded))
            return {};
        for (StoreDuctRecord& r : loaded) {
            r.EditState = state;
            r.Snumber = -2;
            r.costMoney = money("-20");
        }
        return loaded;
    }

    bool write(TdmPublic& own, Write what) {
        switch (what) {
        case Write::ChangedLines:
        case Write::DeletedLines: {
            const StoreDuctRecordList lines = soldLines(
                own, what == Write::ChangedLines ? LineState::Changed : LineState::Deleted);
            return lines.size() == 2 && lines[0].Ductid == S("12") && WriteStoreDucts(own, lines);
        }
        case Write::Reversal:
            return ReverseBillStoreDucts(own, S("600"));
        case Write::CostPrices:
            // Read as a server reads a larger set, row by row as the rows
            // lie, not by key through the index the few rows here would take.
            if (own.acnDB.backend() == Backend::PostgreSQL &&
                (!own.ExecSql(S("SET enable_indexscan = off")) ||
                 !own.ExecSql(S("SET enable_bitmapscan = off"))))
                return false;
            return DuctChangedHooks(own, {S("12"), S("11")});
        }
        return false;
    }

    // The running totals and monthly quantities equal the ledger's sums.
    void totalsAgreeWithTheLedger() {
        const QStringList kept = TestRows::column(
            dm, S("SELECT CAST(ProductID AS VARCHAR(20)) || ' ' || CAST(SNumber AS "
                  "VARCHAR(40)) || ' ' || CAST(CostMoney AS VARCHAR(40)) FROM tabDuctValue WHERE "
                  "SNumber <> 0 OR CostMoney <> 0 ORDER BY ProductID"));
        const QStringList summed = TestRows::column(
            dm, S("SELECT CAST(DuctID AS VARCHAR(20)) || ' ' || CAST(SUM(SNumber) AS "
                  "VARCHAR(40)) || ' ' || CAST(SUM(CostMoney) AS VARCHAR(40)) FROM TabStoreDuct "
                  "WHERE COALESCE(StrikeFlag, 0) = 0 GROUP BY DuctID ORDER BY DuctID"));
        QCOMPARE(kept, summed);
        QCOMPARE(TestRows::column(dm, S("SELECT CAST(ProductID AS VARCHAR(20)) || ' ' || CAST(M3 "
                                        "AS VARCHAR(40)) FROM tabMonthQuantity WHERE LineCount "
                                        "<> 0 ORDER BY ProductID")),
                 TestRows::column(dm, S("SELECT CAST(f.ProductID AS VARCHAR(20)) || ' ' || "
                                        "CAST(f.M3 AS VARCHAR(40)) FROM (") +
                                          MonthlyQuantities::freshRows(dm.acnDB.backend()) +
                                          S(") f ORDER BY f.ProductID")));
    }

private slots:
    // Another clerk holds the lower product's row and, once this clerk's
    // write waits, asks for the higher one's.
    void aWriteWaitsForTheLowerProductFirst_data() {
        QTest::addColumn<Write>("what");
        QTest::addColumn<QString>("held"); // the other's statement, by product
        const QString value = S("UPDATE tabDuctValue SET SNumber = SNumber WHERE ProductID = ?");
        const QString month =
            S("UPDATE tabMonthQuantity SET M3 = M3 WHERE Source = 1 AND ProductID = ?");
        QTest::newRow("changed lines, value totals") << Write::ChangedLines << value;
        QTest::newRow("changed lines, monthly quantities") << Write::ChangedLines << month;
        QTest::newRow("deleted lines, value totals") << Write::DeletedLines << value;
        QTest::newRow("deleted lines, monthly quantities") << Write::DeletedLines << month;
        QTest::newRow("reversal, value totals") << Write::Reversal << value;
        QTest::newRow("reversal, monthly quantities") << Write::Reversal << month;
        QTest::newRow("cost prices, products")
            << Write::CostPrices << S("UPDATE tabProduct SET CostPrice = CostPrice WHERE ID = ?");
    }
    void aWriteWaitsForTheLowerProductFirst() {
        QFETCH(Write, what);
        QFETCH(QString, held);
        const OverlappingSaves::Overlap overlap =
            OverlappingSaves::holdFirstThenSecond(dm, {held, {Lower}}, {held, {Higher}},
                                                  [&](TdmPublic& own) { return write(own, what); });
        QVERIFY2(overlap.failure.isEmpty(), qPrintable(overlap.failure));
        QVERIFY2(overlap.tookSecond, qPrintable(overlap.otherError));
        QVERIFY(overlap.committed);
        QVERIFY2(overlap.saved, qPrintable(overlap.said.join(S("|"))));
        totalsAgreeWithTheLedger();
        if (what == Write::CostPrices) {
            QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {Lower}),
                     money("10"));
            QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {Higher}),
                     money("10"));
        }
    }
};

SALES_DB_TEST_MAIN(TestOverlappingTotals)
#include "tst_overlappingtotals.moc"
