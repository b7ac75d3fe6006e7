/*
 * Tests PriceChangeStore against a seeded account set, reading TabStoreDuct cost lines (WinFlag
 * 23), product CostPrice and tabPriceControl rows directly after each Save, Load, Delete, IsLatest
 * or recalculation call. resetRows seeds the numbers every case starts from: product 10 with 10 on
 * hand worth 50 at cost 5, and product 11 with no stock at cost 2. Each case saves bills built
 * from priceLine and header, then checks the stored rows and the costs they leave. The last case
 * runs two threads, each on its own connection, to show that concurrent saves keep bill numbers
 * and serials apart.
 */
#include "StockFixture.h"

#include "core/ledger/DocumentCounters.h"
#include "stock/PriceChangeStore.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QSet>
#include <memory>
#include <mutex>
#include <thread>

using namespace StockFixture;
using PriceSaveResult = PriceChangeStore::SaveResult;

namespace {

// Builds a line marked EditState 1, a new line; the tests set 2 on a loaded line to change it and
// 3 to delete it. SellPrice is fixed at 9 because no case checks it.
tabRecPriceControl priceLine(int product, const char* quantity, const char* current,
                             const char* next) {
    tabRecPriceControl line;
    line.EditState = 1;
    line.ProductID = product;
    line.Quantity = money(quantity);
    line.CurCost = money(current);
    line.SellPrice = money("9");
    line.NewCost = money(next);
    return line;
}

} // namespace

class TestPriceChangeStore : public AccountSetCase {
    Q_OBJECT

    Money costOf(int product) {
        return moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {product});
    }
    qint64 costLines(const QString& where = QStringLiteral("1 = 1")) {
        // The default "1 = 1" keeps the appended AND valid when no filter is given.
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 23 AND ") + where);
    }
    PriceBillHeader header(const QString& number) {
        // Every bill gets the same date, clerk and remark, so only the number tells bills apart;
        // Load is checked against these values.
        PriceBillHeader h;
        h.prcNo = number;
        h.date = QDate(2026, 3, 5);
        h.manId = QStringLiteral("001");
        h.remark = S("调价");
        return h;
    }

public:
    TestPriceChangeStore() : AccountSetCase(QString()) {}

private:
    void resetRows() override {
        // Clears the tables the cases read, so counts such as costLines() start from zero in every
        // case.
        QVERIFY(clear(dm));
        QVERIFY(run(dm, S("DELETE FROM tabPriceControl")));
        QVERIFY(run(dm, S("DELETE FROM tabSaleSub")));
        // Product 10: 10 on hand worth 50; product 11 has no stock.
        QVERIFY(product(dm, 10, S("螺丝"), S("1001"), "5"));
        QVERIFY(product(dm, 11, S("螺母"), S("1001"), "2"));
        // The single ledger row gives product 10 its stock value of 50 for 10 on hand, the base of
        // every cost average below.
        QVERIFY(ledger(dm, {.quantity = "10", .wholeNo = 700, .costMoney = "50"}));
    }

private slots:
    // q 10, c 5, n 6: one cost line of 10 at no place and no quantity, and
    // the cost through the stock value (60 / 10); a product without stock
    // takes the new cost as it stands.
    void saveWritesCostLines() {
        PriceBillHeader h = header(S("PC-260305-0003"));
        // Read before the save so the check after it measures only this bill's draw on counter 29.
        const qint64 counter = ReadCounter(dm, 29);
        const PriceSaveResult result = PriceChangeStore::Save(
            dm, h, true, {priceLine(10, "10", "5", "6"), priceLine(11, "0", "2", "6")});
        QCOMPARE(result, PriceSaveResult::Saved);
        QVERIFY(!h.wholeNo.isEmpty());
        QCOMPARE(ReadCounter(dm, 29), counter + 2);
        QCOMPARE(costLines(), 2);
        DataQuery row(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(row,
                                     S("SELECT CostMoney, SNumber, PlaceID, Remark, BillNo, "
                                       "WholeNo FROM TabStoreDuct WHERE WinFlag = 23 AND "
                                       "DuctID = 10"),
                                     {}, 1));
        QVERIFY(!row.eof());
        // The cost line carries quantity × (new − current) = 10 × (6 − 5) = 10, and product 10's
        // cost becomes (50 + 10) / 10 = 6. Product 11 has no stock, so it takes 6 directly, yet it
        // still gets a line of its own, which makes two.
        QCOMPARE(row.money(0), money("10"));
        QCOMPARE(row.money(1), Money());
        QCOMPARE(row.integer(2), -1);
        QCOMPARE(row.text(3), S("库存调价"));
        QCOMPARE(row.text(4), S("PC-260305-0003"));
        QCOMPARE(row.text(5), h.wholeNo);
        QCOMPARE(costOf(10), money("6"));
        QCOMPARE(costOf(11), money("6"));
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM tabPriceControl WHERE PrcNo = ? AND ManID = "
                         "'001' AND WholeNo = ?"),
                       {h.prcNo, h.wholeNo.toLongLong()}),
                 2);
        // Lines come back in saved order, so lines[0] is product 10's.
        const auto bill = PriceChangeStore::Load(dm, h.prcNo);
        QVERIFY(bill);
        QCOMPARE(bill->lines.size(), 2);
        QCOMPARE(bill->lines[0].ProductName, S("螺丝"));
        QCOMPARE(bill->lines[0].NewCost, money("6"));
        QCOMPARE(bill->lines[0].Quantity, money("10"));
        QCOMPARE(bill->header.date, QDate(2026, 3, 5));
        QCOMPARE(bill->header.remark, S("调价"));
    }

    void refusals() {
        PriceBillHeader empty = header(QString());
        QCOMPARE(PriceChangeStore::Save(dm, empty, true, {priceLine(10, "10", "5", "6")}),
                 PriceSaveResult::EmptyNumber);
        PriceBillHeader first = header(S("PC-1"));
        QCOMPARE(PriceChangeStore::Save(dm, first, true, {priceLine(10, "10", "5", "6")}),
                 PriceSaveResult::Saved);
        // The lower-case number must clash with "PC-1". The refused save draws no counter value,
        // writes no row and leaves product 11 at cost 2.
        PriceBillHeader again = header(S("pc-1")); // numbers compare without case
        const qint64 counter = ReadCounter(dm, 29);
        QCOMPARE(PriceChangeStore::Save(dm, again, true, {priceLine(11, "0", "2", "3")}),
                 PriceSaveResult::NumberTaken);
        QCOMPARE(ReadCounter(dm, 29), counter);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl")), 1);
        QCOMPARE(costOf(11), money("2"));
    }

    // Only the latest re-pricing of a product may change; a change rewrites
    // its cost line, a deleted line takes its row and cost line away.
    void changeAndDeleteLines() {
        PriceBillHeader older = header(S("PC-1"));
        QCOMPARE(PriceChangeStore::Save(dm, older, true, {priceLine(10, "10", "5", "6")}),
                 PriceSaveResult::Saved);
        PriceBillHeader newer = header(S("PC-2"));
        QCOMPARE(
            PriceChangeStore::Save(dm, newer, true,
                                   {priceLine(10, "10", "6", "7"), priceLine(11, "0", "2", "4")}),
            PriceSaveResult::Saved);
        QCOMPARE(costOf(10), money("7"));
        auto first = PriceChangeStore::Load(dm, S("PC-1"));
        auto second = PriceChangeStore::Load(dm, S("PC-2"));
        QVERIFY(first && second);
        // PC-2 re-priced product 10 after PC-1, so only PC-2's serial counts as the latest for
        // that product.
        QVERIFY(!PriceChangeStore::IsLatest(dm, 10, first->lines[0].WholeNo));
        QVERIFY(PriceChangeStore::IsLatest(dm, 10, second->lines[0].WholeNo));

        // Changing the line rewrites its cost line to 10 × (8 − 6) = 20. Deleting product 11's
        // line gives back its old price of 2.
        second->lines[0].EditState = 2;
        second->lines[0].NewCost = money("8");
        second->lines[1].EditState = 3;
        QCOMPARE(PriceChangeStore::Save(dm, second->header, false, second->lines),
                 PriceSaveResult::Saved);
        QCOMPARE(costOf(10), money("8")); // (50 + 10 + 20) / 10
        QCOMPARE(costOf(11), money("2")); // the deleted line's price is taken back
        QCOMPARE(costLines(S("WholeNo = ") + second->header.wholeNo), 1);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl WHERE PrcNo = 'PC-2'")), 1);

        // Removing PC-2 also removes its cost line, which leaves PC-1's line of 10 and a cost of
        // (50 + 10) / 10 = 6.
        QVERIFY(PriceChangeStore::Delete(dm, S("PC-2")));
        QCOMPARE(costLines(), 1);
        QCOMPARE(costOf(10), money("6"));
        QVERIFY(!PriceChangeStore::Load(dm, S("PC-2")));
    }

    // A stored bill another clerk deleted since it was loaded: its save is
    // refused as deleted and makes neither its lines, new or changed, nor
    // their cost lines again, and no cost moves.
    void savedAfterDeletedElsewhereIsRefused() {
        PriceBillHeader h = header(S("PC-3"));
        QCOMPARE(PriceChangeStore::Save(dm, h, true, {priceLine(10, "10", "5", "6")}),
                 PriceSaveResult::Saved);
        auto mine = PriceChangeStore::Load(dm, S("PC-3"));
        QVERIFY(mine);
        {
            // A second connection on the same connection string stands in for the other clerk. It
            // is closed before this connection saves again.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(PriceChangeStore::Delete(other, S("PC-3")));
            other.CloseMain();
        }
        mine->header.remark = S("甲改");
        mine->lines[0].EditState = 2;
        mine->lines[0].NewCost = money("7");
        mine->lines.append(priceLine(11, "0", "2", "4"));
        // Save is called with false, as an update of a stored bill. It must report Deleted instead
        // of writing the new line for product 11 again.
        QCOMPARE(PriceChangeStore::Save(dm, mine->header, false, mine->lines),
                 PriceSaveResult::Deleted);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl")), 0);
        QCOMPARE(costLines(), 0);
        QCOMPARE(costOf(10), money("5"));
        QCOMPARE(costOf(11), money("2"));
    }

    // Remarks of any text are stored as typed.
    void hostileRemark() {
        PriceBillHeader h = header(S("PC-'9'--"));
        // The prefix is nine characters long, so the remark is exactly 255. It has quotes, comment
        // dashes, LIKE wildcards and a backslash, and must come back unchanged.
        h.remark = S("引号'\"--%_\\") + QString(246, QLatin1Char('x'));
        QCOMPARE(h.remark.size(), 255);
        QCOMPARE(PriceChangeStore::Save(dm, h, true, {priceLine(11, "0", "2", "3")}),
                 PriceSaveResult::Saved);
        const auto bill = PriceChangeStore::Load(dm, h.prcNo);
        QVERIFY(bill);
        QCOMPARE(bill->header.remark, h.remark);
    }

    // "重新计算成本" follows the stock value and leaves a product without
    // stock alone; "重新计算毛利" copies the costs into the sales lines.
    void tools() {
        // Adds a cost line worth 10 with no quantity. Then CostPrice is set to a wrong value of 1,
        // so RecalcCosts has to derive (50 + 10) / 10 = 6 from the stock value.
        QVERIFY(ledger(dm, {.quantity = "0", .winFlag = 23, .wholeNo = 701, .costMoney = "10"}));
        QVERIFY(run(dm, S("UPDATE tabProduct SET CostPrice = 1 WHERE ID = 10")));
        QVERIFY(run(dm, S("INSERT INTO tabSaleSub (SaleID, ProductID, CostPrice) VALUES (1, 10, "
                          "0), (1, 11, 0)")));
        QVERIFY(PriceChangeStore::RecalcCosts(dm));
        QCOMPARE(costOf(10), money("6"));
        // Product 11 has no stock, so recalculation keeps its cost of 2 instead of overwriting it.
        QCOMPARE(costOf(11), money("2"));
        QVERIFY(PriceChangeStore::RecalcSaleCosts(dm));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabSaleSub WHERE ProductID = 10")),
                 money("6"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabSaleSub WHERE ProductID = 11")),
                 money("2"));
    }

    // Two clerks on connections of their own save re-pricing bills at the
    // same time, each under the number the counter proposes. The lines of a
    // bill share its number with no index behind it, so only the counter
    // row's lock keeps two bills apart: every bill keeps its own number, its
    // serial and all its lines; the clerk who lost a number takes the next.
    void twoConnectionsKeepNumbersApart() {
        // Gives each clerk two products of its own: clerk a saves 11 and 13, clerk b saves 12 and
        // 14. A bill whose ProductIDs differ by anything but 2 holds lines from both clerks.
        for (int id : {12, 13, 14})
            QVERIFY(product(dm, id, S("垫片"), S("1001"), "2"));
        const int bills = 15;
        std::mutex lock;
        QStringList saved;
        QStringList failures;
        int lost = 0;
        auto clerk = [&](int first, int second) {
            std::unique_ptr<TdmPublic> own;
            {
                // Connection objects are created under the shared mutex; everything else a clerk
                // does runs without the lock until it merges its results.
                std::lock_guard<std::mutex> guard(lock);
                own = std::make_unique<TdmPublic>();
            }
            QStringList mine;
            QString failure;
            int taken = 0;
            if (!own->ConnectMain(dm.ConnStr))
                failure = S("no connection");
            for (int i = 0; failure.isEmpty() && i < bills; ++i) {
                for (int attempt = 0;; ++attempt) {
                    if (attempt == 50) {
                        failure = S("no free number in 50 attempts");
                        break;
                    }
                    // Each attempt takes a freshly proposed number. After NumberTaken the loop
                    // asks again, and after 50 refusals it gives up and reports a failure.
                    PriceBillHeader h =
                        header(ProposeBillNo(*own, PriceChangeStore::NumberCounter, S("PC"),
                                             QDate(2026, 3, 5), BillNoStyle{true, true}));
                    const PriceSaveResult result = PriceChangeStore::Save(
                        *own, h, true,
                        {priceLine(first, "0", "2", "3"), priceLine(second, "0", "2", "4")});
                    if (result == PriceSaveResult::Saved) {
                        mine << h.prcNo;
                        break;
                    }
                    if (result != PriceSaveResult::NumberTaken) {
                        // Any result other than Saved or NumberTaken stops this clerk, and the
                        // connection's last error text is reported.
                        failure = S("save failed: ") + own->qryCom1.lastErrorText();
                        break;
                    }
                    ++taken;
                }
            }
            own->CloseMain();
            // Results are merged under the lock because both threads append to the same lists and
            // counter.
            std::lock_guard<std::mutex> guard(lock);
            saved << mine;
            lost += taken;
            if (!failure.isEmpty())
                failures << failure;
            own.reset();
        };
        std::thread a(clerk, 11, 13);
        std::thread b(clerk, 12, 14);
        a.join();
        b.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(S("; "))));
        // How many numbers were lost depends on thread timing, so the count is only logged, not
        // compared.
        qInfo("numbers lost to the other clerk and drawn again: %d", lost);
        // Fifteen bills per clerk must give 30 distinct numbers, 60 price lines and 60 cost lines.
        QCOMPARE(saved.size(), 2 * bills);
        QCOMPARE(QSet<QString>(saved.begin(), saved.end()).size(), 2 * bills);
        QCOMPARE(count(dm, S("SELECT COUNT(DISTINCT PrcNo) FROM tabPriceControl")), 2 * bills);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPriceControl")), 4 * bills);
        // Each number holds one clerk's two lines under one serial, and each
        // line its cost line.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM (SELECT PrcNo FROM tabPriceControl GROUP BY "
                             "PrcNo HAVING COUNT(*) <> 2 OR COUNT(DISTINCT WholeNo) <> 1 OR "
                             "MAX(ProductID) - MIN(ProductID) <> 2) odd")),
                 0);
        // Across all bills every serial is distinct, so no two bills share a WholeNo.
        QCOMPARE(count(dm, S("SELECT COUNT(DISTINCT WholeNo) FROM tabPriceControl")), 2 * bills);
        QCOMPARE(costLines(), 4 * bills);
    }
};

SALES_DB_TEST_MAIN(TestPriceChangeStore)
#include "tst_pricechangestore.moc"
