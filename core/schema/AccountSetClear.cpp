#include "core/schema/AccountSetClear.h"

#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/StatementBatch.h"
#include "core/schema/AccountSetSeed.h"

namespace {

// Every table whose rows all go: documents and their lines, ledgers, master
// records, staff and the logs.
const char* const clearedTables[] = {
    "TabAllocate", "TabAllocateSub", "tabAssemble", "tabAskPrice", "tabCheck", "tabCltAgio",
    "tabComeIn", "tabComeInBack", "TabComeInBackSub", "tabComeInSub", "tabComeOut", "tabComeOutSub",
    "TabContract", "TabCount", "TabDraw", "TabDuctReceive", "tabEarningOther", "tabEarningOtherSub",
    "TabGroupMaterial", "TabGroupMaterielGroup", "TabHungSale", "TabHungSaleSub", "TabInOrder",
    "TabInOrderSub", "tabInOutBank", "TabIntro", "TabInvoiceManage", "tabMan", "TabMoney",
    "TabMove", "TabOperRecord", "TabOutOrder", "TabOutOrderSub", "tabPay", "tabPaySub", "TabPosSys",
    "tabPrdtTract", "tabProduct", "tabQuote", "tabQuoteSub", "tabRebate", "tabReceive",
    "tabReceiveSub", "tabRecProduct", "tabRemain", "TabReject", "tabSalAgio", "TabSalary",
    "TabSalaryEx", "TabSalCount", "tabSaleBack", "tabSaleBackSub", "tabSales", "tabSaleSub",
    "tabSendBack", "tabStorage", "TabStoreCost", "TabStoreDuct", "TabSubCheck", "TabSubReject",
    "TabStrike", "tabTranPay", "tabTransport", "tabTranUnit", "TabWork", "tabUnitSub",
    "tabUsrRemain",
    // Documents and rows that hang on deleted records, which a database
    // without documents must not keep either: invoices, re-pricing lines,
    // plans, wage reports, per-warehouse floors and product lists of the
    // production definitions.
    "tabInvoice", "tabInvoiceSub", "TabInvoiceDuct", "tabComeInvoice", "tabComeInvoiceSub",
    "TabComeInvoiceDuct", "tabPriceControl", "TabPlan", "tabSaleRpt", "tabSaleRptSub",
    "tabPlaceLow", "TabWorkProduct", "TabWorkGroupWork", "TabProduceNotify", "TabProduceNotifySub",
    "tabOutSales", "tabOutSaleSub", "TabTempSaleSub", "TabBillAudit", "TabCounterMoney",
    "TabInOrderSubDetail", "TabOutOrderSubDetail",
    // The running totals of the ledger, emptied with it.
    "tabDuctValue", "tabMonthQuantity", "tabRemainMonth"};

// Counters that hand out IDs of rows that survive: they restart after the
// largest surviving ID, so a new record never takes the ID of a kept one.
const struct {
    int row;
    const char* table;
    const char* column;
} idCounters[] = {{17, "TabSomeOne", "ID"}, {42, "tabClient", "ID"}, {43, "tabPlace", "ID"}};

void keepTreeRoots(StatementBatch& batch) {
    batch.run(QStringLiteral("DELETE FROM tabEarningType WHERE pID <> '-1'"));
    batch.run(QStringLiteral("DELETE FROM tabOrg WHERE POrgID <> '-1'"));
    batch.run(QStringLiteral("DELETE FROM tabCltType WHERE pCltType > 0"));
    batch.run(QStringLiteral("DELETE FROM tabPrdtType WHERE pPrdtType NOT IN (0, -1)"));
    // A root the user managed to remove comes back as a new account set has it.
    batch.run(QStringLiteral("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) "
                             "SELECT '0', '-1', ?, 2, 2 WHERE NOT EXISTS "
                             "(SELECT 1 FROM tabEarningType WHERE pID = '-1')"),
              {QStringLiteral("总分类")});
    batch.run(QStringLiteral("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) "
                             "SELECT '0', '-1', 0, ?, 0 WHERE NOT EXISTS (SELECT 1 FROM tabOrg "
                             "WHERE POrgID = '-1')"),
              {QStringLiteral("总公司")});
    batch.run(
        QStringLiteral(
            "INSERT INTO tabCltType (id, pCltType, CltName, remark) "
            "SELECT 0, -1, ?, '' WHERE NOT EXISTS (SELECT 1 FROM tabCltType WHERE pCltType = -1)"),
        {QStringLiteral("总分类")});
    batch.run(QStringLiteral("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) "
                             "SELECT 1, -1, ?, '' WHERE NOT EXISTS (SELECT 1 FROM tabPrdtType "
                             "WHERE pPrdtType = -1)"),
              {QStringLiteral("总分类")});
}

void keepDefaults(StatementBatch& batch) {
    using namespace AccountSetSeed;
    batch.run(QStringLiteral("DELETE FROM tabClient"));
    insertDefaultParties(batch);

    batch.run(QStringLiteral("DELETE FROM tabPlace WHERE ID <> ?"), {MainWarehouseID});
    if (batch.value(QStringLiteral("SELECT COUNT(*) FROM tabPlace")).toInt() == 0)
        insertWarehouse(batch, MainWarehouseID);

    // The first cash account stays; every other account goes.
    const QVariant cash =
        batch.value(QStringLiteral("SELECT MIN(ID) FROM tabBank WHERE TypeID <> '0'"));
    if (cash.isNull()) {
        batch.run(QStringLiteral("DELETE FROM tabBank"));
        insertCashAccount(batch);
    } else {
        batch.run(QStringLiteral("DELETE FROM tabBank WHERE ID <> ?"), {cash});
    }

    // The administrator is the seeded account, whatever the creation renamed it
    // to. The column itself is compared: on SQLite an expression around it
    // would lose its case-insensitive collation.
    batch.run(QStringLiteral("DELETE FROM tabPower WHERE (Acct IS NULL OR Acct <> 'admin') AND "
                             "(ComType IS NULL OR ComType <> 1)"));
}

void restartCounters(StatementBatch& batch) {
    batch.run(QStringLiteral("UPDATE tabAuthor SET AuthorNum = 0"));
    for (const auto& counter : idCounters) {
        const QVariant largest = batch.value(
            QStringLiteral("SELECT MAX(%1) FROM %2")
                .arg(QString::fromLatin1(counter.column), QString::fromLatin1(counter.table)));
        if (!largest.isNull() && largest.toInt() > 0)
            batch.run(QStringLiteral("UPDATE tabAuthor SET AuthorNum = ? WHERE ID = ?"),
                      {largest.toInt(), counter.row});
    }
}

} // namespace

bool ClearData(DbConnection& connection, QString* error) {
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    for (const char* table : clearedTables)
        batch.run(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    keepTreeRoots(batch);
    keepDefaults(batch);
    restartCounters(batch);
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok() && error)
        *error = batch.error();
    return batch.ok();
}

bool ClearData(TdmPublic& dm, QString* error) {
    return ClearData(dm.acnDB, error);
}
