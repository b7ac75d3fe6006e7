#pragma once

// The stock ledger the sales and ledger benchmarks fill, and the sold line
// their bills are made of.

#include "BenchFigures.h"
#include "core/ledger/MyDataStruct.h"
#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"

#include <QDate>

namespace BenchLedger {

inline Money money(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// `rows` ledger rows in place of what the ledger held: each (product,
// warehouse) holds 20, three in four of them incoming batches partly issued,
// one in four outgoing; `products` products over `places` warehouses.
inline bool FillLedgerRows(TdmPublic& dm, int rows, int products, int places) {
    return BenchFigures::Exec(dm, QStringLiteral("DELETE FROM TabStoreDuct")) &&
           BenchFigures::Exec(
               dm,
               QStringLiteral(
                   "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, "
                   "WinFlag, batrefID, BatDate, cBatch, WholeNo, CostMoney, BackNum, hasOutNo) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT i / 20, (i / ?) % ? + 1, i % ? + 1, AddDays(?, (i * 7) % 1500), "
                   "CASE WHEN i / ? % 4 = 0 THEN -3 ELSE 10 END, CASE WHEN i / ? % 4 = 0 THEN 0 "
                   "ELSE i % 11 END, CASE WHEN i / ? % 4 = 0 THEN 1 ELSE 0 END, -1, "
                   "AddDays(?, 400 + i % 700), 'B' || CAST(i AS TEXT), i / 20 + 1000000, "
                   "CASE WHEN i / ? % 4 = 0 THEN -30 ELSE 100 END, 0, 0 FROM n"),
               {rows - 1, products, places, products, QDate(2020, 1, 1), products, products,
                products, QDate(2020, 1, 1), products});
}

// Two of the product sold from warehouse 1 at 12.5 plus 17% tax, cost 10,
// booked on no batch, as a sales bill writes its line.
inline StoreDuctRecord SoldLine(const QString& pid, int product, const QString& wholeNo,
                                const QString& billNo) {
    StoreDuctRecord r;
    r.EditState = LineState::New;
    r.Pid = pid;
    r.PlaceId = QStringLiteral("1");
    r.Ductid = QString::number(product);
    r.CUnit = QStringLiteral("个");
    r.RecDate = QStringLiteral("2024-03-01");
    r.Remark = QStringLiteral("销售出货");
    r.Snumber = -2;
    r.Uprice = money("12.5");
    r.Rebate = money("1");
    r.TaxRate = money("0.17");
    r.CostPrice = money("10");
    r.costMoney = money("-20");
    r.TotMoney = money("-29.25");
    r.WinFlag = QStringLiteral("1");
    r.WholeNo = wholeNo;
    r.BillNO = billNo;
    r.batrefID = QStringLiteral("-1");
    r.Number1 = money("2");
    return r;
}

} // namespace BenchLedger
