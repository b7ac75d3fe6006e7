#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/schema/ScriptIndexes.h"
#include "support/TestMain.h"

#include <QFile>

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

    // The index names the database holds, in lower case.
    QStringList indexNames() {
        DataQuery q(dm.acnDB);
        const QString statement =
            dm.acnDB.backend() == Backend::PostgreSQL
                ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                 "current_schema()")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
        QStringList names;
        if (!q.run(statement, {}, 1))
            return {QStringLiteral("unreadable")};
        for (; !q.eof(); q.next())
            names << q.text(0).toLower();
        return names;
    }

    // The script's indexes the database lacks.
    QStringList missingIndexes() {
        const QStringList held = indexNames();
        QStringList missing;
        for (const ScriptIndexes::Index& index : ScriptIndexes::fromScript(dm.acnDB.backend())) {
            if (!held.contains(index.name.toLower()))
                missing << index.name;
        }
        return missing;
    }

    static QString errorLog() {
        QFile file(TdmPublic::errorLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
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

    // Before an expense bill marked the claims it took in, a claim had no
    // column for the bill's number: stored claims gain it, empty, so each can
    // still be taken in once.
    void claimsOfAnOlderSetGainTheirBillColumn() {
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE tabTransport DROP COLUMN EarningNo")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabTransport (TranBillNo, TranFee, "
                                          "FinFlag) VALUES ('FY-OLD', 12.5, 1)")));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        DataQuery q(dm.acnDB);
        QVERIFY(q.run(QStringLiteral("SELECT COUNT(*) FROM tabTransport WHERE EarningNo = '' "
                                     "AND TranBillNo = 'FY-OLD'"),
                      {}, 1));
        QCOMPARE(q.int64(0), qint64(1));
        q.close();
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabTransport (TranBillNo, EarningNo) "
                                          "VALUES ('FY-NEW', 'QT-1')")));
        // Opening the set again changes nothing.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabTransport")));
    }

    // An older set's documents are all its own: its document tables gain the
    // origin column at 0, the origin tables come, and the set gets an
    // identity, which a second opening keeps. Its number index becomes the
    // one unique per origin.
    void anOlderSetGainsItsIdentityAndDocumentOrigins() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE tabExchangeDoc")));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE tabExchangeOrigin")));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabSales_OriginNo")));
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE tabSales DROP COLUMN ExchOrigin")));
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE UNIQUE INDEX UX_tabSales_SaleNO ON tabSales "
                                          "(SaleNO) WHERE SaleNO <> ''")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES "
                                          "(8801, 'XS-OLD', 8801)")));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        auto value = [&](const QString& statement) {
            DataQuery q(dm.acnDB);
            return q.run(statement, {}, 1) && !q.eof() ? q.text(0) : QStringLiteral("<none>");
        };
        QCOMPARE(value(QStringLiteral("SELECT ExchOrigin FROM tabSales WHERE SaleID = 8801")),
                 QStringLiteral("0"));
        const QString identity =
            value(QStringLiteral("SELECT Identity FROM tabExchangeOrigin WHERE ID = 0"));
        QCOMPARE(identity.size(), 36);
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(value(QStringLiteral("SELECT Identity FROM tabExchangeOrigin WHERE ID = 0")),
                 identity);
        QCOMPARE(missingIndexes(), QStringList());
        QVERIFY(!indexNames().contains(QStringLiteral("ux_tabsales_saleno")));
        // Another origin's document may carry the number; the set's own may not twice.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo, "
                                          "ExchOrigin) VALUES (8802, 'XS-OLD', 8802, 3)")));
        QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) VALUES "
                                           "(8803, 'XS-OLD', 8803)")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSales")));
    }

    // A set whose document origins were indexed table name first gets the
    // indexes with the numbers leading, which still hold a document and an
    // origin's document once.
    void documentOriginsAreIndexedNumbersFirst() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabExchangeDoc_DocID")));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabExchangeDoc_OriginID")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "CREATE UNIQUE INDEX UX_tabExchangeDoc_Doc ON tabExchangeDoc (DocTable, DocID)")));
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE UNIQUE INDEX UX_tabExchangeDoc_Origin ON "
                                          "tabExchangeDoc (Origin, DocTable, OriginID) WHERE "
                                          "Origin > 0")));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList());
        const QStringList names = indexNames();
        QVERIFY(!names.contains(QStringLiteral("ux_tabexchangedoc_doc")));
        QVERIFY(!names.contains(QStringLiteral("ux_tabexchangedoc_origin")));
        const QString insert = QStringLiteral("INSERT INTO tabExchangeDoc (DocTable, DocID, "
                                              "Origin, OriginID) VALUES (?, ?, ?, ?)");
        QVERIFY(dm.ExecSql(insert, {QStringLiteral("tabSales"), 1, 2, 10}));
        QVERIFY(dm.ExecSql(insert, {QStringLiteral("tabPay"), 1, 2, 10}));
        QVERIFY(!dm.ExecSql(insert, {QStringLiteral("tabSales"), 1, 3, 11}));
        QVERIFY(!dm.ExecSql(insert, {QStringLiteral("tabSales"), 2, 2, 10}));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabExchangeDoc")));
    }

    // The business history of an older set kept only the newest 10,000
    // audited documents: receipts, never audited, were all left out. Its view
    // becomes the script's, which lists them.
    void historyOfAnOlderSetLosesItsCap() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP VIEW DealHistory")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "CREATE VIEW DealHistory AS SELECT ID AS mID, '收款开单' AS mType, RecNo AS mNo, "
            "RecDate AS mDate, '' AS mClient, TotReceiveIt AS mMoney, '' AS mMan, Remark AS "
            "remark, 0 AS strikeFlag, WholeNo FROM tabReceive WHERE AuditFlag IN (1, 2) ORDER BY "
            "WholeNo DESC LIMIT 10000")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabReceive (ID, RecNo, RecDate, "
                                          "TotReceiveIt, WholeNo) VALUES (7001, 'SK-OLD', "
                                          "'2024-01-08', 150, 7001)")));
        auto listed = [this] {
            DataQuery q(dm.acnDB);
            return q.run(QStringLiteral("SELECT COUNT(*) FROM DealHistory WHERE mNo = 'SK-OLD'"),
                         {}, 1)
                       ? q.int64(0)
                       : qint64(-1);
        };
        QCOMPARE(listed(), qint64(0));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(listed(), qint64(1));
        // Opening the set again changes nothing.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(listed(), qint64(1));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabReceive WHERE ID = 7001")));
    }

    // A history view that took a return's StrikeFlag as is showed a refund
    // set off against receivables as a reversed document.
    void historyOfAnOlderSetTellsAnOffsetReturnFromAReversal() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP VIEW DealHistory")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "CREATE VIEW DealHistory AS SELECT SaleBackID AS mID, '销售退货开单' AS mType, "
            "SaleBackNo AS mNo, SaleBackTime AS mDate, '' AS mClient, RecNum AS mMoney, '' AS "
            "mMan, Remark AS remark, StrikeFlag AS strikeFlag, WholeNo FROM tabSaleBack")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, "
                                          "SaleBackTime, RecNum, StrikeFlag, WholeNo) VALUES "
                                          "(7002, 'XT-OFF', '2024-01-09', 20, 1, 7002)")));
        auto flag = [this] {
            DataQuery q(dm.acnDB);
            return q.run(QStringLiteral("SELECT strikeFlag FROM DealHistory WHERE mNo = 'XT-OFF'"),
                         {}, 1)
                       ? q.int64(0)
                       : qint64(-1);
        };
        QCOMPARE(flag(), qint64(1));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(flag(), qint64(0));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSaleBack WHERE SaleBackID = 7002")));
    }

    // A set made before the later indexes (open batches by warehouse, free
    // rows, the bank balance, the unique transfer number, the pickers'
    // number key) gains every index of the script, partial ones as written.
    void indexesAddedSinceAreMade() {
        QVERIFY(ScriptIndexes::fromScript(dm.acnDB.backend()).size() > 100);
        QCOMPARE(missingIndexes(), QStringList());
        for (const char* name :
             {"IX_TabStoreDuct_OpenBatchPlace", "IX_TabStoreDuct_Free", "IX_TabMoney_Balance",
              "UX_tabInOutBank_InOutNo", "IX_tabProduct_NumberKey"})
            QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX ") + QString::fromLatin1(name)));
        QCOMPARE(missingIndexes().size(), 5);

        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList());
        // The unique one works again; an empty number is outside it, as in a new set.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabInOutBank (InOutNo, InOutSum) VALUES "
                                          "('YH-20240101-0001', 1), ('', 1), ('', 1)")));
        QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO tabInOutBank (InOutNo, InOutSum) VALUES "
                                           "('YH-20240101-0001', 2)")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabInOutBank")));
    }

    // A set made while the product cost and document line indexes were
    // narrower gets the wider ones and loses the old, so no save keeps both up; on PostgreSQL it
    // also gets the statistics that tell the planner how many rows are counted.
    void replacedIndexIsDroppedAndStatisticsMade() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX IX_TabStoreDuct_DuctMoves")));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX IX_TabStoreDuct_Lines")));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX IX_TabStoreDuct_DaySums")));
        QVERIFY(
            dm.ExecSql(QStringLiteral("CREATE INDEX IX_TabStoreDuct_PID ON TabStoreDuct (PID)")));
        QVERIFY(dm.ExecSql(
            QStringLiteral("CREATE INDEX IX_TabStoreDuct_RecDate ON TabStoreDuct (RecDate)")));
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE INDEX IX_TabStoreDuct_DuctCost ON TabStoreDuct "
                                          "(DuctID, WinFlag, StrikeFlag, SNumber, CostMoney)")));
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        auto statistics = [&] {
            DataQuery q(dm.acnDB);
            if (!q.run(QStringLiteral("SELECT COUNT(*) FROM pg_statistic_ext WHERE stxname LIKE "
                                      "'st\\_%\\_counted'"),
                       {}, 1))
                return qint64(-1);
            return q.int64(0);
        };
        if (pg) {
            QCOMPARE(statistics(), qint64(5));
            QVERIFY(dm.ExecSql(QStringLiteral("DROP STATISTICS ST_tabSales_Counted")));
            QCOMPARE(statistics(), qint64(4));
        }
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(indexNames().contains(QStringLiteral("ix_tabstoreduct_ductmoves")));
        QVERIFY(!indexNames().contains(QStringLiteral("ix_tabstoreduct_ductcost")));
        QVERIFY(indexNames().contains(QStringLiteral("ix_tabstoreduct_lines")));
        QVERIFY(!indexNames().contains(QStringLiteral("ix_tabstoreduct_pid")));
        QVERIFY(indexNames().contains(QStringLiteral("ix_tabstoreduct_daysums")));
        QVERIFY(!indexNames().contains(QStringLiteral("ix_tabstoreduct_recdate")));
        QCOMPARE(missingIndexes(), QStringList());
        if (pg)
            QCOMPARE(statistics(), qint64(5));
        // A second opening finds nothing to do.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        if (pg)
            QCOMPARE(statistics(), qint64(5));
    }

    // Old transfers that repeat a number keep the unique index from being
    // made. The set still opens with the rows as they were, the log names the
    // index and the numbers, the other indexes are made, and the next opening
    // after the numbers are mended makes it.
    void repeatedNumbersAreLoggedAndTheSetOpens() {
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabInOutBank_InOutNo")));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX IX_TabMoney_Balance")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO tabInOutBank (InOutNo, InOutSum) VALUES ('YH-20240101-0001', 1), "
            "('YH-20240101-0001', 2), ('YH-20240101-0002', 3), ('yh-20240101-0002', 4)")));

        QString error;
        QStringList notMade;
        QVERIFY2(ScriptIndexes::ensure(dm.acnDB, &error, &notMade), qPrintable(error));
        QCOMPARE(notMade, QStringList{QStringLiteral("UX_tabInOutBank_InOutNo")});
        QCOMPARE(missingIndexes(), QStringList{QStringLiteral("UX_tabInOutBank_InOutNo")});
        DataQuery rows(dm.acnDB);
        QVERIFY(rows.run(QStringLiteral("SELECT COUNT(*) FROM tabInOutBank"), {}, 1));
        QCOMPARE(rows.int64(0), qint64(4));
        const QString log = errorLog();
        QVERIFY2(log.contains(QStringLiteral("F: upgrade: index UX_tabInOutBank_InOutNo")),
                 qPrintable(log));
        // Numbers compare without case, as the index would compare them.
        QVERIFY2(log.contains(QStringLiteral("YH-20240101-0001 ×2")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("0002 ×2")), qPrintable(log));
        // The opening as the program runs it succeeds as well.
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));

        for (int sum : {2, 4})
            QVERIFY(dm.ExecSql(
                QStringLiteral("UPDATE tabInOutBank SET InOutNo = ? WHERE InOutSum = ?"),
                {QStringLiteral("YH-20240101-%1").arg(sum + 1, 4, 10, QLatin1Char('0')), sum}));
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList());
        QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO tabInOutBank (InOutNo, InOutSum) VALUES "
                                           "('YH-20240101-0003', 5)")));
    }

    // The program's opening of a set checks a set of an earlier version
    // (one without a digest, or with another) whole, and then marks it with
    // its own; a set so marked, or made by this version, is not checked
    // again. One whose upgrade left an index out stays unmarked, so the
    // opening after the old rows are mended makes the index.
    void openingChecksOnlyASetOfAnotherVersion_data() {
        QTest::addColumn<QString>("earlier");
        QTest::newRow("made before sets carried a digest") << QStringLiteral("no table");
        QTest::newRow("brought up to date by another version") << QStringLiteral("other digest");
    }
    void openingChecksOnlyASetOfAnotherVersion() {
        QFETCH(QString, earlier);
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        // Marked as this version's: what is gone since is not looked for.
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX IX_TabMoney_Balance")));
        QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList{QStringLiteral("IX_TabMoney_Balance")});

        QVERIFY(dm.ExecSql(earlier == QStringLiteral("no table")
                               ? QStringLiteral("DROP TABLE tabSchemaLevel")
                               : QStringLiteral("UPDATE tabSchemaLevel SET Digest = 'older'")));
        QVERIFY(!AccountSetSchema::upToDate(dm.acnDB));
        QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList());
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));

        // Old transfers repeating a number keep the unique index from being made.
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_tabInOutBank_InOutNo")));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabSchemaLevel SET Digest = 'older'")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabInOutBank (InOutNo, InOutSum) VALUES "
                                          "('YH-20240202-0001', 101), ('YH-20240202-0001', 102)")));
        QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList{QStringLiteral("UX_tabInOutBank_InOutNo")});
        QVERIFY(!AccountSetSchema::upToDate(dm.acnDB));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "UPDATE tabInOutBank SET InOutNo = 'YH-20240202-0002' WHERE InOutSum = 102")));
        QVERIFY2(AccountSetSchema::bringUpToDate(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(missingIndexes(), QStringList());
        QVERIFY(AccountSetSchema::upToDate(dm.acnDB));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabInOutBank WHERE InOutSum > 100")));
    }

    // A new set carries the digest of the program that made it.
    void aNewSetIsUpToDate() {
        TdmPublic other;
        TestDatabase fresh;
        QString error;
        QVERIFY2(fresh.openWithSchema(other, &error), qPrintable(error));
        QVERIFY(AccountSetSchema::upToDate(other.acnDB));
        other.CloseMain();
        fresh.drop();
    }
};

SALES_DB_TEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
