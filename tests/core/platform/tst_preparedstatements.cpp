#include "core/platform/PublicDBUnit.h"
#include "support/TestMain.h"

// Statements with bound values stay prepared between runs of a query; these
// cases hold the cursor rules and the results to what a fresh statement gives.
class TestPreparedStatements : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    QString selectName() { return QStringLiteral("SELECT Name FROM kept WHERE ID = ?"); }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openEmpty(dm, &error), qPrintable(error));
        QVERIFY(dm.ExecSql(
            QStringLiteral("CREATE TABLE kept (ID INTEGER PRIMARY KEY, Name VARCHAR(20))")));
        for (int id = 1; id <= 30; ++id)
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO kept (ID, Name) VALUES (?, ?)"),
                               {id, QStringLiteral("n%1").arg(id)}));
    }

    void repeatedStatementReadsItsOwnValues() {
        for (int id : {3, 17, 3, 30}) {
            QVERIFY(dm.ExecSql(selectName(), {id}, 1));
            QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n%1").arg(id));
        }
        QVERIFY(dm.ExecSql(selectName(), {99}, 1));
        QVERIFY(dm.qryCom1.eof());
    }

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
            for (int width = 1; width <= 24; ++width) {
                const QString statement =
                    QStringLiteral("SELECT COUNT(*) FROM kept WHERE ID <= ? AND %1 = %1")
                        .arg(width);
                QVERIFY(dm.ExecSql(statement, {width}, 1));
                QCOMPARE(dm.qryCom1.integer(0), width);
            }
        }
    }

    void refusedRunLeavesTheStatementUsable() {
        const QString insert = QStringLiteral("INSERT INTO kept (ID, Name) VALUES (?, ?)");
        QVERIFY(!dm.ExecSql(insert, {1, QStringLiteral("again")}));
        QVERIFY(dm.ExecSql(insert, {31, QStringLiteral("n31")}));
        QCOMPARE(dm.qryCom1.rowsAffected(), 1);
        QVERIFY(dm.ExecSql(selectName(), {31}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("n31"));
    }

    void statementOutlivesAChangeOfItsTable() {
        const QString all = QStringLiteral("SELECT * FROM kept WHERE ID = ?");
        QVERIFY(dm.ExecSql(all, {1}, 1));
        QCOMPARE(dm.qryCom1.fieldCount(), 2);
        QVERIFY(dm.ExecSql2(QStringLiteral("ALTER TABLE kept ADD COLUMN Extra INTEGER")));
        QVERIFY(dm.ExecSql(all, {1}, 1));
        QCOMPARE(dm.qryCom1.fieldCount(), 3);
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("n1"));
    }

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
