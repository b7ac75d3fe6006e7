/*
 * Runs the delete guards against a small fixed set of rows that init rewrites before every slot
 * and data row. Sale 1 has one issued stock line, and receipt 2 has one received batch line with
 * nothing issued. Each data row applies one SQL change and names the refusal text
 * SaleDeleteRefusal or ReceiptDeleteRefusal must answer, where an empty string means the delete
 * may go ahead. Other slots check that DeleteSaleDocument repeats the guard inside its own
 * transaction, and that keys that are not numbers, or a closed connection, give
 * DeleteGuards::CheckFailedText.
 */
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/SaleDeletion.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

namespace {

using TestRows::count;
using TestRows::S;

} // namespace

// The delete guards of sales bills and goods receipts: each answers the
// refusal the user reads, or nothing when the document may go.
class TestDeleteGuards : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // Fails the current slot with the statement and qryCom1's last error text.
    void run(const QString& sql) {
        QVERIFY2(dm.ExecSql(sql),
                 qPrintable(sql + QStringLiteral(": ") + dm.qryCom1.lastErrorText()));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    void init() {
        // Empties every table the guards read, so a row added by one data row cannot reach the
        // next.
        for (const char* table : {"tabSales", "tabReceiveSub", "TabStoreDuct", "tabSaleBackSub",
                                  "tabComeIn", "tabPaySub", "tabInvoiceSub", "tabComeInvoiceSub"})
            run(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        run(S(
            "INSERT INTO tabSales (SaleID, SaleNO, ClientID, AuditFlag) VALUES (1, 'XS-1', 2, 0)"));
        run(S("INSERT INTO TabStoreDuct (ID, PID, PlaceID, DuctID, SNumber, WinFlag, WholeNo) "
              "VALUES (11, 1, 1, 5, -3, 1, 1)"));
        run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, SupplyID, WinFlag, AuditFlag) VALUES "
              "(2, 'JH-1', 1, 0, 0)"));
        run(S("INSERT INTO TabStoreDuct (ID, PID, PlaceID, DuctID, SNumber, WinFlag, WholeNo, "
              "batrefNum) VALUES (12, 2, 1, 5, 10, 0, 2, 0)"));
    }

    void sale_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free") << QString() << QString();
        QTest::newRow("audited") << S("UPDATE tabSales SET AuditFlag = 1")
                                 << S("此销售开单已审核！");
        QTest::newRow("a return took a line")
            << S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, PriorSubID) "
                 "VALUES (9, 1, 5, 1, 3, 11)")
            << S("此销售单已被销售退货单引用过，不可删除！");
        QTest::newRow("a cash-sale return names it")
            << S("INSERT INTO tabSaleBackSub (SaleBackId, SaleNO) VALUES (9, 'XS-1')")
            << S("此销售单已被销售退货单引用过，不可删除！");
        QTest::newRow("received, not on the first receipt line")
            << S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (1, 0, 1), (2, 5, 1)")
            << S("此销售单已付过款，不可删除！");
        QTest::newRow("receipt lines of 0 only")
            << S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (1, 0, 1)")
            << S("此销售单已付过款，不可删除！");
        QTest::newRow("an invoice covers it")
            << S("INSERT INTO tabInvoiceSub (RecID, ReceiveIt, SaleID, CTFlag) VALUES (1, 5, 1, 0)")
            << S("此销售单已付过款，不可删除！");
        QTest::newRow("an invoice covers a return of the same ID")
            << S("INSERT INTO tabInvoiceSub (RecID, ReceiveIt, SaleID, CTFlag) VALUES (1, 5, 1, 1)")
            << QString();
    }
    void sale() {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        if (!change.isEmpty())
            run(change);
        QCOMPARE(SaleDeleteRefusal(dm, QStringLiteral("1")), refusal);
    }

    void receipt_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("free") << QString() << QString();
        QTest::newRow("audited") << S("UPDATE tabComeIn SET AuditFlag = 1")
                                 << S("此采购开单已审核！");
        QTest::newRow("paid on a later line")
            << S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, 2, 0), (2, 2, 0.01)")
            << S("此进货单已付过款，不可删除！");
        QTest::newRow("a payment line of 0")
            << S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, 2, 0)")
            << S("此进货单已付过款，不可删除！");
        QTest::newRow("an invoice covers it")
            << S("INSERT INTO tabComeInvoiceSub (RecID, ReceiveIt, SaleID, CTFlag) VALUES (1, 5, "
                 "2, 0)")
            << S("此进货单已付过款，不可删除！");
        QTest::newRow("an invoice covers a return of the same ID")
            << S("INSERT INTO tabComeInvoiceSub (RecID, ReceiveIt, SaleID, CTFlag) VALUES (1, 5, "
                 "2, 1)")
            << QString();
        QTest::newRow("goods issued from its batch")
            << S("UPDATE TabStoreDuct SET batrefNum = 2 WHERE ID = 12")
            << S("商品已经出库不能删除，不可删除！");
        QTest::newRow("unaudited sale drawing on its batch")
            << S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, batrefID) "
                 "VALUES (1, 1, 10, -2, 1, 12)")
            << S("商品已经出库不能删除，不可删除！");
    }
    void receipt() {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        if (!change.isEmpty())
            run(change);
        QCOMPARE(ReceiptDeleteRefusal(dm, QStringLiteral("2")), refusal);
    }

    // The delete asks the guard again inside its own transaction: a receipt
    // or invoice written after the window's check keeps the sale.
    void saleDeleteChecksInItsTransaction_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("nothing names it") << QString() << true;
        QTest::newRow("a receipt line of 0")
            << S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (1, 0, 1)") << false;
        QTest::newRow("an invoice")
            << S("INSERT INTO tabInvoiceSub (RecID, ReceiveIt, SaleID, CTFlag) VALUES (1, 5, 1, 0)")
            << false;
    }
    void saleDeleteChecksInItsTransaction() {
        QFETCH(QString, change);
        QFETCH(bool, deleted);
        // The guard says the sale is free before the change, so only the check made inside the
        // delete can catch the row written afterwards.
        QCOMPARE(SaleDeleteRefusal(dm, QStringLiteral("1")), QString());
        if (!change.isEmpty())
            run(change);
        QCOMPARE(DeleteSaleDocument(dm, QStringLiteral("1")), deleted);
        // The header is gone only when the delete reported success.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales WHERE SaleID = 1")),
                 qint64(deleted ? 0 : 1));
    }

    // A key that is no number, or a check that cannot run, never lets a document go.
    void unreadableChecksRefuse() {
        // A key that is not a plain number gets the check-failed text rather than running.
        QCOMPARE(SaleDeleteRefusal(dm, QStringLiteral("1 OR 1=1")), DeleteGuards::CheckFailedText);
        QCOMPARE(ReceiptDeleteRefusal(dm, QString()), DeleteGuards::CheckFailedText);
        // With the connection closed, the check cannot run and refuses.
        dm.acnDB.close();
        QCOMPARE(SaleDeleteRefusal(dm, QStringLiteral("1")), DeleteGuards::CheckFailedText);
        QString error;
        // Reopens the schema so the shared data module is usable again after this slot.
        QVERIFY(db.openWithSchema(dm, &error));
    }
};

SALES_DB_TEST_MAIN(TestDeleteGuards)
#include "tst_deleteguards.moc"
