/*
 * Tests the allocation store, which adds a charge to one product's stock cost. Total sums the line
 * amounts. Save writes the bill header, its lines and one stock line that carries only money, then
 * re-costs the product. Load reads a bill back with its place and product names, and Delete
 * removes all three. resetRows seeds two products with ledger rows; the tests build bills with the
 * header and allocationLine helpers and check the tables and each product's CostPrice through
 * plain SQL, with expected costs following (ledger cost + allocated total) / ledger quantity.
 */
#include "StockFixture.h"

#include "core/ledger/DocumentCounters.h"
#include "stock/AllocateStore.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace StockFixture;
using AllocateStore::SaveResult;

namespace {

// Builds a line marked New so Save inserts it; the amount text is parsed into Money, and the
// remark is optional.
AllocateLine allocationLine(const char* amount, const QString& remark = QString()) {
    AllocateLine line;
    line.eType = QStringLiteral("3");
    line.CMoney = money(amount);
    line.remark = remark;
    line.EditState = LineState::New;
    return line;
}

} // namespace

class TestAllocateStore : public AccountSetCase {
    Q_OBJECT

    Money costOf(int product) {
        // Reads the CostPrice that Save and Delete recompute, so a test can check the cost after
        // every step.
        return moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {product});
    }
    // Every test's bill sits on place 1 and product 10, whose seeded ledger row holds 10 units
    // worth 50.
    AllocateHeader header(const QString& number) {
        AllocateHeader h;
        h.allNo = number;
        h.date = QDate(2026, 3, 5);
        h.placeId = 1;
        h.productId = 10;
        h.manId = S("张三");
        h.remark = S("运费");
        return h;
    }

public:
    TestAllocateStore() : AccountSetCase(QString()) {}

private:
    // Empties the allocation tables and seeds products 10 and 11 at costs 5 and 2, with ledger
    // rows of 10 units worth 50 and 20; every cost figure below starts from these.
    void resetRows() override {
        QVERIFY(clear(dm));
        QVERIFY(run(dm, S("DELETE FROM TabAllocate")));
        QVERIFY(run(dm, S("DELETE FROM TabAllocateSub")));
        QVERIFY(product(dm, 10, S("螺丝"), S("1001"), "5"));
        QVERIFY(product(dm, 11, S("螺母"), S("1001"), "2"));
        QVERIFY(ledger(dm, {.quantity = "10", .wholeNo = 700, .costMoney = "50"}));
        QVERIFY(ledger(dm, {.product = 11, .quantity = "10", .wholeNo = 701, .costMoney = "20"}));
    }

private slots:
    void total_data() {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        // A negative amount adds nothing: 100 + 50 + 0 = 150, not 130.
        QTest::newRow("below zero counts 0")
            << QList<int>{1, 1, 1} << QStringList{"100", "50", "-20"} << "150";
        // The state-3 line is left out and the state-0 line counted, so the total is 7 rather than
        // 16.
        QTest::newRow("deleted lines count nothing")
            << QList<int>{0, 3} << QStringList{"7", "9"} << "7";
        // Four decimals pass through the sum unrounded.
        QTest::newRow("exact") << QList<int>{2} << QStringList{"12.3456"} << "12.3456";
    }
    void total() {
        QFETCH(QList<int>, states);
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        AllocateLineList lines;
        // The states and amounts columns are read in step, so each row must list them in equal
        // number.
        for (int i = 0; i < states.size(); ++i) {
            AllocateLine line;
            line.EditState = states[i];
            line.CMoney = *Money::parse(amounts[i]);
            lines.append(line);
        }
        QCOMPARE(AllocateStore::Total(lines), *Money::parse(total));
    }

    // 100, 50 and -20 on a product of 10 worth 50: total 150, one cost line
    // of 150, cost (50 + 150) / 10; saving again keeps one cost line.
    void saveWritesOneCostLine() {
        AllocateHeader h = header(S("FT-20260305-0003"));
        // The counter keyed 22 is read first so the check after the save can show that a new bill
        // advances it by exactly one.
        const qint64 counter = ReadCounter(dm, 22);
        // The -20 line adds nothing, so the bill totals 100 + 50 + 12.3456 = 162.3456.
        QCOMPARE(AllocateStore::Save(dm, h, true,
                                     {allocationLine("100"), allocationLine("50"),
                                      allocationLine("-20"), allocationLine("12.3456")}),
                 SaveResult::Saved);
        QCOMPARE(ReadCounter(dm, 22), counter + 1);
        // Save writes the new bill's id back into the header it was given.
        QVERIFY(h.id > 0);
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabAllocate WHERE ID = ?"), {h.id}),
                 money("162.3456"));
        // The single cost line carries the whole total as money with no quantity, on the header's
        // place and product and under the bill's number.
        DataQuery row(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(row,
                                     S("SELECT CostMoney, SNumber, Remark, PlaceID, DuctID, BillNo "
                                       "FROM TabStoreDuct WHERE WinFlag = 22"),
                                     {}, 1));
        QVERIFY(!row.eof());
        QCOMPARE(row.money(0), money("162.3456"));
        QCOMPARE(row.money(1), Money());
        QCOMPARE(row.text(2), S("费用分摊"));
        QCOMPARE(row.integer(3), 1);
        QCOMPARE(row.integer(4), 10);
        QCOMPARE(row.text(5), h.allNo);
        // (50 + 162.3456) / 10 = 21.23456, kept to four decimals as 21.2346.
        QCOMPARE(costOf(10), money("21.2346"));

        auto bill = AllocateStore::Load(dm, h.allNo);
        QVERIFY(bill);
        QCOMPARE(bill->lines.size(), 4);
        QCOMPARE(bill->lines[3].CMoney, money("12.3456"));
        QCOMPARE(bill->placeName, S("主仓库"));
        QCOMPARE(bill->productName, S("螺丝"));
        // Marking the loaded 12.3456 line deleted and saving the stored bill replaces the cost
        // line instead of adding a second.
        bill->lines[3].EditState = 3;
        QCOMPARE(AllocateStore::Save(dm, bill->header, false, bill->lines), SaveResult::Saved);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 22")), 1);
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 22")),
                 money("150"));
        // (50 + 150) / 10 = 20; the deleted line's row is gone while the -20 line stays, leaving
        // three.
        QCOMPARE(costOf(10), money("20"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocateSub WHERE AllID = ?"), {h.id}), 3);
    }

    // Moving the allocation to another product settles both.
    void changedProductSettlesBoth() {
        AllocateHeader h = header(S("FT-1"));
        // (50 + 30) / 10 = 8 on product 10.
        QCOMPARE(AllocateStore::Save(dm, h, true, {allocationLine("30")}), SaveResult::Saved);
        QCOMPARE(costOf(10), money("8"));
        auto bill = AllocateStore::Load(dm, S("FT-1"));
        bill->header.productId = 11;
        QCOMPARE(AllocateStore::Save(dm, bill->header, false, bill->lines), SaveResult::Saved);
        // Product 10 falls back to 50 / 10 = 5 and product 11 rises from 2 to (20 + 30) / 10 = 5.
        QCOMPARE(costOf(10), money("5"));
        QCOMPARE(costOf(11), money("5"));
    }

    void deleteRemovesEverything() {
        AllocateHeader h = header(S("FT-2"));
        QCOMPARE(AllocateStore::Save(dm, h, true, {allocationLine("100"), allocationLine("50")}),
                 SaveResult::Saved);
        QVERIFY(AllocateStore::Delete(dm, S("FT-2")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocate")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocateSub")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 22")), 0);
        // With the cost line gone, product 10 is back to 50 / 10 = 5.
        QCOMPARE(costOf(10), money("5"));
    }

    // A stored allocation another clerk deleted since it was loaded: its save
    // is refused as deleted and makes neither the bill, its lines nor its
    // cost line again.
    void savedAfterDeletedElsewhereIsRefused() {
        AllocateHeader h = header(S("FT-4"));
        QCOMPARE(AllocateStore::Save(dm, h, true, {allocationLine("100")}), SaveResult::Saved);
        auto mine = AllocateStore::Load(dm, S("FT-4"));
        QVERIFY(mine);
        {
            // A second connection to the same database deletes the bill while this one still holds
            // its loaded copy.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(AllocateStore::Delete(other, S("FT-4")));
            other.CloseMain();
        }
        mine->header.remark = S("甲改");
        mine->lines.append(allocationLine("50"));
        // Even with a changed remark and an added line, the save reports Deleted, and the counts
        // below show nothing was written back.
        QCOMPARE(AllocateStore::Save(dm, mine->header, false, mine->lines), SaveResult::Deleted);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocate")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocateSub")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 22")), 0);
        QCOMPARE(costOf(10), money("5"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("place");
        QTest::addColumn<qint64>("productId");
        QTest::addColumn<int>("result");
        QTest::newRow("no number")
            << QString() << qint64(1) << qint64(10) << int(SaveResult::EmptyNumber);
        QTest::newRow("number taken")
            << S("ft-taken") << qint64(1) << qint64(10) << int(SaveResult::NumberTaken);
        QTest::newRow("no warehouse")
            << S("FT-3") << qint64(0) << qint64(10) << int(SaveResult::NoPlace);
        QTest::newRow("no product")
            << S("FT-3") << qint64(1) << qint64(0) << int(SaveResult::NoProduct);
    }
    void refusals() {
        QFETCH(QString, number);
        QFETCH(qint64, place);
        QFETCH(qint64, productId);
        QFETCH(int, result);
        // FT-TAKEN is saved first so the number-taken row has a bill to clash with; lowercase
        // ft-taken is still refused, so the number check ignores case.
        AllocateHeader taken = header(S("FT-TAKEN"));
        QCOMPARE(AllocateStore::Save(dm, taken, true, {allocationLine("1")}), SaveResult::Saved);
        AllocateHeader h = header(number);
        h.placeId = place;
        h.productId = productId;
        // A refused save writes nothing: only FT-TAKEN's bill and its one line remain.
        QCOMPARE(int(AllocateStore::Save(dm, h, true, {allocationLine("9")})), result);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocate")), 1);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocateSub")), 1);
    }

    // Texts of any kind are stored as typed.
    void hostileTexts() {
        // Quotes, SQL comment marks, LIKE wildcards and a backslash in the number and remarks must
        // come back from Load unchanged; the header remark is padded to 255 characters.
        AllocateHeader h = header(S("FT-'\"--"));
        h.remark = S("引号'\"--%_\\") + QString(246, QLatin1Char('x'));
        QCOMPARE(h.remark.size(), 255);
        const QString lineRemark = S("'; DROP TABLE x; -- 50%_\\ 中文");
        QCOMPARE(AllocateStore::Save(dm, h, true, {allocationLine("1", lineRemark)}),
                 SaveResult::Saved);
        const auto bill = AllocateStore::Load(dm, h.allNo);
        QVERIFY(bill);
        QCOMPARE(bill->header.remark, h.remark);
        QCOMPARE(bill->lines[0].remark, lineRemark);
    }
};

SALES_DB_TEST_MAIN(TestAllocateStore)
#include "tst_allocatestore.moc"
