/*
 * Helpers that write rows straight into the stock tables through SQL for the stock-table and
 * storage-cost tests: products with unit rates, raw TabStoreDuct ledger rows built from a Row of
 * defaults, and sales bill headers. Each helper goes through run, so a failure logs the statement
 * and answers false, and callers can wrap it in QVERIFY. clear empties the tables these helpers
 * write and trims places and product types back to the seeded ones, and it runs before the other
 * helpers fill rows.
 */
#pragma once

#include "core/ledger/LedgerFixture.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestRows.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QWidget>
#include <QtTest>

// Rows for the stock table and the storage cost: products, warehouses with
// rates and raw ledger rows.
namespace StockFixture {

using namespace LedgerFixture;

using TestRows::S;
using TestRows::screenshot;

// Answers whether the statement ran; on failure it logs the SQL with dm.qryCom1's last error text,
// so a failed QVERIFY can be traced to the statement that broke.
inline bool run(TdmPublic& dm, const QString& sql, const QVariantList& values = {}) {
    if (dm.ExecSql(sql, values))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(dm.qryCom1.lastErrorText()));
    return false;
}

// Stops at the first statement that fails. Places 1 and 2 and product type 1 are kept, and every
// remaining place's StoreCost is set to NULL, so each test starts from the seeded warehouses with
// no storage-cost rate.
inline bool clear(TdmPublic& dm) {
    for (const char* table : {"TabStoreDuct", "tabStorage", "tabSales", "tabComeIn", "tabProduct",
                              "TabStoreCost", "TabOperRecord"})
        if (!run(dm, QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)))
            return false;
    return run(dm, QStringLiteral("DELETE FROM tabPlace WHERE ID > 2")) &&
           run(dm, QStringLiteral("DELETE FROM tabPrdtType WHERE PrdtTypeId <> 1")) &&
           run(dm, QStringLiteral("UPDATE tabPlace SET StoreCost = NULL"));
}

// A product of a type with a cost price and the rates of its two other units.
inline bool product(TdmPublic& dm, int id, const QString& name, const QString& type,
                    const char* cost, const QVariant& rate1 = 2.0, const QVariant& rate2 = 12.0,
                    const QString& specs = QStringLiteral("M6")) {
    // ProductNO is "P" and the id (id 10 gives P10); the base unit is 个, Unit1 is 盒 at rate1 and
    // Unit2 is 箱 at rate2, and cost is parsed by money before it is bound.
    return run(dm,
               QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, specs, "
                              "CUnit, CostPrice, Unit1, Rate1, Unit2, Rate2) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, QStringLiteral("P%1").arg(id), name, type, specs, S("个"),
                money(cost).toVariant(), S("盒"), rate1, S("箱"), rate2});
}

// Defaults for one ledger row, so a test names only what differs, as in ledger(dm, {.quantity =
// "10", .wholeNo = 700}): place 1, product 10, 10 units at cost 5, dated today.
struct Row {
    int place = 1;
    int product = 10;
    const char* quantity = "10";
    int winFlag = 0;
    qint64 batrefId = -1;
    // Also builds the row's batch (B900) and bill number (NO-900) in ledger.
    qint64 wholeNo = 900;
    QDate day = QDate::currentDate();
    int strike = 0;
    const char* cost = "5";
    const char* costMoney = "0";
};

// One raw ledger row; answers its ID (0 when the insert failed).
inline qint64 ledger(TdmPublic& dm, const Row& r) {
    // The row is dated day at 09:30 with a batch date one year later; PID is 1, and batrefNum,
    // BackNum and hasOutNo are 0.
    if (!run(dm,
             QStringLiteral(
                 "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, "
                 "cBatch, BatDate, WinFlag, batrefID, CostPrice, CostMoney, BackNum, hasOutNo, "
                 "WholeNo, StrikeFlag, BillNo) "
                 "VALUES (1, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?)"),
             {r.place, r.product, QDateTime(r.day, QTime(9, 30)), money(r.quantity).toVariant(),
              QStringLiteral("B%1").arg(r.wholeNo), r.day.addYears(1), r.winFlag, r.batrefId,
              money(r.cost).toVariant(), money(r.costMoney).toVariant(), r.wholeNo, r.strike,
              QStringLiteral("NO-%1").arg(r.wholeNo)}))
        return 0;
    // The ID answered is the largest ID in TabStoreDuct once the insert has run.
    return scalar(dm, QStringLiteral("SELECT MAX(ID) FROM TabStoreDuct")).toLongLong();
}

// A sales bill header carrying the serial, audited or waiting for its audit.
inline bool saleHeader(TdmPublic& dm, qint64 wholeNo, bool audited) {
    // SaleID and WholeNo both take wholeNo and SaleNO is XS- followed by it, for client 2 at place
    // 1; audited gives AuditFlag 1, otherwise 0.
    return run(dm,
               QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, ClientID, PlaceID, WholeNo, "
                              "AuditFlag, StrikeFlag) VALUES (?, ?, 2, 1, ?, ?, 0)"),
               {wholeNo, QStringLiteral("XS-%1").arg(wholeNo), wholeNo, audited ? 1 : 0});
}

} // namespace StockFixture
