/*
 * Runs a connection's kept prepared statements against one table, kept, whose rows 1 to 30 are
 * named n1 to n30. The slots run in declaration order and change that table as they go: row 31 is
 * added, an Extra column appears, row 5 becomes "before" and row 40 is added. Statements run
 * through dm's two queries, qryCom1 via ExecSql and qryCom2 via ExecSql2, or through short-lived
 * DataQuery objects. The connection's traffic counters show how many statements were prepared,
 * executed and released.
 */
#include "core/platform/PreparedStatements.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestMain.h"

#include <QRegularExpression>

// Statements with bound values stay prepared on their connection between runs
// of any of its queries; these cases hold the cursor rules and the results to
// what a fresh statement gives, and count what reaches the database.
class TestPreparedStatements : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Opened empty for dm in initTestCase, which then creates and fills kept.
    TestDatabase db;

    // One fixed text used by many cases, so its kept statement is reused across them.
    QString selectName() { return QStringLiteral("SELECT Name FROM kept WHERE ID = ?"); }

    // A table of its own for a case that changes its columns.
    void makeTable(const QString& name) {
        // Each such table gets one row, ID 1 named "one", which the changed-column cases read back
        // at field 1.
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE TABLE ") + name +
                           QStringLiteral(" (ID INTEGER PRIMARY KEY, Name VARCHAR(20))")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO ") + name +
                               QStringLiteral(" (ID, Name) VALUES (?, ?)"),
                           {1, QStringLiteral("one")}));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openEmpty(dm, &error), qPrintable(error));
        QVERIFY(dm.ExecSql(
            QStringLiteral("CREATE TABLE kept (ID INTEGER PRIMARY KEY, Name VARCHAR(20))")));
        // The thirty inserts share one insert text, which later cases run again for their own
        // rows.
        for (int id = 1; id <= 30; ++id)
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO kept (ID, Name) VALUES (?, ?)"),
                               {id, QStringLiteral("n%1").arg(id)}));
    }

    void repeatedStatementReadsItsOwnValues() {
        // Ids 3, 17, 3, 30 rerun one statement with new values, and each run must read its own
        // row, not the previous one. An id with no row must leave the query at eof.
        for (int id : {3, 17, 3, 30}) {
            QVERIFY(dm.ExecSql(selectName(), {id}, 1));
            QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n%1").arg(id));
        }
        QVERIFY(dm.ExecSql(selectName(), {99}, 1));
        QVERIFY(dm.qryCom1.eof());
    }

    // A read stopped at its second row, then another statement ran. Rerunning the list must start
    // at ID 1 again and give all five rows.
    void nextRunStartsAtTheFirstRowAgain() {
        const QString list = QStringLiteral("SELECT ID FROM kept WHERE ID <= ? ORDER BY ID");
        QVERIFY(dm.ExecSql(list, {5}, 1));
        QVERIFY(dm.qryCom1.next());
        QCOMPARE(dm.qryCom1.integer(0), 2);
        QVERIFY(dm.ExecSql(selectName(), {4}, 1)); // discards the list's result
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n4"));
        QVERIFY(dm.ExecSql(list, {5}, 1));
        int rows = 0;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            QCOMPARE(dm.qryCom1.integer(0), ++rows);
        QCOMPARE(rows, 5);
    }

    // close empties the result and deactivates the query, yet the next run of the same text must
    // still work.
    void closedResultIsGone() {
        QVERIFY(dm.ExecSql(selectName(), {1}, 1));
        dm.qryCom1.close();
        QVERIFY(dm.qryCom1.eof());
        QVERIFY(!dm.qryCom1.isActive());
        QVERIFY(dm.ExecSql(selectName(), {2}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n2"));
    }

    void manyStatementsOnOneQuery() {
        // More distinct statements than a query keeps prepared, walked twice.
        for (int round = 0; round < 2; ++round) {
            // The %1 = %1 term only makes each text distinct. The count for ID <= width equals
            // width because IDs 1 to 30 exist.
            for (int width = 1; width <= 24; ++width) {
                const QString statement =
                    QStringLiteral("SELECT COUNT(*) FROM kept WHERE ID <= ? AND %1 = %1")
                        .arg(width);
                QVERIFY(dm.ExecSql(statement, {width}, 1));
                QCOMPARE(dm.qryCom1.integer(0), width);
            }
        }
    }

    // Inserting ID 1 again breaks the primary key and is refused. The same insert text must then
    // succeed with ID 31, a row that later cases keep.
    void refusedRunLeavesTheStatementUsable() {
        const QString insert = QStringLiteral("INSERT INTO kept (ID, Name) VALUES (?, ?)");
        QVERIFY(!dm.ExecSql(insert, {1, QStringLiteral("again")}));
        QVERIFY(dm.ExecSql(insert, {31, QStringLiteral("n31")}));
        QCOMPARE(dm.qryCom1.rowsAffected(), 1);
        QVERIFY(dm.ExecSql(selectName(), {31}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n31"));
    }

    // Once the table gains a column, the same SELECT * must return three fields, not the shape it
    // was prepared with. Name stays at field 1, and the column remains for later cases.
    void statementOutlivesAChangeOfItsTable() {
        const QString all = QStringLiteral("SELECT * FROM kept WHERE ID = ?");
        QVERIFY(dm.ExecSql(all, {1}, 1));
        QCOMPARE(dm.qryCom1.fieldCount(), 2);
        QVERIFY(dm.ExecSql2(QStringLiteral("ALTER TABLE kept ADD COLUMN Extra INTEGER")));
        QVERIFY(dm.ExecSql(all, {1}, 1));
        QCOMPARE(dm.qryCom1.fieldCount(), 3);
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("n1"));
    }

    // The guard ends without a commit, so the update it wraps is undone. This shows the statement
    // kept from before the transaction ran inside it.
    void keptStatementsJoinTheTransaction() {
        const QString rename = QStringLiteral("UPDATE kept SET Name = ? WHERE ID = ?");
        QVERIFY(dm.ExecSql(rename, {QStringLiteral("before"), 5}));
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(dm.ExecSql(rename, {QStringLiteral("inside"), 5}));
        } // rolled back
        QVERIFY(dm.ExecSql(selectName(), {5}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("before"));
    }

    // One text runs through qryCom1, qryCom2 and two short-lived queries. It must be prepared once
    // and executed four times, and destroying the short-lived queries must release nothing.
    void everyQueryOfTheConnectionSharesAPreparedStatement() {
        const QString statement = QStringLiteral("SELECT Name FROM kept WHERE ID = ? AND 1 = 1");
        const DbConnection::Traffic before = dm.acnDB.traffic();
        QVERIFY(dm.ExecSql(statement, {7}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n7"));
        QVERIFY(dm.ExecSql2(statement, {8}, 1));
        QCOMPARE(dm.qryCom2.text(0), QStringLiteral("n8"));
        for (int id : {9, 10}) {
            // A routine's own short-lived query, as many save steps make one.
            DataQuery own(dm.acnDB);
            QVERIFY(TdmPublic::ExecQuery(own, statement, {id}, 1));
            QCOMPARE(own.text(0), QStringLiteral("n%1").arg(id));
        }
        const DbConnection::Traffic after = dm.acnDB.traffic();
        QCOMPARE(after.prepared - before.prepared, 1);
        QCOMPARE(after.executed - before.executed, 4);
        QCOMPARE(after.released - before.released, 0);
    }

    // qryCom1 holds a five-row result at its second row while qryCom2 and a short-lived query
    // rerun the same text with other values. qryCom1 must go on from 2 to 5, which is why rows
    // starts at 1. qryCom2 must see only its rows 1 and 2.
    void queriesSharingAStatementKeepTheirOwnResults() {
        const QString list = QStringLiteral("SELECT ID FROM kept WHERE ID <= ? ORDER BY ID");
        QVERIFY(dm.ExecSql(list, {5}, 1));
        QVERIFY(dm.qryCom1.next());
        QVERIFY(dm.ExecSql2(list, {2}, 1));
        {
            DataQuery own(dm.acnDB);
            QVERIFY(TdmPublic::ExecQuery(own, list, {1}, 1));
        } // its end leaves the statement to the others
        QCOMPARE(dm.qryCom1.integer(0), 2);
        int rows = 1;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next())
            QCOMPARE(dm.qryCom1.integer(0), ++rows);
        QCOMPARE(rows, 5);
        QCOMPARE(dm.qryCom2.integer(0), 1);
        QVERIFY(dm.qryCom2.next());
        QCOMPARE(dm.qryCom2.integer(0), 2);
        QVERIFY(!dm.qryCom2.next());
    }

    // Each row gets a table named from its flags, such as shaped_1_0 for another session read
    // alone, so no row sees another row's added column.
    void changedColumnsArePreparedAfresh_data() {
        QTest::addColumn<bool>("byAnotherSession");
        QTest::addColumn<bool>("readInsideATransaction");
        QTest::newRow("this session, then read alone") << false << false;
        QTest::newRow("this session, then read inside a transaction") << false << true;
        QTest::newRow("another session, then read alone") << true << false;
    }

    // The statement is prepared while the table has two columns. The column is then added either
    // by a second connection opened on dm's ConnStr, or by dm itself through qryCom2.
    void changedColumnsArePreparedAfresh() {
        QFETCH(bool, byAnotherSession);
        QFETCH(bool, readInsideATransaction);
        const QString table = QStringLiteral("shaped_%1_%2")
                                  .arg(int(byAnotherSession))
                                  .arg(int(readInsideATransaction));
        makeTable(table);
        const QString all =
            QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ID = ?");
        QVERIFY(dm.ExecSql(all, {1}, 1));
        QCOMPARE(dm.qryCom1.fieldCount(), 2);
        const QString alter =
            QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN Extra INTEGER");
        TdmPublic other;
        if (byAnotherSession) {
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(other.ExecSql(alter));
        }
        // For rows read alone the guard is rolled back at once, so the alter and read that follow
        // run outside any transaction. Otherwise both run inside it, and it is committed at the
        // end.
        TransactionGuard guard(dm.acnDB);
        if (!readInsideATransaction)
            guard.rollback();
        if (!byAnotherSession)
            QVERIFY(dm.ExecSql2(alter));
        // A plan kept from before would give the old row shape, or on
        // PostgreSQL be refused and fail the transaction.
        QVERIFY2(dm.ExecSql(all, {1}, 1), qPrintable(dm.qryCom1.lastErrorText()));
        QCOMPARE(dm.qryCom1.fieldCount(), 3);
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("one"));
        if (readInsideATransaction)
            QVERIFY(guard.commit());
    }

    // Inside the trial transaction, a four-column temporary table of the same name hides the real
    // one. After the rollback drops it, the kept statement must read the real two-column table
    // again, inside a new transaction that commits.
    void temporaryTableIsForgottenWithItsTransaction() {
        makeTable(QStringLiteral("shadowed"));
        const QString all = QStringLiteral("SELECT * FROM shadowed WHERE ID = ?");
        QVERIFY(dm.ExecSql(all, {1}, 1));
        {
            TransactionGuard trial(dm.acnDB);
            QVERIFY(dm.ExecSql2(QStringLiteral("CREATE TEMPORARY TABLE shadowed (ID INTEGER, A "
                                               "INTEGER, B INTEGER, C VARCHAR(5))")));
            QVERIFY(dm.ExecSql2(QStringLiteral("INSERT INTO shadowed (ID, A, B, C) VALUES (?, ?, "
                                               "?, ?)"),
                                {1, 2, 3, QStringLiteral("t")}));
            QVERIFY(dm.ExecSql(all, {1}, 1));
            QCOMPARE(dm.qryCom1.fieldCount(), 4);
            QCOMPARE(dm.qryCom1.text(3), QStringLiteral("t"));
        } // rolled back: the temporary table is gone
        TransactionGuard guard(dm.acnDB);
        QVERIFY2(dm.ExecSql(all, {1}, 1), qPrintable(dm.qryCom1.lastErrorText()));
        QCOMPARE(dm.qryCom1.fieldCount(), 2);
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("one"));
        QVERIFY(guard.commit());
    }

    void failedTransactionReleasesItsStatementsAfterItsEnd() {
        // Releasing a statement inside a failed PostgreSQL transaction would
        // be refused and leave it on the server.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("free statement")));
        const QString insert = QStringLiteral("INSERT INTO kept (ID, Name) VALUES (?, ?)");
        const DbConnection::Traffic before = dm.acnDB.traffic();
        {
            TransactionGuard guard(dm.acnDB);
            // The duplicate ID dooms the transaction, and from then on even a plain read is
            // refused until the guard ends.
            QVERIFY(!dm.ExecSql(insert, {1, QStringLiteral("again")}));
            QVERIFY(dm.acnDB.transactionDoomed());
            QVERIFY(!dm.ExecSql(selectName(), {1}, 1));
        }
        {
            // More statements than are kept push the oldest out while the
            // transaction fails.
            TransactionGuard guard(dm.acnDB);
            // n runs from 0 to Kept, giving Kept + 1 distinct texts, one more than are kept. So at
            // least one statement must be released, and the release has to wait until the failed
            // transaction ends.
            for (size_t n = 0; n <= PreparedStatements::Kept; ++n)
                QVERIFY(dm.ExecSql(
                    QStringLiteral("SELECT COUNT(*) FROM kept WHERE ID > ? AND %1 = %1").arg(n),
                    {0}, 1));
            QVERIFY(!dm.ExecSql(insert, {1, QStringLiteral("again")}));
        }
        // Once both transactions have ended, more than one statement has been released. The
        // connection must still accept the insert and read back of ID 40.
        QVERIFY(dm.acnDB.traffic().released - before.released > 1);
        QVERIFY(dm.ExecSql(insert, {40, QStringLiteral("n40")}));
        QVERIFY(dm.ExecSql(selectName(), {40}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n40"));
    }

    // PostgreSQL settles on one plan for any values after a statement's
    // fifth run, priced for a few rows: a report over all time then read its
    // million lines by an index. Lists and reports (outside a transaction)
    // are planned for their values each run; a save keeps the server's choice.
    void keptReadsArePlannedForTheirValues() {
        if (dm.acnDB.backend() != Backend::PostgreSQL)
            QSKIP("SQLite plans every run");
        // plans reads the generic and custom plan counts the server lists for the statement whose
        // text contains marker.
        const auto plans = [this](const QString& marker, qint64& generic, qint64& custom) {
            QVERIFY(dm.ExecSql(QStringLiteral("SELECT generic_plans, custom_plans FROM "
                                              "pg_prepared_statements WHERE statement LIKE '%") +
                                   marker + QStringLiteral("%'"),
                               {}, 1));
            QVERIFY(!dm.qryCom1.eof());
            generic = dm.qryCom1.int64(0);
            custom = dm.qryCom1.int64(1);
        };
        const auto mode = [this] {
            return dm.ExecSql(QStringLiteral("SHOW plan_cache_mode"), {}, 1) ? dm.qryCom1.text(0)
                                                                             : QString();
        };
        // The alias outside_read only marks the text so plans can find it. All eight runs happen
        // outside a transaction, so each must be planned custom.
        const QString read =
            QStringLiteral("SELECT COUNT(*) AS outside_read FROM kept WHERE ID <= ?");
        for (int run = 1; run <= 8; ++run)
            QVERIFY(dm.ExecSql(read, {run}, 1));
        qint64 generic = -1, custom = -1;
        plans(QStringLiteral("outside_read"), generic, custom);
        QCOMPARE(generic, 0);
        QCOMPARE(custom, 8);
        QCOMPARE(mode(), QStringLiteral("force_custom_plan"));
        // Inside a transaction the mode is auto, and after either a commit or a rollback it must
        // return to force_custom_plan.
        for (bool commit : {true, false}) {
            TransactionGuard guard(dm.acnDB);
            QCOMPARE(mode(), QStringLiteral("auto"));
            if (commit)
                QVERIFY(guard.commit());
        }
        QCOMPARE(mode(), QStringLiteral("force_custom_plan"));
    }

    // After CloseMain the kept statement cannot run and the call fails. After reconnecting with
    // the same ConnStr, the same text must work again and read n6.
    void reopenedConnectionPreparesAfresh() {
        QVERIFY(dm.ExecSql(selectName(), {6}, 1));
        dm.CloseMain();
        QVERIFY(!dm.ExecSql(selectName(), {6}, 1));
        QVERIFY(dm.ConnectMain(dm.ConnStr));
        QVERIFY(dm.ExecSql(selectName(), {6}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n6"));
    }
};

SALES_DB_TEST_MAIN(TestPreparedStatements)
#include "tst_preparedstatements.moc"
