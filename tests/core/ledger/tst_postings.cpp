/*
 * Tests the money postings: document rows in TabMoney, party balance rows in tabRemain with
 * tabClient.AccountRec kept equal to their sum, the bank balance check, invoicing rows, and a
 * document save rolled back whole when one posting is refused. initTestCase opens the database
 * once and adds parties 30 and 31. init empties the posting tables and sets party 30 back to 777
 * before each test, so a balance still at 777 shows that nothing was recomputed or that the change
 * was rolled back.
 */
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "support/TestMain.h"

using namespace LedgerFixture;

namespace {

// Builds one posting dated 2024-03-01: `id` is the bank account for SaveMoney and the party for
// SaveRemain, and `wholeNo` is the document serial that later saves replace and deletes remove by.
MoneyRec posting(const QString& id, const char* amount, const QString& wholeNo,
                 const QString& remark = QStringLiteral("收款单[SK-20240301-0001]收入")) {
    return {
        id,       QStringLiteral("2024-03-01"), remark, money(amount), QStringLiteral("1"), wholeNo,
        QString()};
}

} // namespace

class TestPostings : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // Party's stored balance as tabClient holds it, not a sum of its rows.
    Money accountRec(int client) {
        return moneyOf(dm, QStringLiteral("SELECT AccountRec FROM tabClient WHERE ID = ?"),
                       {client});
    }
    // Counts a table's rows that belong to one document serial.
    qint64 rows(const char* table, int wholeNo) {
        return count(dm,
                     QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table) +
                         QStringLiteral(" WHERE WholeNo = ?"),
                     {wholeNo});
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        QVERIFY(addClient(dm, 30, money("777")));
        QVERIFY(addClient(dm, 31));
    }

    void init() {
        for (const char* table :
             {"TabMoney", "tabRemain", "TabInvoiceManage", "TabStoreDuct", "tabStorage"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabClient SET AccountRec = 777 WHERE ID = 30")));
    }

    // Two saves of document 10 leave one row holding the later 80.5, so a save replaces the
    // document's row rather than adding to it. Document 11 keeps its own row, and DelMoney of 10
    // leaves that row in place.
    void saveMoneyReplacesTheDocumentsRow() {
        QVERIFY(SaveMoney(dm, posting(QStringLiteral("1"), "100", QStringLiteral("10"))));
        QVERIFY(SaveMoney(dm, posting(QStringLiteral("1"), "80.5", QStringLiteral("10"))));
        QVERIFY(SaveMoney(dm, posting(QStringLiteral("1"), "5", QStringLiteral("11"))));
        QCOMPARE(rows("TabMoney", 10), 1);
        QCOMPARE(moneyOf(dm, QStringLiteral("SELECT SNumber FROM TabMoney WHERE WholeNo = 10")),
                 money("80.5"));
        DataQuery q(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(
            q,
            QStringLiteral("SELECT BankID, RecDate, Remark, WinFlag FROM TabMoney "
                           "WHERE WholeNo = 10"),
            {}, 1));
        QCOMPARE(q.text(0), QStringLiteral("1"));
        QCOMPARE(q.date(1), QDate(2024, 3, 1));
        QCOMPARE(q.text(2), QStringLiteral("收款单[SK-20240301-0001]收入"));
        QCOMPARE(q.text(3), QStringLiteral("1"));
        QVERIFY(DelMoney(dm, QStringLiteral("10")));
        QCOMPARE(rows("TabMoney", 10), 0);
        QCOMPARE(rows("TabMoney", 11), 1);
    }

    // Party 30 also holds a row of document 20; the record posts document 21.
    void saveRemainKeepsTheBalance_data() {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<qint64>("documentRows");
        QTest::addColumn<QString>("balance");
        QTest::newRow("replace") << true << true << qint64(1) << "150.0100";
        QTest::newRow("add beside") << true << false << qint64(2) << "200.0200";
        QTest::newRow("remove only") << false << true << qint64(0) << "100.0000";
        QTest::newRow("recompute only") << false << false << qint64(1) << "150.0100";
    }
    void saveRemainKeepsTheBalance() {
        QFETCH(bool, insert);
        QFETCH(bool, deleteFirst);
        QFETCH(qint64, documentRows);
        QFETCH(QString, balance);
        QVERIFY(
            SaveRemain(dm, posting(QStringLiteral("30"), "100", QStringLiteral("20")), true, true));
        QVERIFY(SaveRemain(dm, posting(QStringLiteral("30"), "50.01", QStringLiteral("21")), true,
                           true));
        QVERIFY(SaveRemain(dm, posting(QStringLiteral("30"), "50.01", QStringLiteral("21")), insert,
                           deleteFirst));
        QCOMPARE(rows("tabRemain", 21), documentRows);
        // Compared as text, so the balance must carry four decimal places.
        QCOMPARE(accountRec(30).toString(), balance);
        // RemainBalance, read from the rows, must agree with the stored column.
        QCOMPARE(*RemainBalance(dm, QStringLiteral("30")), accountRec(30));
        QCOMPARE(accountRec(31), Money()); // other parties untouched
    }

    // 0.1 + 0.2 - 0.05 must come to exactly 0.25, which Money gives where binary floating point
    // would not. Deleting document 21 leaves 0.1 - 0.05 = 0.05.
    void delRemainLeavesTheSumOfTheRest() {
        QVERIFY(
            SaveRemain(dm, posting(QStringLiteral("30"), "0.1", QStringLiteral("20")), true, true));
        QVERIFY(
            SaveRemain(dm, posting(QStringLiteral("30"), "0.2", QStringLiteral("21")), true, true));
        QVERIFY(SaveRemain(dm, posting(QStringLiteral("30"), "-0.05", QStringLiteral("22")), true,
                           true));
        QCOMPARE(accountRec(30), money("0.25"));
        QVERIFY(DelRemain(dm, QStringLiteral("30"), QStringLiteral("21")));
        QCOMPARE(accountRec(30), money("0.05"));
        QVERIFY(DelRemain(dm, QStringLiteral("30"), QStringLiteral("20")));
        QVERIFY(DelRemain(dm, QStringLiteral("30"), QStringLiteral("22")));
        // The balance is recomputed even when no rows remain, giving zero.
        QCOMPARE(accountRec(30), Money()); // no rows left: 0, not the old 777
    }

    // 0.1 + 0.2 + 1234567.89 = 1234568.19 is enough, and 0.0001 more is not, so the check compares
    // to the ten-thousandth. 100 - 99.99 = 0.01 falls short of 0.02. A balance of -5 fails even a
    // request for zero.
    void checkBankMoney_data() {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("enough");
        QTest::newRow("no rows, nothing asked") << QStringList{} << "0" << true;
        QTest::newRow("no rows, a cent asked") << QStringList{} << "0.01" << false;
        QTest::newRow("exactly the balance")
            << QStringList{"0.1", "0.2", "1234567.89"} << "1234568.19" << true;
        QTest::newRow("one ten-thousandth above")
            << QStringList{"0.1", "0.2", "1234567.89"} << "1234568.1901" << false;
        QTest::newRow("money out lowers it") << QStringList{"100", "-99.99"} << "0.02" << false;
        QTest::newRow("overdrawn, nothing asked") << QStringList{"-5"} << "0" << false;
    }
    void checkBankMoney() {
        QFETCH(QStringList, amounts);
        QFETCH(QString, asked);
        QFETCH(bool, enough);
        // Each amount gets its own serial (61, 62, …); a shared serial would make each save
        // replace the one before.
        int wholeNo = 60;
        for (const QString& amount : amounts)
            QVERIFY(SaveMoney(dm, posting(QStringLiteral("3"), amount.toLatin1().constData(),
                                          QString::number(++wholeNo))));
        // A large balance on account 4 must not count toward account 3.
        QVERIFY(SaveMoney(
            dm, posting(QStringLiteral("4"), "1000000", QStringLiteral("99")))); // other account
        QCOMPARE(CheckBankMoney(dm, QStringLiteral("3"), *Money::parse(asked)), enough);
    }

    // A connection that cannot read gets a refusal, never a pass.
    void checkBankMoneyRefusesWhenItCannotRead() {
        TdmPublic closed;
        QVERIFY(!CheckBankMoney(closed, QStringLiteral("3"), Money()));
    }

    // Document 70 carries a remark and formFlag 5, while document 71 has an empty remark.
    void invoicingList() {
        QVERIFY(AddInvoiceManage(dm, QStringLiteral("SC-20240301-0001"),
                                 QStringLiteral("2024-03-01"), QStringLiteral("-1"),
                                 QStringLiteral("11"), money("1234.5678"), QStringLiteral("生产"),
                                 QStringLiteral("70"), QStringLiteral("5")));
        QVERIFY(AddInvoiceManage(dm, QStringLiteral("SC-20240301-0002"),
                                 QStringLiteral("2024-03-01"), QStringLiteral("2"),
                                 QStringLiteral("12"), money("1"), QString(), QStringLiteral("71"),
                                 QStringLiteral("1")));
        DataQuery q(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(
            q,
            QStringLiteral("SELECT BillNo, iDate, iClient, iProduct, iMoney, remark, "
                           "formFlag, InvoiceMoney, StrikeFlag FROM TabInvoiceManage "
                           "WHERE wholeNo = 70"),
            {}, 1));
        QCOMPARE(q.text(0), QStringLiteral("SC-20240301-0001"));
        QCOMPARE(q.date(1), QDate(2024, 3, 1));
        QCOMPARE(q.text(2), QStringLiteral("-1"));
        QCOMPARE(q.text(3), QStringLiteral("11"));
        QCOMPARE(q.money(4), money("1234.5678"));
        QCOMPARE(q.text(5), QStringLiteral("生产"));
        QCOMPARE(q.text(6), QStringLiteral("5"));
        // Fields the call is not given are read back as zero: no invoiced money and not struck.
        QCOMPARE(q.money(7), Money());
        QCOMPARE(q.integer(8), 0);
        q.close();
        // Deleting document 70 leaves document 71's row, so exactly one row remains.
        QVERIFY(DelInvoiceManage(dm, QStringLiteral("70")));
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabInvoiceManage")), 1);
    }

    // A document's save: serial, header, lines, money and balance rows, its
    // counter. A posting refused half-way leaves none of it behind.
    void aRefusedPostingLeavesNothingOfTheDocument_data() {
        QTest::addColumn<QString>("refused"); // which posting the database refuses
        QTest::newRow("balance row") << "remain";
        QTest::newRow("invoicing row") << "invoice";
    }
    // Document 7 seeds a balance row and an invoicing row with remark "R". A unique index on the
    // chosen table's remark then makes the save's own "R" row on that table fail.
    void aRefusedPostingLeavesNothingOfTheDocument() {
        QFETCH(QString, refused);
        QVERIFY(SaveRemain(
            dm, posting(QStringLiteral("31"), "10", QStringLiteral("7"), QStringLiteral("R")), true,
            true));
        QVERIFY(AddInvoiceManage(dm, QStringLiteral("X"), QStringLiteral("2024-03-01"),
                                 QStringLiteral("31"), QStringLiteral("11"), money("1"),
                                 QStringLiteral("R"), QStringLiteral("7"), QStringLiteral("1")));
        // A remark may appear once, and the document repeats the one already there.
        const QString index = refused == QLatin1String("remain")
                                  ? QStringLiteral("tabRemain (Remark)")
                                  : QStringLiteral("TabInvoiceManage (remark)");
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE UNIQUE INDEX UX_test_remark ON ") + index));
        // Both counters are read before they are drawn, to show that the rollback leaves the draws
        // in place.
        const qint64 serialBefore = ReadCounter(dm, WholeNoCounter);
        const qint64 numberBefore = ReadCounter(dm, 6);
        bool told = false;
        bool committed = true;
        // Counters are drawn before the save begins; a failed save leaves them used.
        const QString wholeNo = GetWholeNo(dm);
        QVERIFY(!wholeNo.isEmpty());
        QVERIFY(AdvanceCounter(dm, 6));
        {
            // The whole save runs inside one guarded transaction.
            TransactionGuard guard(dm.acnDB);
            QVERIFY(dm.ExecSql(
                QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES (900, "
                               "'XS-1', ?)"),
                {wholeNo.toLongLong()}));
            StoreDuctRecordList lines;
            for (int i = 0; i < 3; ++i)
                lines << line(QStringLiteral("1"), QStringLiteral("11"), -1, QStringLiteral("1"),
                              wholeNo);
            QVERIFY(WriteStoreDucts(dm, lines));
            QVERIFY(SaveMoney(dm, posting(QStringLiteral("1"), "30", wholeNo)));
            // When "remain" is refused, SaveRemain fails and the || skips AddInvoiceManage. When
            // "invoice" is refused, SaveRemain succeeds and then AddInvoiceManage fails, so the
            // rollback must also undo a balance that was already recomputed.
            told = !SaveRemain(dm, posting(QStringLiteral("30"), "5", wholeNo, QStringLiteral("R")),
                               true, true) ||
                   !AddInvoiceManage(dm, QStringLiteral("XS-1"), QStringLiteral("2024-03-01"),
                                     QStringLiteral("30"), QStringLiteral("11"), money("30"),
                                     QStringLiteral("R"), wholeNo, QStringLiteral("1"));
            // A commit after a failed statement must report false and leave nothing committed.
            committed = guard.commit(); // a caller that went on regardless
        }
        // The index is dropped before any check, so a failing check cannot leave it behind to
        // break later tests.
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_test_remark")));
        QVERIFY(told);
        QVERIFY(!committed);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabSales WHERE SaleID = 900")), 0);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct")), 0);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabStorage")), 0);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabMoney")), 0);
        // Only the seeded rows remain, and party 30 keeps 777: its recomputed balance was rolled
        // back with the rest.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabRemain")), 1);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabInvoiceManage")), 1);
        QCOMPARE(accountRec(30), money("777"));
        // Each counter stays one ahead of where it started, because they were drawn outside the
        // transaction.
        QCOMPARE(ReadCounter(dm, WholeNoCounter), serialBefore + 1);
        QCOMPARE(ReadCounter(dm, 6), numberBefore + 1);
    }
};

SALES_DB_TEST_MAIN(TestPostings)
#include "tst_postings.moc"
