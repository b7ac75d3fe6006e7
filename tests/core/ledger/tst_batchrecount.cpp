#include "core/ledger/BatchRecount.h"
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StoreDuctLedger.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QMap>

using namespace LedgerFixture;

// The rebuild of every batch count is one grouped pass over the ledger; it
// must give each row what a count batch by batch gives. The reference below
// counts one batch at a time with a lookup per batch, as the rebuild did
// before it became set-based.
class TestBatchRecount : public AccountSetCase {
    Q_OBJECT

    static QString unauditedSerials() {
        QStringList parts;
        for (const char* table :
             {"tabSales", "tabComeIn", "tabComeInBack", "tabSaleBack", "tabCheck"})
            parts << QStringLiteral("SELECT WholeNo FROM %1 WHERE WholeNo IS NOT NULL AND "
                                    "COALESCE(AuditFlag, 0) NOT IN (1, 2)")
                         .arg(QString::fromLatin1(table));
        return parts.join(QStringLiteral(" UNION ALL "));
    }

    bool referenceRecount() {
        const QString issued =
            QStringLiteral("COALESCE((SELECT -SUM(r.SNumber) FROM TabStoreDuct r WHERE "
                           "r.batrefID = TabStoreDuct.ID AND r.DuctID = TabStoreDuct.DuctID AND "
                           "r.PlaceID = TabStoreDuct.PlaceID AND COALESCE(r.StrikeFlag, 0) = 0 "
                           "AND COALESCE(r.WholeNo, -1) NOT IN (%1)), 0)")
                .arg(unauditedSerials());
        return dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = ") + issued +
                          QStringLiteral(" WHERE SNumber > 0 AND batrefID = -1")) &&
               dm.ExecSql(
                   QStringLiteral("UPDATE TabStoreDuct SET batrefNum = SNumber WHERE "
                                  "SNumber > 0 AND batrefID = -1 AND batrefNum > SNumber")) &&
               dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = SNumber WHERE "
                                         "SNumber > 0 AND batrefID <> -1")) &&
               dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = 0 WHERE batrefNum "
                                         "< 0 AND NOT (SNumber > 0 AND batrefID = -1)"));
    }

    // Every row's count, NULL kept apart from 0.
    QMap<qint64, QString> counts() {
        QMap<qint64, QString> result;
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ID, batrefNum FROM TabStoreDuct"),
                                  {}, 1))
            return result;
        for (; !query.eof(); query.next())
            result.insert(query.int64(0),
                          query.isNull(1) ? QStringLiteral("NULL") : query.money(1).toString());
        return result;
    }

    // Scrambles the counts so that neither rebuild can pass by leaving them alone.
    bool scramble() {
        return dm.ExecSql(
            QStringLiteral("UPDATE TabStoreDuct SET batrefNum = CASE WHEN ID % 3 = 0 THEN NULL "
                           "WHEN ID % 3 = 1 THEN -7 ELSE 99 END"));
    }

    bool row(int place, int product, const char* quantity, int winFlag, const QVariant& batch,
             const QVariant& wholeNo, int strike = 0, QString* id = nullptr) {
        const bool ok = dm.ExecSql(
            QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                           "batrefNum, WinFlag, batrefID, WholeNo, StrikeFlag, BackNum, hasOutNo) "
                           "VALUES (1, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0)"),
            {place, product, QDate(2024, 1, 1), money(quantity).toVariant(), winFlag, batch,
             wholeNo, strike});
        if (ok && id)
            *id = lastStockRowId(dm);
        return ok;
    }

    // The ledger's indexes as the catalogue spells them.
    QStringList ledgerIndexes() {
        const QString statement =
            dm.acnDB.backend() == Backend::PostgreSQL
                ? QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE tablename = "
                                 "'tabstoreduct' ORDER BY indexname")
                : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                                 "tbl_name = 'TabStoreDuct' ORDER BY name");
        DataQuery query(dm.acnDB);
        QStringList indexes;
        if (!TdmPublic::ExecQuery(query, statement, {}, 1))
            return {QStringLiteral("unreadable")};
        for (; !query.eof(); query.next())
            indexes << query.text(0) + QStringLiteral(": ") + query.text(1);
        return indexes;
    }

    // 6,000 batches of 10 in two warehouses, each drawn on by an audited sale of 3.
    bool addManyBatches() {
        if (count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct WHERE cBatch LIKE 'M%'")) >
            0)
            return true;
        return dm.ExecSql(
                   QStringLiteral(
                       "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                       "batrefNum, "
                       "WinFlag, batrefID, WholeNo, StrikeFlag, BackNum, hasOutNo, cBatch) WITH "
                       "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
                       "SELECT 1, i % 2 + 1, 11 + i % 2, ?, 10, 0, 0, -1, 700, 0, 0, 0, 'M' || "
                       "CAST(i AS TEXT) FROM n"),
                   {QDate(2024, 1, 1)}) &&
               dm.ExecSql(QStringLiteral(
                   "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, "
                   "WinFlag, batrefID, WholeNo, StrikeFlag, BackNum, hasOutNo) SELECT 1, PlaceID, "
                   "DuctID, RecDate, -3, 0, 1, ID, 801, 0, 0, 0 FROM TabStoreDuct WHERE cBatch "
                   "LIKE 'M%'"));
    }

public:
    TestBatchRecount() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 11, QStringLiteral("螺丝")));
        QVERIFY(addProduct(dm, 12, QStringLiteral("螺母")));
    }

private slots:
    void setBasedRebuildAgreesWithBatchByBatch() {
        // Headers: 801 audited, 802 waiting, 803 marked 2, 804 a waiting count.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo, "
                                          "AuditFlag) VALUES (1, 'S1', 801, 1), (2, 'S2', 802, 0), "
                                          "(3, 'S3', 803, 2), (4, 'S4', NULL, 0)")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO tabCheck (ChkNo, WholeNo, AuditFlag) VALUES ('C1', 804, NULL)")));
        QString b1, b2, b3, b4, ret;
        QVERIFY(row(1, 11, "10", 0, -1, 700, 0, &b1));
        QVERIFY(row(1, 11, "8", 0, -1, 701, 0, &b2));
        QVERIFY(row(2, 11, "5", 0, -1, 702, 0, &b3));
        QVERIFY(row(1, 12, "3", 0, -1, QVariant(), 0, &b4)); // a batch without a serial
        QVERIFY(row(1, 11, "-4", 1, b1.toLongLong(), 801));
        QVERIFY(row(1, 11, "-3", 1, b1.toLongLong(), 803));
        QVERIFY(row(1, 11, "-2", 1, b1.toLongLong(), 802));    // waiting for its audit
        QVERIFY(row(1, 11, "-1", 1, b1.toLongLong(), 801, 1)); // reversed
        QVERIFY(row(1, 11, "-9", 6, b2.toLongLong(), 900));    // hook row, no header
        QVERIFY(row(1, 11, "-5", 6, b2.toLongLong(), QVariant()));
        QVERIFY(row(2, 11, "2", 5, b3.toLongLong(), 905));          // count surplus
        QVERIFY(row(1, 11, "-6", 1, b3.toLongLong(), 801));         // other warehouse: not counted
        QVERIFY(row(1, 12, "-1", 5, b4.toLongLong(), 804));         // waiting count
        QVERIFY(row(1, 11, "4", 1, b1.toLongLong(), 801, 0, &ret)); // a return line
        QVERIFY(row(1, 11, "-3", 1, -1, 801));                      // unbatched sale
        QVERIFY(row(1, 11, "-2", 1, QVariant(), 801));              // no batch reference at all
        QVERIFY(row(1, 12, "6", 0, QVariant(), 801));
        QVERIFY(row(1, 12, "0", 0, -1, 801));    // a zero row is no batch
        QVERIFY(row(1, 11, "7", 0, -1, 806, 1)); // a reversed batch is still recounted

        QVERIFY(scramble());
        QVERIFY(referenceRecount());
        const QMap<qint64, QString> expected = counts();
        QVERIFY(scramble());
        QVERIFY(RecalcBatchRefNums(dm));
        const QMap<qint64, QString> actual = counts();
        QCOMPARE(actual, expected);
        // A few values spelled out, so that the reference is not trusted blindly.
        QCOMPARE(actual.value(b1.toLongLong()), money("3").toString()); // 4 + 3 - 4 returned
        QCOMPARE(actual.value(b2.toLongLong()), money("8").toString()); // 14 capped at 8
        QCOMPARE(actual.value(b3.toLongLong()), money("-2").toString());
        QCOMPARE(actual.value(ret.toLongLong()), money("4").toString());
        // A second rebuild changes nothing.
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(counts(), expected);
    }

    // Returns waiting for their audit beyond what their sold line has left
    // (kept from before saves counted each other) give back to the batch
    // only the line's share, as a count's book counts them: the rebuild caps
    // the batch's issued count at its quantity plus that share, not at what
    // the returns ask, which their audits refuse.
    void waitingReturnsGiveBackOnlyWhatTheirSaleHasLeft() {
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo, "
                                          "AuditFlag) VALUES (11, 'S11', 811, 1)")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, "
                                          "WholeNo, AuditFlag) VALUES (12, 'R12', 812, 0), (13, "
                                          "'R13', 813, 0)")));
        QString batch, sold;
        QVERIFY(row(2, 12, "10", 0, -1, 710, 0, &batch));
        QVERIFY(row(2, 12, "-7", 1, batch.toLongLong(), 811, 0, &sold));
        QVERIFY(row(2, 12, "7", 3, batch.toLongLong(), 812));
        QVERIFY(row(2, 12, "6", 3, batch.toLongLong(), 813));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET PriorSubID = ? WHERE WholeNo "
                                          "IN (812, 813)"),
                           {sold.toLongLong()}));
        QVERIFY(row(2, 12, "-13", 6, batch.toLongLong(), 910)); // drew what they asked
        QVERIFY(RecalcBatchRefNums(dm));
        // 7 sold and 13 drawn issue 20; the batch holds 10 and gets 7 back.
        QCOMPARE(counts().value(batch.toLongLong()), money("17").toString());
    }

    // When most counts of a ledger are wrong, the rebuild in a transaction of
    // its own sets PostgreSQL's indexes aside and builds them again; inside a
    // save it writes through them (the path the test above holds to
    // the batch-by-batch reference). Both give the same counts, and the
    // indexes are as they were.
    void massRewriteGivesTheSameCountsAndIndexes() {
        QVERIFY(addManyBatches());
        const QStringList indexes = ledgerIndexes();
        QVERIFY(indexes.size() > 5);

        QVERIFY(scramble());
        BatchRecount::Outcome outcome;
        {
            TransactionGuard save(dm.acnDB);
            outcome = BatchRecount::Rebuild(dm);
            QVERIFY(save.commit());
        }
        QVERIFY(outcome.ok);
        QVERIFY(outcome.changed >= 6000);
        QVERIFY(!outcome.indexesRebuilt);
        const QMap<qint64, QString> expected = counts();
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct WHERE cBatch LIKE "
                                          "'M%' AND batrefNum = 3")),
                 qint64(6000));

        QVERIFY(scramble());
        outcome = BatchRecount::Rebuild(dm);
        QVERIFY(outcome.ok);
        QVERIFY(outcome.changed >= 6000);
        QCOMPARE(outcome.indexesRebuilt, dm.acnDB.backend() == Backend::PostgreSQL);
        QCOMPARE(counts(), expected);
        QCOMPARE(ledgerIndexes(), indexes);
        // The open batches are found through their index again.
        QVERIFY(FindOpenBatch(dm, QStringLiteral("12"), QStringLiteral("2"), -1).found());
    }
};

SALES_DB_TEST_MAIN(TestBatchRecount)
#include "tst_batchrecount.moc"
