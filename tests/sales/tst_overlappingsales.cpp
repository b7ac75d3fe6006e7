// Sales bills of two clerks that name the same two batches, on connections
// of their own with their saves open at once: the batches are held in key
// order whatever order the lines name them in, so the second save waits for
// the first instead of each holding a batch the other waits for, and both
// are saved. Where the server still ends a save to break a deadlock, the
// save is tried again whole, and a clerk whose every try meets one is told
// another clerk's save was in the way, nothing written.

#include "core/documents/DocumentController.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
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

    // Until a clerk waits on a lock while holding P's batch row (PostgreSQL).
    void untilClerkHoldsPAndWaits(const std::atomic<int>& finished) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && finished.load() == 0) {
            if (OverlappingSaves::lockWaiters(dm) >= 1 &&
                dm.ExecSql(S("SELECT ID FROM TabStoreDuct WHERE ID = ? FOR UPDATE SKIP LOCKED"),
                           {batchP.toLongLong()}, 1) &&
                dm.qryCom1.eof())
                return;
            dm.qryCom1.close();
            QThread::msleep(20);
        }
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

    // A real deadlock on PostgreSQL: another clerk holds Q's batch while
    // this clerk's save holds P's and waits for Q's; the other then asks
    // for P's, and the server ends this save. Once: the save is tried again
    // and goes through. On every try: the clerk is told another clerk's
    // save was in the way, and nothing is written.
    void aSaveEndedByADeadlockIsTriedAgain_data() {
        QTest::addColumn<int>("deadlocks");
        QTest::addColumn<bool>("saved");
        QTest::newRow("once") << 1 << true;
        QTest::newRow("on every try") << DocumentController::WriteAttempts << false;
    }
    void aSaveEndedByADeadlockIsTriedAgain() {
        QFETCH(int, deadlocks);
        QFETCH(bool, saved);
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite's one writer lock lets no two saves deadlock");
        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        QVERIFY(OverlappingSaves::checkDeadlocksAfter(other, "60s"));
        bool clerkSaved = false;
        QStringList said;
        {
            OverlappingSaves::ThreadPrompts prompts;
            TransactionGuard guard(other.acnDB);
            QVERIFY(guard.begun());
            QVERIFY(other.ExecSql(S("UPDATE TabStoreDuct SET BackNum = BackNum WHERE ID = ?"),
                                  {batchQ.toLongLong()}));
            // Time enough for the other to close the cycle before this clerk
            // checks, even on a busy machine.
            OverlappingSaves::SavingClerk clerk(
                dm.ConnStr, prompts, "3s", [&](TdmPublic& own) { return saveBill(own, false); });
            bool rounds = true;
            for (int round = 0; rounds && round < deadlocks; ++round) {
                untilClerkHoldsPAndWaits(clerk.finished);
                // Waits for this clerk's P until the server ends its save;
                // P is let go again, Q still held, for the next try to meet.
                rounds = other.ExecSql(S("SAVEPOINT deadlock")) &&
                         other.ExecSql(S("UPDATE TabStoreDuct SET BackNum = BackNum WHERE ID = ?"),
                                       {batchP.toLongLong()}) &&
                         other.ExecSql(S("ROLLBACK TO SAVEPOINT deadlock"));
            }
            if (saved)
                OverlappingSaves::untilClerkWaits(dm, clerk.finished);
            guard.rollback();
            clerk.join();
            clerkSaved = clerk.saved;
            said = clerk.said;
            QVERIFY2(rounds, qPrintable(other.qryCom1.lastErrorText()));
        }
        other.CloseMain();
        QCOMPARE(clerkSaved, saved);
        if (saved) {
            QVERIFY(!said.contains(DocumentController::ConcurrentSaveText));
            soldByBills(1);
        } else {
            QCOMPARE(said, QStringList{DocumentController::ConcurrentSaveText});
            soldByBills(0);
        }
    }
};

SALES_DB_TEST_MAIN(TestOverlappingSales)
#include "tst_overlappingsales.moc"
