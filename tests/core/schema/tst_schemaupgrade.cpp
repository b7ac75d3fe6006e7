#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "support/TestMain.h"

// An account set made by an earlier version is brought up to date when it is
// opened: what the windows now write must fit, and what it held must stay.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // The first-row marks of a bill's rows in the order they were written.
    QString headRowsOf(int wholeNo) {
        DataQuery q(dm.acnDB);
        if (!q.run(QStringLiteral("SELECT HeadRow FROM tabAssemble WHERE WholeNo = ? ORDER BY ID"),
                   {wholeNo}, 1))
            return QStringLiteral("unreadable");
        QStringList marks;
        for (; !q.eof(); q.next())
            marks << QString::number(q.value(0).toInt());
        return marks.join(QLatin1Char(','));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }

    // Before an assembly bill could hold several lines, its number was
    // unique on every row and the table had no first-row mark.
    void assemblyBillsOfAnOlderSetTakeSeveralLines() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabAssemble_AssembleNo")));
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE tabAssemble DROP COLUMN HeadRow")));
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE UNIQUE INDEX UX_tabAssemble_AssembleNo ON "
                                          "tabAssemble (AssembleNo) WHERE AssembleNo <> ''")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabAssemble (AssembleNo, WholeNo) "
                                          "VALUES ('ZZ-0001', 71), ('ZZ-0002', 72)")));

        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(headRowsOf(71), QStringLiteral("1"));
        QCOMPARE(headRowsOf(72), QStringLiteral("1"));
        // A second line of a stored bill now fits; a second bill of its number does not.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabAssemble (AssembleNo, WholeNo, HeadRow) "
                                          "VALUES ('ZZ-0001', 71, 0)")));
        QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO tabAssemble (AssembleNo, WholeNo, HeadRow) "
                                           "VALUES ('ZZ-0001', 73, 1)")));
        // Opening the set again changes nothing.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(headRowsOf(71), QStringLiteral("1,0"));
    }
};

SALES_DB_TEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
