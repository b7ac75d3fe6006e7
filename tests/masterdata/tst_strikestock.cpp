#include "QryFixture.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/StrikeRules.h"
#include "masterdata/un_Strike.h"
#include "sales/SaleBillRules.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QPushButton>
#include <future>
#include <thread>

using namespace QryFixture;

// A reversal undoes the document's stock effect: stock on hand, the batches
// it drew on and the product's cost price are as if it had never been
// written (a receipt never set the price, so its reversal keeps it), while
// the document and its lines stay, flagged.
class TestStrikeStock : public AccountSetCase {
    Q_OBJECT

    Money moneyOf(const QString& statement, const QVariantList& values = {}) {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, statement, values, 1) || query.eof())
            return Money::fromInt(-999);
        return query.money(0);
    }
    double onHand() { return StockOnHand(dm, S("1"), S("1")).value_or(-999); }
    Money costPrice() { return moneyOf(S("SELECT CostPrice FROM tabProduct WHERE ID = 1")); }

    static StoreDuctRecord line(const QString& pid, int kind, double quantity, const char* cost,
                                const QString& billNo, int serial) {
        StoreDuctRecord r;
        r.EditState = LineState::New;
        r.Pid = pid;
        r.PlaceId = S("1");
        r.Ductid = S("1");
        r.RecDate = S("2024-03-01");
        r.Remark = kind == 0 ? S("进货入库") : S("销售出货");
        r.Snumber = quantity;
        r.Uprice = *Money::parse(QString::fromLatin1(cost));
        r.Rebate = Money::fromInt(1);
        r.CostPrice = r.Uprice;
        r.costMoney = r.Uprice.times(quantity);
        r.TotMoney = r.costMoney;
        r.WinFlag = QString::number(kind);
        r.WholeNo = QString::number(serial);
        r.BillNO = billNo;
        r.batrefID = S("-1");
        r.cBatch = billNo;
        return r;
    }

    // A receipt of `quantity` at `cost`, audited, written as its window
    // writes it; neither its save nor its audit re-costs the product.
    QString receive(int id, const QString& number, double quantity, const char* cost) {
        if (!addComeIn(dm, id, number, 0, 1) ||
            !dm.ExecSql(S("UPDATE tabComeIn SET AuditFlag = 1 WHERE ComeInID = ?"), {id}) ||
            !WriteStoreDucts(
                dm, {line(QString::number(id), 0, quantity, cost, number, serialOf(0, id))}))
            return {};
        DataQuery q(dm.acnDB);
        TdmPublic::ExecQuery(q, S("SELECT MAX(ID) FROM TabStoreDuct"), {}, 1);
        return q.text(0);
    }

    bool reverse(int mode, const QString& number) {
        RecordingPrompt prompt;
        Tfm_Strike dialog;
        dialog.SetMode(mode);
        dialog.setBillNo(number);
        dialog.btnOK->click();
        return dialog.result() == QDialog::Accepted;
    }

public:
    TestStrikeStock() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 1, S("P001"), S("螺丝钉")));
        QVERIFY(addMan(dm, S("m1"), S("张三"), S("0")));
    }

private slots:

    void reversedSaleGivesItsBatchBack() {
        const QString batch = receive(1, S("JH-1"), 10, "5");
        QVERIFY(!batch.isEmpty());
        QCOMPARE(onHand(), 10.0);

        // An audited sale of 4 drawn from that batch.
        QVERIFY(addSale(dm, 1, S("XS-1"), 0, QDateTime(QDate(2024, 3, 2), QTime(9, 0))));
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET AuditFlag = 1 WHERE SaleID = 1")));
        StoreDuctRecord sale = line(S("1"), 1, -4, "5", S("XS-1"), serialOf(1, 1));
        sale.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {sale}));
        QVERIFY(AddBatchRefNums(dm, {sale}, 1));
        QCOMPARE(onHand(), 6.0);
        QVERIFY(!FindOpenBatch(dm, S("1"), S("1"), 9).found());

        QVERIFY(reverse(4, S("XS-1")));
        QCOMPARE(onHand(), 10.0);
        QCOMPARE(moneyOf(S("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"), {batch}),
                 Money::fromInt(10));
        QCOMPARE(FindOpenBatch(dm, S("1"), S("1"), 9).id, batch);
        // Still listed: the bill and its line stay, flagged.
        QCOMPARE(moneyOf(S("SELECT StrikeFlag FROM tabSales WHERE SaleNO = 'XS-1'")),
                 Money::fromInt(1));
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct WHERE BillNo = 'XS-1' AND "
                           "StrikeFlag = 1")),
                 Money::fromInt(1));
    }

    // The receipt left the cost price alone, and so does its reversal.
    void reversedReceiptRestoresStockAndKeepsCost() {
        const double before = onHand();
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET CostPrice = 5 WHERE ID = 1")));
        const Money cost = costPrice();
        QVERIFY(!receive(2, S("JH-2"), 10, "8").isEmpty());
        QCOMPARE(onHand(), before + 10);
        QCOMPARE(costPrice(), cost);

        QVERIFY(reverse(3, S("JH-2")));
        QCOMPARE(onHand(), before);
        QCOMPARE(costPrice(), cost);
        QCOMPARE(moneyOf(S("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = 'JH-2'")),
                 Money::fromInt(1));
    }

    // Two clerks reverse one sale, each on a connection of its own: both
    // pass the list's checks, then the first reverses it. The second's
    // reversal reads the sale reversed inside its own transaction and is
    // refused, giving nothing back a second time.
    void secondClerkReversingTheSameSaleIsRefused() {
        const QString batch = receive(3, S("JH-3"), 10, "5");
        QVERIFY(!batch.isEmpty());
        QVERIFY(addSale(dm, 3, S("XS-3"), 0, QDateTime(QDate(2024, 3, 2), QTime(9, 0))));
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET AuditFlag = 1 WHERE SaleID = 3")));
        StoreDuctRecord sale = line(S("3"), 1, -4, "5", S("XS-3"), serialOf(1, 3));
        sale.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {sale}));
        QVERIFY(AddBatchRefNums(dm, {sale}, 1));
        const double sold = onHand();
        const StrikeRules::StrikeInput input{S("XS-3"), S("2024-03-05"), S("m1"), QString()};

        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        QCOMPARE(StrikeRules::FirstRefusal(other, 4, S("XS-3")), QString());
        QCOMPARE(StrikeRules::FirstRefusal(dm, 4, S("XS-3")), QString());
        QVERIFY(StrikeRules::DoStrike(dm, 4, input));
        const bool secondReversed = StrikeRules::DoStrike(other, 4, input);
        other.CloseMain();
        QVERIFY(!secondReversed);
        QCOMPARE(StrikeRules::CheckNotReversed(dm, 4, S("XS-3")), S("此记录已经红字反冲！"));
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStrike WHERE BillNo = 'XS-3'")),
                 Money::fromInt(1));
        QCOMPARE(onHand(), sold + 4);
        QCOMPARE(moneyOf(S("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"), {batch}),
                 Money::fromInt(10));
    }

    // Two clerks reverse one sale, each on a connection of its own, both
    // past the list's checks: the second reverses while the first one's
    // transaction is still open, waits on the sale's header and is refused,
    // giving nothing back a second time.
    void twoClerksReversingOneSaleAtOnce() {
        const QString batch = receive(4, S("JH-4"), 10, "5");
        QVERIFY(!batch.isEmpty());
        QVERIFY(addSale(dm, 4, S("XS-4"), 0, QDateTime(QDate(2024, 3, 2), QTime(9, 0))));
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET AuditFlag = 1 WHERE SaleID = 4")));
        StoreDuctRecord sale = line(S("4"), 1, -4, "5", S("XS-4"), serialOf(1, 4));
        sale.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {sale}));
        QVERIFY(AddBatchRefNums(dm, {sale}, 1));
        const double sold = onHand();
        const StrikeRules::StrikeInput input{S("XS-4"), S("2024-03-05"), S("m1"), QString()};
        QCOMPARE(StrikeRules::FirstRefusal(dm, 4, S("XS-4")), QString());
        const QString serial = GetWholeNo(dm);
        QVERIFY(!serial.isEmpty());

        const QString dsn = dm.ConnStr;
        std::promise<bool> checked;
        std::promise<void> go;
        bool secondReversed = true;
        std::atomic<int> finished{0};
        std::thread clerk([&, told = go.get_future()]() mutable {
            const OverlappingSaves::Leaving leaving{finished};
            TdmPublic other;
            const bool ready =
                other.ConnectMain(dsn) && StrikeRules::FirstRefusal(other, 4, S("XS-4")).isEmpty();
            checked.set_value(ready);
            if (ready) {
                told.wait();
                secondReversed = StrikeRules::DoStrike(other, 4, input);
            }
            other.CloseMain();
        });
        const bool secondChecked = checked.get_future().get();
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            const bool firstReversed = StrikeRules::StrikeWrite(dm, 4, input, serial);
            go.set_value();
            // The second clerk is in its reversal, waiting on the first.
            OverlappingSaves::untilClerkWaits(dm, finished);
            QVERIFY(firstReversed && guard.commit());
        }
        clerk.join();
        QVERIFY(secondChecked);
        QVERIFY(!secondReversed);
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStrike WHERE BillNo = 'XS-4'")),
                 Money::fromInt(1));
        QCOMPARE(onHand(), sold + 4);
        QCOMPARE(moneyOf(S("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"), {batch}),
                 Money::fromInt(10));
    }

    // A sale whose lines carry no serial (as imported) is flagged line by
    // line, its higher product's line first. Another clerk holds the lower
    // product's running totals and, once this reversal waits, asks for the
    // higher one's: the reversal held nothing of them yet, so both go through.
    void aReversalWaitsForTheLowerProductsTotalsFirst() {
        QVERIFY(addProduct(dm, 2, S("P002"), S("螺母")));
        // In a warehouse of their own: the other cases count warehouse 1.
        StoreDuctRecordList received;
        for (const char* product : {"1", "2"}) {
            StoreDuctRecord r = line(S("6"), 0, 10, "5", S("JH-6"), serialOf(0, 6));
            r.PlaceId = S("2");
            r.Ductid = QString::fromLatin1(product);
            received << r;
        }
        QVERIFY(WriteStoreDucts(dm, received));
        QVERIFY(addSale(dm, 6, S("XS-6"), 0, QDateTime(QDate(2024, 3, 2), QTime(9, 0))));
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET AuditFlag = 1 WHERE SaleID = 6")));
        StoreDuctRecordList sold;
        for (const char* product : {"2", "1"}) {
            StoreDuctRecord r = line(S("6"), 1, -4, "5", S("XS-6"), 0);
            r.PlaceId = S("2");
            r.Ductid = QString::fromLatin1(product);
            r.WholeNo.clear();
            sold << r;
        }
        QVERIFY(WriteStoreDucts(dm, sold));
        const StrikeRules::StrikeInput input{S("XS-6"), S("2024-03-05"), S("m1"), QString()};
        const QString held = S("UPDATE tabDuctValue SET SNumber = SNumber WHERE ProductID = ?");
        const OverlappingSaves::Overlap overlap = OverlappingSaves::holdFirstThenSecond(
            dm, {held, {1}}, {held, {2}},
            [&](TdmPublic& own) { return StrikeRules::DoStrike(own, 4, input); });
        QVERIFY2(overlap.failure.isEmpty(), qPrintable(overlap.failure));
        QVERIFY2(overlap.tookSecond, qPrintable(overlap.otherError));
        QVERIFY(overlap.committed);
        QVERIFY2(overlap.saved, qPrintable(overlap.said.join(S("|"))));
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct WHERE BillNo = 'XS-6' AND "
                           "StrikeFlag = 1")),
                 Money::fromInt(2));
        QCOMPARE(moneyOf(S("SELECT SNumber FROM tabDuctValue WHERE ProductID = 2")),
                 Money::fromInt(10));
        QCOMPARE(moneyOf(S("SELECT SNumber FROM tabDuctValue WHERE ProductID = 1")),
                 moneyOf(S("SELECT SUM(SNumber) FROM TabStoreDuct WHERE DuctID = 1 AND "
                           "WinFlag < 12 AND COALESCE(StrikeFlag, 0) = 0")));
    }

    // A goods receipt of two lines whose first line was written again after
    // the second (a re-save changed its quantity), so the ledger now keeps
    // it behind the second. Another clerk holds the receipt's two batches in
    // key order, as a save drawing on both does: the first, then, once this
    // reversal waits, the second. The reversal holds its lines in key order
    // too, so it waits at the first holding neither and both go through;
    // taking them as the ledger keeps them, it would hold the second while
    // waiting for the first, and one of the two would end in a deadlock.
    void aReversalHoldsItsLinesInKeyOrder() {
        const double before = StockOnHand(dm, S("2"), S("1")).value_or(-999);
        QVERIFY(addComeIn(dm, 7, S("JH-7"), 0, 2));
        QVERIFY(dm.ExecSql(S("UPDATE tabComeIn SET AuditFlag = 1 WHERE ComeInID = 7")));
        StoreDuctRecordList received;
        for (int i = 0; i < 2; ++i) {
            // In a warehouse of their own: the other cases count warehouse 1.
            StoreDuctRecord r = line(S("7"), 0, 10, "5", S("JH-7"), serialOf(0, 7));
            r.PlaceId = S("2");
            received << r;
        }
        QVERIFY(WriteStoreDucts(dm, received));
        const QStringList lines = TestRows::column(
            dm, S("SELECT ID FROM TabStoreDuct WHERE BillNo = 'JH-7' ORDER BY ID"));
        QCOMPARE(lines.size(), 2);
        StoreDuctRecord resaved = received.first();
        resaved.ID = lines.first();
        resaved.EditState = LineState::Changed;
        resaved.Snumber = 12;
        resaved.costMoney = resaved.Uprice.times(12);
        resaved.TotMoney = resaved.costMoney;
        QVERIFY(WriteStoreDucts(dm, {resaved}));
        // Where the server keeps them: the re-saved line behind the other.
        if (dm.acnDB.backend() == Backend::PostgreSQL)
            QCOMPARE(TestRows::column(
                         dm, S("SELECT ID FROM TabStoreDuct WHERE BillNo = 'JH-7' ORDER BY ctid")),
                     (QStringList{lines.last(), lines.first()}));

        const StrikeRules::StrikeInput input{S("JH-7"), S("2024-03-05"), S("m1"), QString()};
        // Holding a batch as a save that draws on it does, without touching
        // the stock totals.
        const QString held = S("UPDATE TabStoreDuct SET batrefNum = batrefNum WHERE ID = ?");
        const OverlappingSaves::Overlap overlap = OverlappingSaves::holdFirstThenSecond(
            dm, {held, {lines.first().toLongLong()}}, {held, {lines.last().toLongLong()}},
            [&](TdmPublic& own) { return StrikeRules::DoStrike(own, 3, input); });
        QVERIFY2(overlap.failure.isEmpty(), qPrintable(overlap.failure));
        QVERIFY2(overlap.tookSecond, qPrintable(overlap.otherError));
        QVERIFY(overlap.committed);
        QVERIFY2(overlap.saved, qPrintable(overlap.said.join(S("|"))));
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct WHERE BillNo = 'JH-7' AND "
                           "StrikeFlag = 1")),
                 Money::fromInt(2));
        QCOMPARE(StockOnHand(dm, S("2"), S("1")).value_or(-999), before);
    }

    // Clerk A reverses a goods receipt while clerk B saves a sale of 4 drawn
    // from its batch, their transactions open at once, in either order: the
    // second waits for the first and then sees what it did, so only one of
    // them is written (the reversal refused as sold from, or the sale
    // refused for a batch that is gone), and stock on hand and the batch
    // agree with the lines that stay.
    void reversalAndSaleFromItsBatchOverlap_data() {
        QTest::addColumn<bool>("reversalFirst");
        QTest::newRow("reversal first") << true;
        QTest::newRow("sale first") << false;
    }
    void reversalAndSaleFromItsBatchOverlap() {
        QFETCH(bool, reversalFirst);
        static int next = 20;
        const int id = ++next;
        const QString receipt = S("JH-%1").arg(id);
        const QString saleNo = S("XS-%1").arg(id);
        const double before = onHand();
        const QString batch = receive(id, receipt, 10, "5");
        QVERIFY(!batch.isEmpty());
        // The list's check let the reversal's dialog open.
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, receipt), QString());
        const StrikeRules::StrikeInput input{receipt, S("2024-03-05"), S("m1"), QString()};
        // Drawn before either transaction, as the dialog draws it.
        const QString serial = GetWholeNo(dm);
        QVERIFY(!serial.isEmpty());

        // Each clerk's save ends with the operation log, which the test holds.
        QString reversalRefusal;
        const OverlappingSaves::Clerk reverse = [&](TdmPublic& own) {
            TransactionGuard guard(own.acnDB);
            if (!guard.begun() ||
                !StrikeRules::StrikeWrite(own, 3, input, serial, nullptr, &reversalRefusal))
                return false;
            own.LogOperation(S("红字反冲"), S("进货入库"), receipt);
            return guard.commit();
        };
        const OverlappingSaves::Clerk sell = [&](TdmPublic& own) {
            StoreDuctRecord sale = line(QString::number(id), 1, -4, "5", saleNo, serialOf(1, id));
            sale.batrefID = batch;
            TransactionGuard guard(own.acnDB);
            if (!guard.begun() ||
                !addSale(own, id, saleNo, 0, QDateTime(QDate(2024, 3, 2), QTime(9, 0))) ||
                !WriteStoreDucts(own, {sale}))
                return false;
            own.LogOperation(S("新增"), S("销售单"), saleNo);
            return guard.commit();
        };
        const auto outcomes = reversalFirst ? OverlappingSaves::run(dm, reverse, sell)
                                            : OverlappingSaves::run(dm, sell, reverse);
        for (const OverlappingSaves::Outcome& outcome : outcomes)
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        const bool reversed = outcomes[reversalFirst ? 0 : 1].saved;
        const bool sold = outcomes[reversalFirst ? 1 : 0].saved;
        QVERIFY2(!(reversed && sold), "both the reversal and the sale were written");
        if (dm.acnDB.backend() == Backend::PostgreSQL) {
            // The first holds its rows until the log lets it go; the second waited.
            QVERIFY(outcomes[0].saved);
            if (!reversalFirst)
                QCOMPARE(reversalRefusal, S("此单据已卖出商品，不能冲单！"));
        }

        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStrike WHERE BillNo = ?"), {receipt}),
                 Money::fromInt(reversed ? 1 : 0));
        QCOMPARE(moneyOf(S("SELECT StrikeFlag FROM tabComeIn WHERE ComeInNo = ?"), {receipt}),
                 Money::fromInt(reversed ? 1 : 0));
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM tabSales WHERE SaleNO = ?"), {saleNo}),
                 Money::fromInt(sold ? 1 : 0));
        // Only a batch still standing is drawn on.
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct l JOIN TabStoreDuct b ON b.ID = "
                           "l.batrefID WHERE b.ID = ? AND l.ID <> b.ID AND "
                           "COALESCE(l.StrikeFlag, 0) = 0 AND COALESCE(b.StrikeFlag, 0) <> 0"),
                         {batch}),
                 Money());
        QCOMPARE(onHand(), before + (reversed ? 0 : 10) - (sold ? 4 : 0));
        QCOMPARE(Money::fromDouble(onHand()),
                 moneyOf(S("SELECT COALESCE(SUM(SNumber), 0) FROM TabStoreDuct WHERE DuctID = 1 "
                           "AND PlaceID = 1 AND COALESCE(StrikeFlag, 0) = 0")));
    }

    // A sales bill checked while its batch stood and saved while the
    // reversal of the batch's goods receipt is open: its save waits for the
    // reversal, finds the batch reversed and says so, naming the receipt,
    // not only that the save failed; nothing of it is written.
    void saleOnABatchReversedMeanwhileSaysWhy() {
        const QString receipt = S("JH-40");
        const QString batch = receive(40, receipt, 10, "5");
        QVERIFY(!batch.isEmpty());
        QCOMPARE(StrikeRules::FirstRefusal(dm, 3, receipt), QString());
        const StrikeRules::StrikeInput input{receipt, S("2024-03-05"), S("m1"), QString()};
        const QString serial = GetWholeNo(dm);
        QVERIFY(!serial.isEmpty());
        const Money sales = moneyOf(S("SELECT COUNT(*) FROM tabSales"));
        const Money lines = moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct"));
        bool saved = true;
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            QVERIFY(StrikeRules::StrikeWrite(dm, 3, input, serial));
            prompt->clear();
            OverlappingSaves::SecondClerk clerk(
                dm.ConnStr, [&](TdmPublic& own, const std::function<void()>& inItsSave) {
                    SaleBillDocument bill(own);
                    bill.header.PlaceID = S("1");
                    bill.header.ClientID = S("2");
                    bill.clear(QDate(2024, 3, 6));
                    StoreDuctRecord sold = line(S("0"), 1, -4, "5", QString(), 0);
                    sold.batrefID = batch;
                    bill.lines.append(sold);
                    bill.header.RecNum = bill.total();
                    DocumentController controller(own);
                    DocumentAction save = bill.saveAction(controller, {});
                    // The window's check, while the batch still stood.
                    if (!save.check())
                        return S("its check refused the bill");
                    save.check = [] { return true; };
                    inItsSave();
                    saved = controller.run(save);
                    return QString();
                });
            // The clerk is in its save, waiting on the reversal.
            clerk.untilWaiting(dm);
            QVERIFY(guard.commit());
            const QString failure = clerk.join();
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        QVERIFY(!saved);
        QVERIFY2(prompt->said(SaleBillText::BatchReversed.arg(receipt)),
                 qPrintable(prompt->texts().join(S("|"))));
        QVERIFY(!prompt->said(S("数据保存失败!")));
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM tabSales")), sales);
        // The reversal's own red lines came; none of the bill's.
        QCOMPARE(moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct WHERE batrefID = ? AND ID <> ?"),
                         {batch, batch}),
                 Money());
        QVERIFY(moneyOf(S("SELECT COUNT(*) FROM TabStoreDuct")) >= lines);
    }

    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestStrikeStock)
#include "tst_strikestock.moc"
