// Sales bills of two clerks that name the same two batches, on connections
// of their own with their saves open at once: the batches are held in key
// order whatever order the lines name them in, so the second save waits for
// the first instead of each holding a batch the other waits for, and both
// are saved. A red-ink reversal of a sale takes those batches in the same
// order as a new sale of them. Where the server still ends a save (or a
// reversal) to break a deadlock, even while a statement is prepared, it is
// tried again whole, and a clerk whose every try meets one is told another
// clerk's save was in the way, nothing written.

#include "core/documents/DocumentController.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/StrikeRules.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleBillRules.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

#include <QElapsedTimer>

#include <atomic>

using namespace SaleBillFixture;
using TestRows::count;
using TestRows::moneyOf;
using TestRows::scalar;

namespace {

// One of P or Q sold from its batch, as the bill's grid leaves the line.
StoreDuctRecord saleRecord(const QString& product, const QString& batch) {
    StoreDuctRecord r;
    r.EditState = LineState::New;
    r.Ductid = product;
    r.CUnit = S("个");
    r.Snumber = -1;
    r.Uprice = money("10");
    r.Rebate = money("1");
    r.TaxRate = money("0.17");
    r.CostPrice = money("5");
    r.costMoney = money("-5");
    r.TotMoney = money("-11.7");
    r.Number1 = money("1");
    r.batrefID = batch;
    return r;
}

} // namespace

class TestOverlappingSales : public AccountSetCase {
    Q_OBJECT

    const QString Q = S("11");
    QString batchP, batchQ; // batchP has the lower key

    void resetRows() override {
        SaleBillFixture::resetTables(dm);
        batchP = receive(dm, P, 100, "5");
        batchQ = receive(dm, Q, 100, "6");
        QVERIFY(!batchP.isEmpty() && !batchQ.isEmpty());
        QVERIFY(batchP.toLongLong() < batchQ.toLongLong());
        // P's batch row written anew (an indexed column changed and back), so
        // it now lies after Q's: a statement that takes the rows in the order
        // it meets them takes Q's first, against their key order.
        const QVariant billNo =
            scalar(dm, S("SELECT BillNo FROM TabStoreDuct WHERE ID = ?"), {batchP.toLongLong()});
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET BillNo = 'moved' WHERE ID = ?"),
                           {batchP.toLongLong()}));
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET BillNo = ? WHERE ID = ?"),
                           {billNo, batchP.toLongLong()}));
    }

    // A bill of one P and one Q, its lines in the order given, saved as the
    // window saves it on the clerk's own connection.
    bool saveBill(TdmPublic& own, bool qFirst) {
        SaleBillDocument bill(own);
        bill.header.PlaceID = W1;
        bill.header.PlaceName = S("主仓库");
        bill.header.ClientID = C;
        bill.clear(QDate(2024, 3, 1));
        const StoreDuctRecord p = saleRecord(P, batchP);
        const StoreDuctRecord q = saleRecord(Q, batchQ);
        bill.lines.append(qFirst ? q : p);
        bill.lines.append(qFirst ? p : q);
        bill.header.RecNum = bill.total();
        DocumentController controller(own);
        controller.setSaveAction(bill.saveAction(controller, {}));
        return controller.save();
    }

    // Stock on hand and the stock lines agree, and `bills` bills sold one P
    // and one Q each.
    void soldByBills(int bills) {
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales")), qint64(bills));
        QCOMPARE(stockOf(dm, W1, P), 100.0 - bills);
        QCOMPARE(stockOf(dm, W1, Q), 100.0 - bills);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE batrefID IN (?, ?)"),
                       {batchP.toLongLong(), batchQ.toLongLong()}),
                 qint64(2 * bills));
        QCOMPARE(moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabStorage")),
                 moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM TabStoreDuct WHERE "
                               "WinFlag < 12 AND COALESCE(StrikeFlag, 0) = 0")));
    }

    // Until a clerk waits on a lock while holding the row `key` of `table`
    // (PostgreSQL).
    void untilClerkHoldsAndWaits(const QString& table, const QString& keyColumn, qint64 key,
                                 const std::atomic<int>& finished) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && finished.load() == 0) {
            if (OverlappingSaves::lockWaiters(dm) >= 1 &&
                dm.ExecSql(S("SELECT %1 FROM %2 WHERE %1 = ? FOR UPDATE SKIP LOCKED")
                               .arg(keyColumn, table),
                           {key}, 1) &&
                dm.qryCom1.eof())
                return;
            dm.qryCom1.close();
            QThread::msleep(20);
        }
    }

    // The one sales bill reversed in red ink, as the reversal dialog runs it
    // on the clerk's own connection.
    static bool reverseBill(TdmPublic& own, const QString& saleNo) {
        return StrikeRules::DoStrike(
            own, 4, {saleNo, QDate::currentDate().toString(Qt::ISODate), S("-1"), S("反冲")});
    }

    // The bill of one P and one Q reversed (or not): its flag, its TabStrike
    // row, stock on hand back (or still sold) and agreeing with the lines.
    void reversed(bool done) {
        QCOMPARE(count(dm, S("SELECT COALESCE(StrikeFlag, 0) FROM tabSales")),
                 qint64(done ? 1 : 0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStrike")), qint64(done ? 1 : 0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 1 AND "
                             "COALESCE(StrikeFlag, 0) = 1")),
                 qint64(done ? 2 : 0));
        QCOMPARE(stockOf(dm, W1, P), done ? 100.0 : 99.0);
        QCOMPARE(stockOf(dm, W1, Q), done ? 100.0 : 99.0);
        QCOMPARE(moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabStorage")),
                 moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM TabStoreDuct WHERE "
                               "WinFlag < 12 AND COALESCE(StrikeFlag, 0) = 0")));
    }

    // Deadlocks the server has met in this database so far (PostgreSQL).
    qint64 deadlocksMet() {
        return scalar(dm, S("SELECT deadlocks FROM pg_stat_database WHERE datname = "
                            "current_database()"))
            .toLongLong();
    }

    // A deadlock the server broke is counted by the connection it ended,
    // and kept there until that connection next sends its figures: they are
    // sent now, so the test's own connection reads them.
    static bool sendDeadlocksMet(TdmPublic& own) {
        return own.acnDB.backend() != Backend::PostgreSQL ||
               own.ExecSql(S("SELECT pg_stat_force_next_flush()"));
    }

private slots:
    // Each clerk's save waits at the end with its transaction open (the
    // operation log is held) while the other's runs into it.
    void oppositeLineOrdersOverlapAndBothSave_data() {
        QTest::addColumn<bool>("firstQFirst");
        QTest::newRow("first names P first") << false;
        QTest::newRow("first names Q first") << true;
    }
    void oppositeLineOrdersOverlapAndBothSave() {
        QFETCH(bool, firstQFirst);
        const auto outcomes = OverlappingSaves::run(
            dm, [&](TdmPublic& own) { return saveBill(own, firstQFirst); },
            [&](TdmPublic& own) { return saveBill(own, !firstQFirst); });
        for (const OverlappingSaves::Outcome& outcome : outcomes) {
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
            QVERIFY2(outcome.saved, qPrintable(outcome.said.join(S("|"))));
        }
        soldByBills(2);
    }

    // Another clerk's save holds P's batch and goes on to Q's while this
    // clerk's save waits: this one holds nothing yet, whichever line comes
    // first, so the other takes Q's batch without a deadlock and both save.
    void aSaveWaitsForTheLowerBatchFirst_data() {
        QTest::addColumn<bool>("qFirst");
        QTest::newRow("bill names P first") << false;
        QTest::newRow("bill names Q first") << true;
    }
    void aSaveWaitsForTheLowerBatchFirst() {
        QFETCH(bool, qFirst);
        const QString hold = S("UPDATE TabStoreDuct SET BackNum = BackNum WHERE ID = ?");
        const OverlappingSaves::Overlap overlap = OverlappingSaves::holdFirstThenSecond(
            dm, {hold, {batchP.toLongLong()}}, {hold, {batchQ.toLongLong()}},
            [&](TdmPublic& own) { return saveBill(own, qFirst); });
        QVERIFY2(overlap.failure.isEmpty(), qPrintable(overlap.failure));
        QVERIFY2(overlap.tookSecond, qPrintable(overlap.otherError));
        QVERIFY(overlap.committed);
        QVERIFY2(overlap.saved, qPrintable(overlap.said.join(S("|"))));
        soldByBills(1);
    }

    // One clerk reverses a sale of P and Q while another saves a new sale of
    // both, on connections of their own, whichever starts first. The ledger
    // is held meanwhile (as the import holds it): the first runs until it
    // would write a ledger row and waits there with its transaction open,
    // then the second runs into the first or into the held ledger. Once the
    // ledger is let go both are done, and the server met no deadlock on the
    // way: the reversal holds the batches before the products' running
    // totals, as the save does, so one waits for the other instead of each
    // holding what the other wants (which the retry would have hidden).
    void aReversalAndASaleOfOneBatchQueue_data() {
        QTest::addColumn<bool>("reversalFirst");
        QTest::newRow("the sale first") << false;
        QTest::newRow("the reversal first") << true;
    }
    void aReversalAndASaleOfOneBatchQueue() {
        QFETCH(bool, reversalFirst);
        QVERIFY(dm.ExecSql(S("DELETE FROM TabStrike")));
        QVERIFY(saveBill(dm, false));
        const QString saleNo = scalar(dm, S("SELECT SaleNO FROM tabSales")).toString();
        const bool postgres = dm.acnDB.backend() == Backend::PostgreSQL;
        const qint64 before = postgres ? deadlocksMet() : 0;
        OverlappingSaves::Clerk reversal = [&](TdmPublic& own) {
            const bool done = reverseBill(own, saleNo);
            return sendDeadlocksMet(own) && done;
        };
        OverlappingSaves::Clerk sale = [&](TdmPublic& own) {
            const bool saved = saveBill(own, false);
            return sendDeadlocksMet(own) && saved;
        };
        const auto outcomes =
            OverlappingSaves::run(dm, reversalFirst ? reversal : sale,
                                  reversalFirst ? sale : reversal, S("TabStoreDuct"));
        for (const OverlappingSaves::Outcome& outcome : outcomes) {
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
            QVERIFY2(outcome.saved, qPrintable(outcome.said.join(S("|"))));
        }
        if (postgres)
            QCOMPARE(deadlocksMet() - before, qint64(0));
        // The first sale reversed, the second sold: one of each left sold.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales")), qint64(2));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales WHERE SaleNO = ? AND StrikeFlag = 1"),
                       {saleNo}),
                 qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStrike")), qint64(1));
        QCOMPARE(stockOf(dm, W1, P), 99.0);
        QCOMPARE(stockOf(dm, W1, Q), 99.0);
        QCOMPARE(moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabStorage")),
                 moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM TabStoreDuct WHERE "
                               "WinFlag < 12 AND COALESCE(StrikeFlag, 0) = 0")));
    }

    // A real deadlock on PostgreSQL. A save: another clerk holds Q's batch
    // while this clerk's save holds P's and waits for Q's; the other then
    // asks for P's, and the server ends this save. A reversal of a sale of P
    // and Q: the other holds one of the sale's lines while the reversal holds
    // the sale and waits for the line; the other then asks for the sale.
    // At the prepare: the other holds a table in SHARE mode (as the import
    // holds the ledger), so the first statement of the action that writes
    // it, on a connection that never ran it, waits while it is prepared: a
    // save holding its batches waits to write its lines, a reversal holding
    // the sale waits to mark the sale's invoicing rows; the other then asks
    // for the row the action holds, and the server ends the prepare.
    // Once: the action is tried again and goes through. On every try: the
    // clerk is told another clerk's save was in the way, and nothing is
    // written.
    void anActionEndedByADeadlockIsTriedAgain_data() {
        QTest::addColumn<bool>("reversal");
        QTest::addColumn<bool>("atPrepare");
        QTest::addColumn<int>("deadlocks");
        QTest::addColumn<bool>("done");
        const int every = DocumentController::WriteAttempts;
        QTest::newRow("a save, once") << false << false << 1 << true;
        QTest::newRow("a save, on every try") << false << false << every << false;
        QTest::newRow("a reversal, once") << true << false << 1 << true;
        QTest::newRow("a reversal, on every try") << true << false << every << false;
        QTest::newRow("a save, at the prepare, once") << false << true << 1 << true;
        QTest::newRow("a save, at the prepare, on every try") << false << true << every << false;
        QTest::newRow("a reversal, at the prepare, once") << true << true << 1 << true;
        QTest::newRow("a reversal, at the prepare, on every try") << true << true << every << false;
    }
    void anActionEndedByADeadlockIsTriedAgain() {
        QFETCH(bool, reversal);
        QFETCH(bool, atPrepare);
        QFETCH(int, deadlocks);
        QFETCH(bool, done);
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite's one writer lock lets no two saves deadlock, prepared or not");
        // What the clerk's action holds first and what it waits for next.
        QString firstTable = S("TabStoreDuct");
        QString firstKey = S("ID");
        qint64 first = batchP.toLongLong();
        OverlappingSaves::Statement heldByOther{
            S("UPDATE TabStoreDuct SET BackNum = BackNum WHERE ID = ?"), {batchQ.toLongLong()}};
        OverlappingSaves::Statement closesCycle{
            S("UPDATE TabStoreDuct SET BackNum = BackNum WHERE ID = ?"), {first}};
        OverlappingSaves::Clerk action = [&](TdmPublic& own) { return saveBill(own, false); };
        if (reversal) {
            QVERIFY(dm.ExecSql(S("DELETE FROM TabStrike")));
            QVERIFY(saveBill(dm, false));
            const QString saleNo = scalar(dm, S("SELECT SaleNO FROM tabSales")).toString();
            firstTable = S("tabSales");
            firstKey = S("SaleID");
            first = scalar(dm, S("SELECT SaleID FROM tabSales")).toLongLong();
            closesCycle = {S("UPDATE tabSales SET StrikeFlag = StrikeFlag WHERE SaleID = ?"),
                           {first}};
            heldByOther.values = {
                scalar(dm, S("SELECT MIN(ID) FROM TabStoreDuct WHERE WinFlag = 1")).toLongLong()};
            action = [saleNo](TdmPublic& own) { return reverseBill(own, saleNo); };
        }
        if (atPrepare)
            heldByOther = {reversal ? S("LOCK TABLE TabInvoiceManage IN SHARE MODE")
                                    : S("LOCK TABLE TabStoreDuct IN SHARE MODE"),
                           {}};
        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        QVERIFY(OverlappingSaves::checkDeadlocksAfter(other, "60s"));
        bool clerkDone = false;
        QStringList said;
        {
            OverlappingSaves::ThreadPrompts prompts;
            TransactionGuard guard(other.acnDB);
            QVERIFY(guard.begun());
            QVERIFY(other.ExecSql(heldByOther.sql, heldByOther.values));
            // Time enough for the other to close the cycle before this clerk
            // checks, even on a busy machine.
            OverlappingSaves::SavingClerk clerk(dm.ConnStr, prompts, "3s", action);
            bool rounds = true;
            for (int round = 0; rounds && round < deadlocks; ++round) {
                untilClerkHoldsAndWaits(firstTable, firstKey, first, clerk.finished);
                // Waits for the clerk's first row until the server ends its
                // action; that row is let go again, the other still held,
                // for the next try to meet.
                rounds = other.ExecSql(S("SAVEPOINT deadlock")) &&
                         other.ExecSql(closesCycle.sql, closesCycle.values) &&
                         other.ExecSql(S("ROLLBACK TO SAVEPOINT deadlock"));
            }
            if (done)
                OverlappingSaves::untilClerkWaits(dm, clerk.finished);
            guard.rollback();
            clerk.join();
            clerkDone = clerk.saved;
            said = clerk.said;
            QVERIFY2(rounds, qPrintable(other.qryCom1.lastErrorText()));
        }
        other.CloseMain();
        QCOMPARE(clerkDone, done);
        if (done)
            QVERIFY(!said.contains(DocumentController::ConcurrentSaveText));
        else
            QCOMPARE(said, QStringList{DocumentController::ConcurrentSaveText});
        if (reversal)
            reversed(done);
        else
            soldByBills(done ? 1 : 0);
    }
};

SALES_DB_TEST_MAIN(TestOverlappingSales)
#include "tst_overlappingsales.moc"
