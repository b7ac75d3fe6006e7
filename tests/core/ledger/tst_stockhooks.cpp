/*
 * Tests the stock-ledger hooks on an account set holding products 11, 12 and 20. StoreDuctHook and
 * StoreDuctHooks write movement rows and draw them on batches. DuctChangedHook and
 * DuctChangedHooks recompute a product's cost price from its stock rows, and DelBillStoreDuct
 * removes a serial and recosts. CheckStoreEnough lists short lines in a red prompt. ShortagePrompt
 * intercepts modal dialogs so a prompt never blocks and its contents can be compared.
 * QuantityFormat swaps the global quantity mask for one test. resetRows empties the ledger and
 * stock tables and sets every cost price to 77, so a price left alone shows as 77.
 */
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/ledger/UnitRates.h"
#include "core/pickers/SalePrompt.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/DisplayFormats.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

using namespace LedgerFixture;

namespace {

// What the shortage prompt listed: its caption and its lines, each in red.
struct ShortagePrompt {
    // Counts every dialog the interceptor sees; the shortage tests expect 0 or exactly 1.
    int shows = 0;
    QString caption;
    QStringList lines;
    // Starts true and stays true only while every listed line is red, so it is also true when no
    // prompt appeared.
    bool allRed = true;
    // Kept so the destructor can put back whatever interceptor was installed before, letting
    // guards nest.
    ModalRunner::Interceptor previous;
    ShortagePrompt() {
        // The lambda captures this, so the guard must outlive any dialog shown while it is
        // installed; the destructor uninstalls it.
        previous = ModalRunner::setInterceptor([this](QDialog& dialog) {
            ++shows;
            caption = dialog.windowTitle();
            // Only a TfrmSalePrompt yields lines and colours; any other dialog is just counted and
            // has its caption recorded.
            if (auto* prompt = qobject_cast<TfrmSalePrompt*>(&dialog)) {
                lines = prompt->infoLines();
                for (const QColor& colour : prompt->infoLineColours())
                    allRed = allRed && colour == QColor(Qt::red);
            }
            // Stands in for the dialog's result code, so the code under test carries on without a
            // real modal loop.
            return int(QDialog::Accepted);
        });
    }
    ~ShortagePrompt() { ModalRunner::setInterceptor(previous); }
};

// Sets the quantity format for one test and puts the old one back.
struct QuantityFormat {
    // A member initializer runs before the constructor body, so this captures the old mask before
    // the constructor replaces it.
    QString previous = QtyFormat;
    explicit QuantityFormat(const QString& mask) { QtyFormat = mask; }
    ~QuantityFormat() { QtyFormat = previous; }
};

} // namespace

class TestStockHooks : public AccountSetCase {
    Q_OBJECT

    Money costPrice(int product) {
        return moneyOf(dm, QStringLiteral("SELECT CostPrice FROM tabProduct WHERE ID = ?"),
                       {product});
    }

public:
    TestStockHooks() : AccountSetCase(QString()) {}

private:
    // Product 20 serves as the assembled product and as one with nothing on hand.
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 11, QStringLiteral("螺丝")));
        QVERIFY(addProduct(dm, 12, QStringLiteral("螺母")));
        QVERIFY(addProduct(dm, 20, QStringLiteral("组件")));
    }
    void resetRows() override {
        for (const char* table : {"TabStoreDuct", "tabStorage"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        // A nonzero starting price lets the tests tell a kept price from a recomputed one.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = 77")));
    }

private slots:

    // Kind 6 brings an assembled product in or takes a component out, and kind -6 dismantles. The
    // stored cost takes the sign of the quantity: amount 15 with quantity -3 is stored as
    // -15.0000.
    void storeDuctHookWritesARowOfItsKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("storedCost");
        QTest::newRow("assembled product in") << "6"
                                              << "2"
                                              << "10"
                                              << "10.0000";
        QTest::newRow("component out, amount handed positive") << "6"
                                                               << "-3"
                                                               << "15"
                                                               << "-15.0000";
        QTest::newRow("dismantled product out") << "-6"
                                                << "-1.5"
                                                << "-7.5"
                                                << "-7.5000";
    }
    void storeDuctHookWritesARowOfItsKind() {
        QFETCH(QString, kind);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(QString, storedCost);
        StoreDuctRec movement;
        movement.PlaceID = QStringLiteral("1");
        movement.DuctID = QStringLiteral("20");
        movement.RecDate = QStringLiteral("2024-04-02");
        movement.Remark = QStringLiteral("商品组装");
        movement.BillNo = QStringLiteral("ZZ-20240402-0001");
        movement.CostPrice = money("5");
        movement.SNumber = *Money::parse(quantity);
        movement.WinFlag = kind;
        movement.WholeNo = QStringLiteral("321");
        movement.CostMoney = *Money::parse(amount);
        // The third argument becomes the row's PID, checked as "0" below.
        QVERIFY(StoreDuctHook(dm, movement, 0));

        DataQuery q(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(
            q,
            QStringLiteral("SELECT PID, PlaceID, DuctID, RecDate, Remark, BillNo, "
                           "CostPrice, SNumber, WinFlag, WholeNo, CostMoney, "
                           "TotMoney, batrefID, PriorSubID FROM TabStoreDuct"),
            {}, 1));
        // resetRows emptied the ledger, so this single row is the one the hook wrote.
        QVERIFY(!q.eof());
        QCOMPARE(q.text(0), QStringLiteral("0"));
        QCOMPARE(q.text(1), QStringLiteral("1"));
        QCOMPARE(q.text(2), QStringLiteral("20"));
        QCOMPARE(q.date(3), QDate(2024, 4, 2));
        QCOMPARE(q.text(4), QStringLiteral("商品组装"));
        QCOMPARE(q.text(5), QStringLiteral("ZZ-20240402-0001"));
        QCOMPARE(q.money(6), money("5"));
        QCOMPARE(q.money(7), *Money::parse(quantity));
        QCOMPARE(q.text(8), kind);
        QCOMPARE(q.text(9), QStringLiteral("321"));
        // CostMoney and TotMoney both get the same signed amount.
        QCOMPARE(q.money(10).toString(), storedCost);
        QCOMPARE(q.money(11).toString(), storedCost);
        // Product 20 has no batches, so both the batch link and the prior link stay -1.
        QCOMPARE(q.text(12), QStringLiteral("-1"));
        QCOMPARE(q.text(13), QStringLiteral("-1"));
        q.close();
        // Product 20 starts with no stock, so the amount on hand equals the one movement's
        // quantity.
        QCOMPARE(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("20")),
                 Money::parse(quantity)->toDouble());
    }

    // Rows: kind:quantity:cost money. The product starts at a cost price of 77.
    void ductChangedHookFollowsTheStockValue_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected");
        // (1000 + 1100) / 20 = 105.
        QTest::newRow("two receipts") << QStringList{"0:10:1000", "0:10:1100"} << "105.0000";
        // 2100 - 525 = 1575 over 15 on hand, still 105.
        QTest::newRow("a sale at cost")
            << QStringList{"0:10:1000", "0:10:1100", "1:-5:-525"} << "105.0000";
        // A kind 22 row adds value but no quantity: (2100 + 150) / 20 = 112.5.
        QTest::newRow("allocated expense")
            << QStringList{"0:10:1000", "0:10:1100", "22:0:150"} << "112.5000";
        // (100 - 20) / 4 = 20.
        QTest::newRow("re-pricing down") << QStringList{"0:4:100", "23:0:-20"} << "20.0000";
        // The kind 15 row is ignored, leaving 100 / 4 = 25.
        QTest::newRow("kinds 12 to 21 left out") << QStringList{"0:4:100", "15:4:900"} << "25.0000";
        // Quantities net to 1 and money to 15, so kinds 5, 6, -6 and 7 all count: 15 / 1 = 15.
        QTest::newRow("assembly and counts count")
            << QStringList{"6:2:30", "-6:-1:-15", "5:1:15", "-5:-1:-15", "7:3:45", "7:-3:-45"}
            << "15.0000";
        QTest::newRow("rounded to 1/10000") << QStringList{"0:3:100"} << "33.3333";
        // 0.0001 / 2 = 0.00005 rounds up to 0.0001; the next row mirrors it below zero.
        QTest::newRow("a half rounds away from zero") << QStringList{"0:2:0.0001"} << "0.0001";
        QTest::newRow("a negative half too") << QStringList{"0:2:-0.0001"} << "-0.0001";
        // Zero or negative quantity on hand would make the division meaningless, so the price
        // stays 77.
        QTest::newRow("nothing on hand keeps the price")
            << QStringList{"0:2:20", "1:-2:-20"} << "77.0000";
        QTest::newRow("below zero keeps the price") << QStringList{"1:-2:-20"} << "77.0000";
        QTest::newRow("no rows keeps the price") << QStringList{} << "77.0000";
    }
    void ductChangedHookFollowsTheStockValue() {
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        for (const QString& params : rows) {
            const QStringList f = params.split(QLatin1Char(':'));
            // addStockRow returns the new row's id, or an empty string when the insert fails.
            QVERIFY(!addStockRow(dm, 1, 11, f[1].toLatin1().constData(), "0",
                                 QStringLiteral("2024-01-01"), QString(), f[0].toInt(), -1,
                                 f[2].toLatin1().constData())
                         .isEmpty());
        }
        // Product 12 gets stock of its own so the test can show that only the product named is
        // repriced.
        QVERIFY(
            addStockRow(dm, 1, 12, "5", "0", QStringLiteral("2024-01-01"), QString(), 0, -1, "5")
                .size());
        QVERIFY(DuctChangedHook(dm, QStringLiteral("11")));
        QCOMPARE(costPrice(11).toString(), expected);
        QCOMPARE(costPrice(12), money("77")); // only the product named
    }

    void delBillStoreDuctRemovesTheSerialAndRecosts() {
        QVERIFY(WriteStoreDucts(dm, {line("1", "11", 10), line("1", "12", 4)})); // 500
        StoreDuctRecord dear = line("1", "11", 10, QStringLiteral("0"), QStringLiteral("600"));
        dear.costMoney = money("300");
        QVERIFY(WriteStoreDucts(
            dm, {dear, line("2", "12", 6, QStringLiteral("0"), QStringLiteral("600"))}));
        QVERIFY(DuctChangedHook(dm, QStringLiteral("11")));
        QCOMPARE(costPrice(11), money("20")); // (100 + 300) / 20
        // Deleting serial 600 recosts every product on it: 11 drops to 100 / 10 = 10, and 12,
        // still 77 before this call, becomes 10.
        QVERIFY(DelBillStoreDuct(dm, QStringLiteral("600")));
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct WHERE WholeNo = 600")),
                 0);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct")), 2);
        QCOMPARE(costPrice(11), money("10"));
        QCOMPARE(costPrice(12), money("10"));
        QCOMPARE(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("11")), 10.0);
        // Warehouse 2 held only serial 600's row, so its stock returns to 0.
        QCOMPARE(*StockOnHand(dm, QStringLiteral("2"), QStringLiteral("12")), 0.0);
    }

    // Movements as "product:quantity:amount" over the same batches: 螺丝 (11)
    // has A (3 free, oldest) and B (5 free) in warehouse 1 and D in warehouse
    // 2; 螺母 (12) has C (2 free); 组件 (20) has none. Each line of the answer:
    // a row of the bill (product, quantity, amount, batch drawn), then what
    // the batches have issued, then the stock on hand.
    QStringList writeMovements(const QStringList& movements, bool together, bool* ok) {
        // Each call rebuilds the same four batches, so the two calls in the comparison test start
        // alike. A has 5 with 2 issued, hence 3 free.
        resetRows();
        *ok = !addStockRow(dm, 1, 11, "5", "2", QStringLiteral("2024-01-01"), "A").isEmpty() &&
              !addStockRow(dm, 1, 11, "5", "0", QStringLiteral("2024-02-01"), "B").isEmpty() &&
              !addStockRow(dm, 1, 12, "2", "0", QStringLiteral("2024-01-15"), "C").isEmpty() &&
              !addStockRow(dm, 2, 11, "50", "0", QStringLiteral("2023-01-01"), "D").isEmpty() &&
              RebuildStockOnHand(dm);
        // Every movement is kind 6 in warehouse 1 on serial 500, with cost price 10.
        QList<StoreDuctRec> list;
        for (const QString& text : movements) {
            const QStringList f = text.split(QLatin1Char(':'));
            StoreDuctRec m;
            m.PlaceID = QStringLiteral("1");
            m.DuctID = f[0];
            m.RecDate = QStringLiteral("2024-04-02");
            m.Remark = QStringLiteral("商品组装");
            m.BillNo = QStringLiteral("SC-1");
            m.CostPrice = money("10");
            m.SNumber = *Money::parse(f[1]);
            m.WinFlag = QStringLiteral("6");
            m.WholeNo = QStringLiteral("500");
            m.CostMoney = *Money::parse(f[2]);
            list << m;
        }
        // Both paths pass PID 7, so any difference in the output comes only from handling the list
        // at once.
        if (together) {
            *ok = *ok && StoreDuctHooks(dm, list, 7);
        } else {
            for (const StoreDuctRec& m : list)
                *ok = *ok && StoreDuctHook(dm, m, 7);
        }
        // The bill's rows are joined to the batch they drew on; '-' marks a row drawn on no batch.
        QStringList seen;
        DataQuery q(dm.acnDB);
        *ok =
            *ok && TdmPublic::ExecQuery(
                       q,
                       QStringLiteral("SELECT d.DuctID, d.SNumber, d.CostMoney, COALESCE(b.cBatch, "
                                      "'-'), d.PID FROM TabStoreDuct d LEFT JOIN TabStoreDuct b ON "
                                      "b.ID = d.batrefID WHERE d.WholeNo = 500 ORDER BY d.ID"),
                       {}, 1);
        for (; !q.eof(); q.next())
            seen << QStringLiteral("%1 %2 %3 %4 pid %5")
                        .arg(q.text(0), q.money(1).toString(), q.money(2).toString(), q.text(3),
                             q.text(4));
        *ok = *ok && TdmPublic::ExecQuery(q,
                                          QStringLiteral("SELECT cBatch, batrefNum FROM "
                                                         "TabStoreDuct WHERE WholeNo = 900 "
                                                         "ORDER BY cBatch"),
                                          {}, 1);
        // The batch rows are the ones addStockRow wrote, which carry serial 900.
        for (; !q.eof(); q.next())
            seen << QStringLiteral("batch %1 issued %2").arg(q.text(0), q.money(1).toString());
        *ok = *ok && TdmPublic::ExecQuery(q,
                                          QStringLiteral("SELECT PlaceID, ProductID, SNumber FROM "
                                                         "tabStorage ORDER BY PlaceID, ProductID"),
                                          {}, 1);
        // Stock on hand per warehouse and product completes the comparison.
        for (; !q.eof(); q.next())
            seen << QStringLiteral("stock %1/%2 %3")
                        .arg(q.text(0), q.text(1), q.money(2).toString());
        return seen;
    }

    void manyMovementsWriteWhatOneByOneWrites_data() {
        QTest::addColumn<QStringList>("movements");
        QTest::newRow("two products across their batches")
            << QStringList{"11:-6:60", "12:-2:20", "20:1:80"};
        QTest::newRow("one product twice shares its batches")
            << QStringList{"11:-2:20", "11:-4:40"};
        // Nine out of 8 free in warehouse 1 leaves 1 unbatched, and three of 螺母 out of 2 leaves 1.
        QTest::newRow("beyond the batches goes out unbatched")
            << QStringList{"11:-9:90", "12:-3:30"};
        // The second line can only draw on product 20 if the list sees the row its first line
        // brought in.
        QTest::newRow("drawing on what the list brought in")
            << QStringList{"20:2:20", "20:-1:10", "11:-1:10"};
        QTest::newRow("dismantling: the product out, the parts in")
            << QStringList{"11:2:20", "12:1:10", "20:0:0", "11:-4:40"};
    }
    void manyMovementsWriteWhatOneByOneWrites() {
        QFETCH(QStringList, movements);
        bool ok = false;
        const QStringList oneByOne = writeMovements(movements, false, &ok);
        QVERIFY(ok);
        const QStringList together = writeMovements(movements, true, &ok);
        QVERIFY(ok);
        // Compares the full text output, so rows, batch issues and stock must all agree in order.
        QCOMPARE(together, oneByOne);
    }

    void movementsDrawOldestBatchesFirst() {
        bool ok = false;
        const QStringList rows = writeMovements({"11:-2:20", "11:-4:40", "12:-3:30"}, true, &ok);
        QVERIFY(ok);
        // Trace: -2 comes from A (1 left), then -4 takes 1 from A and 3 from B. For 螺母, -3 takes 2
        // from C and 1 unbatched. D is older than A but lies in warehouse 2, so it is never drawn.
        // Stock ends at 10 - 6 = 4 and 2 - 3 = -1.
        QCOMPARE(rows, (QStringList{"11 -2.0000 -20.0000 A pid 7", "11 -1.0000 -10.0000 A pid 7",
                                    "11 -3.0000 -30.0000 B pid 7", "12 -2.0000 -20.0000 C pid 7",
                                    "12 -1.0000 -10.0000 - pid 7", "batch A issued 5.0000",
                                    "batch B issued 3.0000", "batch C issued 2.0000",
                                    "batch D issued 0.0000", "stock 1/11 4.0000",
                                    "stock 1/12 -1.0000", "stock 2/11 50.0000"}));
    }

    // Documents waiting for their audit change what 螺丝's batches hold: a
    // waiting sale's draw is kept for its audit, a waiting return's goods are
    // there already, even on a batch issued in full (E, between A and B).
    void movementsCountWhatWaitsForAnAudit_data() {
        QTest::addColumn<int>("saleAudit");
        QTest::addColumn<int>("returnAudit");
        QTest::addColumn<int>("struck");
        QTest::addColumn<QStringList>("drawn");
        // A's 3 free less the waiting draw of 2 leaves 1. E, fully issued, offers the 3 returned,
        // and B covers the last 2, in date order A, E, B.
        QTest::newRow("both waiting") << 0 << 0 << 0 << QStringList{"-1 A", "-3 E", "-2 B"};
        // An audited sale or return changes nothing here: 3 come from A, then 3 from B.
        QTest::newRow("both audited") << 1 << 1 << 0 << QStringList{"-3 A", "-3 B"};
        // AuditFlag 2 behaves like 1, as audited.
        QTest::newRow("sale waiting, return audited") << 0 << 2 << 0 << QStringList{"-1 A", "-5 B"};
        QTest::newRow("sale audited, return waiting") << 1 << 0 << 0 << QStringList{"-3 A", "-3 E"};
        // A struck row counts as neither waiting draw nor waiting return.
        QTest::newRow("waiting but struck") << 0 << 0 << 1 << QStringList{"-3 A", "-3 B"};
    }
    void movementsCountWhatWaitsForAnAudit() {
        QFETCH(int, saleAudit);
        QFETCH(int, returnAudit);
        QFETCH(int, struck);
        QFETCH(QStringList, drawn);
        for (const char* table : {"tabSales", "tabSaleBack"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        // The sale is serial 810 and the return 811, matching the WholeNo of the waiting rows
        // inserted below.
        QVERIFY(dm.ExecSql(
            QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo, AuditFlag) VALUES "
                           "(1, 'S1', 810, ?)"),
            {saleAudit}));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, "
                                          "WholeNo, AuditFlag) VALUES (1, 'T1', 811, ?)"),
                           {returnAudit}));
        const QString a = addStockRow(dm, 1, 11, "5", "2", QStringLiteral("2024-01-01"), "A");
        const QString e = addStockRow(dm, 1, 11, "5", "5", QStringLiteral("2024-01-20"), "E");
        QVERIFY(!addStockRow(dm, 1, 11, "5", "0", QStringLiteral("2024-02-01"), "B").isEmpty());
        QVERIFY(!a.isEmpty() && !e.isEmpty());
        // The waiting rows: the sale's draw on A and the return's goods back to E.
        QVERIFY(dm.ExecSql(
            QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                           "batrefNum, WinFlag, batrefID, StrikeFlag, CostMoney, BackNum, "
                           "hasOutNo, WholeNo) VALUES (1, 1, 11, ?, -2, 0, 1, ?, ?, 0, 0, 0, "
                           "810), (1, 1, 11, ?, 3, 0, 3, ?, ?, 0, 0, 0, 811)"),
            {QDate(2024, 3, 1), a.toLongLong(), struck, QDate(2024, 3, 2), e.toLongLong(),
             struck}));
        // The rows went in by plain statements, so stock on hand is rebuilt before the hook reads
        // it.
        QVERIFY(RebuildStockOnHand(dm));
        StoreDuctRec m;
        m.PlaceID = QStringLiteral("1");
        m.DuctID = QStringLiteral("11");
        m.RecDate = QStringLiteral("2024-04-02");
        m.Remark = QStringLiteral("商品组装");
        m.BillNo = QStringLiteral("SC-1");
        m.SNumber = money("-6");
        m.WinFlag = QStringLiteral("6");
        m.WholeNo = QStringLiteral("500");
        // No cost is set on this movement; only the batches drawn are checked.
        QVERIFY(StoreDuctHooks(dm, {m}, 7));
        DataQuery q(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(
            q,
            QStringLiteral(
                "SELECT d.SNumber, COALESCE(b.cBatch, '-') FROM TabStoreDuct d LEFT JOIN "
                "TabStoreDuct b ON b.ID = d.batrefID WHERE d.WholeNo = 500 ORDER BY "
                "d.ID"),
            {}, 1));
        QStringList seen;
        for (; !q.eof(); q.next())
            seen << q.money(0).toString(0) + QLatin1Char(' ') + q.text(1);
        QCOMPARE(seen, drawn);
    }

    void ductChangedHooksPriceEachProductNamed() {
        QVERIFY(
            !addStockRow(dm, 1, 11, "4", "0", QStringLiteral("2024-01-01"), QString(), 0, -1, "10")
                 .isEmpty());
        QVERIFY(
            !addStockRow(dm, 2, 11, "1", "0", QStringLiteral("2024-01-01"), QString(), 0, -1, "2")
                 .isEmpty());
        QVERIFY(
            !addStockRow(dm, 1, 12, "3", "0", QStringLiteral("2024-01-01"), QString(), 0, -1, "10")
                 .isEmpty());
        QVERIFY(
            !addStockRow(dm, 1, 20, "-1", "0", QStringLiteral("2024-01-01"), QString(), 1, -1, "-5")
                 .isEmpty());
        // Product 11 is named twice; the duplicate must not disturb the result.
        QVERIFY(DuctChangedHooks(dm, {QStringLiteral("11"), QStringLiteral("12"),
                                      QStringLiteral("20"), QStringLiteral("11")}));
        // (10 + 2) / (4 + 1) = 2.4.
        QCOMPARE(costPrice(11), money("2.4"));    // 12 / 5, both warehouses
        QCOMPARE(costPrice(12), money("3.3333")); // rounded to 1/10000
        // Product 20 holds -1, so its price is kept at 77.
        QCOMPARE(costPrice(20), money("77"));     // nothing on hand keeps its price
    }

    // The unit passed here yields a rate of 1.
    void unitRateIsOne() { QCOMPARE(GetUnitRate(QStringLiteral("11"), QStringLiteral("箱")), 1.0); }

    // One issuing line against a batch with 8 free; the line's quantity as
    // edited and as loaded decide what it needs.
    void checkStoreEnough_data() {
        // The batch holds 10.1 with 2.1 issued, which leaves 8 free.
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("loaded");
        QTest::addColumn<bool>("withBatch");
        QTest::addColumn<QString>("shown"); // empty: nothing shown and the check passes
        QTest::newRow("unchanged loaded bill") << 0 << -20.0 << -20.0 << true << "";
        QTest::newRow("new line within the batch") << 1 << -8.0 << 0.0 << true << "";
        QTest::newRow("new line beyond it")
            << 1 << -9.5 << 0.0 << true << "Line1: 商品[螺丝] 在仓库[主仓]中只剩:8 不够出 9.5";
        // Nothing is booked before the audit: a changed line needs all of it.
        QTest::newRow("changed line takes 3 more of 8")
            << 2 << -13.0 << -10.0 << true << "Line1: 商品[螺丝] 在仓库[主仓]中只剩:8 不够出 13";
        QTest::newRow("changed line lowered within 8") << 2 << -7.0 << -10.0 << true << "";
        QTest::newRow("changed line takes 9 more")
            << 2 << -19.0 << -10.0 << true << "Line1: 商品[螺丝] 在仓库[主仓]中只剩:8 不够出 19";
        // A deleted line needs nothing, however large its quantity.
        QTest::newRow("deleted line needs nothing") << 3 << -50.0 << -10.0 << true << "";
        // With batrefID -1 there is no batch, so 0 is reported as free.
        QTest::newRow("no batch to draw on")
            << 1 << -1.0 << 0.0 << false << "Line1: 商品[螺丝] 在仓库[主仓]中只剩:0 不够出 1";
    }
    void checkStoreEnough() {
        QFETCH(int, state);
        QFETCH(double, quantity);
        QFETCH(double, loaded);
        QFETCH(bool, withBatch);
        QFETCH(QString, shown);
        const QString batch =
            addStockRow(dm, 1, 11, "10.1", "2.1", QStringLiteral("2024-01-01"), QString());
        const QString other =
            addStockRow(dm, 1, 12, "10", "0", QStringLiteral("2024-01-01"), QString());
        StoreDuctRecordList lines{line("1", "12", -1), line("1", "11", quantity)};
        lines[0].batrefID = other; // a line its own batch serves easily
        lines[0].ProductName = QStringLiteral("螺母");
        lines[1].EditState = state;
        lines[1].LoadedSnumber = loaded;
        lines[1].ProductName = QStringLiteral("螺丝");
        lines[1].batrefID = withBatch ? batch : QStringLiteral("-1");
        // A request here would mean a prompt other than the shortage dialog was used.
        RecordingPrompt prompt;
        ShortagePrompt shortage;
        // Returns true exactly when no line was shown.
        QCOMPARE(CheckStoreEnough(dm, lines, QStringLiteral("1"), QStringLiteral("主仓")),
                 shown.isEmpty());
        QVERIFY(prompt.requests().isEmpty());
        QCOMPARE(shortage.shows, shown.isEmpty() ? 0 : 1);
        QCOMPARE(shortage.lines, shown.isEmpty() ? QStringList() : QStringList{shown});
        QVERIFY(shortage.allRed);
        if (!shown.isEmpty())
            QCOMPARE(shortage.caption, QStringLiteral("信息提示"));
    }

    // A batch with 1234.5 free and a line that needs 1300.
    void shortageQuantitiesFollowTheQuantityFormat_data() {
        // The batch holds 1300 with 65.5 issued: 1234.5 free.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        // With no mask loaded, the plain numbers appear.
        QTest::newRow("no format loaded yet")
            << QString() << "Line0: 商品[螺丝] 在仓库[主仓]中只剩:1234.5 不够出 1300";
        QTest::newRow("two decimals, grouped")
            << ",0.00;-,0.00"
            << "Line0: 商品[螺丝] 在仓库[主仓]中只剩:1,234.50 不够出 1,300.00";
        // With a whole-unit mask, 1234.5 is shown as 1,235.
        QTest::newRow("whole units") << ",0;-,0"
                                     << "Line0: 商品[螺丝] 在仓库[主仓]中只剩:1,235 不够出 1,300";
    }
    void shortageQuantitiesFollowTheQuantityFormat() {
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        const QuantityFormat format(mask);
        const QString batch =
            addStockRow(dm, 1, 11, "1300", "65.5", QStringLiteral("2024-01-01"), QString());
        StoreDuctRecordList lines{line("1", "11", -1300)};
        lines[0].ProductName = QStringLiteral("螺丝");
        lines[0].batrefID = batch;
        ShortagePrompt shortage;
        QVERIFY(!CheckStoreEnough(dm, lines, QStringLiteral("1"), QStringLiteral("主仓")));
        QCOMPARE(shortage.lines, QStringList{shown});
    }

    void everyShortLineIsListed() {
        StoreDuctRecordList lines{line("1", "11", -1), line("1", "12", 5), line("1", "12", -2)};
        lines[0].ProductName = QStringLiteral("螺丝");
        lines[1].EditState = LineState::Loaded; // as loaded: needs nothing
        lines[1].LoadedSnumber = 5;
        lines[2].ProductName = QStringLiteral("螺母");
        ShortagePrompt shortage;
        // The fifth argument formats the quantities, here always with two decimals.
        QVERIFY(!CheckStoreEnough(dm, lines, QStringLiteral("1"), QStringLiteral("主仓"),
                                  [](double q) { return QString::number(q, 'f', 2); }));
        QCOMPARE(shortage.shows, 1);
        QCOMPARE(
            shortage.lines,
            (QStringList{QStringLiteral("Line0: 商品[螺丝] 在仓库[主仓]中只剩:0.00 不够出 1.00"),
                         QStringLiteral("Line2: 商品[螺母] 在仓库[主仓]中只剩:0.00 不够出 2.00")}));
    }
};

// Builds the test program's entry point for this class.
SALES_DB_TEST_MAIN(TestStockHooks)
#include "tst_stockhooks.moc"
