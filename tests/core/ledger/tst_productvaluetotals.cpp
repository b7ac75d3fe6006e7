#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/schema/AccountSetSchema.h"
#include "core/schema/ProductValueTotals.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace LedgerFixture;

// The cost price reads each product's running quantity and value instead of
// its whole history. Whatever writes the ledger (the writers, the reversal,
// the hooks, a plain statement, a save that fails), the running totals must
// equal the sums over the ledger, and an account set made before them must
// get them filled.
class TestProductValueTotals : public AccountSetCase {
    Q_OBJECT

    // The running totals and the ledger's own sums of one product, as text.
    QString kept(int product) {
        DataQuery q(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                q,
                QStringLiteral("SELECT SNumber, CostMoney FROM tabDuctValue WHERE ProductID = ?"),
                {product}, 1))
            return QStringLiteral("unreadable");
        if (q.eof())
            return QStringLiteral("0 / 0");
        return q.money(0).toString() + QStringLiteral(" / ") + q.money(1).toString();
    }
    QString summed(int product) {
        DataQuery q(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                q,
                QStringLiteral("SELECT COALESCE(SUM(SNumber), 0), COALESCE(SUM(CostMoney), 0) "
                               "FROM TabStoreDuct WHERE DuctID = ? AND (WinFlag < 12 OR WinFlag "
                               "IN (22, 23)) AND COALESCE(StrikeFlag, 0) = 0"),
                {product}, 1) ||
            q.eof())
            return QStringLiteral("unreadable");
        return q.money(0).toString() + QStringLiteral(" / ") + q.money(1).toString();
    }
    void expectInStep(const char* step) {
        for (int product : {11, 12}) {
            const QString actual = kept(product);
            const QString expected = summed(product);
            if (actual == QLatin1String("0 / 0") &&
                expected == money("0").toString() + QStringLiteral(" / ") + money("0").toString())
                continue;
            QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1, product %2: kept %3, "
                                                                   "ledger %4")
                                                        .arg(QString::fromLatin1(step))
                                                        .arg(product)
                                                        .arg(actual, expected)));
        }
    }
    Money costPrice(int product) {
        return moneyOf(dm, QStringLiteral("SELECT CostPrice FROM tabProduct WHERE ID = ?"),
                       {product});
    }
    StoreDuctRecord costed(StoreDuctRecord r, const char* value) {
        r.costMoney = money(value);
        return r;
    }

public:
    TestProductValueTotals() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 11, QStringLiteral("螺丝")));
        QVERIFY(addProduct(dm, 12, QStringLiteral("螺母")));
        QVERIFY(ProductValueTotals::present(dm.acnDB));
    }
    void resetRows() override {
        for (const char* table : {"TabStoreDuct", "tabStorage", "tabDuctValue"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = 0")));
    }

private slots:
    void totalsFollowEveryWrite() {
        // Receipts of 10 at 100 and 5 at 80 (serial 501), a cost share (kind 22).
        StoreDuctRecordList receipt{costed(line("1", "11", 10, "0", "501"), "100"),
                                    costed(line("2", "11", 5, "0", "501"), "80")};
        QVERIFY(WriteStoreDucts(dm, receipt));
        StoreDuctRecord share = costed(line("1", "11", 0, "22", "502"), "30");
        share.Remark = QStringLiteral("费用分摊");
        QVERIFY(WriteStoreDucts(dm, {share}));
        expectInStep("receipts");
        QVERIFY(DuctChangedHook(dm, QStringLiteral("11")));
        QCOMPARE(costPrice(11), money("14")); // (100 + 80 + 30) / 15

        // Kinds from 12 up and rows without a product carry nothing.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO TabStoreDuct (PlaceID, DuctID, SNumber, "
                                          "CostMoney, WinFlag) VALUES (1, 11, 7, 70, 12), "
                                          "(1, NULL, 3, 30, 0)")));
        expectInStep("kinds that carry nothing");

        // A changed line: quantity and value, then its product.
        StoreDuctRecordList loaded;
        QVERIFY(LoadBillStoreDucts(dm, QStringLiteral("70"), QStringLiteral("0"), loaded));
        QCOMPARE(loaded.size(), 2);
        loaded[0].EditState = LineState::Changed;
        loaded[0].Snumber = 8;
        loaded[0].costMoney = money("88");
        QVERIFY(WriteStoreDucts(dm, {loaded[0]}));
        expectInStep("changed quantity");
        loaded[1].EditState = LineState::Changed;
        loaded[1].Ductid = QStringLiteral("12");
        QVERIFY(WriteStoreDucts(dm, {loaded[1]}));
        expectInStep("moved to another product");
        loaded[1].EditState = LineState::Deleted;
        QVERIFY(WriteStoreDucts(dm, {loaded[1]}));
        expectInStep("deleted line");

        // A sale, its reversal, a reversal undone by a plain statement.
        StoreDuctRecord sale = costed(line("1", "11", -3, "1", "503"), "-33");
        sale.Remark = QStringLiteral("销售出货");
        QVERIFY(WriteStoreDucts(dm, {sale}));
        expectInStep("sale");
        QVERIFY(ReverseBillStoreDucts(dm, QStringLiteral("503")));
        expectInStep("reversed sale");
        QVERIFY(dm.ExecSql(
            QStringLiteral("UPDATE TabStoreDuct SET StrikeFlag = 0 WHERE WholeNo = 503")));
        expectInStep("reversal undone");
        QVERIFY(DelBillStoreDuct(dm, QStringLiteral("503")));
        expectInStep("serial deleted");

        // Batch counts change nothing; hook consumption draws from batches.
        QVERIFY(AddBatchRefNum(dm, lastStockRowId(dm), 2));
        StoreDuctRec used;
        used.PlaceID = QStringLiteral("1");
        used.DuctID = QStringLiteral("11");
        used.RecDate = QStringLiteral("2024-03-02");
        used.SNumber = money("-6");
        used.CostMoney = money("60");
        used.WinFlag = QStringLiteral("6");
        used.WholeNo = QStringLiteral("504");
        QVERIFY(StoreDuctHook(dm, used, 9));
        expectInStep("hook consumption");

        // A save that fails leaves the totals as they were.
        {
            TransactionGuard save(dm.acnDB);
            QVERIFY(WriteStoreDucts(dm, {costed(line("1", "12", 4, "0", "505"), "40")}));
            QVERIFY(!dm.ExecSql(QStringLiteral("UPDATE no_such_table SET a = 1")));
            QVERIFY(!save.commit());
        }
        expectInStep("failed save");
        QVERIFY(DeleteBillStoreDucts(dm, QStringLiteral("501")));
        expectInStep("receipt deleted");
        QVERIFY(DuctChangedHook(dm, QStringLiteral("11")));
    }

    // One statement writing many rows of several products (an import, a
    // document of many lines) is added up per product.
    void manyRowsInOneStatement() {
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO TabStoreDuct (PlaceID, DuctID, SNumber, CostMoney, WinFlag, StrikeFlag) "
            "VALUES (1, 12, 2, 20, 0, 0), (1, 11, 3, 33, 0, 0), (1, 12, 5, 55, 0, 1), "
            "(2, 11, -1, -11, 1, 0), (2, 12, 1.5, 15.25, 0, NULL)")));
        expectInStep("multi-row insert");
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET SNumber = SNumber * 2")));
        expectInStep("multi-row update");
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE PlaceID = 1")));
        expectInStep("multi-row delete");
    }

    // A set made before the totals: no table, no triggers, a ledger already
    // full. Bringing it up to date fills them; a second time changes nothing.
    void upgradeFillsTheTotalsOfAnOlderSet() {
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO TabStoreDuct (PlaceID, DuctID, SNumber, CostMoney, WinFlag) "
            "VALUES (1, 11, 10, 100, 0), (1, 11, -4, -40, 1), (1, 12, 0, 9, 23)")));
        const bool postgres = dm.acnDB.backend() == Backend::PostgreSQL;
        for (const char* trigger :
             {"TR_TabStoreDuct_ValueIns", "TR_TabStoreDuct_ValueDel", "TR_TabStoreDuct_ValueUpd"})
            QVERIFY(dm.ExecSql(QStringLiteral("DROP TRIGGER ") + QString::fromLatin1(trigger) +
                               (postgres ? QStringLiteral(" ON TabStoreDuct") : QString())));
        QVERIFY(dm.ExecSql(QStringLiteral("DROP TABLE tabDuctValue")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO TabStoreDuct (PlaceID, DuctID, SNumber, CostMoney, WinFlag) "
            "VALUES (2, 11, 5, 60, 0)")));
        QVERIFY(!ProductValueTotals::present(dm.acnDB));

        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QVERIFY(ProductValueTotals::present(dm.acnDB));
        expectInStep("after the upgrade");
        QCOMPARE(kept(11),
                 money("11").toString() + QStringLiteral(" / ") + money("120").toString());
        QVERIFY(AccountSetSchema::upgrade(dm.acnDB, &error));
        expectInStep("second upgrade");
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO TabStoreDuct (PlaceID, DuctID, SNumber, CostMoney, WinFlag) "
            "VALUES (1, 12, 3, 27, 0)")));
        expectInStep("written after the upgrade");
        QVERIFY(DuctChangedHook(dm, QStringLiteral("12")));
        QCOMPARE(costPrice(12), money("12")); // (9 + 27) / 3
    }

    // A set whose totals drifted (rows written while the triggers were
    // missing, a backup restored over the ledger alone) is recounted.
    void upgradeRecountsWhenTriggersAreMissing() {
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO tabDuctValue (ProductID, SNumber, CostMoney) VALUES (11, 99, 999)")));
        const bool postgres = dm.acnDB.backend() == Backend::PostgreSQL;
        QVERIFY(dm.ExecSql(QStringLiteral("DROP TRIGGER TR_TabStoreDuct_ValueUpd") +
                           (postgres ? QStringLiteral(" ON TabStoreDuct") : QString())));
        QVERIFY(!ProductValueTotals::present(dm.acnDB));
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        expectInStep("recounted");
        QCOMPARE(kept(11), QStringLiteral("0 / 0"));
    }
};

SALES_DB_TEST_MAIN(TestProductValueTotals)
#include "tst_productvaluetotals.moc"
