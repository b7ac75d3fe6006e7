/*
 * Tests the save path through TdmPublic on a test database opened with the full schema, where a
 * TransactionGuard scopes each save. A statement that fails inside the save dooms it: the
 * connection then refuses work, the guard's commit fails and nothing is kept. This holds whether
 * the statement fails directly, inside a nested guard, or on a separate DataQuery. Each test
 * starts from an empty tabVisiCol, which addKey writes and count reads. Other tests hold a write
 * lock from a second connection, walk a result while inserting into it, and check text matching
 * and money division on either backend.
 */
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "support/TestMain.h"

// What a document's save can rely on: a failed statement undoes the whole
// save, a refused BEGIN writes nothing, a walk sees its rows as they stood,
// and both backends compare texts and divide money alike.
class TestTransactions : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Gives dm its connection. Its params() let the lock test open a second connection to the same
    // database.
    TestDatabase db;

    // Builds SELECT COUNT(*) with an optional WHERE and bound values, and reads the answer from
    // qryCom3, not from the qryCom1 that ExecSql fills. A failed query gives -1, so it can never
    // pass as a count of 0.
    int count(const QString& table, const QString& where = QString(),
              const QVariantList& values = {}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table +
                            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        if (!dm.ExecSql3(sql, values, 1))
            return -1;
        return dm.qryCom3.integer(0);
    }
    // Inserts one tabVisiCol row under the given key. The VisiCol value plays no part in these
    // tests.
    bool addKey(const QString& key) {
        return dm.ExecSql(QStringLiteral("INSERT INTO tabVisiCol (mankey, VisiCol) VALUES (?, ?)"),
                          {key, QStringLiteral("1,2")});
    }
    bool sqlite() const { return dm.acnDB.backend() == Backend::SQLite; }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    // Empties tabVisiCol before each test, so every count starts at zero.
    void init() { QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabVisiCol"))); }

    // Depth 2 opens a second guard inside the save, as a routine called from the save would. That
    // guard's commit must fail too, and the outer save must still be doomed.
    void failedStatementDoomsTheSave_data() {
        QTest::addColumn<int>("depth");
        QTest::newRow("in the save itself") << 1;
        QTest::newRow("in a routine nested in the save") << 2;
    }
    void failedStatementDoomsTheSave() {
        QFETCH(int, depth);
        {
            TransactionGuard save(dm.acnDB);
            QVERIFY(save.begun());
            QVERIFY(addKey(QStringLiteral("before")));
            {
                std::optional<TransactionGuard> routine;
                if (depth == 2)
                    routine.emplace(dm.acnDB);
                // ExecSql2 fails on the missing table, and this single failure dooms every guard
                // around it.
                QVERIFY(
                    !dm.ExecSql2(QStringLiteral("INSERT INTO no_such_table (a) VALUES (?)"), {1}));
                if (routine)
                    QVERIFY(!routine->commit());
            }
            // Later work is refused as well, on both backends alike.
            QVERIFY(!addKey(QStringLiteral("after")));
            QVERIFY(!save.commit());
        }
        // The row written before the failure is rolled back together with the save.
        QCOMPARE(count(QStringLiteral("tabVisiCol")), 0);
        // The connection is usable again once the save has ended.
        QVERIFY(addKey(QStringLiteral("next")));
        QCOMPARE(count(QStringLiteral("tabVisiCol")), 1);
    }

    // The failing statement runs on its own DataQuery, not on dm's queries, and it still dooms the
    // save, so the doom belongs to the connection.
    void failedBatchDoomsTheSave() {
        {
            TransactionGuard save(dm.acnDB);
            QVERIFY(addKey(QStringLiteral("kept?")));
            DataQuery own(dm.acnDB);
            QVERIFY(!TdmPublic::ExecQuery(own, QStringLiteral("UPDATE no_such_table SET a = 1")));
            QVERIFY(!save.commit());
        }
        QCOMPARE(count(QStringLiteral("tabVisiCol")), 0);
    }

    // With the log table renamed away, LogOperation fails, yet the rows written before and after
    // it still commit: a failed log line does not doom the save. The table gets its old name back
    // before counting.
    void failedLogLineKeepsTheDocument() {
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE TabOperRecord RENAME TO TabOperGone")));
        {
            TransactionGuard save(dm.acnDB);
            QVERIFY(addKey(QStringLiteral("document")));
            dm.LogOperation(QStringLiteral("保存"), QStringLiteral("test"), QString());
            QVERIFY(addKey(QStringLiteral("after the log")));
            QVERIFY(save.commit());
        }
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE TabOperGone RENAME TO TabOperRecord")));
        QCOMPARE(count(QStringLiteral("tabVisiCol")), 2);
        // A log line that works is kept with the document.
        {
            TransactionGuard save(dm.acnDB);
            dm.LogOperation(QStringLiteral("保存"), QStringLiteral("kept"), QString());
            QVERIFY(save.commit());
        }
        // The second LogOperation argument is looked up in WinFlag to find the kept line.
        QCOMPARE(count(QStringLiteral("TabOperRecord"), QStringLiteral("WinFlag = ?"),
                       {QStringLiteral("kept")}),
                 1);
    }

    // A second connection holds SQLite's write lock, and the 50 ms busy timeout makes the guard's
    // BEGIN give up quickly instead of waiting. With BEGIN refused, every writer inside the scope
    // must refuse as well, including WriteStoreDucts given a complete new stock line, so nothing
    // is written outside a transaction.
    void refusedBeginRefusesNestedWriters() {
        if (!sqlite())
            QSKIP("PostgreSQL's BEGIN takes no lock that another session could hold");
        DbConnection other(QStringLiteral("other clerk"));
        QVERIFY(other.open(db.params()));
        QVERIFY(other.beginTransaction()); // holds the write lock
        QVERIFY(dm.ExecSql(QStringLiteral("PRAGMA busy_timeout = 50")));
        {
            TransactionGuard save(dm.acnDB);
            QVERIFY(!save.begun());
            QVERIFY(!addKey(QStringLiteral("refused")));
            StoreDuctRecord line;
            line.EditState = LineState::New;
            line.Pid = QStringLiteral("1");
            line.WinFlag = QStringLiteral("0");
            line.PlaceId = QStringLiteral("1");
            line.Ductid = QStringLiteral("1");
            line.RecDate = QStringLiteral("2026-01-05");
            line.Snumber = 10;
            QVERIFY(!WriteStoreDucts(dm, {line}));
            QVERIFY(!save.commit());
        }
        // The other connection's lock is released and the timeout restored before counting, so
        // these reads and later tests do not wait on that connection.
        QVERIFY(other.commitTransaction());
        QVERIFY(dm.ExecSql(QStringLiteral("PRAGMA busy_timeout = 10000")));
        QCOMPARE(count(QStringLiteral("tabVisiCol")), 0);
        QCOMPARE(count(QStringLiteral("TabStoreDuct")), 0);
    }

    void walkSeesRowsAsTheyStood_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("one row") << 1;
        QTest::newRow("three rows") << 3;
    }
    // Each visited row inserts a copy into the same table while qryCom1 is still walking it. The
    // visited <= rows bound stops the loop if the walk starts to see the copies. The final counts
    // prove the walk saw exactly the rows that stood when the SELECT ran: 3 rows give 3 visits and
    // 6 rows in all.
    void walkSeesRowsAsTheyStood() {
        QFETCH(int, rows);
        for (int i = 0; i < rows; ++i)
            QVERIFY(addKey(QStringLiteral("row %1").arg(i)));
        TransactionGuard save(dm.acnDB);
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT mankey FROM tabVisiCol ORDER BY id"), {}, 1));
        int visited = 0;
        for (; !dm.qryCom1.eof() && visited <= rows; dm.qryCom1.next()) {
            QVERIFY(dm.ExecSql2(
                QStringLiteral("INSERT INTO tabVisiCol (mankey, VisiCol) VALUES (?, '')"),
                {QString(dm.qryCom1.text(0) + QStringLiteral(" copy"))}));
            ++visited;
        }
        QVERIFY(save.commit());
        QCOMPARE(visited, rows);
        QCOMPARE(count(QStringLiteral("tabVisiCol")), 2 * rows);
    }

    // Stored and asked keys differ only in letter case, including letters beyond ASCII. The second
    // count adds an x, so only whole-value equality can match, never a prefix.
    void textsCompareWithoutCase_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::newRow("ascii") << QStringLiteral("Émile") << QStringLiteral("émile");
        QTest::newRow("beyond ascii") << QStringLiteral("ÉMILE") << QStringLiteral("émile");
        QTest::newRow("cyrillic") << QStringLiteral("Жанна") << QStringLiteral("жАННА");
    }
    void textsCompareWithoutCase() {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QVERIFY(addKey(stored));
        QCOMPARE(count(QStringLiteral("tabVisiCol"), QStringLiteral("mankey = ?"), {asked}), 1);
        QCOMPARE(count(QStringLiteral("tabVisiCol"), QStringLiteral("mankey = ?"),
                       {QString(asked + QStringLiteral("x"))}),
                 0);
    }

    // An org and a man are stored, then looked up through MangerOrgView by ID, name and org ID,
    // each given in another case. The view's columns must therefore compare without case too.
    void viewColumnsCompareWithoutCase() {
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName) "
                                          "VALUES ('O9', '', 1, 'Sales')")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('M1', 'O9', 'Émile')")));
        QCOMPARE(count(QStringLiteral("MangerOrgView"), QStringLiteral("ManID = ?"),
                       {QStringLiteral("m1")}),
                 1);
        QCOMPARE(count(QStringLiteral("MangerOrgView"), QStringLiteral("ManName = ?"),
                       {QStringLiteral("émile")}),
                 1);
        QCOMPARE(count(QStringLiteral("MangerOrgView"), QStringLiteral("OrgID = ?"),
                       {QStringLiteral("o9")}),
                 1);
    }

    // Quotients are read at four places. 100/3 gives 33.3333 and 200/3 rounds its last place up to
    // 66.6667, so both backends must divide money to four decimals alike.
    void moneyDividesAlike_data() {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("quotient");
        QTest::newRow("100 / 3") << "100"
                                 << "3"
                                 << "33.3333";
        QTest::newRow("200 / 3") << "200"
                                 << "3"
                                 << "66.6667";
        QTest::newRow("7 / 2") << "7"
                               << "2"
                               << "3.5000";
        QTest::newRow("-10 / 4") << "-10"
                                 << "4"
                                 << "-2.5000";
    }
    // Quantity and cost are stored in Money's variant form, then divided in SQL. The result read
    // back through money(0) must print as the expected quotient. The table is emptied before and
    // after, so each row is divided alone.
    void moneyDividesAlike() {
        QFETCH(QString, cost);
        QFETCH(QString, quantity);
        QFETCH(QString, quotient);
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct")));
        QVERIFY(dm.ExecSql(
            QStringLiteral("INSERT INTO TabStoreDuct (PID, WinFlag, PlaceID, DuctID, SNumber, "
                           "CostMoney) VALUES (1, 0, 1, 1, ?, ?)"),
            {Money::parse(quantity)->toVariant(), Money::parse(cost)->toVariant()}));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT CostMoney / SNumber FROM TabStoreDuct"), {}, 1));
        QCOMPARE(dm.qryCom1.money(0).toString(), quotient);
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct")));
    }
};

SALES_DB_TEST_MAIN(TestTransactions)
#include "tst_transactions.moc"
