/*
 * Builders for the ledger tests: they insert product and client master rows and raw TabStoreDuct
 * rows through TdmPublic::ExecSql, and build a new StoreDuctRecord with fixed prices, date and
 * bill number. addStockRow reads back its row's ID with lastStockRowId, the highest ID in
 * TabStoreDuct.
 */
#pragma once

#include "core/ledger/MyDataStruct.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestRows.h"

#include <QVariant>

// Small builders for the ledger tests: master rows, stock lines and reads.
namespace LedgerFixture {

inline Money money(const char* text) {
    // Callers pass fixed decimal literals such as "12.5" that Money::parse reads.
    return *Money::parse(QString::fromLatin1(text));
}

inline bool addProduct(TdmPublic& dm, int id, const QString& name, const QVariant& rate1 = 1.0,
                       Money costPrice = {}) {
    // Product number and specs come from the ID, so ID 10 gives P10 and S10; the type is always
    // '001'.
    return dm.ExecSql(
        QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, specs, "
                       "CUnit, Rate1, CostPrice) VALUES (?, ?, ?, '001', ?, ?, ?, ?)"),
        {id, QStringLiteral("P%1").arg(id), name, QStringLiteral("S%1").arg(id),
         QStringLiteral("个"), rate1, costPrice.toVariant()});
}

inline bool addClient(TdmPublic& dm, int id, Money accountRec = {}) {
    // Client 10 becomes C10, with CSFlag 0 and the given balance, empty Money by default.
    return dm.ExecSql(
        QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, AccountRec) "
                       "VALUES (?, ?, ?, 0, ?)"),
        {id, QStringLiteral("C%1").arg(id), QStringLiteral("客户%1").arg(id),
         accountRec.toVariant()});
}

using TestRows::count;
using TestRows::moneyOf;
using TestRows::scalar;

// A stock line ready to be written as new.
inline StoreDuctRecord line(const QString& place, const QString& product, double quantity,
                            const QString& winFlag = QStringLiteral("0"),
                            const QString& wholeNo = QStringLiteral("500")) {
    StoreDuctRecord r;
    r.EditState = LineState::New;
    r.Pid = QStringLiteral("70");
    r.PlaceId = place;
    r.Ductid = product;
    r.RecDate = QStringLiteral("2024-03-01");
    r.Remark = QStringLiteral("进货入库");
    r.Snumber = quantity;
    r.Uprice = money("12.5");
    r.Rebate = money("1");
    r.CostPrice = money("10");
    // Cost is 10 per unit and the total 12.5 per unit, so a quantity of 4 gives 40 and 50.
    r.costMoney = Money::fromInt(10).times(quantity);
    r.TotMoney = money("12.5").times(quantity);
    r.WinFlag = winFlag;
    r.WholeNo = wholeNo;
    r.BillNO = QStringLiteral("JH-20240301-0001");
    return r;
}

// The ID of the last stock row written.
inline QString lastStockRowId(TdmPublic& dm) {
    // This is the row just written only when each insert gets a higher ID.
    return scalar(dm, QStringLiteral("SELECT MAX(ID) FROM TabStoreDuct")).toString();
}

// Inserts a raw ledger row for the batch and cost cases; answers its ID.
inline QString addStockRow(TdmPublic& dm, int place, int product, const char* quantity,
                           const char* issued, const QString& recDate, const QString& batch,
                           int winFlag = 0, const QVariant& batrefId = -1,
                           const char* costMoney = "0") {
    // `issued` fills batrefNum and the batch date falls one year after recDate; a batrefId of -1
    // marks a row that draws on no batch.
    const bool ok = dm.ExecSql(
        QStringLiteral(
            "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, cBatch, "
            "BatDate, WinFlag, batrefID, CostMoney, BackNum, hasOutNo, WholeNo) "
            "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 900)"),
        {place, product, QDate::fromString(recDate, Qt::ISODate), money(quantity).toVariant(),
         money(issued).toVariant(), batch, QDate::fromString(recDate, Qt::ISODate).addYears(1),
         winFlag, batrefId, money(costMoney).toVariant()});
    // An empty ID means the insert failed.
    return ok ? lastStockRowId(dm) : QString();
}

} // namespace LedgerFixture
