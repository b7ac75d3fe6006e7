// How a receipt's amount is given out over a client's open sales bills and
// their lines: ticks, typed parts and both distributions as a table of steps,
// then the listings, the written parts and the settled flags on both backends.

#include "core/platform/DbConnection.h"
#include "finance/ReceiptAllocation.h"
#include "finance/SettlementFixture.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace SettlementFixture;

namespace {

// Bills as "total:received:l1/l2/…" separated by spaces (lines received 0).
ReceiptAllocation listFrom(const QString& bills) {
    // Bills are numbered from 1 and take SaleNo "XS-n". A line's ID is the bill ID followed by the
    // line text, so line "100" of bill 1 gets ID "1100". The total must parse, an empty received
    // value becomes zero, and lines always start with nothing received.
    ReceiptAllocation alloc;
    int n = 0;
    for (const QString& bill : bills.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = bill.split(QLatin1Char(':'));
        tagRecDuctMon b;
        b.SaleID = QString::number(++n);
        b.SaleNo = S("XS-") + b.SaleID;
        b.TotMoney = *Money::parse(parts.value(0));
        b.Received = Money::parse(parts.value(1)).value_or(Money());
        for (const QString& line : parts.value(2).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            TPayDuctRec l;
            l.ID = b.SaleID + line;
            l.TotMoney = *Money::parse(line);
            b.lines << l;
        }
        alloc.bills << b;
    }
    return alloc;
}

// "p1,p2|l11/l12,l21": the bills' parts, then their lines' parts.
QString partsOf(const ReceiptAllocation& alloc) {
    QStringList bills;
    QStringList lines;
    for (const tagRecDuctMon& b : alloc.bills) {
        bills << b.Part.toString(2);
        QStringList own;
        for (const TPayDuctRec& l : b.lines)
            own << l.Part.toString(2);
        lines << own.join(QLatin1Char('/'));
    }
    return bills.join(QLatin1Char(',')) + S("|") + lines.join(QLatin1Char(','));
}

// Steps are separated by ';' and words by spaces. Bill and line indices count from 0, so "typeline
// 0 1 180" types 180 on the second line of the first bill. An unknown word does nothing.
void run(ReceiptAllocation& alloc, const QString& steps) {
    for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(QLatin1Char(' '));
        if (w[0] == S("tick"))
            alloc.tickBill(w[1].toInt());
        else if (w[0] == S("tickline"))
            alloc.tickLine(w[1].toInt(), w[2].toInt());
        else if (w[0] == S("type"))
            alloc.typeBillPart(w[1].toInt(), w[2]);
        else if (w[0] == S("typeline"))
            alloc.typeLinePart(w[1].toInt(), w[2].toInt(), w[3]);
        else if (w[0] == S("byamount"))
            alloc.distributeByAmount();
        else if (w[0] == S("byopen"))
            alloc.distributeByOpen();
        else if (w[0] == S("clear"))
            alloc.clearParts();
    }
}

} // namespace

class TestReceiptAllocation : public AccountSetCase {
    Q_OBJECT

public:
    TestReceiptAllocation() : AccountSetCase(QString()) {}

private:
    // Each test starts from the settlement tables that resetSettlement leaves.
    void resetRows() override { resetSettlement(dm); }

    // A receipt row the listings join to.
    void addReceipt(int id, const char* date) {
        // The receipt belongs to client 10, whose bills the listings read, and gets WholeNo 500000
        // plus its ID, so each receipt has its own WholeNo.
        execOrFail(dm,
                   S("INSERT INTO tabReceive (ID, RecNo, ClientID, RecDate, TotReceiveIt, "
                     "WholeNo, TypeFlag) VALUES (?, ?, 10, ?, 0, ?, 0)"),
                   {id, S("SK-%1").arg(id), S(date), 500000 + id});
    }
    bool save(ReceiptAllocation& alloc, const QString& receipt) {
        // The new rows are counted before writing, because writing gives rows their keys. If any
        // step fails, the guard is not committed and dropWritten resets the keys in memory;
        // aFailedWriteLeavesNothing shows that SubID goes back to "-1".
        const int keys = alloc.newSubRows();
        TransactionGuard guard(dm.acnDB);
        if (!alloc.writeParts(dm, receipt, 1000) || !alloc.settle(dm, receipt) || !guard.commit()) {
            alloc.dropWritten();
            return false;
        }
        alloc.keepWritten();
        return keys >= 0;
    }

private slots:
    void partsFollowTheRules_data() {
        QTest::addColumn<QString>("bills");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("parts");
        // In listing order, 1000 gives 400, then 600, and nothing is left for the 200 bill.
        QTest::newRow("by amount stops where it runs out")
            << "400::400 600::600 200::200"
            << "1000"
            << "0"
            << "byamount"
            << "400.00,600.00,0.00|400.00,600.00,0.00";
        // The tick gives the second bill its 600 first, and by amount then fills the first bill
        // with the 400 that is left.
        QTest::newRow("by amount fills what ticks left") << "400::400 600::600 200::200"
                                                         << "1000"
                                                         << "0"
                                                         << "tick 1; byamount"
                                                         << "400.00,600.00,0.00|400.00,600.00,0.00";
        // The balance adds to the amount: 900 + 250 = 1150, which gives 400, 600 and the remaining
        // 150.
        QTest::newRow("by amount counts the balance")
            << "400::400 600::600 200::200"
            << "900"
            << "250"
            << "byamount"
            << "400.00,600.00,150.00|400.00,600.00,150.00";
        // A typed 500 is capped at the bill's open 300, which its lines take whole as 100 and 200.
        QTest::newRow("typed above open spreads the open amount")
            << "300::100/200 900::900"
            << "1000"
            << "0"
            << "type 0 500"
            << "300.00,0.00|100.00/200.00,0.00";
        // A typed 150 fills the lines in order: all 100 of the first line, then 50 of the second.
        QTest::newRow("typed below open fills lines in order") << "300::100/200"
                                                               << "1000"
                                                               << "0"
                                                               << "type 0 150"
                                                               << "150.00|100.00/50.00";
        // The tick takes 900 of the 1000, so the typed 500 is cut to the 100 that is left, and
        // that 100 goes to the first line.
        QTest::newRow("typed above what is available") << "300::100/200 900::900"
                                                       << "1000"
                                                       << "0"
                                                       << "tick 1; type 0 500"
                                                       << "100.00,900.00|100.00/0.00,900.00";
        QTest::newRow("a tick after all is given gives 0")
            << "400::400 600::600 200::200"
            << "1000"
            << "0"
            << "byamount; tick 2"
            << "400.00,600.00,0.00|400.00,600.00,0.00";
        // A second tick on the same bill takes its part back to 0.
        QTest::newRow("a tick takes a part back") << "400::400"
                                                  << "1000"
                                                  << "0"
                                                  << "tick 0; tick 0"
                                                  << "0.00|0.00";
        // The first bill has 400 received of 400, so its open amount is 0 and a tick gives it
        // nothing.
        QTest::newRow("a bill with nothing open takes 0") << "400:400:400 100::100"
                                                          << "1000"
                                                          << "0"
                                                          << "tick 0"
                                                          << "0.00,0.00|0.00,0.00";
        // Ticking a line gives it its whole 200, and the bill's part becomes the sum of its lines'
        // parts.
        QTest::newRow("line ticks add up to the bill") << "300::100/200"
                                                       << "1000"
                                                       << "0"
                                                       << "tickline 0 1"
                                                       << "200.00|0.00/200.00";
        // The amount of 150 is all that is available, so a 180 typed on a line becomes 150.
        QTest::newRow("a typed line is capped by what is available") << "300::100/200"
                                                                     << "150"
                                                                     << "0"
                                                                     << "typeline 0 1 180"
                                                                     << "150.00|0.00/150.00";
        QTest::newRow("line parts never exceed the bill's open amount")
            << "250:0:100/200"
            << "1000"
            << "0"
            << "tickline 0 0; tickline 0 1"
            << "250.00|100.00/200.00";
        // With an amount of 0, by open gives each bill its whole open amount and spreads it over
        // the lines: 150 and 450 for the second bill.
        QTest::newRow("by open amounts") << "400::400 600::150/450"
                                         << "0"
                                         << "0"
                                         << "byopen"
                                         << "400.00,600.00|400.00,150.00/450.00";
        // After 120 is typed, the later "abc" and "-5" are refused, so the 120 and its split of
        // 100 and 20 stay.
        QTest::newRow("text that is no amount changes nothing")
            << "300::100/200"
            << "1000"
            << "0"
            << "type 0 120; type 0 abc; type 0 -5"
            << "120.00|100.00/20.00";
        QTest::newRow("clearing") << "300::100/200"
                                  << "1000"
                                  << "0"
                                  << "byamount; clear"
                                  << "0.00|0.00/0.00";
    }
    void partsFollowTheRules() {
        QFETCH(QString, bills);
        QFETCH(QString, amount);
        QFETCH(QString, balance);
        QFETCH(QString, steps);
        QFETCH(QString, parts);
        ReceiptAllocation alloc = listFrom(bills);
        alloc.amount = *Money::parse(amount);
        alloc.balance = *Money::parse(balance);
        run(alloc, steps);
        QCOMPARE(partsOf(alloc), parts);
    }

    void badTextSaysSo() {
        ReceiptAllocation alloc = listFrom(S("300::300"));
        alloc.amount = money("1000");
        QVERIFY(!alloc.typeBillPart(0, S("abc")));
        QVERIFY(!alloc.typeLinePart(0, 0, S("-5")));
        QCOMPARE(prompt->texts(), (QStringList{S("无效的金额输入!"), S("无效的金额输入!")}));
    }

    void byOpenAmountsSetsTheAmount_data() {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("amount");
        QTest::newRow("no balance") << "0"
                                    << "1000.00";
        QTest::newRow("balance below the total") << "300"
                                                 << "700.00";
        QTest::newRow("balance above the total keeps the amount") << "1500"
                                                                  << "55.00";
    }
    // The bills' open total is 1000, and by open sets the amount to that total minus the balance:
    // 1000, or 700 with a balance of 300. With a balance of 1500, above the total, the amount
    // stays at 55, while the parts still sum to 1000.
    void byOpenAmountsSetsTheAmount() {
        QFETCH(QString, balance);
        QFETCH(QString, amount);
        ReceiptAllocation alloc = listFrom(S("400::400 600::600"));
        alloc.amount = money("55");
        alloc.balance = *Money::parse(balance);
        alloc.distributeByOpen();
        QCOMPARE(alloc.amount.toString(2), amount);
        QCOMPARE(alloc.partsSum(), money("1000"));
    }

    void listingShowsOpenBillsInDateOrder() {
        addSale(dm, 1, "XS-3", "2026-03-05", {"100", "200"});
        addSale(dm, 2, "XS-1", "2026-03-01", {"50"});
        addSale(dm, 3, "XS-2", "2026-03-01", {"70"});
        addSale(dm, 4, "XS-R", "2026-02-01", {"10"}, 10, nullptr, 1); // reversed
        addSale(dm, 5, "XS-O", "2026-02-01", {"10"}, 12);             // another client
        addSale(dm, 6, "XS-S", "2026-02-01", {"10"});
        execOrFail(dm, S("UPDATE tabSales SET FinFlag = 1 WHERE SaleID = 6"));
        // A purchase line sharing a bill's ID is no sold line.
        execOrFail(dm, S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, TotMoney, WinFlag) "
                         "VALUES (1, 1, 900, 999, 0)"));
        addReceipt(1, "2026-03-02");
        // A stored receipt has already taken 120 of XS-3: 100 on its first line and 20 on the
        // next. This assumes sale 1's two lines got consecutive IDs.
        execOrFail(dm, S("INSERT INTO tabReceiveSub (ID, RecID, SaleID, ReceiveIt, WholeNo) VALUES "
                         "(71, 1, 1, 120, 1)"));
        const QString firstLine =
            scalar(dm, S("SELECT MIN(ID) FROM TabStoreDuct WHERE PID = 1")).toString();
        execOrFail(dm,
                   S("INSERT INTO TabDuctReceive (RecSubID, SaleSubID, ReceiveIt) VALUES (71, "
                     "?, 100), (71, ?, 20)"),
                   {firstLine.toLongLong(), firstLine.toLongLong() + 1});

        ReceiptAllocation alloc;
        QVERIFY(alloc.listOpenBills(dm, S("10")));
        QStringList numbers;
        for (const tagRecDuctMon& b : alloc.bills)
            numbers << b.SaleNo;
        QCOMPARE(numbers, (QStringList{S("XS-1"), S("XS-2"), S("XS-3")}));
        const tagRecDuctMon& third = alloc.bills[2];
        // The bill is listed as open, not within a receipt, so it has no sub row ("-1"). Its open
        // amount is 300 − 120 = 180, and its lines are open 100 − 100 = 0 and 200 − 20 = 180.
        QCOMPARE(third.SubID, S("-1"));
        QCOMPARE(third.Received, money("120"));
        QCOMPARE(third.open(), money("180"));
        QCOMPARE(third.SaleDate, S("2026-03-05"));
        QCOMPARE(third.lines.size(), 2);
        QCOMPARE(third.lines[0].ProductName, S("螺丝"));
        QCOMPARE(third.lines[0].open(), money("0"));
        QCOMPARE(third.lines[1].open(), money("180"));
    }

    void savedPartsSettleAndReadBack() {
        addSale(dm, 1, "XS-1", "2026-03-01", {"100", "200"});
        addSale(dm, 2, "XS-2", "2026-03-02", {"500"});
        addSale(dm, 3, "XS-3", "2026-03-03", {"80"});
        addReceipt(1, "2026-03-10");
        ReceiptAllocation alloc;
        QVERIFY(alloc.listOpenBills(dm, S("10")));
        // 879.99 by amount gives 300 (split 100 and 200), 500, and 79.99 of the 80.
        alloc.amount = money("879.99");
        alloc.distributeByAmount();
        QCOMPARE(alloc.newSubRows(), 3);
        QVERIFY(save(alloc, S("1")));
        // 300 and 500 settled; 79.99 of 80 is a cent short.
        QCOMPARE(finFlag(dm, 1), 1);
        QCOMPARE(finFlag(dm, 2), 1);
        QCOMPARE(finFlag(dm, 3), 0);
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(3));
        // Four line rows are written: two for XS-1's lines and one for each of the other bills.
        QCOMPARE(rowsIn(dm, "TabDuctReceive"), qint64(4));
        QCOMPARE(count(dm, S("SELECT COUNT(DISTINCT WholeNo) FROM tabReceiveSub")), qint64(3));
        for (const tagRecDuctMon& b : alloc.bills)
            QVERIFY(b.SubID != S("-1"));

        // A second receipt later on sees what the first gave.
        addReceipt(2, "2026-03-11");
        // All flags are cleared so that the listing includes the settled bills. Their open amounts
        // then come only from what the receipt stored: 0, 0 and 0.01.
        execOrFail(dm, S("UPDATE tabSales SET FinFlag = 0"));
        ReceiptAllocation later;
        QVERIFY(later.listOpenBills(dm, S("10")));
        QCOMPARE(later.bills[0].open(), money("0"));
        QCOMPARE(later.bills[1].open(), money("0"));
        QCOMPARE(later.bills[2].open(), money("0.01"));

        // The stored receipt reads its own parts back, and what was received before it.
        ReceiptAllocation stored;
        QVERIFY(stored.listReceipt(dm, S("1")));
        QCOMPARE(stored.bills.size(), 3);
        QCOMPARE(stored.bills[2].Part, money("79.99"));
        // Received leaves out this receipt's own parts, so XS-2 shows 0 even though this receipt
        // gave it 500.
        QCOMPARE(stored.bills[1].Received, money("0"));
        QCOMPARE(stored.bills[0].lines[1].Part, money("200"));

        // A part changed to 0 drops its rows, lines too, and opens its bill again.
        stored.amount = money("1000");
        // Ticking a bill that has a part takes the part back to 0, and no new rows are needed.
        stored.tickBill(0);
        QCOMPARE(stored.bills[0].Part, money("0"));
        QCOMPARE(stored.newSubRows(), 0);
        QVERIFY(save(stored, S("1")));
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(2));
        QCOMPARE(rowsIn(dm, "TabDuctReceive"), qint64(2));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceiveSub WHERE SaleID = 1")), qint64(0));
        QCOMPARE(stored.bills[0].SubID, S("-1"));
        QCOMPARE(finFlag(dm, 1), 0);
    }

    void settlingIsWithinACent_data() {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("flag");
        QTest::newRow("exact") << "300" << 1;
        // 300 − 299.9901 = 0.0099 is under a cent, so the bill settles; exactly 0.01 short leaves
        // it open.
        QTest::newRow("0.0099 short") << "299.9901" << 1;
        QTest::newRow("0.01 short") << "299.99" << 0;
        QTest::newRow("half") << "150" << 0;
    }
    void settlingIsWithinACent() {
        QFETCH(QString, part);
        QFETCH(int, flag);
        addSale(dm, 1, "XS-1", "2026-03-01", {"300"});
        addReceipt(1, "2026-03-10");
        ReceiptAllocation alloc;
        QVERIFY(alloc.listOpenBills(dm, S("10")));
        alloc.amount = money("1000");
        alloc.setBillPart(0, *Money::parse(part));
        QVERIFY(save(alloc, S("1")));
        QCOMPARE(finFlag(dm, 1), flag);
    }

    void aFailedWriteLeavesNothing() {
        addSale(dm, 1, "XS-1", "2026-03-01", {"100", "200"});
        addReceipt(1, "2026-03-10");
        ReceiptAllocation alloc;
        QVERIFY(alloc.listOpenBills(dm, S("10")));
        alloc.amount = money("300");
        alloc.distributeByAmount();
        // The line insert fails after the bill rows have been written in the same transaction;
        // tabReceiveSub is then empty, so those rows did not stay either.
        QVERIFY(failOn(dm, S("TabDuctReceive"), S("INSERT"), true));
        const bool saved = save(alloc, S("1"));
        QVERIFY(failOn(dm, S("TabDuctReceive"), S("INSERT"), false));
        QVERIFY(!saved);
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(0));
        QCOMPARE(finFlag(dm, 1), 0);
        QCOMPARE(alloc.bills[0].SubID, S("-1"));
    }
};

SALES_DB_TEST_MAIN(TestReceiptAllocation)
#include "tst_receiptallocation.moc"
