#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/schema/RemainMonths.h"
#include "support/FailingTrigger.h"
#include "support/KeptTotals.h"
#include "support/TestMain.h"

// The advance ledger's opening reads each party's balance movements summed
// per month. Whatever writes tabRemain (inserts, moves to another day, month,
// party or amount, rows without a party or a date, deletes, a failed save),
// the kept months must equal the months summed afresh, and an older set must
// get them filled.
class TestRemainMonths : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    bool run(const char* sql, const QVariantList& values = {}) {
        return dm.ExecSql(QString::fromUtf8(sql), values);
    }
    void expectInStep(const char* step) {
        KeptTotalsCheck(
            dm,
            QStringLiteral("SELECT ClientID, Month, SNumber, LineCount FROM tabRemainMonth "
                           "WHERE LineCount <> 0 ORDER BY 1, 2"),
            QStringLiteral("SELECT * FROM (") + RemainMonths::freshRows(dm.acnDB.backend()) +
                QStringLiteral(") f ORDER BY 1, 2"),
            [](const DataQuery& q) {
                return QStringLiteral("%1 %2: %3 in %4")
                    .arg(q.text(0), q.text(1), q.money(2).toString(), q.text(3));
            })
            .expectInStep(step);
    }
    // The kept sum of one party's month; "none" when it holds no movement.
    QString month(int client, int yearMonth) {
        DataQuery q(dm.acnDB);
        if (!q.run(QStringLiteral("SELECT SNumber FROM tabRemainMonth WHERE ClientID = ? AND "
                                  "Month = ? AND LineCount <> 0"),
                   {client, yearMonth}, 1))
            return QStringLiteral("unreadable: ") + q.lastErrorText();
        return q.eof() ? QStringLiteral("none") : q.money(0).toString();
    }
    static QString amount(const char* value) {
        return Money::parse(QString::fromLatin1(value)).value_or(Money()).toString();
    }
    static QDateTime at(int month, int day) {
        return QDateTime(QDate(2025, month, day), QTime(10, 30));
    }
    void dropTriggers() {
        for (const char* op : {"Ins", "Del", "Upd"})
            QVERIFY(TestTriggers::dropTrigger(
                dm, QStringLiteral("TR_tabRemain_Month") + QString::fromLatin1(op),
                QStringLiteral("tabRemain")));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        QVERIFY(RemainMonths::present(dm.acnDB));
    }
    void init() {
        for (const char* table : {"tabRemain", "tabRemainMonth"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
    }

    void monthsFollowEveryWrite() {
        // Client 21: 500 on 3 January, -200 on 31 January, 80 on 1 February;
        // client 22: 40 in January; a row without a party and one without a
        // date count nowhere.
        QVERIFY(run("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                    "VALUES (21, ?, 'a', 500, 0, 1), (21, ?, 'b', -200, 0, 2), (21, ?, 'c', 80, "
                    "0, 3), (22, ?, 'd', 40, 0, 4), (NULL, ?, 'e', 7, 0, 5), (21, NULL, 'f', 9, 0, "
                    "6), (22, ?, 'g', NULL, 0, 7)",
                    {at(1, 3), at(1, 31), at(2, 1), at(1, 15), at(1, 15), at(1, 20)}));
        expectInStep("inserted");
        QCOMPARE(month(21, 202501), amount("300"));
        QCOMPARE(month(21, 202502), amount("80"));
        QCOMPARE(month(22, 202501), amount("40"));

        // Moves: within the month, to another month, to another party, an
        // amount changed, a party or a date taken away and given back.
        QVERIFY(run("UPDATE tabRemain SET RecDate = ? WHERE WholeNo = 1", {at(1, 9)}));
        expectInStep("moved within its month");
        QVERIFY(run("UPDATE tabRemain SET RecDate = ? WHERE WholeNo = 2", {at(3, 1)}));
        expectInStep("moved to March");
        QCOMPARE(month(21, 202501), amount("500"));
        QCOMPARE(month(21, 202503), amount("-200"));
        QVERIFY(run("UPDATE tabRemain SET ClientID = 22 WHERE WholeNo = 3"));
        expectInStep("moved to another party");
        QCOMPARE(month(21, 202502), QStringLiteral("none"));
        QVERIFY(run("UPDATE tabRemain SET SNumber = 45.5 WHERE WholeNo = 4"));
        expectInStep("amount changed");
        QVERIFY(run("UPDATE tabRemain SET ClientID = NULL WHERE WholeNo = 1"));
        QVERIFY(run("UPDATE tabRemain SET RecDate = NULL WHERE WholeNo = 2"));
        expectInStep("party and date taken away");
        QVERIFY(run("UPDATE tabRemain SET ClientID = 21 WHERE WholeNo IN (1, 5)"));
        QVERIFY(run("UPDATE tabRemain SET RecDate = ? WHERE WholeNo IN (2, 6)", {at(12, 31)}));
        expectInStep("party and date given back");
        QVERIFY(run("UPDATE tabRemain SET Remark = 'x', WinFlag = 3"));
        expectInStep("changed elsewhere");
        QVERIFY(run("UPDATE tabRemain SET SNumber = SNumber * 2"));
        expectInStep("every row changed at once");

        QVERIFY(run("DELETE FROM tabRemain WHERE WholeNo = 4"));
        expectInStep("one deleted");
        QVERIFY(run("DELETE FROM tabRemain WHERE ClientID = 21"));
        expectInStep("a party's deleted");

        // A save that fails leaves the months as they were.
        {
            TransactionGuard save(dm.acnDB);
            QVERIFY(run("INSERT INTO tabRemain (ClientID, RecDate, SNumber) VALUES (23, ?, 70)",
                        {at(8, 8)}));
            QVERIFY(run("UPDATE tabRemain SET RecDate = ? WHERE WholeNo = 7", {at(9, 9)}));
            QVERIFY(!run("UPDATE no_such_table SET a = 1"));
            QVERIFY(!save.commit());
        }
        expectInStep("failed save");
        QCOMPARE(month(23, 202508), QStringLiteral("none"));
    }

    // A set made before the months (no table, no triggers, movements already
    // written) gets them filled; a second upgrade changes nothing; months
    // that drifted while a trigger was missing are counted again.
    void upgradeFillsTheMonths() {
        QVERIFY(run("INSERT INTO tabRemain (ClientID, RecDate, SNumber) VALUES (31, ?, 10), (31, "
                    "?, 15), (32, ?, -4)",
                    {at(5, 5), at(5, 25), at(6, 6)}));
        dropTriggers();
        QVERIFY(run("DROP TABLE tabRemainMonth"));
        QVERIFY(!RemainMonths::present(dm.acnDB));
        QVERIFY(run("INSERT INTO tabRemain (ClientID, RecDate, SNumber) VALUES (31, ?, 100)",
                    {at(7, 7)}));

        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(RemainMonths::present(dm.acnDB));
        expectInStep("after the upgrade");
        QCOMPARE(month(31, 202505), amount("25"));
        QCOMPARE(month(31, 202507), amount("100"));
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        expectInStep("second upgrade");

        QVERIFY(run("UPDATE tabRemainMonth SET SNumber = 999 WHERE ClientID = 32"));
        QVERIFY(TestTriggers::dropTrigger(dm, QStringLiteral("TR_tabRemain_MonthUpd"),
                                          QStringLiteral("tabRemain")));
        QVERIFY(!RemainMonths::present(dm.acnDB));
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        expectInStep("recounted");
        QVERIFY(run("UPDATE tabRemain SET RecDate = ? WHERE SNumber = 100", {at(8, 1)}));
        expectInStep("written after the upgrade");
    }
};

SALES_DB_TEST_MAIN(TestRemainMonths)

#include "tst_remainmonths.moc"
